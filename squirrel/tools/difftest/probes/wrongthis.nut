// Every delegate method and library function called with a `this` of each type.
class K {}
local samples = {integer = 1, float = 1.5, bool = true, string = "s", array = [2, 1], table = {a = 1},
    klass = K, instance = K(), closure = @(x) x, native = print, generator = (function() { yield 1; })(),
    thread = newthread(@() 1), weakref = K().weakref(), nul = null};
local kinds = [];
foreach (k, v in samples) kinds.push(k);
kinds.sort();
local methods = ["len", "tointeger", "tofloat", "tostring", "tochar", "slice", "find", "tolower",
    "toupper", "append", "extend", "pop", "top", "insert", "remove", "resize", "reverse", "sort",
    "clear", "map", "apply", "reduce", "filter", "rawget", "rawset", "rawdelete", "rawin", "setdelegate",
    "getdelegate", "keys", "values", "getattributes", "setattributes", "instance", "getbase", "newmember",
    "getclass", "call", "acall", "bindenv", "getinfos", "getroot", "setroot", "getstatus", "wakeup",
    "wakeupthrow", "getstackinfos", "ref", "weakref"];
foreach (owner in kinds) {
    foreach (m in methods) {
        local f;
        try { f = samples[owner][m]; } catch (e) { continue; }
        local line = owner + "." + m + ":";
        foreach (kind in kinds) {
            local r;
            try { r = f.call(samples[kind], 0, 0); r = type(r); } catch (e) { r = "!" + e; }
            line += " " + kind + "=" + r;
        }
        print(line + "\n");
    }
}
foreach (name in ["format", "strip", "split", "regexp", "abs", "sqrt", "pow", "type", "array", "assert", "compilestring"]) {
    local f = getroottable()[name], line = name + ":";
    foreach (kind in kinds) {
        local r;
        try { r = type(f.call(samples[kind], "x", "y")); } catch (e) { r = "!" + e; }
        line += " " + kind + "=" + r;
    }
    print(line + "\n");
}
