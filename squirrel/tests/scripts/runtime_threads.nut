// Threads that suspend several calls deep, are inspected while suspended and are woken with
// a value or an error.
function deep(n) {
    if (n == 0) return suspend("bottom");
    return deep(n - 1) + 0;
}
function deepTail(n) {
    if (n == 0) return suspend("bottom, tail");
    return deepTail(n - 1);
}
function deepLocal(n, tag) {
    if (n == 0) {
        local r = suspend(tag + " at the bottom");
        print("  woken at the bottom with " + r + "\n");
        return r;
    }
    local v = deepLocal(n - 1, tag);
    return v + 1;
}
function lvl3(x) {
    local r;
    try { r = suspend("lvl3 " + x); } catch (e) { print("  lvl3 caught " + e + "\n"); r = suspend("again after " + e); }
    return r;
}
function lvl2(x) {
    local out = [];
    for (local i = 0; i < 2; i++) out.push(lvl3(x + i));
    return out;
}
local guarded = @(f) newthread(function() { try { return "returns " + f(); } catch (e) { return "caught " + e; } });
local th = newthread(function(x) {
    local a = deepLocal(5, "A");
    print("  after deepLocal " + a + "\n");
    local b = suspend("second");
    return "finished " + a + " " + b;
});
print("call: " + th.call(1) + ", " + th.getstatus() + "\n");
for (local i = 0; i < 10; i++) {
    local s = th.getstackinfos(i);
    if (s == null) { print("  " + i + " frames\n"); break; }
    print("  frame " + i + ": " + s.func + " line " + s.line + "\n");
}
print("wakeup: " + th.wakeup(100) + ", " + th.getstatus() + "\n");
print("wakeup: " + th.wakeup(7) + ", " + th.getstatus() + "\n");
local bodies = [["deep", @() deep(3)], ["tail", @() deepTail(3)], ["deep 100", @() deep(100)]];
foreach (b in bodies) {
    foreach (v in [1, "s", null]) {
        local t = guarded(b[1]), u = guarded(b[1]);
        local started = t.call();
        u.call();
        local thrown, woken;
        try { thrown = t.wakeupthrow(v); } catch (e) { thrown = "outside " + e; }
        try { woken = u.wakeup(v); } catch (e) { woken = "outside " + e; }
        print(b[0] + " with " + v + ": " + started + " | wakeupthrow: " + thrown + ", " + t.getstatus() +
              " | wakeup: " + woken + ", " + u.getstatus() + "\n");
    }
}
local tl = newthread(function() { return suspend("tail in the thread's own function"); });
print(tl.call() + " | " + tl.wakeup("its result") + ", " + tl.getstatus() + "\n");
local tw = newthread(function() { local x = deep(2); local y = deep(2); return x + y; });
print("twice: " + tw.call() + " " + tw.wakeup(1) + " " + tw.wakeup(2) + ", " + tw.getstatus() + "\n");
local tt = newthread(function(x) { try { local r = lvl2(x); return "end " + r[0] + " " + r[1]; } catch (e) { return "thread caught " + e; } });
print("a: " + tt.call(10) + "\n");
print("b: " + tt.wakeupthrow("E1") + "\n");
print("c: " + tt.wakeup("v1") + "\n");
print("d: " + tt.wakeupthrow("E2") + "\n");
print("e: " + tt.wakeup("v2") + ", " + tt.getstatus() + "\n");
local t3 = newthread(function() { deep(3); return "not reached"; });
t3.call();
try { print("uncaught wakeupthrow: " + t3.wakeupthrow("bang") + "\n"); } catch (e) { print("uncaught wakeupthrow raises: " + e + "\n"); }
print("then " + t3.getstatus() + "\n");
local t4 = newthread(function() { deep(3); return "not reached"; });
t4.call();
try { print("wakeupthrow, not propagated: " + t4.wakeupthrow("bang", false) + "\n"); } catch (e) { print("raises: " + e + "\n"); }
print("then " + t4.getstatus() + "\n");
local B = newthread(function() { local x = lvl3("B"); return "B got " + x; });
local A = newthread(function() { local v = B.call(); suspend("A saw " + v); return B.wakeup("from A"); });
print(A.call() + " | " + A.wakeup() + ", " + A.getstatus() + " " + B.getstatus() + "\n");
local S = newthread(function(q) { local w = q * 2; lvl3(w); });
S.call(4);
for (local i = 0; i < 5; i++) {
    local s = S.getstackinfos(i);
    if (!s) break;
    local ls = "";
    foreach (k, v in s.locals) if (k != "this") ls += k + "=" + v + " ";
    print("S frame " + i + ": " + s.func + " line " + s.line + " " + ls + "\n");
}
// generators run in the thread's own loop: they may suspend it
local tg = newthread(function() {
    local g = (function() { local x = suspend("in a generator"); yield x; yield suspend("again"); })();
    local s = "";
    foreach (v in g) s += v + ",";
    local h = (function() { yield suspend("in a resumed generator"); })();
    return s + " " + resume h;
});
print(tg.call() + " | " + tg.wakeup("A") + " | " + tg.wakeup("B") + " | " + tg.wakeup("C") + ", " + tg.getstatus() + "\n");
try { newthread(@() 1).wakeup(); } catch (e) { print("waking an idle thread: " + e + "\n"); }
