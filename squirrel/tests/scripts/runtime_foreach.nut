// foreach over a local iterates over what the local holds at each step.
local cases = [
    ["reassigned shorter", function() { local a = [1, 2, 3, 4, 5], s = ""; foreach (i, v in a) { s += i + ":" + v + " "; if (i == 1) a = [10, 20]; } return s; }],
    ["reassigned longer", function() { local a = [1, 2], s = ""; foreach (i, v in a) { s += i + ":" + v + " "; if (i == 0) a = [7, 8, 9]; } return s; }],
    ["resized", function() { local a = [1, 2, 3, 4, 5], s = ""; foreach (i, v in a) { s += v + " "; if (i == 1) a.resize(3); } return s; }],
    ["grown", function() { local a = [1, 2, 3], s = ""; foreach (i, v in a) { s += v + " "; if (i < 3) a.push(i * 10); } return s; }],
    ["removed", function() { local a = [1, 2, 3, 4, 5, 6], s = ""; foreach (v in a) { s += v + " "; a.remove(0); } return s; }],
    ["cleared", function() { local a = [1, 2, 3], s = ""; foreach (v in a) { s += v + " "; a.clear(); } return s; }],
    ["to a string", function() { local a = [1, 2, 3], s = ""; foreach (i, v in a) { s += v + " "; a = "xyz"; } return s; }],
    ["string to string", function() { local a = "hello", s = ""; foreach (c in a) { s += c + " "; a = "xy"; } return s; }],
    ["table to table", function() { local t = {a = 1}, s = ""; foreach (k, v in t) { s += v + " "; t = {b = 2}; } return s; }],
    ["to null", function() { local a = [1, 2], s = ""; foreach (v in a) { s += v + " "; a = null; } return s; }],
    ["copy reassigned", function() { local a = [1, 2, 3], b = a, s = ""; foreach (v in b) { s += v + " "; a = [9]; } return s; }],
    ["captured local", function() { local a = [1, 2, 3, 4], s = ""; local cut = function() { a = [0, 0]; }; foreach (v in a) { s += v + " "; cut(); } return s; }],
    ["expression", function() { local a = [1, 2, 3], s = ""; foreach (v in a.slice(0)) { s += v + " "; a = [] } return s; }],
];
foreach (c in cases) {
    try { print(c[0] + ": " + c[1]() + "\n"); } catch (e) { print(c[0] + " raises: " + e + "\n"); }
}
