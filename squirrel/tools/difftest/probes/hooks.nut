function t(label, f) { local r; try { r = "" + f(); } catch (e) { r = "! " + e; } print(label + " " + r + "\n"); }
seterrorhandler(function(e) { print("handler: " + e + " " + typeof e + "\n"); local i = getstackinfos(2); print("  at " + (i ? i.func + ":" + i.line : "none") + "\n"); });
t("throw caught", function() { throw "x"; });
t("native error caught", @() [].pop());
t("error through call", @() (function() { throw {code = 1}; }).call(this));
t("pcall skips handler", @() (function() { throw "p"; }).pcall(this));
t("pacall", @() (function() { throw "pa"; }).pacall([this]));
t("sort comparator", @() [2, 1].sort(function(a, b) { throw "cmp"; }));
t("in thread", @() newthread(function() { throw "th"; }).call());
t("in generator", @() resume (function() { throw "gen"; yield 1; })());
t("seterrorhandler null", @() seterrorhandler(null));
t("after null", function() { throw "y"; });
t("seterrorhandler int", @() seterrorhandler(1));
t("seterrorhandler native", @() seterrorhandler(print));
t("handler print", @() [].top());
seterrorhandler(null);
local events = [];
function hook(type, src, line, name) {
    events.push(type.tochar() + ":" + line + ":" + name);
}
t("setdebughook", @() setdebughook(hook));
function traced(x) { local y = x + 1; return y; }
traced(1);
[1].map(@(v) v);
setdebughook(null);
print(events.len() + " events: " + (events.len() ? events.reduce(@(a, b) a + " " + b) : "") + "\n");
events.clear();
enabledebuginfo(true);
local src = "function g(a) {\n local b = a * 2;\n return b;\n}\ng(3);\n";
local chunk = compilestring(src, "chunk");
setdebughook(hook);
chunk();
setdebughook(null);
print(events.len() + " events: " + (events.len() ? events.reduce(@(a, b) a + " " + b) : "") + "\n");
t("setdebughook int", @() setdebughook(1));
t("error()", @() error("to stderr"));
t("print returns", @() print(""));
t("print two", @() print("a", "b"));
t("print none", @() print());
t("printf returns", @() printf(""));
t("collectgarbage", @() (function() { local a = {}; local b = {x = a}; a.y <- b; a = b = null; return collectgarbage(); })());
t("resurrect", @() (function() { local a = {}; a.self <- a; a = null; local r = resurrectunreachable(); return r == null ? "null" : typeof r + r.len(); })());
