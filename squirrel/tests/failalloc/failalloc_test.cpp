// Small scripts run in a fresh VM with the allocation failing at every point in turn: each run
// must end in success or a script error, and everything must be freed (the sanitizer build's
// leak check sees it at exit).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "failalloc.h"
#include "squirrel.h"

namespace {

// RunScript takes one script through the whole life of a VM, and the parameterized tests repeat it
// for every entry of kCases, first with a single failing allocation at each position, then under
// growing memory caps. Two further tests drive the API directly, for table growth and for closing.
// The allocator's counters and limits are global to the process, so tests compare differences in
// Failures and call Disarm before going on. Script output is dropped.
void Print(HSQUIRRELVM, const SQChar *, ...) {}

struct Buffer {
    std::string data;
    size_t pos = 0;
};

SQInteger WriteBuffer(SQUserPointer up, SQUserPointer p, SQInteger n) {
    // Growing the string can allocate through the same operator new, so these allocations can be
    // made to fail too.
    static_cast<Buffer *>(up)->data.append(static_cast<const char *>(p), (size_t)n);
    return n;
}

SQInteger ReadBuffer(SQUserPointer up, SQUserPointer p, SQInteger n) {
    Buffer *b = static_cast<Buffer *>(up);
    // Clips the read to what is left. With 10 bytes stored and pos at 8, a request for 4 copies 2,
    // and the next one returns 0.
    size_t k = std::min((size_t)n, b->data.size() - b->pos);
    std::memcpy(p, b->data.data() + b->pos, k);
    b->pos += k;
    return (SQInteger)k;
}

// Opens a VM, compiles and runs the script (through a closure file when asked), closes the VM.
void RunScript(const std::string &src, bool roundTrip) {
    HSQUIRRELVM v = sq_open(1024);
    // A failure while opening gives null. That is an accepted ending, with nothing to close.
    if (!v) return;
    sq_setprintfunc(v, Print, Print);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "t", SQTrue))) {
        bool ready = true;
        if (roundTrip) {
            Buffer b;
            ready = SQ_SUCCEEDED(sq_writeclosure(v, WriteBuffer, &b));
            // The original closure goes whether or not writing worked, so the one called below is
            // the copy read back. If either step fails, no closure is left and the call is
            // skipped.
            sq_pop(v, 1);
            ready = ready && SQ_SUCCEEDED(sq_readclosure(v, ReadBuffer, &b));
        }
        if (ready) {
            sq_pushroottable(v);
            // A result is on the stack only after success. The second pop removes the closure in
            // both cases.
            if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue))) sq_pop(v, 1);
            sq_pop(v, 1);
        }
    }
    sq_close(v);
}

struct Case {
    // Becomes part of the GoogleTest test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    const char *src;
    bool roundTrip;
};

// The value a script returns is popped unchecked, so a script is chosen for the runtime paths it
// allocates on, not for its result.
const Case kCases[] = {
    {"strings_and_tables",
     "local t = {a = 1, b = \"x\"}; for (local i = 0; i < 40; ++i) t[\"k\" + i] <- i * 2;"
     "local s = \"\"; foreach (k, v in t) s += k; return s.len();",
     false},
    {"arrays_and_sort",
     "local a = []; for (local i = 0; i < 50; ++i) a.append((i * 37) % 11);"
     "a.sort(); local b = a.map(@(x) x + 1).filter(@(i, x) x > 3); b.reverse();"
     "return b.len() + a.find(5);",
     false},
    {"classes_and_instances",
     "class A { x = 1; constructor(v) { x = v; } function get() { return x; } }"
     "class B extends A { y = null; constructor() { base.constructor(5); y = [1, 2]; } }"
     "local o = B(); local c = clone o; c.y.append(3); return o.get() + c.y.len();",
     false},
    {"closures_generators_threads",
     "function gen(n) { for (local i = 0; i < n; ++i) yield i; }"
     "local s = 0; foreach (x in gen(10)) s += x;"
     "local f = function() { local c = 0; return function() { return ++c; }; }();"
     "f(); f(); local th = newthread(function(a) { local b = suspend(a + 1); return b * 2; });"
     "th.call(1); th.wakeup(4); return s + f();",
     false},
    {"errors_and_metamethods",
     "class V { v = 0; constructor(x) { v = x; } function _add(o) { return V(v + o.v); }"
     " function _tostring() { return \"V\" + v; } }"
     "local r = \"\"; try { throw \"boom\" + 1; } catch (e) { r = e; }"
     "try { local q = null; q.x = 1; } catch (e) { r += e; }"
     "return (V(1) + V(2)).tostring() + r + format(\"%d %s %.2f\", 3, \"z\", 1.5);",
     false},
    {"string_library",
     "local s = \"a,b,,c\"; local parts = split(s, \",\"); local j = \"\";"
     "foreach (p in parts) j += p.toupper(); return j + s.slice(1, 3) + s.find(\"c\") +"
     " \"  x \".len() + strip(\"  y \") + (\"12\").tointeger() + (1.5).tostring();",
     false},
    {"closure_file_round_trip",
     "local t = {x = [1, 2.5, \"s\"]}; function f(a, b = 2) { return a + b; }"
     "class C { m = 3; function g() { return m; } } return f(1) + C().g() + t.x.len();",
     true},
    {"weak_strings_alive_at_close",
     "local s = \"x\" + 1; ::keep <- [s, s.weakref(), (\"y\" + 2).weakref()];"
     "local t = {w = s.weakref()}; ::keep.append(t); return t.w + ::keep[2];",
     false},
    {"weak_references_and_cycles",
     "local a = {}; local b = {a = a}; a.b <- b; local w = a.weakref(); a = null; b = null;"
     "collectgarbage(); local t = {}; t.self <- t; local arr = [t]; arr.append(arr);"
     "return w == null ? 1 : 2;",
     false},
};

// GoogleTest finds this by its name and argument type, and shows the case name instead of the raw
// bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class FailingAllocation : public testing::TestWithParam<Case> {};

TEST_P(FailingAllocation, EndsInResultOrError) {
    const Case &c = GetParam();
    // Built before counting starts, so that the copy is not among the allocations measured.
    const std::string src = c.src;
    RunScript(src, c.roundTrip); // first-use allocations of the runtime happen once
    const uint64_t start = failalloc::Count();
    RunScript(src, c.roundTrip);
    const uint64_t total = failalloc::Count() - start;
    ASSERT_GT(total, 0u);
    const uint64_t failuresBefore = failalloc::Failures();
    for (uint64_t at = 1; at <= total; ++at) {
        // Fails one allocation only, since `every` defaults to 0. With 1000 counted so far and
        // `at` 3, number 1003 is the one to fail.
        failalloc::FailAfter(at);
        try {
            RunScript(src, c.roundTrip);
        } catch (std::bad_alloc &) {
            ADD_FAILURE() << "out of memory escaped at allocation " << at << " of " << total;
        }
        // Clears a failure that the run did not reach, which would otherwise hit the test's own
        // code.
        failalloc::Disarm();
    }
    // Each run must have met exactly one failure. This relies on a run repeating the same
    // allocations up to the failing one; a run that ended earlier would leave the sum short.
    EXPECT_EQ(failalloc::Failures() - failuresBefore, total);
}

TEST_P(FailingAllocation, EndsInResultOrErrorUnderAMemoryCap) {
    const Case &c = GetParam();
    const std::string src = c.src;
    const uint64_t failuresBefore = failalloc::Failures();
    // Grows by a third each time, 4096, 5461, 7281 and so on below 4 MiB, so the limit is met at
    // different stages of a run. Unlike a single failure, a cap goes on refusing while memory
    // stays short, even during cleanup.
    for (size_t cap = 4096; cap < (1u << 22); cap += cap / 3) {
        // Also resets the live total to zero, so each round measures its own VM.
        failalloc::SetMaxMemory(cap);
        try {
            RunScript(src, c.roundTrip);
        } catch (std::bad_alloc &) {
            ADD_FAILURE() << "out of memory escaped under a cap of " << cap << " bytes";
        }
        failalloc::Disarm();
    }
    EXPECT_GT(failalloc::Failures(), failuresBefore);
}

INSTANTIATE_TEST_SUITE_P(Scripts, FailingAllocation, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

// Regression: a table whose growth ran out of memory took its next key into a node that was
// not free, losing or mixing up entries.
TEST(FailingAllocation, TableStaysWholeWhenGrowingFails) {
    HSQUIRRELVM v = sq_open(1024);
    ASSERT_NE(v, nullptr);
    const int kKeys = 300;
    // the keys exist beforehand, so that pushing one needs no memory
    sq_newarray(v, 0);
    for (int i = 0; i < kKeys; ++i) {
        sq_pushstring(v, ("key" + std::to_string(i)).c_str(), -1);
        sq_arrayappend(v, -2);
    }
    sq_newtable(v);
    int refused = 0;
    for (int i = 0; i < kKeys; ++i) {
        // Each key is tried first with the next allocation failing. If the insert needs no memory
        // it succeeds and the loop ends there; otherwise the second try runs with failures off.
        for (bool fail : {true, false}) {
            if (fail) failalloc::FailAfter(1);
            sq_pushinteger(v, i);
            sq_get(v, -3); // the key, from the array
            sq_pushinteger(v, i * 7);
            const bool ok = SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse));
            // Disarmed at once, so that a pending failure cannot hit later work.
            failalloc::Disarm();
            // Back to the array at 1 and the table at 2, whatever the refused insert left above
            // them.
            if (!ok) sq_settop(v, 2);
            if (ok) break;
            ++refused;
        }
    }
    // Without a refusal the table never grew under failure, and the checks below would prove
    // nothing.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(sq_getsize(v, -1), kKeys);
    for (int i = 0; i < kKeys; ++i) {
        sq_pushstring(v, ("key" + std::to_string(i)).c_str(), -1);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2))) << i;
        // No stored value is negative, so a failed read cannot match.
        SQInteger value = -1;
        sq_getinteger(v, -1, &value);
        EXPECT_EQ(value, i * 7) << i;
        sq_pop(v, 1);
    }
    sq_close(v);
}

// Regression: closing the VM built lists and emptied tables into new arrays, so running out of
// memory there ended the process. Closing now asks for no memory at all.
TEST(FailingAllocation, ClosingNeedsNoMemory) {
    // Leaves alive what closing has to take apart: tables and an instance in cycles, a generator
    // and a thread that have not run.
    const std::string src = "local a = {}; local b = {a = a, l = [1, 2, \"x\"]}; a.b <- b;"
                            "class C { f = null; constructor() { f = this; } } ::keep <- [C(), a];"
                            "function g() { yield 1; } ::gen <- g(); ::th <- newthread(@() 1);";
    HSQUIRRELVM v = sq_open(1024);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "t", SQTrue)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
    const uint64_t before = failalloc::Failures();
    // The live total restarts at zero, and freeing older blocks cannot take it lower, so memory
    // released while closing makes no room under the cap.
    failalloc::SetMaxMemory(1); // every allocation from here on fails
    sq_close(v);
    failalloc::Disarm();
    // A refused request would have been counted even if sq_close had coped with it, so an equal
    // count shows that none was refused.
    EXPECT_EQ(failalloc::Failures(), before);
}

} // namespace
