// Closures made inside a generator over its own locals: shared while it runs, each yield
// gives them their own copy, and outer variables stay shared with the caller.
local outer = 0;
function counter() {
    local x = 0;
    local inc = @() ++x;
    while (true) {
        inc();
        yield x;
        yield inc();
    }
}
function pair() {
    local a = 5;
    local f = function() { a++; outer++; return a; };
    local h = @() a;
    ::print("running: " + f() + " " + h() + " outer " + outer + "\n");
    yield f;
    ::print("resumed: " + f() + " " + h() + " local " + a + " outer " + outer + "\n");
    a = 100;
    ::print("local set: " + f() + " " + h() + " local " + a + "\n");
    yield h;
}
function perIteration() {
    local fs = [];
    for (local i = 0; i < 3; i++) {
        local x = i;
        fs.push(@() x);
        fs.push(function() { x += 10; return x; });
        yield fs;
    }
}
function snapshot() {
    local x = 1;
    local get = @() x;
    yield get;
    x = 2;
    yield get;
    x = 3;
    yield get();
}
local g = counter(), s = "";
for (local i = 0; i < 6; i++) s += (resume g) + " ";
print("counter: " + s + "\n");
g = pair();
local f = resume g;
print("caller: " + f() + " outer " + outer + "\n");
local h = resume g;
print("caller again: " + h() + " " + f() + " outer " + outer + "\n");
g = perIteration();
foreach (round, fs in g) {
    s = "";
    foreach (c in fs) s += c() + " ";
    print("round " + round + ": " + s + "\n");
}
g = snapshot();
local a = resume g;
local b = resume g;
print("snapshot: " + a() + " " + b() + " " + (resume g) + " " + (a == b) + "\n");
