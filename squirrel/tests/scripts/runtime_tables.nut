// Table iteration order after deletions and clears: a removal resizes a table that is still
// 3/4 full (or down to 1/4), and clear() halves it, so the order scripts see follows.
local keys = function(t) {
    local s = "";
    foreach (k, v in t) s += k + " ";
    return s;
};
local make = function(ks) {
    local t = {};
    foreach (k in ks) t[k] <- 1;
    return t;
};
local cases = [
    ["delete from a full table", function() { local t = make([0, 1, 2, 3, 8, 4]); delete t[0]; return keys(t); }],
    ["delete, then insert", function() { local t = make([0, 1, 4]); delete t[0]; t[8] <- 1; t[5] <- 1; return keys(t); }],
    ["deletes down to a quarter", function() { local t = make([0, 1, 2, 3, 4, 5, 6, 7, 16, 8]); for (local i = 0; i < 7; i++) delete t[i]; t[24] <- 1; return keys(t); }],
    ["clear, then refill", function() { local t = make(["q0", "q1", "q2", "q3", "q4", "q5", "q6", "q7"]); t.clear(); foreach (k in ["s8", "s24", "s1", "s2", "s3"]) t[k] <- 1; return keys(t); }],
    ["clear a large table", function() { local t = {}; for (local i = 0; i < 40; i++) t[i] <- i; t.clear(); foreach (k in [17, 1, 33, 5, 9]) t[k] <- 1; return keys(t); }],
    ["clear twice", function() { local t = {}; for (local i = 0; i < 40; i++) t[i] <- i; t.clear(); t.clear(); foreach (k in [17, 1, 33, 5, 9]) t[k] <- 1; return keys(t); }],
    ["empty by deletes", function() { local t = {}; for (local i = 0; i < 40; i++) t[i] <- i; for (local i = 0; i < 40; i++) delete t[i]; foreach (k in [17, 1, 33, 5, 9]) t[k] <- 1; return keys(t); }],
];
foreach (c in cases) print(c[0] + ": " + c[1]() + "\n");
// a deterministic mix of insertions, deletions and clears
local seed = 7;
local rnd = function(n) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return (seed >> 8) % n;
};
local t = {};
for (local step = 1; step <= 400; step++) {
    local op = rnd(10), k = rnd(3) == 0 ? "s" + rnd(40) : rnd(40);
    if (op < 6)
        t[k] <- step;
    else if (op < 9) {
        if (k in t) delete t[k];
    } else if (rnd(6) == 0)
        t.clear();
    if (step % 25 == 0) print("step " + step + ": " + keys(t) + "\n");
}
