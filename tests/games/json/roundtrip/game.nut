// Values written by JSONStringify read back by JSONParse as equal values. Tables may iterate in
// another order after the trip, so they are compared slot by slot.
function same(a, b) {
    if (typeof a == "array") {
        if (typeof b != "array" || a.len() != b.len()) return false;
        foreach (i, e in a)
            if (!same(e, b[i])) return false;
        return true;
    }
    if (typeof a == "table") {
        if (typeof b != "table" || a.len() != b.len()) return false;
        foreach (k, e in a)
            if (!(k in b) || !same(e, b[k])) return false;
        return true;
    }
    return a == b;
}

function main() {
    local cases = [
        null, true, false, 0, -7, 2147483647, -2147483647 - 1, 2.0, 0.5, -0.25, 1e-05,
        123456.0, 1e+06, "", "plain", "quote \" backslash \\ slash /", "\n\r\t\b\f\x01\x1f",
        "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "nul \x00 inside", [], {}, [1, "a", [true]],
        {a = {b = []}}, [null, [null, [null]]], {list = [1, 2, 3], name = "n", on = false},
        [{x = 1.5}, {y = [{z = "deep"}]}]
    ];
    foreach (value in cases) {
        local text = JSONStringify(value);
        local back = JSONParse(text);
        print((same(value, back) ? "same " : "DIFFERENT ") + typeof back + " " + text);
    }
    // Every byte value survives inside a string.
    local all = "";
    for (local c = 0; c < 256; ++c) all += c.tochar();
    local back = JSONParse(JSONStringify(all));
    print("all bytes " + (back == all ? "survive" : "are changed") + " " + back.len());
    // Floats keep 6 significant digits.
    print("pi " + JSONParse(JSONStringify(3.14159265)));
    // Whole floats come back as integers.
    print("2.0 comes back as " + typeof JSONParse(JSONStringify(2.0)));
}
