// Where metamethods are looked up and what their errors do.
local names = {};
local nm = @(x) x in names ? names[x] : typeof x;
local dd = { _get = function(k) { return "dd._get " + k + " on " + nm(this); },
             _set = function(k, v) { ::print("dd._set " + k + " on " + nm(this) + "\n"); },
             _add = @(o) "dd._add", _call = @(self, a) "dd._call", _tostring = @() "dd._tostring",
             _cmp = @(o) 0, _typeof = @() "dd._typeof", _unm = @() "dd._unm",
             _newslot = function(k, v) { ::print("dd._newslot " + k + "\n"); },
             _delslot = function(k) { ::print("dd._delslot " + k + "\n"); },
             deep = "deep value" };
local d = { _get = function(k) { return "d._get " + k + " on " + nm(this); }, mid = "mid value" }.setdelegate(dd);
local two = {}.setdelegate(d), one = {}.setdelegate(dd);
names[dd] <- "dd"; names[d] <- "d"; names[two] <- "two"; names[one] <- "one";
local inner = { _get = function(k) { if (k == "pass") throw null; throw "inner error"; },
                _set = function(k, v) { throw "inner set error"; } };
local outerMm = { _get = @(k) "outer._get " + k, _set = function(k, v) { ::print("outer._set " + k + "\n"); } }.setdelegate(inner);
local layered = {}.setdelegate(outerMm), throwing = {}.setdelegate(inner);
class C {
    v = 0;
    constructor(x) { v = x; }
    function _cmp(o) { ::print("(C._cmp) "); return v <=> o.v; }
    function _get(k) { if (k == "missing") throw null; throw "C._get " + k; }
}
local a = C(1), b = C(2);
local chain = {x = "bottom"};
for (local i = 0; i < 50000; i++) chain = {}.setdelegate(chain);
local cases = [
    ["two up: missing key", @() two.zzz],
    ["two up: key of the delegate", @() two.mid],
    ["two up: key two up", @() two.deep],
    ["two up: default delegate first", @() typeof two.len],
    ["one up: missing key", @() one.zzz],
    ["delegate itself", @() d.zzz],
    ["two up: _add", @() two + 1], ["one up: _add", @() one + 1],
    ["two up: _call", @() two(1)], ["one up: _call", @() one(1)],
    ["two up: tostring", @() ("" + two).find("table") == 1], ["one up: tostring", @() one.tostring()],
    ["two up: _cmp", @() (two <=> {}) != 0], ["one up: _cmp", @() one <=> {}],
    ["two up: typeof", @() typeof two], ["one up: typeof", @() typeof one],
    ["two up: _unm", @() -two], ["one up: _unm", @() -one],
    ["two up: <-", function() { two.ns <- 1; return "ns" in two; }],
    ["one up: <-", function() { one.ns <- 1; return "ns" in one; }],
    ["two up: delete", function() { delete two.ns; return "ns" in two; }],
    ["one up: delete", function() { delete one.gone; return "done"; }],
    ["two up: set missing", function() { two.q = 1; return "q" in two; }],
    ["two up: set delegate's key", function() { two.mid = "changed"; return d.mid + " " + ("mid" in two); }],
    ["inner _get throws, outer answers", @() layered.zz],
    ["inner _get throws null, outer answers", @() layered.pass],
    ["inner _set throws, outer runs", function() { layered.q = 1; return "q" in layered; }],
    ["own _get throws", @() throwing.zz],
    ["own _get throws null", @() throwing.pass],
    ["own _set throws", function() { throwing.q = 1; return "set"; }],
    ["own _get, default delegate key", @() typeof throwing.len],
    ["instance _get throws", @() a.zz],
    ["instance _get throws null", @() a.missing],
    ["instance _get before default delegate", @() a.getclass],
    ["chain 50000 deep", @() chain.x],
    ["chain 50000 deep, missing", @() chain.nope],
    ["instance < instance", @() a < b], ["instance <=> instance", @() b <=> a],
    ["instance == instance", @() a == b],
    ["instance < integer", @() a < 1], ["integer < instance", @() 1 < a],
    ["instance <=> string", @() a <=> "s"], ["instance < table", @() a < {}],
    ["table < instance", @() {} < a], ["instance < null", @() a < null], ["null < instance", @() null < a],
    ["instance < itself", @() a < a], ["instance <= itself", @() a <= a], ["instance <=> itself", @() a <=> a],
    ["table <=> itself", function() { local t = {}; return t <=> t; }],
    ["array >= itself", function() { local t = []; return t >= t; }],
    ["function <=> itself", function() { local f = print; return f <=> f; }],
    ["instanceof integer", @() a instanceof 1], ["instanceof table", @() a instanceof {}],
    ["null instanceof null", @() null instanceof null], ["integer instanceof class", @() 1 instanceof C],
    ["field in instance", @() "v" in a], ["missing in instance", @() "zz" in a],
    ["default delegate name in instance", @() "len" in a], ["metamethod name in instance", @() "_get" in a],
    ["metamethod name in class", @() "_cmp" in C],
    ["-1 in \"abc\"", @() -1 in "abc"], ["-3 in \"abc\"", @() -3 in "abc"], ["-4 in \"abc\"", @() -4 in "abc"],
    ["3 in \"abc\"", @() 3 in "abc"], ["1.5 in \"abc\"", @() 1.5 in "abc"], ["0 in \"\"", @() 0 in ""],
    ["-1 in [1]", @() -1 in [1]], ["1.0 in [1, 2]", @() 1.0 in [1, 2]],
    ["foreach: _nexti's key fails in _get", function() {
        local N = class { function _nexti(k) { return k == null ? "a" : null; } function _get(k) { throw "no " + k; } };
        foreach (k, v in N()) {}
    }],
];
foreach (c in cases) {
    try { ::print(c[0] + ": " + c[1]() + "\n"); } catch (e) { ::print(c[0] + " raises: " + e + "\n"); }
}
