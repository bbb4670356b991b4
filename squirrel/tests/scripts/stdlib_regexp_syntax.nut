// How regexp reads unusual patterns: an alternative or group needs at least one element, whose
// first character is literal even when it would repeat, close a group or separate alternatives;
// "\m" matches a balanced run; capture reports empty spans at 0.
function spans(list) {
    if (list == null) return "null";
    local s = "";
    foreach (i, m in list)
        s += (i ? " " : "") + m.begin + "-" + m.end;
    return s;
}

local rows = [
    // elements that start an alternative or a group are literal
    ["*a", "x*a"], ["+a", "+a"], ["?a", "a?a"], ["{1}", "a{1}"], ["a|*", "*"], [")", "a)"],
    [")a", ")a"], ["|a", "x|a"], ["(|a)", "|a"], ["(*)", "(*)"], ["^*a", "*a"], ["^*a", "ba"],
    ["a{1}{2}", "a{2}"], ["a{2}{3}", "aa{3}"],
    // an empty alternative, group or anchor-only pattern is refused
    ["^", "abc"], ["(", "a"], ["a(", "a"], ["()", "a"], ["(?:)", "a"], ["(?:", "a"],
    ["a|", "b"], ["(a|)", "a"], ["x|y|", "y"],
    // a repeat right after a repeat is refused
    ["a**", "aa"], ["a+*", "aa"], [")", "a"], ["a)", "a"],
    // balanced runs
    ["\\m()", "x(a(b)c)y"], ["\\m()", "(()"], ["x\\m{}y", "x{{}}y"], ["\\mab", "aab"],
    ["(\\m[])x", "a[[]]x"], ["\\m", "a"], ["\\ma", "a"], ["\\maa", "a"], ["\\m\"\"", "a"],
];
foreach (row in rows) {
    local pattern = row[0], text = row[1], r;
    local line = "regexp(\"" + pattern + "\")";
    try {
        r = regexp(pattern);
    } catch (e) {
        print(line + " error: " + e + "\n");
        continue;
    }
    line += " on \"" + text + "\": " + r.subexpcount() + " match " + r.match(text);
    local found = r.search(text);
    line += " search " + (found == null ? "null" : found.begin + "-" + found.end);
    print(line + " capture " + spans(r.capture(text)) + "\n");
}

// empty spans, matched or not, are reported at 0 by capture (search keeps the position)
print(spans(regexp("(x*)b").capture("ab")) + "\n");
print(spans(regexp("a(x*)b").capture("zzab")) + "\n");
print(spans(regexp("a(x)?b").capture("zab")) + "\n");
print(spans(regexp("c*").capture("abcbc", 3)) + " " + spans([regexp("c*").search("abcbc", 3)]) + "\n");
print(spans(regexp("(\\d*)-(\\d*)").capture("tel 12-")) + "\n");

// the constructor checks its object first, and a constructed regexp keeps its pattern
foreach (call in [@() regexp.constructor.call({}, "("), @() regexp.constructor.call(1, "a"),
                  @() regexp.constructor.call({}, 1)])
    try { call(); } catch (e) { print(e + "\n"); }
local r = regexp("a");
try { r.constructor("b"); } catch (e) { print("again: " + e + "\n"); }
print(r.match("a") + " " + r.match("b") + "\n");
class Doubled extends regexp { constructor(p) { base.constructor(p + p); } }
print(Doubled("a").match("aa") + " " + typeof Doubled("a") + "\n");
