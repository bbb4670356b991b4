// Weak references to strings: strings keep theirs in the state, not in the object
local s = "x" + 1;
local w = s.weakref();
print((w.ref().len()) + " " + (w == s.weakref()) + "\n");
s = null;
print(w.ref() + "\n");
local a = "q" + 5, b = "q" + 5;
local wa = a.weakref();
a = null;
print(wa.ref() + "\n");
b = null;
print(wa.ref() + "\n");
