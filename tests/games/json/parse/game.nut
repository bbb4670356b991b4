// JSONParse: the value correspondence, whitespace, escapes, numbers, and every refusal.
function show(x) {
    switch (typeof x) {
    case "null": return "null";
    case "integer": return "i:" + x;
    case "float": return "f:" + x;
    case "bool": return "b:" + x;
    case "string": return "s:" + JSONStringify(x) + "(" + x.len() + ")";
    case "array": {
        local text = "";
        foreach (i, e in x) text += (i ? "," : "") + show(e);
        return "[" + text + "]";
    }
    case "table": {
        local keys = [];
        foreach (k, _ in x) keys.push(k);
        keys.sort();
        local text = "";
        foreach (i, k in keys) text += (i ? "," : "") + k + "=" + show(x[k]);
        return "{" + text + "}";
    }
    }
    return "?" + typeof x;
}

function attempt(label, f) {
    try {
        print(label + " -> " + show(f()));
    } catch (e) {
        print(label + " !! " + e);
    }
}

function parse(text) {
    attempt(JSONStringify(text), function() { return JSONParse(text); });
}

function main() {
    parse("[1, 2.5, \"x\", null]");
    parse("{\"a\": {\"b\": []}}");
    parse("true");
    parse("false");
    parse("null");
    parse("0");
    parse("-0");
    parse("-7");
    parse("2147483647");
    parse("-2147483648");
    parse("2147483648");
    parse("-2147483649");
    parse("4294967296");
    parse("12345678901234567890123");
    parse("1.0");
    parse("1e2");
    parse("1E+2");
    parse("-2.5e-3");
    parse("0.1");
    parse("3.4e38");
    parse("1e-50");
    parse(" \t\r\n[ 1 , { } ] \n");
    parse("{\"k\": 1, \"k\": 2}");
    parse("{\"\": \"\"}");
    parse("\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"");
    parse("\"\\u0041\\u00e9\\u20ac\"");
    parse("\"\\ud83d\\ude00\"");
    parse("\"a\\u0000b\"");
    parse("\"\xc3\xa9 raw utf-8\"");
    parse("[[[]], {\"x\": [{}]}]");

    attempt("no argument", function() { return JSONParse(); });
    attempt("two arguments", function() { return JSONParse("1", "2"); });
    attempt("number argument", function() { return JSONParse(5); });
    attempt("null argument", function() { return JSONParse(null); });
    attempt("empty", function() { return JSONParse(""); });
    foreach (text in ["1 2", "{a: 1}", "print(1)", "[1,]", "{\"a\":1,}", "[1", "{\"a\"",
                      "\"open", "'single'", "01", "1.", ".5", "+1", "-", "1e", "0x10", "NaN",
                      "Infinity", "-Infinity", "tru", "nul", "[1] x", "// c\n1", "/* c */ 1",
                      " ", "\"tab\there\"", "\"\\x41\"", "\"\\u12\"", "\"\\ud800\"",
                      "\"\\ud800\\u0041\"", "{\"a\" 1}", "{1: 2}", "[1 2]", "1e39", "-1e39",
                      "1e400", "\"a\x00b\"", "1\x00", "[1]\x00"]) {
        attempt("bad " + JSONStringify(text), function() { return JSONParse(text); });
    }
}
