// split, strip, lstrip, rstrip, escape, startswith and endswith: a row is the function, its
// arguments, and the result or the error it raises.
function show(x) {
    if (typeof x == "array") {
        local s = "[";
        foreach (i, e in x)
            s += (i ? "," : "") + "'" + e + "'";
        return s + "] " + x.len();
    }
    if (typeof x == "string") return "'" + x + "' " + x.len();
    return typeof x + " " + x;
}

local rows = [
    ["split", split, "1.2-3;4/5", ".-/;"],
    ["split", split, "", ","],
    ["split", split, ",", ","],
    ["split", split, ",,", ","],
    ["split", split, ",a,,b,", ","],
    ["split", split, "a,", ","],
    ["split", split, ",a", ","],
    ["split", split, "a,,", ","],
    ["split", split, "a", "a"],
    ["split", split, "aa", "a"],
    ["split", split, "no separator here", ","],
    ["split", split, "aXbYc", "XY"],
    ["split skip", split, ",a,,b,", ",", true],
    ["split skip", split, ",,", ",", true],
    ["split skip", split, "", ",", true],
    ["split skip", split, "a b\tc  d", " \t", true],
    ["split keep", split, ",,", ",", false],
    ["split", split, "abc", ""],
    ["split", split, "", ""],
    ["split", split, 1, ","],
    ["split", split, "a"],
    ["split", split, "a", ",", 1],
    ["strip", strip, "  a b  "],
    ["strip", strip, ""],
    ["strip", strip, "   "],
    ["strip", strip, "\t\n\r\v\f a \t\n\r\v\f"],
    ["strip", strip, "none"],
    ["lstrip", lstrip, "  a  "],
    ["lstrip", lstrip, ""],
    ["lstrip", lstrip, " \n "],
    ["rstrip", rstrip, "  a  "],
    ["rstrip", rstrip, ""],
    ["rstrip", rstrip, "   "],
    ["strip", strip, 5],
    ["strip", strip],
    ["lstrip", lstrip, null],
    ["rstrip", rstrip, "a", "b"],
    ["startswith", startswith, "abc", "ab"],
    ["startswith", startswith, "abc", ""],
    ["startswith", startswith, "", ""],
    ["startswith", startswith, "ab", "abc"],
    ["startswith", startswith, "abc", "bc"],
    ["startswith", startswith, "abc", "abc"],
    ["endswith", endswith, "abc", "bc"],
    ["endswith", endswith, "abc", ""],
    ["endswith", endswith, "", "a"],
    ["endswith", endswith, "abc", "abc"],
    ["endswith", endswith, "bc", "abc"],
    ["startswith", startswith, 1, "a"],
    ["startswith", startswith, "a"],
    ["endswith", endswith, "a", 1],
    ["escape", escape, "plain text"],
    ["escape", escape, ""],
    ["escape", escape, "say \"hi\" it's a \\ back"],
    ["escape", escape, "\n\t\r\a\b\v\f"],
    ["escape", escape, "\x01\x1f\x7f~ "],
    ["escape", escape, 5],
];

foreach (row in rows) {
    try {
        print(row[0] + ": " + show(row[1].acall([this].extend(row.slice(2)))) + "\n");
    } catch (e) {
        print(row[0] + ": error " + e + "\n");
    }
}
