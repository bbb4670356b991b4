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
