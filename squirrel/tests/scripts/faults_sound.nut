// Where the reference crashes or ignores an error, we raise a catchable error instead.
local cases = [
    ["int min / -1", @() -2147483648 / -1],
    ["int min % -1", @() -2147483648 % -1],
    ["modulo by zero", @() 5 % 0],
    ["modulo string", @() "a" % 2],
    ["modulo null", @() null % 2],
    ["array(-1)", @() array(-1)],
    ["array(huge)", @() array(2147483647)],
    ["resize(huge)", @() [].resize(2147483647)],
    ["newthread(print)", @() newthread(print)],
];
foreach (c in cases) {
    try { print(c[0] + ": " + c[1]() + "\n"); } catch (e) { print(c[0] + " raises: " + e + "\n"); }
}
function forever(n) { return 1 + forever(n + 1); }
try { forever(0); } catch (e) { print("runaway recursion raises: " + e + "\n"); }
print("map with no parameter: ");
try { [1].map(function() { return 1; }); print("accepted\n"); } catch (e) { print(e + "\n"); }
print("still running\n");
// The reference miscompiles a comparison result added to a ?: on a plain local, refuses more
// than 255 locals in a function, and crashes on very deep nesting: we compute, accept, refuse.
local cmpA = 1, cmpB = 2, cmpT = true, cmpF = false;
print("(a <=> b) + (t ? 7 : 99): " + ((cmpA <=> cmpB) + (cmpT ? 7 : 99)) + "\n");
print("(a <=> b) + (f ? 7 : 99): " + ((cmpA <=> cmpB) + (cmpF ? 7 : 99)) + "\n");
local manyLocals = "";
for (local i = 0; i < 300; i++) manyLocals += "local v" + i + " = " + i + ";\n";
print("300 locals: " + compilestring(manyLocals + "return v0 + v299;")() + "\n");
function repeated(s, n) {
    while (s.len() < n) s += s;
    return s.slice(0, n);
}
local deep = "return " + repeated("(", 50000) + "1" + repeated(")", 50000);
try { compilestring(deep); print("50000 parentheses: compiles\n"); }
catch (e) { print("50000 parentheses: " + e + "\n"); }
// A native called through .call with a function argument runs (the reference refuses it).
print("map through call: " + [1, 2].map.call([1, 2], @(x) x * 2)[1] + "\n");
print("sort through call: " + (function() { local a = [2, 1]; a.sort.call(a, @(x, y) x <=> y); return a[0]; })() + "\n");
// An error caught after a yield inside try is caught like any other: no error handler hears it.
seterrorhandler(function(e) { ::print("error handler: " + e + "\n"); });
function afterYield() {
    try {
        try { yield 1; } catch (e) {}
        yield 2;
        throw "caught after a yield";
    } catch (e) {
        ::print("generator caught: " + e + "\n");
    }
}
local gy = afterYield();
resume gy;
resume gy;
resume gy;
print("generator is " + gy.getstatus() + "\n");
// The reference returns the call's result from `return (f(), p)`: the comma expression's value
// is p.
local one = @() 1;
function commaReturn(p) { return (one(), p); }
print("return (f(), p): " + commaReturn(-1) + ", lambda: " + (@(p) (one(), p))(-2) + "\n");
