class A </ tag = "a" /> {
    x = 1;
    static s = 0;
    constructor(v) { x = v; }
    function get() { return x; }
    function _add(o) { return A(x + o.x); }
}
class B extends A {
    function get() { return base.get() * 2; }
}
local b = B(3);
print((b + A(1)).get() + " " + (b instanceof A) + "\n");
