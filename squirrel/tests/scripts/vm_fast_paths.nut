// The interpreter's short ways and the general way agree: what a call, a member read, a sort
// callback or a number's text gives does not depend on which of them ran.

// Lines of errors and of callers: each frame reports the line it is at, also when the error
// comes from an instruction that normally finishes without leaving its handler.
function lineOfCaller() { return getstackinfos(2).line; }
function deep(n) { return n == 0 ? lineOfCaller() : deep(n - 1); }
local seen = [];
for (local i = 0; i < 3; i++) {
    local a = i * 2;
    seen.append(lineOfCaller());
    seen.append(deep(i));
}
print("caller lines: " + seen.reduce(@(s, x) s + " " + x, "") + "\n");
local failures = [
    @() 1 | "x",
    @() ~"x",
    @() [] < 2,
    @() -{},
    @() null + 1,
    @() 7 / 0,
];
foreach (i, f in failures) {
    try {
        f();
    } catch (e) {
        print(i + ": " + e + "\n");
    }
}

// Integers as text, at their ends and in between.
local ints = [0, -1, 7, -2147483647 - 1, 2147483647, 1000000, -99];
local texts = "";
foreach (x in ints) texts += x + "," + x.tostring() + ";";
print(texts + "\n");

// Fields of instances: one name in many classes, classes made and dropped, copies.
local classes = [];
for (local k = 0; k < 9; k++) {
    local c = class { id = 0; pad = null; value = 0; };
    c.value <- k * 10; // a method named like nothing: only fields matter here
    classes.append(c);
}
local sum = 0;
for (local round = 0; round < 3; round++)
    foreach (k, c in classes) {
        local o = c();
        o.id = k;
        sum += o.id + o.value + (o.pad == null ? 1 : 0);
    }
print("fields " + sum + "\n");
class Point {
    x = 0; y = 0;
    constructor(a, b) { x = a; y = b; }
    function len2() { return x * x + y * y; }
}
class Point3 extends Point {
    z = 0;
    constructor(a, b, c) { base.constructor(a, b); z = c; }
    function len2() { return base.len2() + z * z; }
}
local pts = [Point(3, 4), Point3(1, 2, 2), clone Point(6, 8)];
foreach (p in pts) print(p.len2() + " ");
print("\n");
for (local i = 0; i < 4; i++) {
    local Temp = class { a = i; b = "b" + i; };
    local t = Temp();
    print(t.a + t.b + " ");
}
print("\n");

// One key in tables of different shapes, after removals and growth.
local shapes = [{k = 1}, {a = 0, k = 2}, {b = 0, c = 0, d = 0, k = 3}];
for (local i = 0; i < 40; i++) shapes[2]["n" + i] <- i;
delete shapes[1].a;
local ks = 0;
for (local round = 0; round < 3; round++) foreach (t in shapes) ks += t.k;
print("keys " + ks + " " + ("k" in shapes[1]) + " " + ("a" in shapes[1]) + "\n");

// Sort callbacks: results, a float and a bool result, and each refusal.
local nums = [5, 3, 9, 1, 7, 3, 8];
nums.sort(@(a, b) b <=> a);
print(nums.reduce(@(s, x) s + x + " ", "") + "\n");
nums.sort(@(a, b) (a - b) * 0.5);
print(nums.reduce(@(s, x) s + x + " ", "") + "\n");
nums.sort(@(a, b) a > b);
print(nums.reduce(@(s, x) s + x + " ", "") + "\n");
local sortCases = [
    @() [3, 1, 2].sort(@(a, b) "no"),
    @() [3, 1, 2].sort(function(a, b) { throw "thrown"; }),
    @() [3, 1, 2].sort(function(a, b) { throw 12; }),
    function() {
        local arr = [3, 1, 2];
        arr.sort(function(a, b) { arr.push(0); return a <=> b; });
    },
];
foreach (i, f in sortCases) {
    try {
        f();
        print("sort " + i + ": ok\n");
    } catch (e) {
        print("sort " + i + ": " + e + "\n");
    }
}
local withThis = [2, 1];
withThis.sort(function(a, b) { return this == getroottable() ? a <=> b : 0; });
print(withThis[0] + " " + withThis[1] + "\n");

// The default order: integers alone, and mixes whose equal values can be told apart.
local plain = [5, -3, 9, 0, -2147483647 - 1, 2147483647, 5, 0, 12, -3];
plain.sort();
print(plain.reduce(@(s, x) s + x + " ", "") + "\n");
local mixed = [2, 1.0, 1, 2.0, 1, 1.0, 0.5, -0.0, 0];
mixed.sort();
print(mixed.reduce(@(s, x) s + typeof x + ":" + x + " ", "") + "\n");
local one = [7];
one.sort();
local none = [];
none.sort();
print(one[0] + " " + none.len() + "\n");
