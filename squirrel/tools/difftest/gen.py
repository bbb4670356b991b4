"""Random valid Squirrel programs over the core language, deterministic by seed.

Every program prints what it computes; statements that may raise at run time are wrapped in
try/catch printing the error, so one error does not hide the rest. Only the base library is
used (no format, regexp, math ...), because a second interpreter may register more, unless
library=True: then calls of the built-in and standard library (string, math, regexp, format)
on generated values are mixed in, each method with arguments of any type and count.
"""
import random

BINARY_INT = ["+", "-", "*", "&", "|", "^", "<<", ">>", ">>>"]
COMPARE = ["<", "<=", ">", ">=", "==", "!="]
INT_LITERALS = ["0", "1", "2", "3", "7", "10", "-1", "-5", "255", "0x7fffffff", "0xFFFFFFFF",
                "2147483647", "-2147483648", "65536", "0x10", "010", "'a'", "1000000"]
FLOAT_LITERALS = ["0.5", "1.5", "2.0", "-3.25", "1e3", "0.1", "100.0", "3.0"]
STRINGS = ['"a"', '"abc"', '""', '"Hello"', '"x y"', '"42"', '"-7"', '"\\t"', '@"v""q"']

LIB_METHODS = {
    "int": "tointeger tofloat tostring tochar",
    "float": "tointeger tofloat tostring tochar",
    "str": "len tointeger tofloat slice find tolower toupper",
    "array": "len append push extend pop top insert remove resize reverse sort slice clear map "
             "apply reduce filter find",
    "table": "len rawget rawset rawdelete rawin clear filter map keys values",
    "regexp": "match search capture subexpcount",
    "function": "format strip lstrip rstrip split escape startswith endswith abs fabs sqrt sin "
                "cos floor ceil pow atan2 log exp type",  # array(-1) crashes the reference
}
LIB_CALLBACKS = ["@(a) a", "@(a, b) a <=> b", "@(a, b) b <=> a", "@(a, b) a", "@(a, b, c) c",
                 "@(...) vargv.len()"]
LIB_PATTERNS = ['"a"', '"[a-z]+"', '"(\\\\d+)"', '"^x"', '"b$"', '"(a|b)c"', '"\\\\w+\\\\s"',
                '"[^,]*,"', '"x*"']
# prints any value without an address
LIB_SHOW = """function lib_show(v, d = 0) {
    local t = type(v);
    if (d > 3 && (t == "array" || t == "table")) return t;
    if (t == "array") { local s = "["; foreach (i, e in v) s += (i ? "," : "") + lib_show(e, d + 1); return s + "]"; }
    if (t == "table") { local k = []; foreach (a, b in v) k.push(lib_show(a, d + 1) + ":" + lib_show(b, d + 1)); k.sort(); local s = "{"; foreach (i, e in k) s += (i ? "," : "") + e; return s + "}"; }
    if (t == "string") return "'" + v + "'";
    if (t == "float") return v + "f";
    if (t == "integer" || t == "bool" || t == "null") return "" + v;
    return t;
}"""


class Gen:
    def __init__(self, seed, without=(), library=False):
        self.without = set(without)
        self.library = library
        self.r = random.Random(seed)
        self.n = 0
        self.out = []
        self.indent = 0
        self.scopes = [[]]  # lists of (name, kind) visible
        self.funcs = []  # (name, arity) of functions returning ints
        self.classes = []  # class names with a method m(x) and a field f
        self.enums = []  # (enum name, member names)
        self.consts = []
        self.in_func = 0
        self.in_loop = 0

    # ---- helpers ----
    def name(self, prefix="v"):
        self.n += 1
        return "%s%d" % (prefix, self.n)

    def line(self, text):
        self.out.append("    " * self.indent + text)

    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        return self.r.choice(seq)

    def visible(self, kind):
        return [n for s in self.scopes for (n, k) in s if k == kind]

    def declare(self, name, kind):
        self.scopes[-1].append((name, kind))

    def block(self, body, new_scope=True):
        self.indent += 1
        if new_scope:
            self.scopes.append([])
        body()
        if new_scope:
            self.scopes.pop()
        self.indent -= 1

    # ---- expressions ----
    def int_atom(self):
        choices = ["lit"] * 3 + ["var"] * 4 + ["enum", "const", "call", "len", "char", "field"]
        c = self.pick(choices)
        readable = self.visible("int") + self.visible("ro")
        if c == "var" and readable:
            return self.pick(readable)
        if c == "enum" and self.enums:
            e, members = self.pick(self.enums)
            return "%s.%s" % (e, self.pick(members))
        if c == "const" and self.consts:
            return self.pick(self.consts)
        if c == "call" and self.funcs:
            f, arity = self.pick(self.funcs)
            return "%s(%s)" % (f, ", ".join(self.int_expr(2) for _ in range(arity)))
        if c == "len":
            return "%s.len()" % self.str_atom()
        if c == "char":
            return "%s[%d]" % (self.pick(['"hello"', '"xyz"']), self.r.randint(0, 2))
        if c == "field" and self.classes:
            return "%s().f" % self.pick(self.classes)
        return self.pick(INT_LITERALS)

    def int_expr(self, depth=3):
        if depth <= 0 or self.chance(0.25):
            return self.int_atom()
        d = depth - 1
        c = self.r.randint(0, 13)
        if c <= 3:
            return "%s %s %s" % (self.int_expr(d), self.pick(BINARY_INT), self.int_expr(d))
        if c == 4:
            return "(%s %s %s)" % (self.int_expr(d), self.pick(BINARY_INT), self.int_expr(d))
        if c == 5:
            return "%s %s %s" % (self.int_expr(d), self.pick(["/", "%"]), self.r.randint(2, 9))
        if c == 6:
            return "(%s ? %s : %s)" % (self.bool_expr(d), self.int_expr(d), self.int_expr(d))
        if c == 7:
            return "%s(%s)" % (self.pick(["-", "~", ""]), self.int_expr(d))
        if c == 8:
            return "(%s, %s)" % (self.int_expr(d), self.int_expr(d))
        if c == 9:
            return "(%s <=> %s)" % (self.int_expr(d), self.int_expr(d))
        if c == 10:
            return "(%s).tointeger()" % self.pick(FLOAT_LITERALS)
        if c == 11:
            return "(%s ? 1 : 0)" % self.bool_expr(d)
        if c == 12 and self.visible("array"):
            return "%s.len()" % self.pick(self.visible("array"))
        return "(@(x) x * 2 + 1)(%s)" % self.int_expr(d)

    def bool_expr(self, depth=2):
        d = depth - 1
        c = self.r.randint(0, 9)
        if depth <= 0 or c <= 1:
            return "%s %s %s" % (self.int_expr(1), self.pick(COMPARE), self.int_expr(1))
        if c <= 3:
            return "(%s) %s (%s)" % (self.int_expr(2), self.pick(COMPARE), self.int_expr(2))
        if c == 4:
            return "%s %s %s" % (self.bool_expr(d), self.pick(["&&", "||"]), self.bool_expr(d))
        if c == 5:
            return "!(%s)" % self.bool_expr(d)
        if c == 6:
            key = self.pick(['"a"', '"b"', '"zz"', "0", "1", "5"])
            coll = self.pick(["{a = 1, b = 2}", "[1, 2, 3]"] + self.visible("table") +
                             self.visible("array"))
            return "%s in %s" % (key, coll)
        if c == 7 and self.classes:
            return "%s() instanceof %s" % (self.pick(self.classes), self.pick(self.classes))
        if c == 8:
            return "%s == %s" % (self.str_expr(1), self.str_expr(1))
        return self.pick(["true", "false", "null == null", "1 == 1.0", '"a" < "b"'])

    def str_atom(self):
        if self.visible("str") and self.chance(0.5):
            return self.pick(self.visible("str"))
        return self.pick(STRINGS)

    def str_expr(self, depth=2):
        if depth <= 0 or self.chance(0.3):
            return self.str_atom()
        d = depth - 1
        c = self.r.randint(0, 7)
        if c == 0:
            return "%s + %s" % (self.str_expr(d), self.str_expr(d))
        if c == 1:
            return "(%s + %s)" % (self.str_expr(d), self.int_expr(d))
        if c == 2:
            return "%s.%s()" % (self.str_expr(d), self.pick(["toupper", "tolower", "tostring"]))
        if c == 3:
            return '"hello world".slice(%d, %d)' % (self.r.randint(0, 3), self.r.randint(4, 11))
        if c == 4:
            return "(%s).tostring()" % self.int_expr(d)
        if c == 5:
            return "(%s ? %s : %s)" % (self.bool_expr(d), self.str_expr(d), self.str_expr(d))
        if c == 6:
            return "typeof %s" % self.pick(["1", "1.5", '"s"', "null", "[]", "{}", "true"])
        return '"" + (%s)' % self.any_expr(d)

    def any_expr(self, depth=2):
        c = self.r.randint(0, 6)
        if c <= 2:
            return self.int_expr(depth)
        if c == 3:
            return self.bool_expr(depth)
        if c == 4:
            return self.str_expr(depth)
        if c == 5:
            return "%s %s %s" % (self.pick(FLOAT_LITERALS), self.pick(["+", "-", "*", "/"]),
                                 self.pick(FLOAT_LITERALS + ["2", "3"]))
        return self.pick(["null", "1 && 2", "0 || \"z\"", "null || 5", "3 && null"])

    # ---- statements ----
    def show(self, expr):
        self.line('print((%s) + "\\n");' % expr)

    def guarded(self, stmt):
        self.line('try { %s } catch (e) { print("E: " + e + "\\n"); }' % stmt)

    def statement(self, depth):
        kinds = ["print"] * 4 + ["local"] * 3 + ["assign", "if", "while", "for", "foreach",
                                                  "function", "closure", "table", "array",
                                                  "class", "generator", "try", "switch",
                                                  "enum", "const", "compound", "incdec",
                                                  "string", "lambda", "callslots", "nocomma",
                                                  "shortbody", "ifscope", "tailcall",
                                                  "loopclosures", "metamethods", "delegate",
                                                  "thread", "genclosure", "foreachlocal",
                                                  "forcomma", "dowhile", "fieldops", "varargs",
                                                  "escapes", "calls", "throwtable", "strswitch"]
        if self.library:
            kinds += ["libcall"] * 12
        k = self.pick([k for k in kinds if k not in self.without] or ["print"])
        if depth <= 0 and k in ("if", "while", "for", "foreach", "function", "class", "generator",
                                "try", "switch", "closure", "dowhile", "forcomma"):
            k = "print"
        getattr(self, "st_" + k)(depth - 1)

    def body(self, depth, count=None):
        for _ in range(count if count is not None else self.r.randint(1, 3)):
            self.statement(depth)

    def st_print(self, depth):
        self.show(self.any_expr(3))

    def st_local(self, depth):
        kind = self.pick(["int", "int", "str"])
        name = self.name()
        self.line("local %s = %s;" % (name, self.int_expr(3) if kind == "int" else self.str_expr()))
        self.declare(name, kind)

    def st_assign(self, depth):
        ints = self.visible("int")
        if not ints:
            return self.st_local(depth)
        self.line("%s = %s;" % (self.pick(ints), self.int_expr(3)))

    def st_compound(self, depth):
        ints = self.visible("int")
        if not ints:
            return self.st_local(depth)
        v = self.pick(ints)
        self.line("%s %s %s;" % (v, self.pick(["+=", "-=", "*="]), self.int_expr(2)))
        self.show(v)

    def st_incdec(self, depth):
        ints = self.visible("int")
        if not ints:
            return self.st_local(depth)
        v = self.pick(ints)
        form = self.pick(["%s++", "%s--", "++%s", "--%s"]) % v
        self.show("(%s) + \" \" + %s" % (form, v))

    def st_string(self, depth):
        s = self.str_expr(2)
        c = self.r.randint(0, 3)
        if c == 0:
            self.show('(%s).len()' % s)
        elif c == 1:
            self.show('"" + (%s).find(%s)' % (s, self.pick(['"a"', '"l"', '""', '"x"'])))
        elif c == 2:
            self.guarded('print((%s).slice(%d) + "\\n");' % (s, self.r.randint(0, 2)))
        else:
            self.guarded('print(%s.tointeger() + "\\n");' % self.pick(['"42"', '"-7"', '"0x1f"',
                                                                      '"3.5"', '"abc"']))

    def st_if(self, depth):
        self.line("if (%s) {" % self.bool_expr(2))
        self.block(lambda: self.body(depth))
        if self.chance(0.5):
            self.line("} else {")
            self.block(lambda: self.body(depth))
        self.line("}")

    def st_while(self, depth):
        i = self.name("i")
        self.line("local %s = 0;" % i)
        self.line("while (%s < %d) {" % (i, self.r.randint(0, 4)))
        self.in_loop += 1
        self.block(lambda: (self.line("%s++;" % i), self.body(depth),
                            self.chance(0.3) and self.line("if (%s == 2) break;" % i)))
        self.in_loop -= 1
        self.line("}")

    def st_for(self, depth):
        i = self.name("i")
        self.line("for (local %s = 0; %s < %d; %s += %d) {" % (i, i, self.r.randint(0, 5), i,
                                                               self.r.randint(1, 2)))
        self.in_loop += 1
        self.scopes.append([(i, "ro")])
        self.block(lambda: (self.body(depth),
                            self.chance(0.3) and self.line("if (%s == 1) continue;" % i)))
        self.scopes.pop()
        self.in_loop -= 1
        self.line("}")

    def st_foreach(self, depth):
        k, v = self.name("k"), self.name("x")
        src = self.pick(["[3, 1, 2]", '"abc"', "{p = 1, q = 2, r = 3}", "[]"] +
                        self.visible("array"))
        self.line("foreach (%s, %s in %s) {" % (k, v, src))
        self.in_loop += 1
        self.block(lambda: (self.show('%s + ":" + %s' % (k, v)), self.body(depth - 1, 1)))
        self.in_loop -= 1
        self.line("}")

    def st_function(self, depth):
        f = self.name("f")
        arity = self.r.randint(0, 2)
        params = [self.name("p") for _ in range(arity)]
        self.line("function %s(%s) {" % (f, ", ".join(params)))
        self.in_func += 1
        saved = self.scopes
        self.scopes = saved + [[(p, "int") for p in params]]
        self.block(lambda: (self.body(depth - 1, self.r.randint(0, 1)),
                            self.line("return %s;" % self.int_expr(3))), new_scope=False)
        self.scopes = saved
        self.in_func -= 1
        self.line("}")
        if self.indent == 0:
            self.funcs.append((f, arity))
        self.show("%s(%s)" % (f, ", ".join(self.int_expr(1) for _ in range(arity))))

    def st_lambda(self, depth):
        f = self.name("l")
        self.line("local %s = @(a, b = %s) a * b + %s;" % (f, self.int_expr(1), self.int_expr(1)))
        self.show("%s(%s) + %s(%s, %s)" % (f, self.int_expr(1), f, self.int_expr(1),
                                           self.int_expr(1)))

    def st_closure(self, depth):
        mk, c = self.name("mk"), self.name("c")
        self.line("function %s(start) {" % mk)
        self.line("    local n = start;")
        self.line("    return { inc = function(d) { n += d; return n; }, get = @() n };")
        self.line("}")
        self.line("local %s = %s(%s);" % (c, mk, self.int_expr(1)))
        for _ in range(self.r.randint(1, 3)):
            self.show("%s.inc(%s)" % (c, self.int_expr(1)))
        self.show("%s.get()" % c)

    def st_table(self, depth):
        t = self.name("t")
        self.line("local %s = {a = %s, b = %s, [%s] = %s, \"s t\": 3};" % (
            t, self.int_expr(1), self.str_expr(1), self.pick(["1", "2", '"c"']),
            self.int_expr(1)))
        self.declare(t, "table")
        self.line("%s.n <- %s;" % (t, self.int_expr(2)))
        self.show("%s.a + %s.n" % (t, t))
        self.guarded('print(%s.%s + "\\n");' % (t, self.pick(["a", "b", "n", "missing"])))
        if self.chance(0.5):
            self.line("delete %s.a;" % t)
        self.show('("a" in %s) + " " + %s.len()' % (t, t))

    def st_array(self, depth):
        a = self.name("a")
        self.line("local %s = [%s];" % (a, ", ".join(self.int_expr(1)
                                                     for _ in range(self.r.randint(0, 5)))))
        self.declare(a, "array")
        ops = ["%s.append(%s);" % (a, self.int_expr(1)),
               "%s.push(%s);" % (a, self.int_expr(1)),
               "%s.sort();" % a, "%s.reverse();" % a,
               "%s.insert(0, %s);" % (a, self.int_expr(1)),
               "%s.resize(%d, 0);" % (a, self.r.randint(0, 6))]
        for _ in range(self.r.randint(1, 3)):
            self.line(self.pick(ops))
        c = self.r.randint(0, 4)
        if c == 0:
            self.show('%s.map(@(x) x * 2).reduce(@(p, q) p + q)' % a)
        elif c == 1:
            self.show('%s.filter(@(i, x) x > 0).len()' % a)
        elif c == 2:
            self.guarded('print(%s.pop() + " " + %s.top() + "\\n");' % (a, a))
        elif c == 3:
            self.guarded('print(%s[%d] + "\\n");' % (a, self.r.randint(-1, 4)))
        else:
            self.line('foreach (x in %s) print(x + ",");' % a)
            self.line('print("\\n");')

    def st_class(self, depth):
        c = self.name("C")
        base = self.pick(self.classes) if self.classes and self.chance(0.5) else None
        self.line("class %s%s {" % (c, " extends " + base if base else ""))
        self.line("    f = %s;" % self.int_expr(1))
        self.line("    static s = %s;" % self.str_expr(1))
        self.line("    constructor(x = %s) { %sf = f + x; }" % (
            self.int_expr(1), "base.constructor(x); " if base else ""))
        body = "return f * 2 + x;" if not base else "return base.m(x) + 1;"
        self.line("    function m(x) { %s }" % body)
        if self.chance(0.5):
            self.line('    function _tostring() { return "%s(" + f + ")"; }' % c)
        self.line("}")
        if self.indent == 0:
            self.classes.append(c)
        o = self.name("o")
        self.line("local %s = %s(%s);" % (o, c, self.int_expr(1)))
        self.show("%s.f + \" \" + %s.m(%s) + \" \" + %s.s" % (o, o, self.int_expr(1), c))
        self.show("(%s instanceof %s) + \" \" + (typeof %s)" % (o, self.pick(self.classes + [c]), o))

    def st_generator(self, depth):
        g = self.name("g")
        self.line("function %s(n) {" % g)
        self.line("    for (local i = 0; i < n; i++) yield i * %s;" % self.int_expr(1))
        self.line("    return -1;")
        self.line("}")
        if self.chance(0.5):
            self.line("foreach (v in %s(%d)) print(v + \" \");" % (g, self.r.randint(0, 4)))
            self.line('print("\\n");')
        else:
            gi = self.name("gi")
            self.line("local %s = %s(2);" % (gi, g))
            for _ in range(self.r.randint(1, 4)):
                self.guarded('print(resume %s + " " + %s.getstatus() + "\\n");' % (gi, gi))

    def st_try(self, depth):
        self.line("try {")
        self.block(lambda: (self.body(depth, 1), self.line("throw %s;" % self.pick(
            ['"boom"', "42", self.str_expr(1), "null"])) if self.chance(0.6) else
            self.line("local z = [1][%d];" % self.r.randint(0, 2))))
        self.line("} catch (e) {")
        self.block(lambda: self.show('"caught " + e'))
        self.line("}")

    def st_switch(self, depth):
        self.line("switch (%s) {" % self.int_expr(2))
        self.in_loop += 1
        for val in sorted(set(self.r.randint(-2, 4) for _ in range(self.r.randint(1, 3)))):
            self.line("    case %d:" % val)
            self.block(lambda: (self.body(depth - 1, 1),
                                self.chance(0.7) and self.line("break;")))
        if self.chance(0.6):
            self.line("    default:")
            self.block(lambda: self.show('"default"'))
        self.in_loop -= 1
        self.line("}")

    def st_enum(self, depth):
        e = self.name("E")
        members = ["A", "B", "C"][:self.r.randint(1, 3)]
        vals = [m + (" = %s" % self.pick(["1", "-4", "100", "0x10"]) if self.chance(0.5) else "")
                for m in members]
        self.line("enum %s { %s }" % (e, ", ".join(vals)))
        self.enums.append((e, members))
        self.show("%s.%s" % (e, self.pick(members)))

    def st_const(self, depth):
        c = self.name("K")
        self.line("const %s = %s;" % (c, self.pick(INT_LITERALS[:12])))
        self.consts.append(c)
        self.show(c + " * 2")

    def st_callslots(self, depth):
        p = self.name("pt")
        self.line("local %s = (@() {x = 0, y = 0})() { x = %s, y = %s }" % (
            p, self.int_expr(1), self.int_expr(1)))
        self.show("%s.x + \" \" + %s.y" % (p, p))

    def st_nocomma(self, depth):
        f = self.name("nc")
        self.line("local %s = @(a, b, c = 1) a * 100 + b * 10 + c;" % f)
        self.show("%s(%s %s) + %s(1 2 3)" % (f, self.int_atom(), self.int_atom(), f))

    def st_shortbody(self, depth):
        f = self.name("sb")
        self.line("function %s(x) return x %s %s;" % (f, self.pick(BINARY_INT), self.int_atom()))
        self.show("%s(%s)" % (f, self.int_expr(1)))
        g = self.name("sb")
        self.line("local %s = function(x) if (x > 0) return \"pos\"; else return \"neg\";" % g)
        self.show("%s(%s)" % (g, self.int_expr(1)))

    def st_ifscope(self, depth):
        z = self.name("z")
        self.line("if (1) local %s = %s;" % (z, self.int_expr(2)))
        self.declare(z, "int")
        self.show(z)

    def st_tailcall(self, depth):
        r = self.name("rec")
        self.line("local %s;" % r)
        form = self.pick(["@(n, acc) n == 0 ? acc : %s(n - 1, acc + n)",
                          "function(n, acc) { if (n == 0) return acc; return %s(n - 1, acc ^ n); }",
                          "@(n, acc) n && %s(n - 1, acc + 1) || acc"])
        self.line("%s = %s;" % (r, form % r))
        self.show("%s(%d, 0)" % (r, self.pick([10, 1000, 20000])))

    def st_loopclosures(self, depth):
        fs = self.name("fs")
        self.line("local %s = [];" % fs)
        self.line("for (local i = 0; i < 3; i++) { local j = i * %s; %s.append(@() i + j); }" % (
            self.int_atom(), fs))
        self.line("foreach (v in [7, 8]) %s.append(@() v);" % fs)
        self.line("foreach (f in %s) print(f() + \" \");" % fs)
        self.line('print("\\n");')

    def st_metamethods(self, depth):
        c = self.name("M")
        self.line("class %s {" % c)
        self.line("    v = 0;")
        self.line("    constructor(x) { v = x; }")
        self.line("    function _add(o) { return %s(v + (typeof o == \"instance\" ? o.v : o)); }" % c)
        self.line("    function _cmp(o) { return v <=> o.v; }")
        self.line("    function _get(k) { if (k == \"twice\") return v * 2; throw null; }")
        self.line("    function _tostring() { return \"M\" + v; }")
        self.line("}")
        a, b = self.int_atom(), self.int_atom()
        self.show("(%s(%s) + %s(%s)).tostring()" % (c, a, c, b))
        self.show("(%s(%s) < %s(%s)) + \" \" + %s(%s).twice" % (c, a, c, b, c, a))
        self.guarded('print(%s(1).missing + "\\n");' % c)

    def st_delegate(self, depth):
        t = self.name("dt")
        self.line("local %s = {own = 1}.setdelegate({inherited = %s, _get = @(k) k + \"?\"});" % (
            t, self.int_atom()))
        self.show('%s.own + " " + %s.inherited + " " + %s.nothing + " " + ("inherited" in %s)' % (
            t, t, t, t))

    def st_thread(self, depth):
        th = self.name("th")
        self.line("local %s = newthread(function(a) { local b = suspend(a + 1); "
                  "local c = suspend(b * 2); return c - 1; });" % th)
        self.show('%s.call(%s) + " " + %s.getstatus()' % (th, self.int_atom(), th))
        self.show('%s.wakeup(%s) + " " + %s.wakeup(5) + " " + %s.getstatus()' % (
            th, self.int_atom(), th, th))

    def st_genclosure(self, depth):
        g = self.name("gc")
        self.line("function %s() { local fs = []; for (local i = 0; i < 3; i++) { "
                  "fs.append(@() i); yield fs; } }" % g)
        self.line("foreach (fs in %s()) { foreach (f in fs) print(f() + \",\"); print(\";\"); }" % g)
        self.line('print("\\n");')

    def st_foreachlocal(self, depth):
        a = self.name("fl")
        self.line("local %s = [1, 2, 3, 4];" % a)
        change = self.pick(["%s = [9];" % a, "%s.pop();" % a, "%s.append(0);" % a,
                            "%s[0] = 7;" % a])
        self.line("foreach (i, v in %s) { print(i + \"=\" + v + \" \"); if (i == 1) %s }" % (
            a, change))
        self.line('print("\\n");')

    def st_forcomma(self, depth):
        self.line("for (local i = 0, j = %d; i < j; i++, j--) print(i + \":\" + j + \" \");" % (
            self.r.randint(0, 6)))
        self.line('print("\\n");')

    def st_dowhile(self, depth):
        d = self.name("dw")
        self.line("local %s = %d;" % (d, self.r.randint(0, 3)))
        self.line("do { %s++; print(%s + \" \"); } while (%s < 3)" % (d, d, d))
        self.line('print("\\n");')

    def st_fieldops(self, depth):
        t = self.name("fo")
        self.line("local %s = {n = %s, a = [%s, 2]};" % (t, self.int_atom(), self.int_atom()))
        self.line("%s.n %s %s; %s.a[0] %s %s; %s.a[1]++; ++%s.n;" % (
            t, self.pick(["+=", "-=", "*="]), self.int_atom(), t, self.pick(["+=", "-=", "*="]),
            self.int_atom(), t, t))
        self.show('%s.n + " " + %s.a[0] + " " + %s.a[1] + " " + (delete %s.n) + " " + %s.len()' % (
            t, t, t, t, t))

    def st_varargs(self, depth):
        f = self.name("va")
        self.line("function %s(a, ...) { local s = a * %s; foreach (v in vargv) s += v; "
                  "return s + \"/\" + vargv.len(); }" % (f, self.int_atom()))
        self.show("%s(1) + \" \" + %s(1, 2) + \" \" + %s(1, 2, 3, 4)" % (f, f, f))
        self.guarded('print(%s() + "\\n");' % f)

    def st_escapes(self, depth):
        self.show(self.pick(['"\\x41\\x62c"', '"tab\\there"', '"q\\"uote"', '"\\u00e9".len()',
                             '@"multi\nline"', '"a\\\\b"', "'\\n'", "'\\x7f'"]))

    def st_calls(self, depth):
        env = self.name("env")
        self.line("local %s = {k = %s};" % (env, self.int_atom()))
        self.line("function getk(x) { return this.k + x; }")
        self.show("getk.call(%s, 1) + \" \" + getk.acall([%s, 2]) + \" \" + getk.bindenv(%s)(3)" % (
            env, env, env))

    def st_throwtable(self, depth):
        self.line("try { throw {code = %s, msg = %s}; } catch (e) { print(e.code + \" \" + e.msg + \"\\n\"); }" % (
            self.int_atom(), self.str_atom()))

    def st_strswitch(self, depth):
        self.line("switch (%s) {" % self.str_atom())
        self.line('    case "a": print("is a\\n");')
        self.line('    case "abc": print("is abc\\n"); break;')
        self.line('    default: print("other\\n");')
        self.line("}")

    # ---- library calls ----
    def lib_value(self):
        c = self.r.randint(0, 9)
        if c <= 2:
            return self.int_expr(2)
        if c <= 4:
            return self.str_expr(2)
        if c == 5:
            return self.pick(FLOAT_LITERALS + ["-0.5", "1e10", "(0.0 / 0.0)"])
        if c == 6 and self.visible("array"):
            return self.pick(self.visible("array"))
        if c == 7 and self.visible("table"):
            return self.pick(self.visible("table"))
        if c == 8:
            return self.pick(LIB_CALLBACKS)
        return self.pick(["null", "true", "false", "[]", "{}", "[3, 1, 2]", '["b", "a"]'])

    def st_libcall(self, depth):
        kind = self.pick(sorted(LIB_METHODS))
        name = self.pick(LIB_METHODS[kind].split())
        args = ", ".join(self.lib_value() for _ in range(self.pick([0, 1, 1, 1, 2, 2, 3])))
        if kind == "function":
            call = "%s(%s)" % (name, args)
        elif kind == "regexp":
            call = "regexp(%s).%s(%s)" % (self.pick(LIB_PATTERNS), name, args)
        else:
            recv = {"int": self.int_expr(2), "str": self.str_expr(2),
                    "float": self.pick(FLOAT_LITERALS), "array": self.pick(
                        self.visible("array") + ["[5, 3, 9]", '[1, "x", 2.5]', "[]"]),
                    "table": self.pick(self.visible("table") + ["{a = 1, b = 2}", "{}"])}[kind]
            call = "(%s).%s(%s)" % (recv, name, args)
        self.guarded('print(lib_show(%s) + "\\n");' % call)

    def program(self):
        if self.library:
            self.out.append(LIB_SHOW)
        for _ in range(self.r.randint(8, 20)):
            self.statement(3)
        return "\n".join(self.out) + "\n"


def generate(seed, without=(), library=False):
    """without: statement kinds (st_<kind> below) to leave out."""
    return Gen(seed, without, library).program()


if __name__ == "__main__":
    import sys
    sys.stdout.write(generate(int(sys.argv[1]) if len(sys.argv) > 1 else 0))
