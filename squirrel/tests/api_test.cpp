// The embedding API as the engine uses it: natives, classes with tags, release hooks, errors.
#include <gtest/gtest.h>

#include <cstdarg>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "squirrel.h"

namespace {

// Each test drives a real VM. The fixture opens one per test and registers a native class Thing in
// its root table, and most tests then run a script through Run or work the VM stack by hand.
// Natives and hooks are plain functions with no route back to the fixture, so what they observe
// goes into the two globals here, which SetUp resets. A test that leaves extra values on the stack
// relies on TearDown closing the VM.
std::string g_out;
int g_released = 0;

// Serves as both the print and the error function, so either kind of output lands in g_out.
// Successive calls append, and one message is cut at 1023 characters.
void Print(HSQUIRRELVM, const SQChar *fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    g_out += buf;
}

SQInteger CountRelease(SQUserPointer, SQInteger) {
    ++g_released;
    return 0;
}

SQInteger ThingConstructor(HSQUIRRELVM v) {
    // Index 1 is `this`, the instance being constructed. The pointer is only a marker that
    // ThingValue reads back, and it is never dereferenced.
    sq_setinstanceup(v, 1, (SQUserPointer)0x1234);
    // The hook belongs to this instance, so each constructed Thing adds one to g_released when it
    // is freed.
    sq_setreleasehook(v, 1, CountRelease);
    return 0;
}

SQInteger ThingValue(HSQUIRRELVM v) {
    SQUserPointer p = nullptr;
    // The tag must match the 500 that SetUp gave the class. An instance of a script subclass
    // passes because its base classes are searched too, while a plain table as `this` fails and
    // becomes a script error.
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, (SQUserPointer)500)))
        return sq_throwerror(v, "not a Thing");
    sq_pushinteger(v, (SQInteger)(uintptr_t)p);
    return 1;
}

class Api : public ::testing::Test {
  protected:
    // Slots are set bottom up. With the root table, "Thing" and the class on the stack, each key
    // and closure pair goes into the class at -3. The last sq_newslot then finds the root table at
    // -3 and stores the class there.
    void SetUp() override {
        g_out.clear();
        g_released = 0;
        v = sq_open(1024);
        sq_setprintfunc(v, Print, Print);
        sq_pushroottable(v);
        sq_pushstring(v, "Thing", -1);
        sq_newclass(v, SQFalse);
        sq_settypetag(v, -1, (SQUserPointer)500);
        sq_pushstring(v, "constructor", -1);
        sq_newclosure(v, ThingConstructor, 0);
        sq_newslot(v, -3, SQFalse);
        sq_pushstring(v, "value", -1);
        sq_newclosure(v, ThingValue, 0);
        sq_setnativeclosurename(v, -1, "Thing.value");
        sq_newslot(v, -3, SQFalse);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
    }
    void TearDown() override {
        // A test that closes the VM itself sets v to null, so that it is not closed twice.
        if (v) sq_close(v);
    }
    // Returns false for a compile error as well as for an uncaught runtime error. A failed compile
    // leaves nothing to pop.
    bool Run(const std::string &src) {
        if (SQ_FAILED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "test", SQTrue)))
            return false;
        // The root table is the script's `this`, the single parameter counted in sq_call. The call
        // removes it but leaves the closure, which the pop below takes off on success and failure
        // alike.
        sq_pushroottable(v);
        bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
        sq_pop(v, 1);
        return ok;
    }
    HSQUIRRELVM v = nullptr;
};

TEST_F(Api, NativeClassesCarryTheirTagAndUserPointer) {
    // Sub has no constructor of its own, so Thing's native one runs for it too. 0x1234 is 4660 in
    // decimal.
    ASSERT_TRUE(Run("class Sub extends Thing {} print(Thing().value() + \" \" + Sub().value());"));
    EXPECT_EQ(g_out, "4660 4660");
    EXPECT_FALSE(Run("local t = Thing(); t.value.call({});"));
}

// Values are one word with a 48-bit payload: every canonical address, low or high half, and
// every number must come back exactly, through the stack and through held handles.
TEST_F(Api, ValuesSurviveTheStackAndHandlesExactly) {
    int local = 0;
    // The last address has bit 47 set, so its upper 16 bits must be restored as ones when it is
    // unpacked, whereas the others need zeros there.
    const SQUserPointer pointers[] = {nullptr, &local, (SQUserPointer)0x7FFFFFFFFFF8,
                                      (SQUserPointer)0xFFFF800000001000};
    for (SQUserPointer p : pointers) {
        sq_pushuserpointer(v, p);
        HSQOBJECT o;
        sq_getstackobj(v, -1, &o);
        SQUserPointer back = nullptr;
        ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserpointer(v, -1, &back)));
        EXPECT_EQ(back, p);
        EXPECT_EQ(sq_objtouserpointer(&o), p);
        EXPECT_EQ(sq_type(o), OT_USERPOINTER);
        sq_pop(v, 1);
    }
    const SQInteger ints[] = {0, 1, -1, 2147483647, -2147483647 - 1};
    for (SQInteger i : ints) {
        sq_pushinteger(v, i);
        SQInteger back = 0;
        ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &back)));
        EXPECT_EQ(back, i);
        sq_pop(v, 1);
    }
    const SQFloat floats[] = {0.0f, -0.0f, 1.5f, -3.4e38f, 1e-45f};
    for (SQFloat f : floats) {
        sq_pushfloat(v, f);
        // Starts at a value outside the list, so an output left unwritten cannot pass for zero.
        SQFloat back = 1;
        ASSERT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, -1, &back)));
        // Compares bytes because == would accept 0.0 in place of -0.0.
        EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);
        sq_pop(v, 1);
    }
    sq_pushstring(v, "held", -1);
    HSQOBJECT s;
    sq_getstackobj(v, -1, &s);
    // The handle needs its own reference before the pop, which may drop the last one held by the
    // stack.
    sq_addref(v, &s);
    sq_pop(v, 1);
    EXPECT_STREQ(sq_objtostring(&s), "held");
    EXPECT_EQ(sq_type(s), OT_STRING);
    EXPECT_TRUE(sq_release(v, &s));
}

TEST_F(Api, ReleaseHooksRunOnceWhenTheLastReferenceGoes) {
    ASSERT_TRUE(
        Run("local a = Thing(); local b = a; a = null; print(\"x\"); b = null; print(\"y\");"));
    // One Thing was held by two variables. The count must be one, not one per variable.
    EXPECT_EQ(g_released, 1);
}

TEST_F(Api, CyclesThroughInstancesAreCollected) {
    ASSERT_TRUE(Run("class Holder { other = null; thing = null; }"
                    "local a = Holder(), b = Holder(); a.other = b; b.other = a; a.thing = Thing();"
                    "a = null; b = null;"));
    // The two holders keep each other alive, so reference counting alone has not freed the Thing
    // hanging from them. Only the collection below reaches it.
    EXPECT_EQ(g_released, 0);
    EXPECT_GT(sq_collectgarbage(v), 0);
    EXPECT_EQ(g_released, 1);
}

TEST_F(Api, CloseRunsTheHooksOfEverythingStillAlive) {
    // The array contains itself, so its reference count cannot fall to zero unaided and closing
    // has to break the cycle to reach both Things.
    ASSERT_TRUE(Run("keep <- [Thing(), Thing()]; keep.append(keep);"));
    sq_close(v);
    v = nullptr;
    EXPECT_EQ(g_released, 2);
}

TEST_F(Api, FailedCallsPopTheParametersAndKeepTheClosure) {
    ASSERT_TRUE(Run("function boom(x) { throw \"bad \" + x; }"));
    SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, "boom", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    sq_pushroottable(v);
    sq_pushinteger(v, 7);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse)));
    // sq_get replaced the name with the closure, so the root table and the closure remain above
    // top. The failed call removed `this` and 7 and pushed no result, although one was asked for.
    EXPECT_EQ(sq_gettop(v), top + 2);
    sq_getlasterror(v);
    const SQChar *s = nullptr;
    sq_getstring(v, -1, &s);
    EXPECT_STREQ(s, "bad 7");
    sq_settop(v, top);
}

TEST_F(Api, CompileErrorsReportTheColumnPastTheToken) {
    // Static because the handler must convert to a plain function pointer and so cannot capture
    // locals.
    static int line = 0, column = 0;
    sq_setcompilererrorhandler(
        v, [](HSQUIRRELVM, const SQChar *, const SQChar *, SQInteger l, SQInteger c) {
            line = (int)l;
            column = (int)c;
        });
    const char *src = "local c = );";
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, src, 12, "t", SQTrue)));
    EXPECT_EQ(line, 1);
    // The stray parenthesis is the 11th character counting from 1, so the reported column is one
    // past it.
    EXPECT_EQ(column, 12);
}

SQInteger PushPointer(HSQUIRRELVM v) {
    sq_pushuserpointer(v, (SQUserPointer)0x1234);
    return 1;
}

// A user pointer is OT_USERPOINTER to the API and "userdata" to typeof, in scripts and natives.
TEST_F(Api, UserPointersAreUserDataToTypeof) {
    sq_pushuserpointer(v, (SQUserPointer)0x1234);
    EXPECT_EQ(sq_gettype(v, -1), OT_USERPOINTER);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_typeof(v, -1)));
    const SQChar *name = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &name)));
    EXPECT_STREQ(name, "userdata");
    // sq_typeof pushed the name above the pointer, so two values go.
    sq_pop(v, 2);
    sq_pushroottable(v);
    sq_pushstring(v, "pointer", -1);
    sq_newclosure(v, PushPointer, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_TRUE(Run("local p = pointer(); print(typeof p + \" \" + (p == pointer()));"));
    EXPECT_EQ(g_out, "userdata true");
}

TEST_F(Api, StackInfosNameTheRunningNative) {
    // Level 0 is the native being called, not the script function f that calls it.
    ASSERT_TRUE(Run("function f() { return getstackinfos(0).func; } print(f());"));
    EXPECT_EQ(g_out, "getstackinfos");
}

// A stop asked from another thread ends a loop and a call-only recursion at the next backward
// jump or call, and no try/catch takes it.
TEST_F(Api, InterruptEndsRunningCodeUncaught) {
    // If a catch took the stop, the first program would print and loop on. The second has no loop
    // and is only 200 calls deep, but its doubling calls would take about 2^200 steps to finish.
    const char *const programs[] = {
        "local i = 0; while (true) { try { while (true) i++; } catch (e) { print(e); } }",
        "function f(n) { try { return n > 0 ? f(n - 1) + f(n - 1) : 0; } catch (e) { print(e); } }"
        "f(200);",
    };
    for (const char *program : programs) {
        // The interrupted state outlasts the run, so each program gets a fresh VM and an empty
        // g_out.
        TearDown();
        SetUp();
        std::thread stopper([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sq_interrupt(v);
        });
        EXPECT_FALSE(Run(program)) << program;
        // Joined before anything closes the VM, as the thread still uses v.
        stopper.join();
        EXPECT_TRUE(sq_isinterrupted(v));
        EXPECT_EQ(g_out, "") << program;
        sq_getlasterror(v);
        const SQChar *s = nullptr;
        sq_getstring(v, -1, &s);
        EXPECT_STREQ(s, "interrupted");
        sq_pop(v, 1);
    }
}

// The hook sees the error and the frame that raised it, before the script's own handler runs
// and whether or not one is installed.
TEST_F(Api, ErrorHookSeesTheRaisingFrame) {
    static std::string seen;
    seen.clear();
    // Level 0 is the frame that raised the error. The pop leaves the stack as the hook found it.
    sq_seterrorhook(v, [](HSQUIRRELVM vm) {
        SQStackInfos info;
        sq_getlasterror(vm);
        const SQChar *s = nullptr;
        sq_getstring(vm, -1, &s);
        sq_pop(vm, 1);
        if (SQ_SUCCEEDED(sq_stackinfos(vm, 0, &info)))
            seen += std::string(info.funcname) + ":" + std::to_string(info.line) + " " + s + ";";
    });
    EXPECT_FALSE(Run("function g() {\n  throw \"first\";\n}\ng();"));
    EXPECT_TRUE(Run("seterrorhandler(function(e) { print(\"handler \" + e); });"));
    EXPECT_FALSE(Run("function h() {\n\n  throw \"second\";\n}\nh();"));
    EXPECT_EQ(seen, "g:2 first;h:3 second;");
    EXPECT_EQ(g_out, "handler second");
}

// A comparison through the API whose _cmp call is the one that grows the stack: the operands
// are found again at their new places. Each fill level runs on a fresh thread, whose stack is
// still at its first size, so one of them leaves too little room for the call.
TEST_F(Api, CompareFindsItsOperandsWhenTheCallGrowsTheStack) {
    ASSERT_TRUE(Run("class Num { n = 0; constructor(x) { n = x; } "
                    "function _cmp(o) { return n <=> o.n; } } ::a <- Num(3); ::b <- Num(4);"));
    const SQInteger base = sq_gettop(v);
    for (SQInteger fill = 0; fill < 300; ++fill) {
        HSQUIRRELVM t = sq_newthread(v, 0);
        for (SQInteger i = 0; i < fill; ++i)
            sq_pushnull(t);
        for (const char *name : {"a", "b"}) {
            sq_pushroottable(t);
            sq_pushstring(t, name, -1);
            ASSERT_TRUE(SQ_SUCCEEDED(sq_get(t, -2)));
            // Drops the root table from under the fetched value, so after both rounds the stack
            // ends in a, b.
            sq_remove(t, -2);
        }
        // 3 <=> 4 gives -1, and swapped operands would give 1.
        ASSERT_EQ(sq_cmp(t), -1) << "fill " << fill;
        // Drops the thread that sq_newthread pushed on v, so threads do not pile up over the 300
        // rounds.
        sq_settop(v, base);
    }
}

} // namespace
