// Where the library deliberately differs from the reference interpreter, which crashes, cuts
// strings at NUL bytes, cuts escape() output short, never backtracks into a choice it made,
// has no lazy repeats and finds no empty match at the end of the text. Expected output is ours.
function visible(s) {
    local out = "";
    foreach (c in s)
        out += c == 0 ? "<0>" : c < 32 ? "<" + c + ">" : c.tochar();
    return out;
}

function spans(text, list) {
    if (list == null) return "null";
    local s = "";
    foreach (i, m in list)
        s += (i ? " " : "") + m.begin + "-" + m.end + "'" + visible(text.slice(m.begin, m.end)) + "'";
    return s;
}

function show(x) {
    if (typeof x == "array") {
        local s = "[";
        foreach (i, e in x)
            s += (i ? "," : "") + "'" + visible(e) + "'";
        return s + "]";
    }
    if (typeof x == "string") return "'" + visible(x) + "' " + x.len();
    return "" + x;
}

// Strings are byte strings by length: a NUL byte is an ordinary byte.
local strings = [
    ["format %s", @() format("%s|", "a\0b")],
    ["format %c 0", @() format("%c", 0)],
    ["format text", @() format("a\0b %d", 1)],
    ["split", @() split("a\0b,c", ",")],
    ["split on NUL", @() split("a\0\0b", "\0")],
    ["split separators", @() split("ab", "a\0b")],
    ["lstrip", @() lstrip("\0a")],
    ["strip", @() strip(" \0 a\0 ")],
    ["startswith", @() startswith("a\0c", "a\0")],
    ["endswith", @() endswith("a\0c", "\0d")],
    ["escape newline", @() escape("\n")],
    ["escape high bytes", @() escape("\x80\xff")],
    ["escape NUL", @() escape("a\0")],
];
foreach (row in strings)
    print(row[0] + ": " + show(row[1]()) + "\n");

local rows = [
    // lazy repeats
    ["a*?", "aaa"], ["a+?", "aaa"], ["a??", "a"], ["a{1,3}?", "aaa"], ["a{2,}?", "aaaa"],
    ["<.*?>", "<a><b>"], ["(\\d+?)(\\d*)", "1234"],
    // backtracking into repeats and alternatives
    ["<.*>", "<a><b>"], ["(a|ab)c", "abc"], ["a*ab", "aaab"], ["(a*)a", "aaa"],
    ["(\\w+)\\s(\\w+)$", "one two three"], ["a|ab", "ab"],
    // a repeated group captures its last iteration
    ["(a|b)+", "abab"], ["(\\d)+", "123"], ["x(a|b)*y", "xababy"], ["(a){2}", "aa"],
    // word boundaries after other pattern characters, and an unmatched group of a match
    ["\\bfoo\\b", "a foo b"], [" \\bfoo", " foo"], ["x(a)|(b)", "zzb"],
    // empty matches, including at the end of the text
    ["", ""], ["", "abc"], ["$", "abc"], ["^$", ""], ["b*", ""],
    // a repeated assertion is the assertion once, or nothing
    ["a\\b+", "a b"], ["\\B?x", "ax"], ["x$?", "xy"],
    // \B is exactly where \b is not
    ["\\B", "a\tb"], ["\\B", "a1 b2"], ["\\B.", "..a"],
    // NUL bytes in patterns and texts
    ["a", "a\0b"], ["a.b", "a\0b"], ["[\0]", "x\0"], ["a\0b", "xa\0b"],
];
foreach (row in rows) {
    local pattern = row[0], text = row[1], r;
    local line = "regexp(\"" + visible(pattern) + "\")";
    try {
        r = regexp(pattern);
    } catch (e) {
        print(line + " error: " + e + "\n");
        continue;
    }
    line += " on \"" + visible(text) + "\": " + r.subexpcount() + " match " + r.match(text);
    local found = r.search(text);
    line += " search " + (found == null ? "null" : found.begin + "-" + found.end);
    print(line + " capture " + spans(text, r.capture(text)) + "\n");
}
print(spans("ab", regexp("x*").capture("ab", 2)) + "\n");

// A pattern that would backtrack exponentially stops with an error instead of hanging.
local as = "";
for (local i = 0; i < 40; ++i)
    as += "a";
foreach (pattern in ["(a+)+b", "(a|a)*b", "(a*)*b", "((a+)+)+c", "(.*)*x"]) {
    try {
        print(regexp(pattern).search(as) + "\n");
    } catch (e) {
        print(pattern + ": " + e + "\n");
    }
    try {
        print(regexp(pattern).match(as) + "\n");
    } catch (e) {
        print(pattern + " match: " + e + "\n");
    }
}
// Groups nest 200 deep, not 201.
foreach (depth in [200, 201]) {
    local open = "", close = "";
    for (local i = 0; i < depth; ++i) {
        open += "(";
        close += ")";
    }
    try {
        local r = regexp(open + "a" + close);
        print(depth + " nested groups: " + r.subexpcount() + " " + r.match("a") + "\n");
    } catch (e) {
        print(depth + " nested groups: " + e + "\n");
    }
}
// Counted repeats of a character cost nothing to compile, of a group their copies.
print(regexp("x{1000000}").search("xx") + "\n");
try {
    regexp("(ab){100000}");
} catch (e) {
    print("(ab){100000}: " + e + "\n");
}
