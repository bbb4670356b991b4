// JSONStringify: every value type, the float format, string escapes, and every refusal.
function attempt(label, f) {
    try {
        print(label + " -> " + f());
    } catch (e) {
        print(label + " !! " + e);
    }
}

class Thing {}

function main() {
    attempt("no argument", function() { return JSONStringify(); });
    attempt("null", function() { return JSONStringify(null); });
    attempt("true", function() { return JSONStringify(true); });
    attempt("false", function() { return JSONStringify(false); });
    attempt("-7", function() { return JSONStringify(-7); });
    attempt("0", function() { return JSONStringify(0); });
    attempt("int max", function() { return JSONStringify(2147483647); });
    attempt("int min", function() { return JSONStringify(-2147483647 - 1); });
    attempt("extra arguments", function() { return JSONStringify(1, function() {}); });
    foreach (f in [2.0, 0.5, 0.1, -1.25, 1000000.0, 123456.0, 1234567.0, 0.0001, 0.00001,
                   3.14159265, 1e30, -1e-30, 0.0, -0.0, 100.0]) {
        attempt("float " + f, function() { return JSONStringify(f); });
    }
    attempt("quote", function() { return JSONStringify("say \"hi\""); });
    attempt("backslash", function() { return JSONStringify("a\\b"); });
    attempt("controls", function() { return JSONStringify("\b\f\n\r\t|\x01|\x1f|\x7f"); });
    attempt("slash and utf-8", function() { return JSONStringify("a/b \xc3\xa9 \xe2\x82\xac"); });
    attempt("empty string", function() { return JSONStringify(""); });
    attempt("nested array", function() { return JSONStringify([1, "a", [true]]); });
    attempt("empty array", function() { return JSONStringify([]); });
    attempt("empty table", function() { return JSONStringify({}); });
    attempt("table", function() { return JSONStringify({a = {b = []}}); });
    attempt("array of tables", function() { return JSONStringify([{x = null}, {}, [[]]]); });
    attempt("shared, not a cycle", function() {
        local shared = [1];
        return JSONStringify([shared, shared, {s = shared}]);
    });

    attempt("integer key", function() { return JSONStringify({[1] = 2}); });
    attempt("function value", function() { return JSONStringify({f = function() {}}); });
    attempt("function", function() { return JSONStringify(print); });
    attempt("class", function() { return JSONStringify(Thing); });
    attempt("instance", function() { return JSONStringify(Thing()); });
    attempt("blob", function() { return JSONStringify([Blob(4)]); });
    attempt("deep function", function() { return JSONStringify([[[{a = [1, main]}]]]); });
    attempt("weak reference", function() { return JSONStringify([[].weakref()]); });
    attempt("generator", function() {
        local g = function() { yield 1; };
        return JSONStringify(g());
    });
    attempt("infinity", function() { return JSONStringify(1e30 * 1e30); });
    attempt("nan in array", function() { local inf = 1e30 * 1e30; return JSONStringify([inf - inf]); });
    attempt("table in itself", function() {
        local t = {};
        t.self <- t;
        return JSONStringify(t);
    });
    attempt("array in itself, deeper", function() {
        local a = [];
        a.push([1, {x = a}]);
        return JSONStringify(a);
    });
    // A failure deep inside leaves the caller's values alone.
    local keep = "kept";
    attempt("after failure", function() {
        try { JSONStringify([print]); } catch (e) {}
        return keep + " " + JSONStringify([keep]);
    });
}
