// The declared parameter count and type masks of every native, root functions and delegates.
function sig(name, f) {
    local i = f.getinfos();
    if (!i.native) return;
    local s = name + " " + i.name + " " + i.paramscheck + " ";
    if (i.typecheck == null) s += "null";
    else foreach (m in i.typecheck) s += m + ",";
    print(s + "\n");
}
local skip = {blob = 1, file = 1, stream = 1, stdin = 1, stdout = 1, stderr = 1, dofile = 1, loadfile = 1,
    writeclosuretofile = 1, clock = 1, date = 1, getenv = 1, remove = 1, rename = 1, system = 1, time = 1,
    casti2f = 1, castf2i = 1, swap2 = 1, swap4 = 1, swapfloat = 1};
local names = [];
foreach (k, v in getroottable()) if (typeof v == "function" && !(k in skip)) names.push(k);
names.sort();
foreach (k in names) sig(k, getroottable()[k]);
foreach (k in ["constructor", "search", "match", "capture", "subexpcount"]) sig("regexp." + k, regexp[k]);
class K {}
local samples = {integer = 1, float = 1.5, bool = true, string = "s", array = [], table = {}, klass = K,
    instance = K(), closure = sig, native = print, generator = (function() { yield 1; })(),
    thread = newthread(sig), weakref = K().weakref()};
local methods = ["len", "tointeger", "tofloat", "tostring", "tochar", "weakref", "slice", "find", "tolower",
    "toupper", "append", "push", "extend", "pop", "top", "insert", "remove", "resize", "reverse", "sort",
    "clear", "map", "apply", "reduce", "filter", "rawget", "rawset", "rawdelete", "rawin", "setdelegate",
    "getdelegate", "keys", "values", "getattributes", "setattributes", "instance", "getbase", "newmember",
    "rawnewmember", "getclass", "call", "pcall", "acall", "pacall", "bindenv", "getinfos", "getroot",
    "setroot", "getfreevars", "getstatus", "wakeup", "wakeupthrow", "getstackinfos", "ref"];
local kinds = [];
foreach (k, v in samples) kinds.push(k);
kinds.sort();
foreach (kind in kinds) {
    local x = samples[kind];
    foreach (m in methods) {
        local f;
        try { f = x[m]; } catch (e) { continue; }
        if (typeof f == "function") sig(kind + "." + m, f);
    }
}
