// Each limit at its value and one past it: what is allowed runs, one more is a catchable error.
function outcome(f) {
    try { f(); return "ok"; } catch (e) { return e; }
}

// Call depth: the script and outcome make two frames (the case's lambda ends in a tail call
// to down, which takes its frame), down(n) n + 1.
function down(n) { if (n > 0) down(n - 1); }
// Native nesting: every level is one native (map) that calls back into the script.
function viaNative(n) { return n == 0 ? 0 : [n].map(@(x) viaNative(x - 1))[0]; }
function repeat(s, n) { local r = ""; for (local i = 0; i < n; ++i) r += s; return r; }
// Compiler nesting: nested blocks count one level each, parentheses two.
function blocks(n) { return repeat("{", n) + repeat("}", n); }
function parens(n) { return "return " + repeat("(", n) + "1" + repeat(")", n); }

local cases = [
    ["frames, 500000 in all", @() down(499997)],
    ["frames, one more", @() down(499998)],
    ["native nesting, 49 levels", @() viaNative(49)],
    ["native nesting, 50 levels", @() viaNative(50)],
    ["400 nested blocks", @() compilestring(blocks(400))],
    ["401 nested blocks", @() compilestring(blocks(401))],
    ["198 nested parentheses", @() compilestring(parens(198))],
    ["199 nested parentheses", @() compilestring(parens(199))],
    ["array(2^26 + 1)", @() array(67108865)],
    ["resize(2^26 + 1)", @() [].resize(67108865)],
    ["array(-1)", @() array(-1)],
];
foreach (c in cases) print(c[0] + ": " + outcome(c[1]) + "\n");
// The VM is still usable after every refusal.
down(1000);
print("still running\n");
