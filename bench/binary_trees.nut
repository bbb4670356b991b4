// Binary trees: allocation and release of many small tables, recursion over them.
function bottomUp(depth) {
    if (depth == 0) return {l = null, r = null};
    depth--;
    return {l = bottomUp(depth), r = bottomUp(depth)};
}
function check(t) {
    return t.l == null ? 1 : 1 + check(t.l) + check(t.r);
}
local minDepth = 4, maxDepth = 14;
local stretch = maxDepth + 1;
print("stretch tree of depth " + stretch + " check: " + check(bottomUp(stretch)) + "\n");
local longLived = bottomUp(maxDepth);
for (local d = minDepth; d <= maxDepth; d += 2) {
    local iters = 1 << (maxDepth - d + minDepth);
    local sum = 0;
    for (local i = 0; i < iters; i++) sum += check(bottomUp(d));
    print(iters + " trees of depth " + d + " check: " + sum + "\n");
}
print("long lived tree of depth " + maxDepth + " check: " + check(longLived) + "\n");
