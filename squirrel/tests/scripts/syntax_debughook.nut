// The debug hook's call and return events: a call reports the line where the function's body
// starts, a return the line it returns from, and a tail call owes one return per frame it
// replaced. Line events are left out.
function g(x) {
    return x + 1;
}
function f(x) {
    local y = x * 2;
    return g(y);
}
local lam = @(x) g(x);
function h() {
    g(1);
}
function k(n) {
    if (n > 0)
        return k(n - 1);
    return 0;
}
function a(x,
  y) {

  return 1;
}
function b()
{
  return 2;
}
local e = @(
 x)
 x + 1
function s() return 5;
class C {
  v = 0
  constructor() {
    v = 1
  }
  function mm()
  {
    return v
  }
}
function viaNative() { return "".len(); }
setdebughook(function(type, src, line, name) {
    if (type != 'l') print(type.tochar() + " " + line + " " + name + "\n");
});
f(3);
lam(4);
h();
k(2);
a(1, 2);
b();
e(1);
s();
C().mm();
viaNative();
setdebughook(null);
// With debug information the hook also sees line events: one per statement whose line differs
// from the last, none for a block (but for an empty one), and one at the end of every function.
enabledebuginfo(true);
local chunk = @"
function g(x) {
    local y = x +
        1;
    if (y > 2)
        y = 0;
    else {
        y++;
    }
    for (local i = 0; i < 2; i++)
        y += i;
    while (y > 10) y--;
    switch (y) {
        case 1: y = 5; break;
        default: y = 6;
    }
    try {
        throw 1;
    } catch (e) {
    }
    return y;
}
function empty() {
}
function short(x) return x;
local lam = @(a) a +
   1;
g(1); empty(); short(1); lam(2);
";
local compiled = compilestring(chunk, "chunk");
setdebughook(function(type, src, line, name) {
    if (src == "chunk") print(type.tochar() + " " + line + " " + name + "\n");
});
compiled();
setdebughook(null);
