// Calls in tail position reuse the frame: a million-deep recursion through them does not
// overflow. A lambda body, `c ? x : f()` and `a && f()` end in such a call too.
local f, g, h, k, down;
f = @(n) n == 0 ? "lambda with ?:" : f(n - 1);
g = function(n) { return n == 0 ? "return with ?:" : g(n - 1); };
h = @(n) n && h(n - 1);
down = function(n) { return n == 0 ? "lambda calling a function" : k(n - 1); };
k = @(n) down(n);
local viaReturn;
viaReturn = function(n) { if (n == 0) return "return f()"; return viaReturn(n - 1); };
foreach (c in [f, g, h, k, viaReturn]) {
    try { print(c(1000000) + "\n"); } catch (e) { print("error: " + e + "\n"); }
}
// a call that is not last keeps its frame: the value is still returned correctly
local notTail;
notTail = @(n) n == 0 ? 0 : 1 + notTail(n - 1);
print("not a tail call: " + notTail(1000) + "\n");
local pick = function(c, a, b) { return c ? a() : b(); };
print(pick(true, @() "first", @() "second") + " " + pick(false, @() "first", @() "second") + "\n");
print((function() { try { return (@() "inside try")(); } catch (e) { return e; } })() + "\n");
