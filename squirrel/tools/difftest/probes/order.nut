// Orders that follow from the table layout: keys, values, filter, map, foreach over clones.
function line(a) { local s = ""; foreach (x in a) s += x + " "; print(s + "\n"); }
local t = {};
foreach (k in ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "x", "y", "z", "w"]) {
    t[k] <- k.len();
    line(t.keys());
}
line(t.values());
line(t.map(@(k, v) k + "=" + v));
line(t.filter(@(k, v) v > 3).keys());
delete t.beta; delete t.zeta; delete t.x;
line(t.keys());
local c = clone t;
line(c.keys());
local n = {};
for (local i = 0; i < 40; i += 3) n[i * 7] <- i;
line(n.keys());
n.rawdelete(21); n.rawdelete(0);
line(n.keys());
local m = {[1.5] = "f", [true] = "b", [10] = "i", s = "s", [-1] = "neg", [2147483647] = "max"};
line(m.keys());
line(m.values());
local big = {};
for (local i = 0; i < 100; ++i) big["k" + i] <- i;
line(big.keys());
for (local i = 0; i < 100; i += 2) delete big["k" + i];
line(big.keys());
big.clear();
big.a <- 1; big.b <- 2;
line(big.keys());
