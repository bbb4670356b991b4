function gen(n) { for (local i = 0; i < n; i++) yield i; }
foreach (v in gen(3)) print(v);
local n = 0;
local inc = function() { return ++n; };
try { inc(); throw "e" + n; } catch (e) { print(e); }
switch (n) { case 1: print("one"); break; default: print("other"); }
local i = 0; while (true) { if (++i > 3) break; else continue; }
do { i--; } while (i > 0);
const K = 3; enum E { A, B = 5 }
print(K + E.B + "\n");
local th = newthread(function(a) { return suspend(a) * 2; });
print(th.call(2) + th.wakeup(4));
