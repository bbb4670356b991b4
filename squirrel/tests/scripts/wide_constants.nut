// Arithmetic and comparisons against integer constants too wide for an instruction
local vals = [0, 1, -1, 7, -7, 2147483647, -2147483647 - 1, 0.5, -2.25, 1e10, "s", null];
foreach (x in vals) {
    local r = [];
    foreach (f in [function(a) { return a + 100000; }, function(a) { return a - 100000; },
                   function(a) { return a * 100000; }, function(a) { return a / 100000; },
                   function(a) { return a % 100000; }, function(a) { return a % -100000; },
                   function(a) { return a / -100000; }, function(a) { return a * -2147483648; },
                   function(a) { return a < 100000; }, function(a) { return a < 2.5; },
                   function(a) { if (a < 40000) return "lt"; return "ge"; },
                   function(a) { if (a < "m") return "lt"; return "ge"; }]) {
        try { r.push(f(x)); } catch (e) r.push("E:" + e);
    }
    local s = "";
    foreach (v in r) s += v + " ";
    print(s + "\n");
}
local n = 0;
for (local i = 0; i < 70000; i++) n += i % 40000;
print(n + "\n");
local j = 0;
while (j < 100000) j += 3;
print(j + "\n");
