function t(label, f) { local r; try { r = f(); r = typeof r == "string" ? "\"" + r + "\"" : typeof r == "table" || typeof r == "instance" || typeof r == "class" ? typeof r : "" + r; } catch (e) { r = "! " + e; } print(label + " " + r + "\n"); }
class M {
    v = 1;
    function _get(k) { ::print("  _get " + k + "\n"); if (k == "magic") return 42; throw null; }
    function _set(k, x) { ::print("  _set " + k + "\n"); }
    function _tostring() { return "M!"; }
    function _cmp(o) { return 0; }
    function _typeof() { return "MT"; }
}
local m = M();
t("rawget field", @() m.rawget("v"));
t("rawget magic", @() m.rawget("magic"));
t("get magic", @() m.magic);
t("rawset new", @() m.rawset("zz", 1));
t("rawset field", @() m.rawset("v", 5).v);
t("rawin magic", @() m.rawin("magic"));
t("rawin v", @() m.rawin("v"));
t("tostring", @() m.tostring());
t("typeof", @() typeof m);
t("type", @() type(m));
t("format %s", @() format("%s", m));
t("weakref", @() m.weakref().ref().v);
t("getclass", @() m.getclass() == M);
class Bad { function _tostring() { throw "no"; } }
t("tostring throws", @() Bad().tostring());
t("concat throws", @() "" + Bad());
class NonStr { function _tostring() { return 1; } }
t("tostring non-string", @() typeof NonStr().tostring());
local d = {};
d.setdelegate({ _get = function(k) { return "dyn_" + k; }, function _tostring() { return "D"; }, function len() { return 99; } });
t("delegate _get", @() d.anything);
t("rawget with delegate", @() d.rawget("anything"));
t("len with delegate", @() d.len());
t("tostring with delegate", @() d.tostring());
t("keys", @() d.keys().len());
local counter = { _call = function(self, a) { return "called " + a; } };
local callable = {}.setdelegate(counter);
t("_call", @() callable(5));
t("map with callable", @() [1].map(callable));
t("class rawset after instance", @() (function() { class K { a = 1; } K(); K.rawset("a", 2); return K.a; })());
t("class rawset new after instance", @() (function() { class K { a = 1; } K(); K.rawset("b", 2); return K.rawin("b"); })());
t("class newslot after instance", @() (function() { class K { a = 1; } K(); K.b <- 2; })());
t("instance clone _cloned", @() (function() { class K { a = 1; function _cloned(o) { print("  cloned\n"); a = o.a + 1; } } local k = clone K(); return k.a; })());
t("class attributes inherit", @() (function() { class A </ x = 1 /> {} class B extends A {} return B.getattributes(null); })());
t("instance getattributes", @() M().getattributes);
t("array rawget", @() [1].rawget);
t("string tostring self", @() "abc".tostring());
t("int tostring", @() (-5).tostring());
t("float len", @() (1.5).len());
t("bool weakref", @() true.weakref());
t("null tostring", @() null.tostring());
