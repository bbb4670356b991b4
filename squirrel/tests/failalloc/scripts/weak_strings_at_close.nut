// Regression: weak references to strings still alive when the VM closed were left pointing at
// the freed strings. Run by scripts/failalloc with failures injected throughout.
local s = "x" + 1;
local t = { w = s.weakref(), list = ["y" + 2, ("z" + 3).weakref()] };
t.list.append(t.list[0].weakref());
::keep <- [s, t, s.weakref()];
print(t.w + " " + t.list[2] + "\n");
