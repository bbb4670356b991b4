// Library results at the edges, as the reference interpreter gives them: the sign of a NaN
// from the math functions, and the errors of class members added by call.
function t(label, f) {
    local r;
    try { r = "" + f(); } catch (e) { r = "error: " + e; }
    print(label + ": " + r + "\n");
}

local nan = 0.0 / 0.0, inf = 1.0 / 0.0;
foreach (x in [2, -2.5, inf, -inf, nan, -nan, 0.5]) {
    t("asin " + x, @() asin(x));
    t("acos " + x, @() acos(x));
}
foreach (x in [-1, -2.5, -inf, nan, -nan, 100])
    t("log10 " + x, @() log10(x));
foreach (pair in [[nan, nan], [nan, -nan], [-nan, nan], [-nan, -nan], [nan, 1], [1, -nan]])
    t("atan2 " + pair[0] + " " + pair[1], @() atan2(pair[0], pair[1]));

class C {}
t("newmember null", @() C.newmember(null, 1));
t("rawnewmember null", @() C.rawnewmember(null, 1, null, true));
t("newmember", @() C.newmember("a", 1) == C && C.a);

// suspend() without a value hands out the caller's this
local th = newthread(function() { return suspend(); });
t("suspend() value is the root table", @() th.call() == getroottable());
t("wakeup", @() th.wakeup("w"));

// a handler or hook that is no function is ignored and the old one stays
local calls = 0;
function hook(type, src, line, name) { calls++; }
function g() {}
setdebughook(hook);
g();
setdebughook(1);
local before = calls;
g();
setdebughook({});
g();
setdebughook(null);
g();
t("hook calls after ignored changes", @() calls - before);
seterrorhandler(function(e) { print("handler " + e + "\n"); });
seterrorhandler(5);
seterrorhandler("x");
try { newthread(function() { throw "thrown in a thread"; }).call(); } catch (e) { print("caught " + e + "\n"); }
seterrorhandler(null);
try { newthread(function() { throw "again"; }).call(); } catch (e) { print("caught " + e + "\n"); }

// call and acall of a native keep the error handler out; of a script function they do not
seterrorhandler(function(e) { print("handler: " + e + "\n"); });
try { [].pop.call([]); } catch (e) { print("caught native via call\n"); }
try { [].pop.acall([[]]); } catch (e) { print("caught native via acall\n"); }
try { (function() { [].pop(); }).call(this); } catch (e) { print("caught script via call\n"); }
try { (function() { throw "p"; }).pcall(this); } catch (e) { print("caught script via pcall\n"); }
seterrorhandler(null);
