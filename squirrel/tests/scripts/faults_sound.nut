// Where the reference crashes or ignores an error, we raise a catchable error instead.
local cases = [
    ["int min / -1", @() -2147483648 / -1],
    ["int min % -1", @() -2147483648 % -1],
    ["modulo by zero", @() 5 % 0],
    ["modulo string", @() "a" % 2],
    ["modulo null", @() null % 2],
    ["array(-1)", @() array(-1)],
    ["array(huge)", @() array(2147483647)],
    ["resize(huge)", @() [].resize(2147483647)],
    ["newthread(print)", @() newthread(print)],
];
foreach (c in cases) {
    try { print(c[0] + ": " + c[1]() + "\n"); } catch (e) { print(c[0] + " raises: " + e + "\n"); }
}
function forever(n) { return 1 + forever(n + 1); }
try { forever(0); } catch (e) { print("runaway recursion raises: " + e + "\n"); }
print("map with no parameter: ");
try { [1].map(function() { return 1; }); print("accepted\n"); } catch (e) { print(e + "\n"); }
print("still running\n");
