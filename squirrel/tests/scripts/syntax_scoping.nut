// A local that is the whole unbraced body of an if (or else) stays visible after it; loop
// bodies, braced bodies and case bodies keep their locals.
function outcome(src) {
    local f;
    try { f = compilestring(src); } catch (e) { return "compile error: " + e; }
    try { return "" + f(); } catch (e) { return "error: " + e; }
}
local cases = [
    "if (1) local z = 5; return z;",
    "local z = 1; if (1) local z = 5; return z;",
    "if (0) print(0); else local y = 6; return y;",
    "if (1) if (1) local z = 5; return z;",
    "if (0) {} else if (1) local z = 5; return z;",
    "if (1) local function g() { return 4; } return g();",
    "for (;;) { if (1) local z = 5; return z; }",
    "if (1) { local z = 5; } return z;",
    "while (1) { break; } for (local i = 0; i < 1; i++) local q = i; return q;",
    "local i = 0; while (i++ < 1) local w = 7; return w;",
    "foreach (x in [1]) local w = 7; return w;",
    "switch (1) { case 1: local s = 3; } return s;",
    "try { throw 1; } catch (e) local q = 1; return e;",
];
foreach (src in cases) print(src + " -> " + outcome(src) + "\n");
function inFunction() {
    if (1) local z = 5;
    local after = z + 1;
    return z + " " + after;
}
print("in a function: " + inFunction() + "\n");
