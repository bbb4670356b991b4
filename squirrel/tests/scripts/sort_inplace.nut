// Sorting in place: comparators that resize, fail part way or write elements
local a = [5, 3, 8, 1, 9, 2];
try { a.sort(function(x, y) { a.push(0); return x <=> y; }); } catch (e) print(e + "\n");
print(a.len() + "\n");
local b = [5, 3, 8, 1, 9, 2];
local n = 0;
try { b.sort(function(x, y) { if (++n > 4) throw "stop"; return x <=> y; }); } catch (e) print(e + "\n");
foreach (x in b) print(x + " "); print("\n");
local c = [5, 3, 8, 1, 9, 2];
c.sort(function(x, y) { c[0] = c[0]; return x <=> y; });
foreach (x in c) print(x + " "); print("\n");
local d = [3, "a", 1];
try { d.sort(); } catch (e) print(e + "\n");
local e2 = [3, 1, 2];
try { e2.sort(function(x, y) { e2.clear(); return 0; }); } catch (e) print(e + "\n");
print(e2.len() + "\n");
local f = [1.5, 0.5, 1.0];
f.sort(function(x, y) { return (x - y) * 10.0; });
foreach (x in f) print(x + " "); print("\n");
