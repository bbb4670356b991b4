// Freeing a chain of containers much deeper than the nesting freed at once, with weak
// references into it and a cycle hanging off its middle.
local root = null;
local weaks = [];
for (local i = 0; i < 20000; ++i) {
    local t = {child = [root], depth = i};
    if (i % 4000 == 0) weaks.append(t.weakref());
    if (i == 10000) {
        local a = {};
        local b = {other = a};
        a.other <- b;
        t.cycle <- a;
        a = b = null;
    }
    root = t;
    t = null; // no stale register keeps the last level alive
}
root = null;
foreach (w in weaks) print((w == null) + "\n");
print((collectgarbage() > 0) + "\n");
print(collectgarbage() + "\n");
