// The error handler hears an error when it leaves a call made with error reporting on: the
// whole script, .call, .acall and a thread's call; errors caught inside stay silent.
seterrorhandler(function(e) { ::print("  [handler: " + e + "]\n"); });
local C = class {
    function _add(o) { throw "in _add"; }
    function _get(k) { throw null; }
    function _call(...) { throw "in _call"; }
};
local gen = function() { throw "in a generator"; yield 1; };
local cases = [
    ["throw", function() { throw "plain"; }],
    ["call an integer", function() { local x = 5; x(); }],
    ["call null", function() { local x = null; x(); }],
    ["_get throws null", @() C().zz],
    ["_add throws", @() C() + 1],
    ["_call throws", @() C()(1)],
    ["sort comparator throws", function() { [2, 1].sort(function(a, b) { throw "in a comparator"; }); }],
    ["sort comparator returns a string", function() { [2, 1].sort(@(a, b) "x"); }],
    ["resume a generator that throws", function() { resume gen(); }],
    ["foreach over a generator that throws", function() { foreach (x in gen()) {} }],
    ["map callback throws", function() { [1].map(function(x) { throw "in map"; }); }],
    ["_tostring throws", function() { local t = {}.setdelegate({ _tostring = function() { throw "in _tostring"; } }); return "" + t; }],
    ["_cmp throws", function() { local D = class { function _cmp(o) { throw "in _cmp"; } }; return D() < D(); }],
    ["_set throws", function() { local D = class { function _set(k, v) { throw "in _set"; } }; D().x = 1; }],
    ["_nexti throws", function() { local D = class { function _nexti(k) { throw "in _nexti"; } }; foreach (x in D()) {} }],
    ["constructor throws", function() { local D = class { constructor() { throw "in a constructor"; } }; D(); }],
    ["_inherited throws", function() { local D = class { function _inherited(a) { throw "in _inherited"; } }; local E = class extends D {}; }],
    ["_newslot throws", function() { local t = {}.setdelegate({ _newslot = function(k, v) { throw "in _newslot"; } }); t.x <- 1; }],
    ["native raises", function() { [].top(); }],
    ["nested try", function() { try { throw "inner"; } catch (e) { throw "outer " + e; } }],
    [".call throws", function() { (function() { throw "in .call"; }).call(null); }],
    [".acall throws", function() { (function() { throw "in .acall"; }).acall([null]); }],
    [".pcall throws", function() { (function() { throw "in .pcall"; }).pcall(null); }],
    ["thread call throws", function() { newthread(function() { throw "in a thread"; }).call(); }],
];
foreach (c in cases) {
    try { c[1](); print(c[0] + ": no error\n"); } catch (e) { print(c[0] + " caught: " + e + "\n"); }
}
// The handler runs where the error was raised: a generator's frames are still on the stack.
seterrorhandler(function(e) {
    local s = "";
    for (local i = 1; getstackinfos(i); i++) s += getstackinfos(i).func + " ";
    ::print("  [handler: " + e + ", frames: " + s + "]\n");
});
function counter() { yield 1; throw "uncaught in a generator"; }
function fail() { local g = counter(); resume g; resume g; }
print("an uncaught error next\n");
fail();
