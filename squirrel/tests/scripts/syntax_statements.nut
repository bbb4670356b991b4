// Statements the language accepts or refuses: each source is compiled and run, and what it
// returns (or the error it raises) is printed after it.
function shown(s) {
    local r = "";
    foreach (c in s) r += c == '\n' ? "\\n" : c.tochar();
    return r;
}
function outcome(src) {
    local f;
    try { f = compilestring(src); } catch (e) { return "compile error: " + e; }
    try { return "" + f(); } catch (e) { return "error: " + e; }
}
P <- function() { return {x = 0, y = 0}; };
class B { b = 1 }
local cases = [
    // a function body can be any single statement
    "function f(x) return x * 2; return f(4);",
    "local f = function(x) if (x) return 1; else return 2; return f(0);",
    "local f = function() {} return 5;",
    // `constructor` is an ordinary name
    "function g(constructor) { return constructor; } return g(3);",
    "enum E { constructor = 7 } return E.constructor;",
    "try { throw 4; } catch (constructor) { return constructor; }",
    "foreach (constructor, v in [9]) return v + constructor;",
    "local constructor = 2; return constructor;",
    "class T { v = 0 } function T::constructor() { v = 6; } return T().v;",
    "local t = {constructor = 1};",
    // call arguments: commas optional, a trailing one refused
    "local f = @(a, b) a - b; return f(5 2);",
    "local f = @(a, b) a - b; return f(5, 2,);",
    "local f = @(a) a; return f(1,\n 2",
    // no ';' or newline needed after a '}'
    "local t = {} return t.len();",
    "local f = function() {} return 1;",
    "local t = [1] return 1;",
    "local x = 0; do { x++ } while (x < 3) return x;",
    // f() { name = value } sets existing slots of the call's result
    "local p = P() { x = 3, y = 4 }; return p.x + p.y;",
    "local p = P()\n{ x = 5 }\nreturn p.x;",
    "return P() { x = 7 }.x;",
    "local p = P() { z = 1 };",
    "local p = P() { [\"x\"] = 1 };",
    // class statements
    "class ::G { v = 8 } return G().v;",
    "local o = {}; class o.K { v = 9 } return o.K().v;",
    "class A(B) { x = 1 }",
    "class A { x = 1, y = 2 }",
    "class A { x = 1; y = 2 } return A().y;",
    "local class X {}",
    "local x = 1; class x {}",
    "class C extends 1 + 2 {}",
    // a '[' at the start of a line does not index the line before
    "local a = [1]\n[0]\nreturn a;",
    "local a = {k = 1\n[2] = 3};",
    // 00.1 is the octal 0, then a member access
    "return 00.1;",
    "return 00.tostring();",
    "return 010.tofloat();",
    "return 0189;",
    "return 07e1;",
    // do ... while and try take one statement, without its ';'
    "local x = 0; do x++; while (x < 3); return x;",
    "local x = 0; do x++\nwhile (x < 3); return x;",
    "try local w = 7; catch (e) {}",
    "if (1) {}; else {}",
    // function[env] and @[env] bind the new closure to env (a table, array, class or instance)
    "local t = {n = 5}; local f = function[t](a) { return n + a; }; return f(1);",
    "local t = {n = 6}; local f = @[t]() n; return f();",
    "local a = [1, 2]; return (function[a]() { return this.len(); })();",
    "return (function[1]() {})();",
    "local f = function[]() {};",
    // comma expressions: throw takes one, so do the parts of a for and slot keys in brackets
    "local t = {[1, 2] = 3}; return t[2];",
    "class C { [1, \"k\"] = 3 } return C.k;",
    "try { throw 1, 2; } catch (e) { return e; }",
    "local s = \"\"; for (local i = 0, j = 3; i < j; ++i, j--) s += i + \":\" + j + \" \"; return s;",
    // case and default end a block
    "{ case 1: }",
    "function f() { default }",
];
foreach (src in cases) print(shown(src) + " -> " + outcome(src) + "\n");
