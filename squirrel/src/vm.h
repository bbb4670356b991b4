// The interpreter and the object operations it shares with the embedding API.
#pragma once

#include <string>

#include "state.h"

namespace sq {

// Thrown inside the VM; the error value itself is in SQVM::lastError.
struct ScriptError {};

constexpr SQInteger kSuspendFlag = -666;

[[noreturn]] void Throw(SQVM *v, const Value &err);
[[noreturn]] void ThrowText(SQVM *v, const std::string &msg);

// Calls `fn` with nargs arguments at stack[base .. base+nargs-1] (stack[base] is this).
// Returns false when an error escapes (lastError holds it). Never throws.
bool Call(SQVM *v, const Value &fn, uint32_t base, uint32_t nargs, Value &result, bool raiseError);
// As Call(.., raiseError = false) for a script closure that is neither a generator nor bound
// to an environment (the caller has looked): the repeated callbacks' shorter way.
bool CallScript(SQVM *v, Closure *cl, uint32_t base, uint32_t nargs, Value &result);
// As Call but throws ScriptError on failure (for use inside VM operations).
void CallOrThrow(SQVM *v, const Value &fn, uint32_t base, uint32_t nargs, Value &result);
// Calls a metamethod or callback with `self` and up to a few arguments.
Value CallWith(SQVM *v, const Value &fn, const Value &self, const Value *args, int nargs);

// Object operations. `raw` skips metamethods and delegates.
enum GetFlags { GET_NORMAL = 0, GET_RAW = 1, GET_NO_DEFAULT_DELEGATE = 2 };
bool Get(SQVM *v, const Value &obj, const Value &key, Value &out, int flags = GET_NORMAL);
void GetOrThrow(SQVM *v, const Value &obj, const Value &key, Value &out);
void Set(SQVM *v, const Value &obj, const Value &key, const Value &val, bool raw = false);
void NewSlot(SQVM *v, const Value &obj, const Value &key, const Value &val, bool isStatic,
             bool raw = false);
Value DeleteSlot(SQVM *v, const Value &obj, const Value &key, bool raw = false);
bool InOperator(SQVM *v, const Value &key, const Value &obj);
void NewMember(SQVM *v, Class *c, const Value &key, const Value &val, const Value &attrs,
               bool isStatic, bool raw);

Value Arith(SQVM *v, int op, const Value &a, const Value &b);

// A number as a float without rounding: any float, or an integer of at most 24 bits. On two
// such operands one float operation gives the same bits as the wide exact-then-round path (its
// 64-bit intermediate is more than twice as precise, so rounding twice equals rounding once).
inline bool ExactFloat(const Value &x, float &f) {
    if (x.isFloat()) {
        f = x.f();
        return true;
    }
    constexpr uint32_t kSpan = uint32_t(1) << 24;
    if (x.isInt() && (uint32_t)x.i() + kSpan <= 2 * kSpan) {
        f = (float)x.i();
        return true;
    }
    return false;
}

int CompareValues(SQVM *v, const Value &a, const Value &b); // -1, 0, 1 or the _cmp result
bool Equals(const Value &a, const Value &b);
Value CloneValue(SQVM *v, const Value &o);
Value TypeOf(SQVM *v, const Value &o);
bool InstanceOf(SQVM *v, const Value &obj, const Value &cls);
Value ToStringValue(SQVM *v, const Value &o); // honours _tostring
std::string FormatFloat(SQFloat f);
std::string ErrorRepr(const Value &o); // how values appear inside error messages
Value CreateClassInstance(SQVM *v, Class *c);
Value MakeClass(SQVM *v, const Value &base, const Value &attrs);

// Runs a compiled main chunk prototype as a closure.
Value MakeClosure(SQVM *v, FuncProto *p);

// Stack information for level (0 = innermost frame). False when no such level.
struct FrameInfo {
    const char *func;
    const char *source;
    SQInteger line;
    Frame *frame;
};
bool GetFrameInfo(SQVM *v, SQInteger level, FrameInfo &out);

SQInteger CollectGarbage(SharedState *ss, bool resurrect, Value *resurrected);
void CloseOuters(SQVM *v, uint32_t fromSlot);
void CallErrorHandler(SQVM *v, const Value &err);
bool ResumeGenerator(SQVM *v, Generator *g, Value &result);
void Wakeup(SQVM *thread, const Value &val, bool throwIt, Value &result, bool &ok, bool raiseError);

} // namespace sq
