function show(v) {
    if (typeof v == "array") { local s = "["; foreach (i, e in v) s += (i ? "," : "") + show(e); return s + "]"; }
    if (typeof v == "table") { local k = []; foreach (a, b in v) k.push(a + ":" + show(b)); k.sort(); return "{" + (k.len() ? k.reduce(@(a, b) a + "," + b) : "") + "}"; }
    if (typeof v == "string") return "\"" + v + "\"";
    if (typeof v == "function" || typeof v == "class" || typeof v == "instance") return typeof v;
    return "" + v;
}
function t(label, f) {
    local r;
    try { r = show(f()); } catch (e) { r = "! " + e; }
    print(label + " " + r + "\n");
}
function f(a, b = 2, c = 3) { return [this == getroottable() ? "root" : show(this), a, b, c]; }
function va(a, ...) { return [a, vargv]; }
local env = {name = "env"};
t("call", @() f.call(env, 1));
t("call none", @() f.call());
t("pcall", @() f.pcall(env, 1, 5));
t("acall", @() f.acall([env, 1, 2, 3]));
t("acall short", @() f.acall([env]));
t("acall not array", @() f.acall(env));
t("pacall", @() f.pacall([env, 9]));
t("bindenv", @() f.bindenv(env)(1));
t("bindenv call", @() f.bindenv(env).call({}, 1));
t("bindenv int", @() f.bindenv(1));
t("bindenv null", @() f.bindenv(null));
t("getinfos f", @() f.getinfos());
t("getinfos va", @() va.getinfos());
t("getinfos lambda", @() (@(x) x).getinfos().name);
t("getinfos print", @() print.getinfos());
t("getinfos format", @() format.getinfos());
t("getinfos array.push", @() [].push.getinfos());
t("getinfos split", @() split.getinfos());
t("getinfos regexp.search", @() regexp.search.getinfos());
t("getinfos strip", @() strip.getinfos());
t("getinfos string.slice", @() "".slice.getinfos());
t("getinfos tolower", @() "".tolower.getinfos());
t("getinfos tointeger", @() "".tointeger.getinfos());
t("getinfos table.rawset", @() {}.rawset.getinfos());
t("getinfos thread.call", @() newthread(f).call.getinfos());
t("getinfos setdebughook", @() setdebughook.getinfos());
t("getinfos newthread", @() newthread.getinfos());
t("getinfos sort", @() [].sort.getinfos());
t("getinfos abs", @() abs.getinfos());
t("getinfos pow", @() pow.getinfos());
t("getinfos assert", @() assert.getinfos());
t("getinfos compilestring", @() compilestring.getinfos());
t("getinfos getstackinfos", @() getstackinfos.getinfos());
t("getinfos C.instance", @() (class {}).instance.getinfos());
t("va", @() va(1, 2, 3));
t("getroot", @() f.getroot() == getroottable());
local r2 = {x = 5};
t("setroot", @() (function() { local g = compilestring("return x"); g.setroot(r2); return g(); })());
t("setroot int", @() f.setroot(1));
t("getfreevars", @() (function() { local a = 1, b = "x"; local g = function() { return a + b; }; return g.getfreevars(); })());
t("getfreevars none", @() f.getfreevars());
t("getfreevars native", @() print.getfreevars());
t("callee", @() (function() { return callee() == callee(); })());
t("callee main", @() typeof callee());
t("assert ok", @() assert(1));
t("assert false", @() assert(false));
t("assert 0", @() assert(0));
t("assert msg", @() assert(null, "my message"));
t("assert msg int", @() assert(false, 5));
t("assert empty str", @() assert(""));
t("type", @() type(null));
t("getconsttable", @() getconsttable());
const K = 5;
enum E { a, b = 10, c }
t("consts", @() getconsttable());
t("setconsttable", @() (function() { local old = setconsttable({z = 1}); local now = getconsttable(); setconsttable(old); return [now, old.len()]; })());
t("setconsttable int", @() setconsttable(5));
t("setroottable int", @() setroottable(5));
t("setroottable", @() (function() { local old = setroottable({}); local got = ::getroottable; setroottable(old); return typeof got; })());
t("dummy", @() dummy());
t("gc", @() typeof collectgarbage());
t("resurrect", @() resurrectunreachable());
t("enabledebuginfo", @() enabledebuginfo(true));
class Base { x = 1; function m() { return 1; } static s = 5; }
class Derived extends Base </ tag = "d" /> { </ note = "y attr" /> y = 2; }
t("getattributes class", @() Derived.getattributes(null));
t("getattributes member", @() Derived.getattributes("y"));
t("getattributes none", @() Derived.getattributes("x"));
t("getattributes missing", @() Derived.getattributes("zz"));
t("setattributes", @() Derived.setattributes("y", {n = 1}));
t("setattributes after", @() Derived.getattributes("y"));
t("setattributes class", @() Derived.setattributes(null, 7));
t("getbase", @() Derived.getbase() == Base);
t("getbase none", @() Base.getbase());
t("instance", @() Derived.instance().y);
t("rawget class", @() Derived.rawget("x"));
t("rawget static", @() Derived.rawget("s"));
t("rawin class", @() Derived.rawin("m"));
t("rawset class", @() Base.rawset("x", 10) == Base);
t("newmember", @() (function() { local C = class {}; C.newmember("a", 1, {at = 1}, false); C.newmember("st", 2, null, true); return [C.a, C.st, C.getattributes("a")]; })());
t("rawnewmember", @() (function() { local C = class { function _newmember(i, v, a, s) { print("hook\n"); } }; C.rawnewmember("a", 1); C.newmember("b", 2); return [C.rawin("a"), C.rawin("b")]; })());
t("newmember after instance", @() (function() { local C = class {}; C(); C.newmember("a", 1); })());
t("instance getclass", @() Derived().getclass() == Derived);
t("instance rawget", @() Derived().rawget("y"));
t("instance rawget missing", @() Derived().rawget("q"));
t("instance rawset", @() (function() { local i = Derived(); i.rawset("y", 9); return i.y; })());
t("instance rawset missing", @() Derived().rawset("q", 9));
t("instance rawin", @() Derived().rawin("m"));
t("class tostring", @() typeof Derived.tostring());
