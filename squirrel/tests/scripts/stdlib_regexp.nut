// The regexp class: a row is a pattern and a text; each prints the group count, match(),
// search() and capture(), or the error the pattern raises.
// Control characters shown by their codes.
function visible(s) {
    local out = "";
    foreach (c in s)
        out += c < 32 ? "<" + c + ">" : c.tochar();
    return out;
}

function spans(text, list) {
    if (list == null) return "null";
    local s = "";
    foreach (i, m in list)
        s += (i ? " " : "") + m.begin + "-" + m.end + "'" + visible(text.slice(m.begin, m.end)) + "'";
    return s;
}

local rows = [
    // literals and anchors
    ["abc", "abc"], ["abc", "xabcx"], ["b", "abc"], ["^abc$", "abc"], ["^b", "abc"],
    ["c$", "abc"], ["a$", "abca"], ["^a|^b", "b"], ["a$b", "a$b"], ["a^b", "a^b"],
    // any character, escapes
    [".", "\n"], ["a.c", "a\nc"], ["\\.", "a.b"], ["\\*", "*"], ["\\t", "\t"], ["\\n", "\n"],
    ["\\r", "\r"], ["\\f", "\f"], ["\\e", "e"], ["\\q", "q"], ["\\v", "\v"], ["[\\v]", "\v"], ["\\\\", "a\\b"],
    // classes
    ["[abc]+", "xcabx"], ["[^abc]+", "abxyc"], ["[a-c]+", "dabcd"], ["[-a]", "-"],
    ["[a\\-z]", "-"], ["[\\]]", "]"], ["[\\d]+", "a12b"], ["[.]", "a"], ["[[]", "["],
    ["[a^]", "^"], ["[\\n]", "\n"], ["[\\t\\s]+", " \t"], ["[*+?{}()|^$]+", "*+?{}()|^$"],
    ["[a-a]", "a"], ["[A-Z][a-z]*", "hello World"], ["[(-]]+", "a+]"], ["[a-c-e]+", "x-eb"],
    // predefined classes
    ["\\d+", "ab123c"], ["\\D+", "12ab3"], ["\\w+", "  a_1 "], ["\\W+", "ab  cd"],
    ["\\s+", "a \t\nb"], ["\\S+", "  ab "], ["\\a+", "12ab3"], ["\\A+", "ab12c"],
    ["\\x+", "zz0fAz"], ["\\X+", "0fzz"], ["\\c+", "a\x01\x02b"], ["\\C+", "\x01ab\x02"],
    ["\\p+", "ab;!.c"], ["\\P+", ";ab!"], ["\\l+", "ABcdE"], ["\\u+", "abCDe"],
    // word boundaries
    ["\\bfoo", "foo"], ["foo\\b", "foo bar"], ["a\\b", "a b"], ["\\Boo\\B", "afoob"],
    ["x\\bfoo", "x foo"],
    // greedy repeats
    ["a*", "aaa"], ["a*", "baaa"], ["a+", "baaa"], ["a?b", "ab"], ["a?b", "b"], ["a{2}", "aaa"],
    ["a{2,}", "aaaa"], ["a{1,2}", "aaaa"], ["a{0,1}b", "b"], ["a{0}", "a"], ["a{0,0}b", "ab"],
    ["x*", "abc"], ["a*$", "baa"], ["(a+)+b", "aaab"], ["\\d{3}-\\d{4}", "call 555-1234 now"],
    ["a{2,1}", "aa"],
    // alternation and groups
    ["a|b|c", "c"], ["(a)(b)", "ab"], ["((a)b)", "ab"], ["(?:a|b)+", "abab"],
    ["(ab|a)c", "abc"], ["(\\d),(\\d)", "1,2"], ["(?:(\\d),)+", "1,2,3,"],
    ["(\\w+)@(\\w+)\\.com", "mail bob@example.com"], ["^(\\d+)\\.(\\d+)$", "12.34"],
    ["z(a)?b", "zzb"], ["(a)|b", "zzb"],
    // malformed patterns
    ["(a", ""], ["a)", ""], ["a**", ""], ["a*+", ""], ["[", ""], ["[a", ""], ["[]", ""],
    ["[^]", ""], ["[]a]+", ""], ["[z-a]", ""], ["[a-]+", ""], ["[(-]", ""], ["[a-\\d]", ""], ["[\\d-z]", ""],
    ["\\", ""], ["a\\", ""], ["[\\", ""], ["a{", ""], ["a{x}", ""], ["a{,2}", ""], ["a{1", ""],
    ["a{1,", ""], ["a{1,2,3}", ""], ["(?a)", ""],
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

// search and capture from a start index: the text searched begins there
local r = regexp("^b");
print(spans("ab", [r.search("ab", 1)]) + " " + spans("ab", r.capture("ab", 1)) + "\n");
r = regexp("b");
foreach (start in [0, 2, 1.5, 4, 5, -1])
    print("start " + start + ": " + spans("abab", r.capture("abab", start)) + "\n");
print(spans("abab", [regexp("\\bb").search("abab", 1)]) + "\n");

// argument checks and the class itself
local calls = [
    @() regexp(5), @() regexp(), @() regexp("a", "b"), @() r.search(5), @() r.match(5),
    @() r.search(), @() r.search("abab", "1"), @() r.subexpcount(1), @() r.match("b", 1),
    @() regexp.match("b"), @() r.match.call({}, "b"),
];
foreach (call in calls) {
    try {
        print(call() + "\n");
    } catch (e) {
        print("error: " + e + "\n");
    }
}
print(typeof r + " " + (r instanceof regexp) + " " + regexp("(a)(b)(c)").subexpcount() + "\n");

// the example of the manual
local ex = regexp(@"(\d+) ([a-zA-Z]+)(\p)");
local text = "stuff 123 Test;";
foreach (i, val in ex.capture(text))
    print(format("match number[%02d] %s\n", i, text.slice(val.begin, val.end)));
