"""Probe programs over the built-in library: every function and default delegate method
called with ordinary values, boundary values, wrong types and wrong argument counts.

The cases are a fixed table expanded by code (no randomness), one program per group, so a
crash on either side loses only that group. Each case prints one line: the expression, then
`= value` or `! error`, and the comparison is line by line.
"""
import os

PRELUDE = r'''
class C </ tag = "c" /> { x = 1; </ doc = "m" /> function m(a) { return a; } static s = 2; }
class D extends C { y = 3; }
function f2(a, b) { return a; }
function fv(a, ...) { return vargv.len(); }
function gen() { yield 1; yield 2; return 3; }
function vis(s) {
    local out = "";
    foreach (c in s)
        out += c >= 32 && c < 127 ? c.tochar() : "<" + c + ">";
    return out;
}
function show(v, d = 0) {
    if (v == getroottable()) return "roottable";
    switch (type(v)) {
    case "string": return "\"" + vis(v) + "\"";
    case "float": return v.tostring() + "f";
    case "integer": case "bool": case "null": return "" + v;
    case "array":
        if (d > 3) return "[...]";
        local s = "[";
        foreach (i, e in v) s += (i ? "," : "") + show(e, d + 1);
        return s + "]";
    case "table":
        if (d > 3) return "{...}";
        local ks = [];
        foreach (k, e in v) ks.push(show(k, d + 1) + ":" + show(e, d + 1));
        ks.sort();
        local s = "{";
        foreach (i, e in ks) s += (i ? "," : "") + e;
        return s + "}";
    default: return type(v);
    }
}
function p(label, f) {
    local r;
    try { r = "= " + show(f()); } catch (e) { r = "! " + show(e); }
    print(label + " " + r + "\n");
}
'''

# argument values by tier: one argument gets the wide set, more arguments smaller ones
WIDE = ["0", "1", "-1", "2", "3", "5", "100", "-100", "2147483647", "-2147483648", "1.5",
        "-1.5", "0.0", "1e10", '""', '"a"', '"b"', '"bc"', '"12"', "null", "true", "false",
        "[]", "{}", "[1,2]", "C", "C()", "f2", "print"]
PAIR = ["0", "1", "-1", "2", "10", "-10", "16", "36", "37", "-3", "1.5", '"b"', "null", "true",
        '" "', "[3]"]
TRIPLE = ["0", "1", "-1", '"a"', "null"]
CALLBACKS = ["@() 1", "@(a) a", "@(a, b) a", "@(a, b, c) b", "@(a, b) a <=> b",
             "@(a, b) b <=> a", "@(a, b) 1.5", "@(a, b) true", "@(a, b) \"x\"", "@(...) vargv.len()",
             "@(a, b = 2) a", "@(a) a > 1", "@(a, b) b > 1", "@(a, b) a + b", "@(a, b) [a, b]",
             "@(a, b, c, d) a"]

RECEIVERS = {
    "integer": ["0", "65", "-1", "2147483647", "-2147483648", "255"],
    "float": ["1.5", "-2.5", "0.0", "1e10", "65.7", "-0.0", "(0.0/0.0)", "(1.0/0.0)", "3e9"],
    "bool": ["true", "false"],
    "string": ['""', '"abc"', '"Hello World"', '"  12  "', '"0x1F"', '"1e3"', '"-7.5"',
               '"12abc"', '"ff"', '"z"', '"aXbXc"', '"  -0x10"', '"077"', '"1.5e2x"',
               '"99999999999"', '"-99999999999"', '"\\xe9t\\xc9"', '"e"', '"."'],
    "array": ["[]", "[3, 1, 2]", '[1, "a", null, 2.5]', "[5]", '["b", "a", "c"]'],
    "table": ["{}", "{a = 1, b = 2}", "{[1] = \"x\", [2.5] = null}"],
    "class": ["C", "D"],
    "instance": ["C()", "D()"],
    "closure": ["f2", "fv", "print", "@(x) x"],
    "generator": ["gen()"],
    "thread": ["newthread(f2)"],
    "weakref": ["C().weakref()", "(function() { local t = {}; return [t, t.weakref()]; })()[1]"],
}

METHODS = {
    "integer": "tointeger tofloat tostring tochar weakref len",
    "float": "tointeger tofloat tostring tochar weakref",
    "bool": "tointeger tofloat tostring tochar weakref",
    "string": "len tointeger tofloat tostring slice find tolower toupper weakref",
    "array": "len append push extend pop top insert remove resize reverse sort slice weakref "
             "tostring clear map apply reduce filter find",
    "table": "len rawget rawset rawdelete rawin weakref tostring clear setdelegate getdelegate "
             "filter map keys values",
    "class": "getattributes setattributes rawget rawset rawin instance getbase newmember "
             "rawnewmember weakref tostring",
    "instance": "getclass rawget rawset rawin weakref tostring",
    "closure": "call pcall acall pacall bindenv getinfos getroot setroot weakref tostring "
               "getfreevars",
    "generator": "getstatus weakref tostring",
    "thread": "call wakeup wakeupthrow getstatus getstackinfos weakref tostring",
    "weakref": "ref weakref tostring",
}

TAKES_CALLBACK = {"sort", "map", "apply", "reduce", "filter"}

# free functions without lasting effects on the run, by library
FUNCTIONS = {
    "base": "type assert getroottable getconsttable compilestring array callee newthread "
            "getstackinfos dummy",  # getstackinfos(-2147483648): the reference's index wraps
    "math": "abs fabs sqrt sin cos tan asin acos atan atan2 log log10 exp floor ceil pow",
    "string": "strip lstrip rstrip split escape startswith endswith",
}


def arg_lists(callback=False):
    wide, pair = WIDE, PAIR
    if callback:
        wide = CALLBACKS + WIDE
        pair = CALLBACKS[:8] + PAIR[:5]
    yield []
    for a in wide:
        yield [a]
    for a in pair:
        for b in pair:
            yield [a, b]
    for a in TRIPLE:
        for b in TRIPLE:
            for c in TRIPLE:
                yield [a, b, c]
    yield ["0", "0", "0", "0"]


# cases that crash the reference, left out so that the rest of their group compares
REFERENCE_CRASHES = ["resize(2147483647)", "array(-", "array(2147483647", "array(1e10",
                     "newthread(print)", 'regexp("")',
                     # not crashes, but address-dependent or misreported by the reference
                     "getstackinfos(-2147483648", "getstackinfos(1e10", "print.call(f2"]


def case(expr):
    if any(expr.startswith(c) or "." + c in expr for c in REFERENCE_CRASHES):
        return "// crashes the reference: " + expr
    return "p(%s, @() %s);" % (quote(expr), expr)


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def method_programs():
    for kind, names in METHODS.items():
        for name in names.split():
            lines = []
            for recv in RECEIVERS[kind]:
                for args in arg_lists(name in TAKES_CALLBACK):
                    lines.append(case("%s.%s(%s)" % (recv, name, ", ".join(args))))
            yield "%s.%s" % (kind, name), PRELUDE + "\n".join(lines) + "\n"


def function_programs():
    for lib, names in FUNCTIONS.items():
        for name in names.split():
            lines = [case("%s(%s)" % (name, ", ".join(args))) for args in arg_lists()]
            yield "%s.%s" % (lib, name), PRELUDE + "\n".join(lines) + "\n"


FORMAT_SPECS = ["%d", "%i", "%5d", "%-5d|", "%05d", "%+d", "% d", "%x", "%X", "%o", "%#x",
                "%#o", "%c", "%s", "%10s|", "%-10s|", "%.2s", "%f", "%.3f", "%10.2f|", "%-10.2f|",
                "%e", "%E", "%.2e", "%g", "%G", "%.3g", "%%", "%5%", "%q", "%ld", "%u", "%p",
                "%.0f", "%+.1f", "%#g", "%08.3f", "%.10d", "%3c", "%-3c|", "%hd", "%lld", "%n",
                "%", "%5", "%.", "%*d", "%1$d", "%.100f", "%200d", "%20.15s|", "%#5x", "%.15g",
                "%.0e", "%-+8.3e|", "% 010.4f", "%+x", "%.3d", "%-05d|", "%c%c", "%s%%%s", "%0s",
                "%.0s|", "%#.0f", "%#e", "%i%%", "%5.3s|", "%-#10o|", "%lf", "%Lf", "%hhd", "%zd",
                "%jd", "%td", "%a", "%A", "%F", "%b", "%y", "%5$s", "%-*d", "%.*s", "%'d",
                "%10.4g|", "%-10.4G|", "%#10.4g|", "%.60g"]
FORMAT_VALUES = ["0", "42", "-42", "2147483647", "-2147483648", "255", "3.14159", "-0.5",
                 "1e10", "1e-5", '"str"', '""', '"a long string here"', "null", "true", "[]",
                 "65", "0.0", "1.5e-10", "123456789", "-0.0", "(0.0/0.0)", "(1.0/0.0)", "-1e38",
                 "2147483647.0", "0.1", "'x'", '"%d"', "{}", "C", "f2"]


def format_programs():
    lines = []
    for spec in FORMAT_SPECS:
        for v in FORMAT_VALUES:
            lines.append(case("format(%s, %s)" % (quote(spec), v)))
        lines.append(case("format(%s)" % quote(spec)))
    for extra in ['format()', 'format(1)', 'format("%d %d", 1)', 'format("%d", 1, 2)',
                  'format("a%sb%sc", "x", 5)', 'format("%s", 1.5)', 'format("%d", "12")',
                  'format("%f", 3)', 'format("%c", 256)', 'format("%c", -1)', 'format("%s", C())',
                  'format("%s", f2)', 'format("%5.1s|", "abc")', 'format("%.*f", 2, 1.0)']:
        lines.append(case(extra))
    yield "string.format", PRELUDE + "\n".join(lines) + "\n"


REGEX_PATTERNS = ["a", "abc", "^a", "a$", "a*", "a+", "a?", "a{2}", "a{2,}", "a{1,2}", "[abc]",
                  "[^abc]", "[a-c]", ".", "\\d+", "\\w+", "\\s", "\\D", "\\W", "\\S", "(a)(b)",
                  "(a|b)", "a|b|c", "(?:ab)+", "\\bx", "x\\B", "\\.", "[\\d]", "\\x41",
                  "\\t", "\\p", "\\l", "\\u", "\\c", "\\a", "\\n", "(", ")", "[", "a{", "a{2",
                  "*", "+a", "", "\\", "[z-a]", "(a(b(c)))", "^$", "$", "^", "\\m()",
                  "\\mab", "[-a]", "[a-]", "[]a]", "(a)*b"]
REGEX_TEXTS = ['""', '"a"', '"abc"', '"xaabcx"', '"hello world 42"', '"AbC"', '"a.b"', '"aaa"',
               '"x y"', '"\\t\\n"', '"(ab)"']
REGEX_METHODS = ["match(%s)", "search(%s)", "search(%s, 1)", "search(%s, -1)", "search(%s, 100)",
                 "capture(%s)", "capture(%s, 2)", "subexpcount()"]


def regexp_programs():
    lines = []
    for pat in REGEX_PATTERNS:
        lines.append(case("regexp(%s)" % quote(pat)))
        for m in REGEX_METHODS:
            for t in REGEX_TEXTS if "%s" in m else [None]:
                lines.append(case("regexp(%s).%s" % (quote(pat), m % t if t else m)))
    for extra in ["regexp()", "regexp(1)", 'regexp("a", 1)', 'regexp("a").match()',
                  'regexp("a").match(1)', 'regexp("a").search("a", "b")', 'regexp("a").capture()',
                  'regexp("a").match("a", "b")', 'regexp("a").subexpcount(1)',
                  'regexp("a").search("a", 1.5)', 'regexp("a").capture("ba", 1.0)']:
        lines.append(case(extra))
    yield "string.regexp", PRELUDE + "\n".join(lines) + "\n"


def probe_programs():
    """The hand-written probes of probes/: calls whose effects last (threads, hooks, handlers)."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "probes")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".nut"):
            with open(os.path.join(folder, name)) as f:
                yield "probe." + name[:-4], f.read()


def programs():
    yield from probe_programs()
    yield from method_programs()
    yield from function_programs()
    yield from format_programs()
    yield from regexp_programs()
