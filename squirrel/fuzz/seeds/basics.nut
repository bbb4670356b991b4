local t = { a = 1, b = [1, 2.5, "s", null, true] };
foreach (k, v in t) print(k + "\n");
function f(x, y = 2, ...) { return x + y + vargv.len(); }
print(f(1) + f(1, 2, 3, 4) + "\n");
local g = @(n) n < 2 ? n : n * 2;
print(g(5) + "\n");
