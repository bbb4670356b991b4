-- Binary trees: allocation and release of many small tables, recursion over them.
local function bottomUp(depth)
    if depth == 0 then return {l = nil, r = nil} end
    depth = depth - 1
    return {l = bottomUp(depth), r = bottomUp(depth)}
end
local function check(t)
    if t.l == nil then return 1 end
    return 1 + check(t.l) + check(t.r)
end
local minDepth, maxDepth = 4, 14
local stretch = maxDepth + 1
print("stretch tree of depth " .. stretch .. " check: " .. check(bottomUp(stretch)))
local longLived = bottomUp(maxDepth)
for d = minDepth, maxDepth, 2 do
    local iters = 1 << (maxDepth - d + minDepth)
    local sum = 0
    for i = 1, iters do sum = sum + check(bottomUp(d)) end
    print(iters .. " trees of depth " .. d .. " check: " .. sum)
end
print("long lived tree of depth " .. maxDepth .. " check: " .. check(longLived))
