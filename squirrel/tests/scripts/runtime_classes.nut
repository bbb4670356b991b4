// Classes after their first instance, inherited fields and methods, and bad keys and bases.
class A {
    x = 1;
    static s = 5;
    function m() { return "m"; }
}
local a = A();
function A::late() { return "late " + x; }
class B extends A {
    function x() { return "B.x"; }
    m = 7;
}
local b = B();
local cases = [
    ["function A::late after an instance", @() a.late()],
    ["method added after an instance", function() { A.n <- @() "n"; return a.n(); }],
    ["method replaced after an instance", function() { A.m <- @() "m2"; return a.m(); }],
    ["native added after an instance", function() { A.nat <- print; return typeof a.nat; }],
    ["metamethod added after an instance", function() { A._add <- @(o) "added"; return a + 1; }],
    ["_tostring added after an instance", function() { A._tostring <- @() "A!"; return a.tostring(); }],
    ["field added after an instance", function() { A.f <- 3; return a.f; }],
    ["static added after an instance", function() { A.st <- 7; return A.st; }],
    ["field over method after an instance", function() { A.m <- 5; return a.m; }],
    ["method over field after an instance", function() { A.x <- @() "xf"; return typeof a.x + " " + typeof A().x; }],
    ["set a field's default after an instance", function() { A.s = 6; return A.s; }],
    ["rawset new key after an instance", function() { A.rawset("rs", 1); return A.rs; }],
    ["derived class, base grows later", function() { local D = class extends A {}; D(); A.z <- @() "z"; return "z" in D(); }],
    ["derived method over inherited field", @() typeof b.x + " " + b.x()],
    ["  it stays a field", function() { b.x = 3; return b.x + " " + B().x(); }],
    ["derived field over inherited method", function() { b.m = 8; return b.m; }],
    ["field then method in one class", function() { local C = class { y = 1; function y() { return "yy"; } }; local c = C(); c.y = 2; return c.y; }],
    ["method then field in one class", function() { local C = class { function y() { return "yy"; } y = 1; }; local c = C(); c.y = 2; return c.y; }],
    ["members of B", function() { local s = ""; foreach (k, v in B) s += k + ":" + typeof v + " "; return s; }],
    ["set a method on an instance", function() { local C = class { function f() {} }; local c = C(); c.f = 1; return c.f; }],
    ["extends null", function() { local X = null; local D = class extends X {}; return "ok"; }],
    ["extends integer", function() { local X = 5; local D = class extends X {}; return "ok"; }],
    ["extends table", function() { local X = {}; local D = class extends X {}; return "ok"; }],
    ["extends instance", function() { local X = A(); local D = class extends X {}; return "ok"; }],
    ["extends function", function() { local X = print; local D = class extends X {}; return "ok"; }],
    ["class rawset null", function() { A.rawset(null, 1); return "ok"; }],
    ["instance rawset null", function() { a.rawset(null, 1); return "ok"; }],
    ["table rawset null", function() { ({}).rawset(null, 1); return "ok"; }],
    ["instance rawset missing", function() { a.rawset("nope", 1); return "ok"; }],
    ["class <- null key", function() { local C = class {}; C[null] <- 1; return "ok"; }],
    ["instantiated class <- null key", function() { local C = class {}; C(); C[null] <- @() 1; return "ok"; }],
    ["instance [null] =", function() { a[null] = 1; return "ok"; }],
    ["class [null] =", function() { A[null] = 1; return "ok"; }],
    ["instance rawget null", @() a.rawget(null)],
];
foreach (c in cases) {
    try { print(c[0] + ": " + c[1]() + "\n"); } catch (e) { print(c[0] + " raises: " + e + "\n"); }
}
