// Built-in functions at their edges: weak references kept by array methods, sort's extra
// arguments, stack information, roots of natives, suspending where it cannot be done.
local o = {n = 1};
local w = o.weakref();
local stored = @(arr) typeof arr.pop(); // pop gives what the array holds
local infos = function(t) {
    if (t == null) return "null";
    local s = "";
    foreach (k, v in t) s += k + "=" + (typeof v == "table" ? v.len() + " entries" : v) + " ";
    return s;
};
local names = function(level) {
    local s = "";
    foreach (k, v in getstackinfos(level).locals) s += k + " ";
    return s;
};
local localsOf = function(p, q) {
    local a = 1, b = 2;
    if (a) { local inner = 3; local r = names(2); return r; }
};
local cases = [
    ["pop", @() stored([w])],
    ["top", @() typeof [w].top()],
    ["extend", function() { local b = []; b.extend([w]); return stored(b); }],
    ["clone", function() { local a = [w]; return stored(clone a); }],
    ["insert", function() { local b = []; b.insert(0, w); return stored(b); }],
    ["push", function() { local b = []; b.push(w); return stored(b); }],
    ["resize", function() { local b = []; b.resize(2, w); return stored(b); }],
    ["array(n, w)", @() stored(array(2, w))],
    ["sort", function() { local b = [w, w]; b.sort(@(x, y) 0); return stored(b); }],
    ["sort comparator sees", function() { local s; [w, w].sort(function(x, y) { s = typeof x; return 0; }); return s; }],
    ["slice", @() stored([w].slice(0))],
    ["map", @() stored([w].map(@(x) x))],
    ["filter", @() stored([w].filter(@(i, x) true))],
    ["remove", @() typeof [w].remove(0)],
    ["reduce", @() typeof [w].reduce(@(p, x) x)],
    ["index", @() typeof [w][0]],
    ["foreach", function() { foreach (x in [w]) return typeof x; }],
    ["find", @() [w].find(o) + " " + [w].find(w)],
    ["delete a table slot", function() { local t = {k = w}; return typeof delete t.k; }],
    ["sort with an extra argument", function() { local a = [3, 1, 2]; a.sort(@(x, y) x <=> y, 5); return a[0]; }],
    ["sort with two extra arguments", function() { local a = [3, 1, 2]; a.sort(@(x, y) y <=> x, 5, 6); return a[0]; }],
    ["sort with a non-function", function() { [3, 1].sort(5); }],
    ["sort comparator of 3 parameters", function() { [3, 1].sort(@(x, y, z) 0); }],
    ["getstackinfos(-1)", @() infos(getstackinfos(-1))],
    ["getstackinfos(-5)", @() infos(getstackinfos(-5))],
    ["getstackinfos(0)", @() infos(getstackinfos(0))],
    ["getstackinfos(100)", @() infos(getstackinfos(100))],
    ["locals, newest first", @() localsOf(1, 2)],
    ["print.getroot()", @() print.getroot()],
    ["print.setroot({})", @() print.setroot({})],
    ["suspend in array.map", @() [1].map(@(x) ::suspend(x))],
    ["suspend in a sort comparator", @() [1, 2].sort(@(a, b) ::suspend(1))],
    ["suspend in .call", @() (@() ::suspend(1)).call(null)],
    ["suspend in _get", function() { local t = {}.setdelegate({ _get = @(k) ::suspend(k) }); return t.x; }],
];
foreach (c in cases) {
    try { print(c[0] + ": " + c[1]() + "\n"); } catch (e) { print(c[0] + " raises: " + e + "\n"); }
}
local th = newthread(function() {
    local inThread = [
        ["thread: suspend in array.map", @() [1].map(@(x) ::suspend(x))],
        ["thread: suspend in .acall", @() (@() ::suspend(1)).acall([null])],
        ["thread: suspend in _tostring", function() { local t = {}.setdelegate({ _tostring = @() ::suspend(1) }); return t.tostring(); }],
        ["thread: suspend in _cmp", function() { local C = class { function _cmp(o) { return ::suspend(0); } }; return C() < C(); }],
    ];
    foreach (c in inThread) {
        try { ::print(c[0] + ": " + c[1]() + "\n"); } catch (e) { ::print(c[0] + " raises: " + e + "\n"); }
    }
    return "done";
});
print("thread returns " + th.call() + " and is " + th.getstatus() + "\n");
