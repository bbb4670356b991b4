// Operands of + and - whose metamethods run deep enough to move the VM's stack (a reference into the old stack was read after _tostring grew it)
function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }
class Deep {
    function _tostring() { return "deep" + depth(20000); }
    function _add(o) { return depth(20000) + o; }
    function _sub(o) { return depth(20000) - o; }
}
local d = Deep();
print((d + 1) + " " + (d - 1) + "\n");
local s = "<" + d.tostring();
print(s + "\n");
local t = [d, 5];
print((t[0] + t[1]) + "\n");
class Shown {
    function _tostring() { return "shown" + depth(60000); }
}
local sh = Shown();
print(sh + "!" + "\n");
print("<" + sh + ">\n");
