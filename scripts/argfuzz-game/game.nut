// Calls every callable the engine registers with seeded random argument lists, each call
// inside try. Before each call its description goes to /data/inflight.txt, so that a crash
// names the call that caused it. /data/argfuzz.cfg holds "seed calls".
//
// Skipped or capped on purpose:
// - `main` (this game) and the fuzzer's own helpers are not called.
// - `Sleep` gets its milliseconds capped at 3, so that a huge value does not block the run.
// - `setroottable`, `setconsttable`, `setdebughook` and `seterrorhandler` are called, but the
//   tables and hooks are put back after each call so the fuzzer keeps running; a debug hook
//   runs on the fuzzer's own lines, outside its try, so `setdebughook` only gets null or a
//   hook that returns.
// - Table methods may get the root table as `this` (root.clear()): its entries are put back.
// Nothing else is skipped: no engine function ends the process or blocks by design.

// Everything the fuzzer itself uses is held here, before any fuzzed call can change it.
local write_text = WriteTextFile;
local read_text = ReadTextFile;
local root = getroottable();
local consts = getconsttable();
local set_root = setroottable;
local set_consts = setconsttable;
local set_hook = setdebughook;
local set_handler = seterrorhandler;
local log_print = print;
local get_root = getroottable;
local get_consts = getconsttable;
local do_gc = collectgarbage;
local ticks = GetTicks;

local state = 0;
local function rnd(n) {
    state = state ^ (state << 13);
    state = state ^ (state >>> 17);
    state = state ^ (state << 5);
    return ((state >>> 1) % n);
}

// ---- the pool of argument values ------------------------------------------------------------

local long_string = "";
for (local i = 0; i < 300; ++i)
    long_string += "abcdefghijklmnopqrstuvwxyz0123456789";

function argfuzz_generator() {
    yield 1;
    yield "two";
}

local reentry = {depth = 0, list = null};

// A script class whose metamethods throw or answer oddly.
class Odd {
    function _tostring() { throw "argfuzz _tostring threw"; }
    function _get(k) { return k; }
    function _set(k, v) { throw "argfuzz _set threw"; }
    function _cmp(o) { return "odd"; }
    function _typeof() { return "Canvas"; }
    function _nexti(i) { return i == null ? 0 : (i < 3 ? i + 1 : null); }
    function _dump() { throw "argfuzz _dump threw"; }
}

// Engine classes extended by script: one that skips the engine constructor, one that runs it.
class BareCanvas extends Canvas { constructor() {} }
class BareBlob extends Blob { constructor() {} }
class BareFile extends File { constructor() {} }
class BareSound extends Sound { constructor() {} }
class BareTexture extends Texture { constructor() {} }
class BareZStream extends ZStream { constructor() {} }
class BareRect extends Rect { constructor() {} }
class BareFont extends Font { constructor() {} }
class RealCanvas extends Canvas {
    constructor() { base.constructor(3, 3, 0x12345678); }
    function _tostring() { return "real canvas"; }
}
class RealBlob extends Blob {
    constructor() { base.constructor(4, 9); }
}

local function plain_values() {
    local v = [];
    v.push(["null", null]);
    v.push(["true", true]);
    v.push(["false", false]);
    v.push(["0", 0]);
    v.push(["-1", -1]);
    v.push(["1", 1]);
    v.push(["2", 2]);
    v.push(["3", 3]);
    v.push(["16", 16]);
    v.push(["255", 255]);
    v.push(["65536", 65536]);
    v.push(["INT_MAX", 2147483647]);
    v.push(["INT_MIN", -2147483647 - 1]);
    v.push(["INT_MAX-1", 2147483646]);
    v.push(["2^63-1 float", 9223372036854775807.0]);
    v.push(["-2^63 float", -9223372036854775808.0]);
    v.push(["0.5", 0.5]);
    v.push(["-0.0", -0.0]);
    v.push(["1e308", 1e308]);
    v.push(["-1e308", -1e308]);
    v.push(["inf", 1e308 * 10]);
    v.push(["-inf", -1e308 * 10]);
    v.push(["nan", (1e308 * 10) - (1e308 * 10)]);
    v.push(["1e-310", 1e-310]);
    v.push(["3e9", 3e9]);
    v.push(["\"\"", ""]);
    v.push(["\"a\"", "a"]);
    v.push(["long string", long_string]);
    v.push(["string with NUL", "a\x00b"]);
    v.push(["invalid UTF-8", "\xff\xfe\xc3(\xed\xa0\x80"]);
    v.push(["\"/data/x\"", "/data/x"]);
    v.push(["\"/data/\"", "/data/"]);
    v.push(["\"/data\"", "/data"]);
    v.push(["\"/data/tone.wav\"", "/data/tone.wav"]);
    v.push(["\"/data/img.png\"", "/data/img.png"]);
    v.push(["\"/data/font.ttf\"", "/data/font.ttf"]);
    v.push(["\"/data/scratch.txt\"", "/data/scratch.txt"]);
    v.push(["\"/data/sub\"", "/data/sub"]);
    v.push(["\"/engine/../..\"", "/engine/../.."]);
    v.push(["\"/common/x\"", "/common/x"]);
    v.push(["\"/nonexistent/x\"", "/nonexistent/x"]);
    v.push(["\"../x\"", "../x"]);
    v.push(["\"x = 1\"", "x = 1"]);
    v.push(["\"return 1 +\"", "return 1 +"]);
    v.push(["\"\\\\\"", "\\"]);
    v.push(["\"%s%d%f%%\"", "%s%d%f%%"]);
    v.push(["\"[a-\"", "[a-"]);
    v.push(["{}", {}]);
    v.push(["{a=1}", {a = 1, b = "x", c = [1, 2]}]);
    v.push(["[]", []]);
    v.push(["[1,2,3]", [1, 2, 3]]);
    v.push(["[nested]", [[1], {x = 2}, "s"]]);
    local cyclic = [];
    cyclic.push(cyclic);
    v.push(["[cyclic]", cyclic]);
    local deep = [];
    for (local i = 0; i < 300; ++i)
        deep = [deep];
    v.push(["[deep 300]", deep]);
    v.push(["closure throws", function(...) { throw "argfuzz closure threw"; }]);
    v.push(["closure returns nan", function(...) { return (1e308 * 10) - (1e308 * 10); }]);
    v.push(["closure returns null", function(...) { return null; }]);
    v.push(["closure returns -1", function(...) { return -1; }]);
    v.push(["closure returns string", function(...) { return "odd"; }]);
    v.push(["closure returns table", function(...) { return {}; }]);
    v.push(["closure 0 params", function() { return 1; }]);
    v.push(["generator", argfuzz_generator()]);
    local done = argfuzz_generator();
    foreach (x in done) {
    }
    v.push(["finished generator", done]);
    local thread = newthread(function(a) { suspend(a); return 2; });
    v.push(["thread", thread]);
    local suspended = newthread(function(a) { suspend(a); return 2; });
    suspended.call(1);
    v.push(["suspended thread", suspended]);
    local t = {};
    v.push(["weakref to table", t.weakref()]);
    v.push(["weakref to gone", {}.weakref()]);
    v.push(["closure reenters", function(...) {
        // calls a random callable again from inside the native that called this closure
        if (reentry.depth < 2 && reentry.list != null) {
            reentry.depth++;
            local args = [root];
            args.extend(vargv);
            try {
                reentry.list[rnd(reentry.list.len())][1].acall(args);
            } catch (e) {
            }
            reentry.depth--;
        }
        return vargv.len() ? vargv[0] : null;
    }]);
    v.push(["native print", log_print]);
    v.push(["script instance", Odd()]);
    v.push(["script class", Odd]);
    v.push(["root table", root]);
    return v;
}

// Instances of every engine class, fresh ones and used-up ones, each made inside try.
local made_files = 0;
local function engine_values() {
    local v = [];
    local function add(label, make) {
        try {
            v.push([label, make()]);
        } catch (e) {
            log_print("argfuzz: could not make " + label + ": " + e + "\n");
        }
    }
    add("Canvas 4x4", @() Canvas(4, 4, 0x336699ff));
    add("Canvas 1x1", @() Canvas(1, 1));
    add("Canvas from file", @() Canvas.FromFile("/data/img.png"));
    add("Blob 8", @() Blob(8, 1));
    add("Blob empty", @() Blob());
    add("Blob text", @() Blob.FromString("hello"));
    add("Rect", @() Rect(0, 0, 2, 3));
    add("Rect negative", @() Rect(-5, -5, -1, -1));
    add("Vec2", @() Vec2(1.5, -2));
    add("Vec2 zero", @() Vec2(0, 0));
    add("ZStream", @() ZStream());
    add("ZStream compressing", function() {
        local z = ZStream();
        z.compress(Blob.FromString("aaaa"));
        return z;
    });
    add("ZStream finished", function() {
        local z = ZStream();
        z.compress(Blob.FromString("aaaa"));
        z.finish();
        return z;
    });
    add("File in", @() File.Open("/data/text.txt"));
    add("File out", function() {
        made_files++;
        return File.Open("/data/out" + (made_files % 4) + ".txt", File.OUT);
    });
    add("File closed", function() {
        local f = File.Open("/data/text.txt");
        f.close();
        return f;
    });
    add("Sound", @() Sound.FromFile("/data/tone.wav"));
    add("Sound streaming", @() Sound.FromFile("/data/tone.wav", true));
    add("Sound playing", function() {
        local s = Sound.FromFile("/data/tone.wav", true);
        s.play();
        return s;
    });
    add("Sound stopped", function() {
        local s = Sound.FromFile("/data/tone.wav");
        s.play();
        s.stop();
        return s;
    });
    add("SoundEffect", @() SoundEffect.FromFile("/data/tone.wav"));
    add("Font default", @() Font.Default());
    add("Font ttf", @() Font.FromFile("/data/font.ttf", 12));
    add("Texture", @() Texture(4, 4));
    add("Texture from canvas", @() Texture.FromCanvas(Canvas(3, 2, 0xff0000ff)));
    add("regexp", @() regexp("a+b"));
    add("bare Canvas subclass", @() BareCanvas());
    add("bare Blob subclass", @() BareBlob());
    add("bare File subclass", @() BareFile());
    add("bare Sound subclass", @() BareSound());
    add("bare Texture subclass", @() BareTexture());
    add("bare ZStream subclass", @() BareZStream());
    add("bare Rect subclass", @() BareRect());
    add("bare Font subclass", @() BareFont());
    add("Canvas subclass", @() RealCanvas());
    add("Blob subclass", @() RealBlob());
    add("Canvas class", @() Canvas);
    add("Blob class", @() Blob);
    add("File class", @() File);
    return v;
}

// ---- the callables --------------------------------------------------------------------------

local skip = {main = true, argfuzz_generator = true, Odd = true, BareCanvas = true,
              BareBlob = true, BareFile = true, BareSound = true, BareTexture = true,
              BareZStream = true, BareRect = true, BareFont = true, RealCanvas = true,
              RealBlob = true};
local member_names = ["width", "height", "size", "capacity", "x", "y", "length", "repeat",
                      "volume", "position", "ascent", "descent", "lineSkip", "nope", "",
                      0, -1, 1000000, null];

// [label, callable, owner class or null, owner table or null]
local function callables() {
    local list = [];
    foreach (name, value in root) {
        if (name in skip) continue;
        local kind = type(value);
        if (kind == "function" || kind == "nativeclosure") {
            list.push([name, value, null, null]);
        } else if (kind == "class") {
            list.push([name + "()", value, null, null]);
            foreach (member, m in value) {
                local mk = type(m);
                if (mk == "function" || mk == "nativeclosure")
                    list.push([name + "." + member, m, value, null]);
            }
        } else if (kind == "table" && name != "root") {
            foreach (member, m in value) {
                local mk = type(m);
                if (mk == "function" || mk == "nativeclosure")
                    list.push([name + "." + member, m, null, value]);
            }
        }
    }
    // The methods every value type shares (array.sort, string.slice, ...) come from the
    // default delegates, reached through sample values.
    local samples = [["array", [3, 1, 2]], ["string", "abc"], ["table", {a = 1}],
                     ["integer", 5], ["float", 0.5], ["bool", true],
                     ["closure", function() {}], ["weakref", {}.weakref()]];
    foreach (s in samples) {
        foreach (member in ["len", "slice", "sort", "apply", "map", "filter", "reduce",
                            "insert", "remove", "resize", "extend", "push", "pop", "top",
                            "append", "find", "tolower", "toupper", "tointeger", "tofloat",
                            "tostring", "tochar", "weakref", "ref", "call", "acall", "pcall",
                            "pacall", "bindenv", "getinfos", "setparams", "getroot",
                            "setroot", "clear", "rawget", "rawset", "rawdelete", "rawin",
                            "keys", "values", "reverse", "getdelegate", "setdelegate",
                            "getfuncinfos", "hasattr"]) {
            local m = null;
            try {
                m = s[1][member];
            } catch (e) {
                continue;
            }
            local mk = type(m);
            if (mk == "function" || mk == "nativeclosure")
                list.push([s[0] + "." + member, m, null, s[1]]);
        }
    }
    return list;
}

// ---- the run --------------------------------------------------------------------------------

function main() {
    local cfg = split(read_text("/data/argfuzz.cfg"), " \n");
    state = cfg[0].tointeger();
    if (state == 0) state = 1;
    local total = cfg[1].tointeger();

    local img = Canvas(5, 4, 0x00ff00ff);
    img.saveToFile("/data/img.png");
    write_text("/data/scratch.txt", "scratch\n");
    SetWindowMode(64, 48, false);

    local plain = plain_values();
    local engine = engine_values();
    local list = callables();
    reentry.list = list;
    log_print("argfuzz: " + list.len() + " callables, " + plain.len() + " plain values, " +
              engine.len() + " engine values, " + GetNumJoysticks() + " joysticks, " +
              GetNumGamepads() + " gamepads\n");

    local by_class = {};
    local by_type = {};
    local pool = [];
    local function refresh() {
        engine = engine_values();
        by_class = {};
        foreach (e in engine) {
            if (type(e[1]) == "instance") {
                // a File serves the methods of Stream as well as its own; the members of
                // an instance that skipped its engine constructor raise, as its _get does
                local c = null;
                try {
                    c = e[1].getclass();
                } catch (error) {
                }
                for (; c != null; c = c.getbase()) {
                    if (!(c in by_class)) by_class[c] <- [];
                    by_class[c].push(e);
                }
            }
        }
        pool = clone plain;
        pool.extend(engine);
        by_type = {};
        foreach (e in pool) {
            local t = "?";
            try {
                t = typeof e[1];
            } catch (error) {
            }
            if (!(t in by_type)) by_type[t] <- [];
            by_type[t].push(e);
            if (t == "integer") {
                if (!("float" in by_type)) by_type["float"] <- [];
                by_type["float"].push(e);
            }
        }
    }
    refresh();

    local function pick() {
        return pool[rnd(pool.len())];
    }

    // Table methods get the root table as this too (root.clear(), root.rawdelete("print")):
    // its entries are put back after such a call.
    local root_copy = clone root;
    local function restore() {
        if (get_root() != root) set_root(root);
        if (root.len() != root_copy.len()) {
            foreach (k, v in root_copy)
                root.rawset(k, v);
            local extra = [];
            foreach (k, v in root)
                if (!root_copy.rawin(k)) extra.push(k);
            foreach (k in extra)
                root.rawdelete(k);
        }
        if (get_consts() != consts) set_consts(consts);
        set_hook(null);
        set_handler(null);
    }

    local hints = {};
    local good = {};
    local arg_error = regexp(@"Invalid argument (\d+) '[^']*', expected an? (\w+)");
    local lib_error = regexp(@"parameter (\d+) has an invalid type '\w+' ; expected: '(\w+)");
    local count_error = regexp(@"Invalid number of arguments \(\d+\), expected (at least )?(\d+)");
    local function learn(name, e) {
        if (type(e) != "string") return;
        if (!(name in hints)) hints[name] <- {count = -1, types = {}};
        local found = arg_error.capture(e);
        if (found != null)
            hints[name].types[e.slice(found[1].begin, found[1].end).tointeger()] <-
                e.slice(found[2].begin, found[2].end);
        found = lib_error.capture(e);
        if (found != null)
            hints[name].types[e.slice(found[1].begin, found[1].end).tointeger()] <-
                e.slice(found[2].begin, found[2].end);
        found = count_error.capture(e);
        if (found != null) hints[name].count = e.slice(found[2].begin, found[2].end).tointeger();
    }
    local quiet_hook = function(kind, file, line, name) {};
    local slowest = -1, slowest_call = "";
    local calls = 0, raised = 0, member_ops = 0;
    local driven = {};
    for (local n = 0; n < total; ++n) {
        if (n % 500 == 0) {
            refresh();
            do_gc();
        }
        local which = rnd(10);
        if (which == 0) {
            // Members read and written through _get/_set, and iteration through _nexti.
            local target = engine[rnd(engine.len())];
            local member = null, member_label = null;
            if (rnd(3) == 0) {
                local chosen = pick();
                member = chosen[1];
                member_label = chosen[0];
            } else {
                member = member_names[rnd(member_names.len())];
                member_label = "" + member;
            }
            local value = pick();
            local op = rnd(4);
            local desc = "#" + n + " member " + ["get", "set", "foreach", "clone"][op] + " " +
                         target[0] + " [" + member_label + "] = " + value[0];
            write_text("/data/inflight.txt", desc + "\n");
            member_ops++;
            try {
                if (op == 0) {
                    local x = target[1][member];
                } else if (op == 1) {
                    target[1][member] = value[1];
                } else if (op == 2) {
                    local count = 0;
                    foreach (k, x in target[1])
                        if (++count > 50) break;
                } else {
                    local copy = clone target[1];
                }
            } catch (e) {
                raised++;
            }
            continue;
        }
        local entry = list[rnd(list.len())];
        local self = root;
        local self_label = "root";
        if (entry[2] != null) {
            if (entry[2] in by_class && rnd(10) < 7) {
                local options = by_class[entry[2]];
                local chosen = options[rnd(options.len())];
                self = chosen[1];
                self_label = chosen[0];
            } else {
                local chosen = pick();
                self = chosen[1];
                self_label = chosen[0];
            }
        } else if (entry[3] != null) {
            if (rnd(10) < 8) {
                self = entry[3];
                self_label = "its table";
            } else {
                local chosen = pick();
                self = chosen[1];
                self_label = chosen[0];
            }
        }
        // Half the argument lists are guided: the types and the count the function's last
        // errors asked for, or a list that once went through with one value changed, so the
        // calls reach past the argument checks.
        local args = [self];
        local labels = [];
        local name = entry[0];
        local hint = name in hints ? hints[name] : null;
        if (name in good && rnd(10) < 4) {
            local prior = good[name];
            args.extend(prior[0]);
            labels.extend(prior[1]);
            local at = rnd(labels.len() + 1);
            local chosen = pick();
            if (at == labels.len()) {
                if (rnd(2) && labels.len() < 6) {
                    args.push(chosen[1]);
                    labels.push(chosen[0]);
                } else if (labels.len()) {
                    args.pop();
                    labels.pop();
                }
            } else {
                args[at + 1] = chosen[1];
                labels[at] = chosen[0];
            }
        } else {
            local count = hint != null && hint.count >= 0 && rnd(3) ? hint.count + rnd(2)
                                                                    : rnd(7);
            for (local i = 0; i < count; ++i) {
                local chosen = null;
                if (hint != null && (i + 1) in hint.types && rnd(10) < 8) {
                    local t = hint.types[i + 1];
                    if (t in by_type) chosen = by_type[t][rnd(by_type[t].len())];
                }
                if (chosen == null) chosen = pick();
                args.push(chosen[1]);
                labels.push(chosen[0]);
            }
        }
        for (local i = 1; i < args.len(); ++i) {
            local value = args[i];
            if (name == "Sleep" && type(value) == "integer" && value > 3) args[i] = 3;
            if (name == "Sleep" && type(value) == "float" && !(value <= 3.0)) args[i] = 3;
            if (name == "setdebughook") args[i] = rnd(2) ? null : quiet_hook;
        }
        local desc = "#" + n + " " + entry[0] + " this=" + self_label + " (";
        foreach (i, l in labels)
            desc += (i ? ", " : "") + l;
        desc += ")";
        write_text("/data/inflight.txt", desc + "\n");
        driven[entry[0]] <- true;
        calls++;
        local started = ticks();
        try {
            entry[1].acall(args);
            args.remove(0);
            good[name] <- [args, labels];
        } catch (e) {
            raised++;
            learn(name, e);
        }
        local took = ticks() - started;
        if (took > slowest) {
            slowest = took;
            slowest_call = desc;
        }
        restore();
    }
    local never = [];
    foreach (entry in list)
        if (!(entry[0] in good)) never.push(entry[0]);
    never.sort();
    log_print("argfuzz: never went through: " + never.reduce(@(a, b) a + " " + b) + "\n");
    log_print("argfuzz: slowest call " + slowest + " ms: " + slowest_call + "\n");
    write_text("/data/inflight.txt", "done\n");
    log_print("argfuzz: " + calls + " calls, " + member_ops + " member operations, " + raised +
              " raised, " + driven.len() + " callables driven of " + list.len() + "\n");
}
