// The interpreter loop, calls, exceptions, generators and threads.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "check.h"
#include "vm.h"
#include "vm_check.h"

using namespace sq;

// Runs compiled bytecode for one script thread and starts the calls that native code makes into
// scripts. Entry points such as Call, CallWith, ResumeGenerator and Wakeup lay arguments out on
// the thread's value stack, push a frame and enter Execute, whose loop handles script-to-script
// calls, returns and generators by pushing and popping frames instead of recursing. Errors travel
// as a C++ ScriptError with the value in lastError, and suspension as SuspendSignal; Execute's
// catch blocks turn them into a jump to a trap, a false return or a parked thread. The parts share
// the thread's stack, frames, traps and openOuters. Growing the stack moves it, so code that calls
// out must keep slot indexes and find its registers again afterwards.
SQVM::SQVM(sq::SharedState *s) : Collectable(OT_THREAD), ss(s) {
    stack.resize(256);
    frames.reserve(32);
}

SQVM::~SQVM() {
    // outers still open on this stack keep their last value
    while (openOuters) {
        Outer *o = openOuters;
        openOuters = o->nextOpen;
        o->closed = stack[o->slot];
        // A closure can outlive the thread whose variables it captured. Clearing thread makes
        // OuterValue read the closed copy from now on instead of a slot in a stack that is going
        // away, and tells ~Outer that there is no list left to unlink from.
        o->thread = nullptr;
        o->nextOpen = nullptr;
    }
}

// Doubles the size until n slots fit: from 256 slots, n = 600 tries 512 and settles on 1024. The
// limit applies to the n asked for, not to the doubled size. After this call a reference or
// pointer into the old stack storage is dead, so callers must go back through the slot index.
void SQVM::growStack(uint32_t n) {
    if (n > kMaxStackSlots) ThrowText(this, "stack overflow");
    size_t ns = stack.size() * 2;
    while (ns < n)
        ns *= 2;
    stack.resize(ns);
}

namespace sq {

// Carries no data: before it is thrown, the place for the wakeup value is stored in suspendTarget,
// suspendWantsResult and suspendInTail. As a type separate from ScriptError it passes by the
// handlers that look for script traps.
struct SuspendSignal {};

// An open outer is linked into its thread's list by raw pointer, so it has to take itself out
// before it dies. A closed one has a null thread and sits in no list.
Outer::~Outer() {
    if (!thread) return;
    Outer **pp = &thread->openOuters;
    while (*pp && *pp != this)
        pp = &(*pp)->nextOpen;
    if (*pp) *pp = nextOpen;
}

// While the outer is open, the closure and the running function work on the same stack slot, so a
// write by one is seen by the other. The reference for an open outer holds only until that stack
// grows.
static inline Value &OuterValue(Outer *o) {
    return o->thread ? o->thread->stack[o->slot] : o->closed;
}

// Keeps openOuters sorted by slot, highest first, with one entry per slot. With slots 9, 5 and 2
// open, asking for 5 returns the existing entry, so two closures capturing one variable share it,
// while asking for 7 links a new entry between 9 and 5. CloseOuters depends on this order.
static Outer *FindOuter(SQVM *v, uint32_t slot) {
    Outer **pp = &v->openOuters;
    while (*pp && (*pp)->slot > slot)
        pp = &(*pp)->nextOpen;
    if (*pp && (*pp)->slot == slot) return *pp;
    Outer *o = new Outer();
    TrackObject(v->ss, o);
    o->thread = v;
    o->slot = slot;
    o->nextOpen = *pp;
    *pp = o;
    return o;
}

// Takes entries off the front until it meets a slot below fromSlot: with 9, 5 and 2 open and
// fromSlot 5, it closes 9 and 5 and leaves 2. It has to run while the registers still hold their
// values. The value is copied and not moved, because a yielding generator still saves the same
// registers afterwards.
void CloseOuters(SQVM *v, uint32_t fromSlot) {
    while (v->openOuters && v->openOuters->slot >= fromSlot) {
        Outer *o = v->openOuters;
        v->openOuters = o->nextOpen;
        o->closed = v->stack[o->slot];
        o->thread = nullptr;
        o->nextOpen = nullptr;
    }
}

static Value CurrentRoot(SQVM *v) {
    return v->root;
}

// A root that is not a table is passed on as null, and Execute then falls back to the thread's
// root when the closure has none. Captured variables and default parameters are not filled in
// here; the L_CLOSURE handler does that for closures made by running code.
Value MakeClosure(SQVM *v, FuncProto *p) {
    Value root = CurrentRoot(v);
    Closure *c = NewClosure(v->ss, p, root.tag() == TAG_TABLE ? root.table() : nullptr);
    return Value(c);
}

// The low 24 bits of a type tag hold its _RT_ bit, the same bits that native parameter masks are
// made of. The bits above them are cut off, so that the result can be tested against a mask with a
// plain AND.
static SQInteger TypeBit(SQObjectType t) {
    return (SQInteger)(t & 0x00FFFFFF);
}

// Turns a parameter mask into text for an error message by testing its bits from the lowest up and
// joining the type names with a bar. A mask with the integer and float bits set gives those two
// names with one bar between them, and a mask of 0 gives an empty string.
static std::string MaskText(SQInteger mask) {
    std::string s;
    for (int bit = 0; bit < 24; ++bit) {
        SQInteger b = (SQInteger)1 << bit;
        if (!(mask & b)) continue;
        SQObjectType t;
        switch (b) {
        case _RT_NULL: t = OT_NULL; break;
        case _RT_INTEGER: t = OT_INTEGER; break;
        case _RT_FLOAT: t = OT_FLOAT; break;
        case _RT_BOOL: t = OT_BOOL; break;
        case _RT_STRING: t = OT_STRING; break;
        case _RT_TABLE: t = OT_TABLE; break;
        case _RT_ARRAY: t = OT_ARRAY; break;
        case _RT_USERDATA: t = OT_USERDATA; break;
        case _RT_CLOSURE: t = OT_CLOSURE; break;
        case _RT_NATIVECLOSURE: t = OT_NATIVECLOSURE; break;
        case _RT_GENERATOR: t = OT_GENERATOR; break;
        case _RT_USERPOINTER: t = OT_USERPOINTER; break;
        case _RT_THREAD: t = OT_THREAD; break;
        case _RT_CLASS: t = OT_CLASS; break;
        case _RT_INSTANCE: t = OT_INSTANCE; break;
        case _RT_WEAKREF: t = OT_WEAKREF; break;
        // This continue acts on the for loop, not on the switch. A bit that stands for no type is
        // passed over before the separator is added, so it leaves no stray bar.
        default: continue;
        }
        if (!s.empty()) s += "|";
        s += TypeName(t);
    }
    return s;
}

// Out of line, so that the check at every call and backward jump stays small.
[[gnu::cold, gnu::noinline]] static void ThrowBudgetExhausted(SQVM *v) {
    // The failed decrement left the budget at -1, and a negative budget means no limit to Spend.
    // Without this store the next check would pass, and the script would run on freely.
    v->ss->budget = 0; // stays exhausted until the host grants more
    ThrowText(v, sq_isinterrupted(v) ? "interrupted" : "execution budget exhausted");
}

// Takes one unit from the budget that the VM family shares; a negative budget means no limit and
// is left alone. With a budget of 1, the first call lowers it to 0 and passes, and the second
// lowers it to -1 and throws.
static inline void Spend(SQVM *v) {
    // acquire: sq_interrupt zeroes the budget from another thread or a signal handler
    if (__atomic_load_n(&v->ss->budget, __ATOMIC_ACQUIRE) >= 0 && --v->ss->budget < 0)
        ThrowBudgetExhausted(v);
}

// Limits how deeply native calls, and Execute loops started from native code, may nest, since
// these use the C++ stack while script frames do not. Its destructor gives the level back on a
// normal return and on an exception alike.
struct NativeDepthGuard {
    SQVM *v;
    explicit NativeDepthGuard(SQVM *vm) : v(vm) {
        // counted over the whole VM family: a call into another thread nests natively too
        if (++v->ss->nativeDepth > kMaxNativeDepth) {
            // The destructor of an object whose constructor throws does not run, so the level is
            // given back by hand. Leaving this out would shrink the usable depth a little with
            // each refusal.
            --v->ss->nativeDepth;
            ThrowText(v, "Native stack overflow");
        }
    }
    ~NativeDepthGuard() { --v->ss->nativeDepth; }
};

// Runs a native closure whose arguments sit at stack[base .. base+nargs-1].
static void CallNative(SQVM *v, NativeClosure *nc, uint32_t base, uint32_t nargs, Value &result,
                       uint32_t resultSlot, bool hasResultSlot) {
    // A positive nparamscheck asks for exactly that many arguments, and a negative one for at
    // least its absolute value: -2 accepts 2 or more. With 0 the second test compares nargs with 0
    // and accepts any count. The count includes the this value, which sits at stack[base].
    if (nc->nparamscheck > 0 ? nargs != (uint32_t)nc->nparamscheck
                             : nargs < (uint32_t)(-nc->nparamscheck))
        ThrowText(v, "wrong number of parameters");
    // Only arguments that have both a mask and a value are tested, so optional ones left out and
    // extra ones past the mask list go through unchecked. A mask of -1 accepts any type. Index 0
    // in the message is the this value.
    size_t nt = nc->typecheck.size() < nargs ? nc->typecheck.size() : nargs;
    for (size_t i = 0; i < nt; ++i) {
        SQInteger mask = nc->typecheck[i];
        if (mask == -1) continue;
        const Value &a = v->stack[base + i];
        if (!(TypeBit(a.type()) & mask))
            ThrowText(v, "parameter " + std::to_string(i) + " has an invalid type '" +
                             TypeName(a.type()) + "' ; expected: '" + MaskText(mask) + "'");
    }
    NativeDepthGuard guard(v);
    // The native sees a window of the stack that starts at apiBase, with its captured values
    // pushed right after the arguments. With base 10 and 2 arguments, top starts at 12 and the
    // first captured value lands in slot 12. The 32 extra slots give the native room to push
    // before the stack must grow.
    uint32_t savedBase = v->apiBase, savedTop = v->top;
    v->apiBase = base;
    v->top = base + nargs;
    v->ensureStack(v->top + nc->outers.size() + 32);
    for (const Value &o : nc->outers)
        v->stack[v->top++] = o;
    // The native gets a frame as well, so that it shows up in tracebacks and frame indexes count
    // it. GetFrameInfo recognises it by its closure, which is not a script closure.
    Frame f;
    f.closure = Value(nc);
    f.base = base;
    f.nargs = nargs;
    v->frames.push_back(std::move(f));
    SQInteger r;
    try {
        r = nc->fn(v);
    } catch (ScriptError &) {
        // The frame and the window are put back before the error goes on. The handlers further out
        // place their own calls at v->top, so it has to be the caller's value again by then.
        v->frames.pop_back();
        v->apiBase = savedBase;
        v->top = savedTop;
        throw;
    } catch (std::bad_alloc &) {
        // The same cleanup as for a script error, after which the failure is raised again as one,
        // so that a native running out of memory can be caught by a try in the calling script.
        v->frames.pop_back();
        v->apiBase = savedBase;
        v->top = savedTop;
        ThrowText(v, "out of memory");
    }
    v->frames.pop_back();
    // Tested before the sign of r, so the suspend code is recognised whatever its sign is. The
    // absolute slot for the wakeup value is stored now, because the native's frame is gone by the
    // time Wakeup runs. The tail flag is cleared here, and the L_TAILCALL handler sets it while
    // the signal passes through.
    if (r == kSuspendFlag) {
        v->apiBase = savedBase;
        v->top = savedTop;
        v->suspendTarget = resultSlot;
        v->suspendWantsResult = hasResultSlot;
        v->suspendInTail = false;
        throw SuspendSignal{};
    }
    // ScriptError carries no value of its own and the catchers read lastError, so a native must
    // have stored its error there before it returns a negative number.
    if (r < 0) {
        v->apiBase = savedBase;
        v->top = savedTop;
        throw ScriptError{};
    }
    // A positive return means that the topmost value is the result. If the native left nothing
    // above base, the result is null, which keeps the read from reaching below its own window.
    if (r > 0 && v->top > base)
        result = v->stack[v->top - 1];
    else
        result.setNull();
    // The result has been copied out by now, so the window can be cleared. Stale arguments and
    // temporaries left in these slots would keep their objects alive for as long as the slots stay
    // unused.
    for (uint32_t i = base; i < v->top; ++i)
        v->stack[i].setNull();
    v->apiBase = savedBase;
    v->top = savedTop;
}

// Lays out a script closure's parameters at stack[base ..]: varargs gathered, defaults filled.
[[gnu::noinline]] static void PrepareOddArgs(SQVM *v, Closure *cl, uint32_t base, uint32_t nargs) {
    FuncProto *p = cl->proto;
    uint32_t np = p->nparams;
    // With 2 named parameters and 5 arguments, arguments 2 to 4 move into a new array of 3, and
    // that array goes into slot base + 2, right after the named ones. Called with exactly the
    // named parameters, the function gets an empty array.
    if (p->varargs) {
        if (nargs < np)
            ThrowText(v, "wrong number of parameters (" + std::to_string(nargs) +
                             " passed, at least " + std::to_string(np) + " required)");
        Array *a = NewArray(v->ss, nargs - np);
        Value av(a);
        for (uint32_t i = np; i < nargs; ++i)
            a->items[i - np] = std::move(v->stack[base + i]);
        v->ensureStack(base + p->stackSize + 1);
        v->stack[base + np] = std::move(av);
        return;
    }
    if (nargs != np) {
        // The defaults belong to the last ndef parameters. With np = 4, ndef = 2 and 3 arguments,
        // slot 3 gets defaults[3 - 2], the second default; 2 arguments use both; 1 argument is
        // refused because 1 + 2 is less than 4. More arguments than parameters are refused too.
        uint32_t ndef = (uint32_t)cl->defaults.size();
        if (nargs > np || nargs + ndef < np)
            ThrowText(v, "wrong number of parameters (" + std::to_string(nargs) + " passed, " +
                             std::to_string(np) + " required)");
        v->ensureStack(base + p->stackSize + 1);
        for (uint32_t i = nargs; i < np; ++i)
            v->stack[base + i] = cl->defaults[i - (np - ndef)];
    }
}
// A call with exactly the declared parameters needs no work, as the arguments already lie in the
// callee's first registers. Only the uneven cases pay for the out-of-line call.
static inline void PrepareArgs(SQVM *v, Closure *cl, uint32_t base, uint32_t nargs) {
    if (cl->proto->varargs || nargs != cl->proto->nparams) PrepareOddArgs(v, cl, base, nargs);
}

[[gnu::always_inline]] static inline void
PushScriptFrame(SQVM *v, Closure *cl, uint32_t base, uint32_t nargs, uint32_t target, bool entry) {
    // The steps that can fail on budget, frame depth, stack size or argument count come before the
    // frame is added. A refused call therefore leaves the frame list as it was, and the error
    // belongs to the caller. The stack may have moved on return, so callers reload their
    // registers.
    Spend(v);
    if (v->frames.size() >= kMaxFrames) ThrowText(v, "stack overflow");
    FuncProto *p = cl->proto;
    v->ensureStack(base + p->stackSize + 8);
    PrepareArgs(v, cl, base, nargs);
    Frame *f;
    // With room left, the frame is built directly in the claimed slot and no temporary is moved.
    // Only a full list goes through push_back, which may move the frames and end the life of
    // references to them.
    if (v->frames.full()) {
        v->frames.push_back(
            Frame(Value::Counted(cl, TAG_CLOSURE), p->code.data(), base, target, nargs));
        f = &v->frames.back();
    } else {
        f = new (v->frames.claim())
            Frame(Value::Counted(cl, TAG_CLOSURE), p->code.data(), base, target, nargs);
    }
    // Marks the frame where this run of Execute began. When a frame with this flag returns or
    // yields, the loop goes back to its native caller instead of carrying on with the frame below.
    f->entry = entry;
    v->top = base + p->stackSize;
}

// Calling a generator function runs none of its body: the arguments are laid out as for a call,
// and the whole register window is then copied into the generator's own stack. The VM stack is
// grown first, though no frame is pushed, because the copy reads all stackSize slots.
static Value MakeGenerator(SQVM *v, Closure *cl, uint32_t base, uint32_t nargs) {
    FuncProto *p = cl->proto;
    v->ensureStack(base + p->stackSize + 8);
    PrepareArgs(v, cl, base, nargs);
    Generator *g = NewGenerator(v->ss, Value(cl));
    Value gv(g);
    g->stack.resize(p->stackSize);
    for (uint32_t i = 0; i < p->stackSize; ++i)
        g->stack[i] = v->stack[base + i];
    return gv;
}

static bool Execute(SQVM *v, size_t entryIdx, bool raiseError, Value *pendingError);
static uint32_t SuspendedTop(SQVM *v, uint32_t atLeast);

// The new instance replaces the this value in the first argument slot, and what the constructor
// returns is dropped. The local inst keeps the object alive while the constructor runs, as that
// code may overwrite the slot. For a class without a constructor the arguments are ignored,
// whatever their number.
static void ConstructInstance(SQVM *v, Class *c, uint32_t base, uint32_t nargs, Value &result) {
    Value inst = CreateClassInstance(v, c);
    if (!c->constructor.isNull()) {
        v->stack[base] = inst;
        Value ignored;
        CallOrThrow(v, c->constructor, base, nargs, ignored);
    }
    result = inst;
}

// Runs a script closure (not a generator, its environment applied) from native code, its
// arguments at stack[base ..]; the result slot below them is restored afterwards.
[[gnu::always_inline]] static inline bool
RunClosure(SQVM *v, Closure *cl, uint32_t base, uint32_t nargs, Value &result, bool raiseError) {
    // The slot just below the arguments receives the result, so a caller must pass a base of at
    // least 1 and must expect that slot to be borrowed for the length of the call.
    NativeDepthGuard guard(v);
    uint32_t savedTop = v->top;
    uint32_t target = base - 1;
    // the result lands below the arguments: what was there is put back afterwards
    Value saved = std::move(v->stack[target]);
    PushScriptFrame(v, cl, base, nargs, target, true);
    bool ok;
    try {
        ok = Execute(v, v->frames.size() - 1, raiseError, nullptr);
    } catch (SuspendSignal &) {
        // A suspended main thread has nobody to wake it from inside the run, so the signal goes on
        // outwards. The slot and top are restored first, since this call is over for good.
        if (v == v->ss->mainThread) {
            v->stack[target] = std::move(saved);
            v->top = savedTop;
            throw;
        }
        // the thread keeps its frames; wakeup() continues them
        v->callTarget = target;
        v->callSaved = std::move(saved);
        // The parked frames still own their registers, so top is moved past them. A later push by
        // native code would otherwise overwrite the live variables of the suspended script.
        v->top = SuspendedTop(v, savedTop);
        result = v->suspendValue;
        return true;
    }
    if (ok) result = std::move(v->stack[target]);
    v->stack[target] = std::move(saved);
    v->top = savedTop;
    return ok;
}

// Turns script errors and failed allocations into a false return with the error in lastError; a
// SuspendSignal still passes through. An error that reaches the end of Execute is reported there
// and comes back as false, so the catch blocks here report only errors raised outside the loop,
// and none is reported twice. On false, result should not be relied on.
bool Call(SQVM *v, const Value &fn, uint32_t base, uint32_t nargs, Value &result, bool raiseError) {
    try {
        switch (fn.type()) {
        case OT_CLOSURE: {
            Closure *cl = fn.closure();
            // A closure bound to an environment object ignores the this value that the caller
            // passed: the bound object replaces it in the first argument slot.
            if (cl->env) {
                Value e = WeakRefTarget(cl->env);
                v->stack[base] = e;
            }
            if (cl->proto->generator) {
                result = MakeGenerator(v, cl, base, nargs);
                return true;
            }
            return RunClosure(v, cl, base, nargs, result, raiseError);
        }
        case OT_NATIVECLOSURE: {
            NativeClosure *nc = fn.native();
            if (nc->env) v->stack[base] = WeakRefTarget(nc->env);
            // There is no register waiting for a result here, so the last two arguments say so,
            // and a later Wakeup will not store its value into a slot.
            CallNative(v, nc, base, nargs, result, 0, false);
            return true;
        }
        case OT_CLASS: ConstructInstance(v, fn.cls(), base, nargs, result); return true;
        case OT_INSTANCE:
        case OT_TABLE:
        case OT_USERDATA: {
            Value mm;
            Value dummy;
            bool found = false;
            // An instance has its metamethods in a table on its class, indexed by number, so no
            // lookup is needed. A plain table has to be asked by name through its delegate.
            if (fn.tag() == TAG_INSTANCE) {
                mm = fn.instance()->cls->metamethods[MT_CALL];
                found = !mm.isNull();
            } else if (fn.tag() == TAG_TABLE) {
                if (Table *t = fn.table(); t->delegate)
                    if (Value *p = t->delegate->get(v->ss->metaNames[MT_CALL])) {
                        mm = *p;
                        found = true;
                    }
            }
            if (!found) ThrowText(v, std::string("attempt to call '") + TypeName(fn.type()) + "'");
            // _call(thisArg, args...) runs with the object as this
            uint32_t at = v->top > base + nargs ? v->top : base + nargs;
            v->ensureStack(at + nargs + 4);
            // The arguments are copied above the live part of the stack, shifted by one to make
            // room for the object. With arguments in slots 10 and 11 and top at 12, the object
            // goes to 12 and the copies to 13 and 14, and the metamethod is called with 3
            // arguments. The original this value thus becomes its first explicit argument.
            v->stack[at] = fn;
            for (uint32_t i = 0; i < nargs; ++i)
                v->stack[at + 1 + i] = v->stack[base + i];
            uint32_t savedTop = v->top;
            v->top = at + 1 + nargs;
            bool ok = Call(v, mm, at, nargs + 1, result, raiseError);
            v->top = savedTop;
            return ok;
        }
        default: ThrowText(v, std::string("attempt to call '") + TypeName(fn.type()) + "'");
        }
    } catch (ScriptError &) {
        if (raiseError) CallErrorHandler(v, v->lastError);
        return false;
    } catch (std::bad_alloc &) {
        v->lastError = v->ss->outOfMemory; // interned at open: reporting needs no memory
        if (raiseError) CallErrorHandler(v, v->lastError);
        return false;
    }
}

// A shorter way in than Call, for a closure known to be a plain script function. It does not
// report errors to the error handler: the caller gets false and finds the value in lastError.
bool CallScript(SQVM *v, Closure *cl, uint32_t base, uint32_t nargs, Value &result) {
    try {
        return RunClosure(v, cl, base, nargs, result, false);
    } catch (ScriptError &) {
        return false;
    } catch (std::bad_alloc &) {
        v->lastError = v->ss->outOfMemory; // interned at open: reporting needs no memory
        return false;
    }
}

// For code that wants errors as exceptions. A native is called directly, so its ScriptError passes
// straight through; the other kinds go by way of Call, whose false return is turned back into a
// throw with lastError unchanged.
void CallOrThrow(SQVM *v, const Value &fn, uint32_t base, uint32_t nargs, Value &result) {
    if (fn.tag() == TAG_NATIVECLOSURE) {
        NativeClosure *nc = fn.native();
        if (nc->env) v->stack[base] = WeakRefTarget(nc->env);
        CallNative(v, nc, base, nargs, result, 0, false);
        return;
    }
    // the error goes on to the caller, which may catch it: only an escaping error is reported
    if (!Call(v, fn, base, nargs, result, false)) throw ScriptError{};
}

// Calls a function from C++ with values that need not be on the stack. The callee goes to the old
// top, then self, then the arguments: with top at 20 and 2 arguments they take slots 20 to 23, and
// the call starts at base 21 with 3 arguments. RunClosure then uses slot 20 for the result.
// Callers must treat their stack pointers as stale afterwards.
Value CallWith(SQVM *v, const Value &fnIn, const Value &selfIn, const Value *args, int nargs) {
    uint32_t at = v->top;
    // The callee and its arguments may live on this stack, which growing it moves: they are
    // found again at their new places.
    const uintptr_t old = reinterpret_cast<uintptr_t>(v->stack.data());
    const uintptr_t oldEnd = old + v->stack.size() * sizeof(Value);
    v->ensureStack(at + (uint32_t)nargs + 8);
    // Translates a pointer by its distance from the start of the old storage: one that pointed at
    // old slot 5 gives slot 5 of the new storage, and one from outside the stack is returned as it
    // is. The comparison is made on integers taken before the growth, because the old storage may
    // be gone by now.
    const auto moved = [&](const Value *p) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        if (a < old || a >= oldEnd) return p;
        return static_cast<const Value *>(v->stack.data() + (a - old) / sizeof(Value));
    };
    const Value &fn = *moved(&fnIn), &self = *moved(&selfIn);
    // With no arguments the pointer may be null, as the negation handler passes it, so it is left
    // alone. Otherwise the block is moved as a whole, which requires the arguments to lie entirely
    // on the stack or entirely off it.
    if (nargs > 0) args = moved(args);
    v->stack[at] = fn;
    v->stack[at + 1] = self;
    for (int i = 0; i < nargs; ++i)
        v->stack[at + 2 + i] = args[i];
    v->top = at + 2 + (uint32_t)nargs;
    const Value callee = v->stack[at]; // a copy: the call may move the stack again
    Value result;
    try {
        CallOrThrow(v, callee, at + 1, (uint32_t)nargs + 1, result);
    } catch (...) {
        v->top = at;
        throw;
    }
    // Clears the callee, self and the arguments so that the unused slots hold no references. On an
    // exception only top is put back.
    for (uint32_t i = at; i < at + 2 + (uint32_t)nargs; ++i)
        v->stack[i].setNull();
    v->top = at;
    return result;
}

// Shows an error to the native hook and then to the script's handler. The flag stops an error
// inside the handler from calling the handler again without end. Whatever the handler throws is
// swallowed, and lastError is restored, so the caller still sees the original error.
void CallErrorHandler(SQVM *v, const Value &err) {
    if (v->ss->errorHook && !v->inErrorHandler) v->ss->errorHook(v);
    Value h = v->ss->errorHandler;
    if (h.isNull() || v->inErrorHandler) return;
    // A handler that is neither a script closure nor a native one is ignored, so a wrong value set
    // as handler cannot cause a second error here.
    if (h.tag() != TAG_CLOSURE && h.tag() != TAG_NATIVECLOSURE) return;
    v->inErrorHandler = true;
    Value saved = v->lastError;
    try {
        CallWith(v, h, v->root, &err, 1);
    } catch (...) {
    }
    v->lastError = saved;
    v->inErrorHandler = false;
}

// Pops frames above `keep` (an index), closing their outers and dropping their traps.
static void UnwindTo(SQVM *v, size_t keep) {
    // With keep = 3 and 5 frames, this drops frames 4 and 3 and leaves 0 to 2. The outers are
    // closed first, while the registers still hold the captured values. Traps name their frame by
    // index, so they must go before the pop; otherwise a later frame with the same index would
    // inherit them.
    while (v->frames.size() > keep) {
        Frame &f = v->frames.back();
        CloseOuters(v, f.base);
        while (!v->traps.empty() && v->traps.back().frame >= v->frames.size() - 1)
            v->traps.pop_back();
        // An error left the generator in the middle of its body, and its registers were not saved
        // back. Marking it dead makes a later resume an error instead of a run from lost state.
        if (f.generator) f.generator->state = GenState::Dead;
        v->frames.pop_back();
    }
}

static void Foreach(SQVM *v, Value *R, const Instr &ins, bool &done);

// A string member's place by the member cache: four entries per key, one for each of four
// neighbouring classes (class ids are handed out in order), so that a name shared by a few
// classes keeps them all; the instance holds the id, so finding the entry waits for no class.
[[gnu::noinline]] static bool MemberCacheMiss(Instance *in, const String *s,
                                              SharedState::MemberCacheEntry &e, SQInteger &enc) {
    Class *c = in->cls;
    Table::Node *n = c->members->findString(s);
    if (!n) return false;
    enc = n->val.i();
    // A cached entry is trusted from then on without asking the class again, so only a locked
    // class may enter the cache. For an unlocked one, each access goes through the member table.
    if (c->locked) e = {in->classUid, s, enc};
    return true;
}

// Where an instance's member lives, or null when its class has no such member.
static inline Value *InstanceMember(SQVM *v, Instance *in, const Value &key, bool fieldsOnly) {
    SQInteger enc;
    if (key.isString()) {
        const String *s = key.str();
        // The index comes from the key's address with its low four bits dropped, with the class id
        // choosing one of four neighbours. For a string at 0x1230 and class id 6, it is 0x123
        // shifted to 0x48C, plus 2, giving 0x48E before the modulo. Class ids 4 to 7 therefore use
        // four separate entries for one name.
        SharedState::MemberCacheEntry &e =
            v->ss->memberCache[(reinterpret_cast<uintptr_t>(s) >> 4 << 2 | (in->classUid & 3)) %
                               SharedState::kMemberCacheSize];
        // Different strings and classes can land on the same entry, so both the key and the class
        // id have to match. A miss overwrites the entry when the class is locked.
        if (e.key == s && e.classUid == in->classUid)
            enc = e.member;
        else if (!MemberCacheMiss(in, s, e, enc))
            return nullptr;
    } else {
        Class *c = in->cls;
        Table::Node *n = c->members->find(key);
        if (!n) return nullptr;
        enc = n->val.i();
    }
    // The encoded number says whether the member is a field or a method, and its index. Fields
    // live in the instance itself, but methods are shared through the class. A caller that wants
    // to write passes fieldsOnly, since storing through a method's address would change it for all
    // instances; null sends that write to the general path.
    if (MemberKind(enc) == MEMBER_FIELD) return &in->inlineFields()[MemberIndex(enc)];
    return fieldsOnly ? nullptr : &in->cls->methods[MemberIndex(enc)].val;
}

// The debug hook sees calls, returns and (in code compiled with debug info) lines.
static void DebugHook(SQVM *v, int type, Closure *cl, int line) {
    Value hook = v->ss->debugHook;
    if (hook.isNull() || v->inDebugHook) return;
    // Set while the hook runs, so that the calls and lines of the hook itself do not trigger it
    // again. An exception from the hook clears the flag too and then continues into the script,
    // which is why callers save the instruction pointer first.
    v->inDebugHook = true;
    FuncProto *p = cl->proto;
    Value args[4] = {Value::Int(type), p->source, Value::Int(line), p->name};
    try {
        CallWith(v, hook, v->root, args, 4);
    } catch (...) {
        v->inDebugHook = false;
        throw;
    }
    v->inDebugHook = false;
}
// Lets the loop skip the hook with two cheap tests. A caller that goes on to run the hook has to
// save ip before it and reload its registers after it, as the hook may move the stack.
static inline bool HookActive(SQVM *v) {
    return !v->ss->debugHook.isNull() && !v->inDebugHook;
}
// One return event for the frame and one for each frame it replaced by a tail call.
static void ReturnHooks(SQVM *v, const Frame *frame, Closure *cl, const Instr *ip) {
    // ip is already past the returning instruction, hence the minus one. The line and the count
    // are read before the first event, because the hook may move the frames and leave the frame
    // pointer stale. With 2 replaced frames, the loop sends 3 events.
    int line = cl->proto->lineAt((uint32_t)(ip - cl->proto->code.data()) - 1);
    for (uint32_t i = 0, n = frame->tailCalls; i <= n; ++i)
        DebugHook(v, 'r', cl, line);
}
static int FirstLine(Closure *cl) {
    return cl->proto->lines.empty() ? 0 : cl->proto->lines[0].line;
}

// Any integer or float converts to double exactly, so a mixed pair is ordered there as it is.
static inline bool AsDouble(const Value &x, double &d) {
    if (x.isFloat()) {
        d = x.f();
        return true;
    }
    if (x.isInt()) {
        d = x.i();
        return true;
    }
    return false;
}

// Two registers: integers wrap at 32 bits; floats (and integers exact as floats) take one float
// operation; anything else goes the general way.
#define SQ_ARITH_RR(NAME, expr, fexpr)                                                             \
    L_##NAME : {                                                                                   \
        const Value &x = R[IB], &y = R[IC];                                                        \
        float fa_, fb_;                                                                            \
        if (x.isInt() && y.isInt()) {                                                              \
            const uint32_t a_ = (uint32_t)x.i(), b_ = (uint32_t)y.i();                             \
            R[IA].setInt((SQInteger)(expr));                                                       \
            DISPATCH();                                                                            \
        }                                                                                          \
        if (ExactFloat(x, fa_) && ExactFloat(y, fb_)) {                                            \
            R[IA].setFloat(fexpr);                                                                 \
            DISPATCH();                                                                            \
        }                                                                                          \
        goto arith_slow_rr;                                                                        \
    }

// A register and an integer operand (a 16-bit immediate or an integer constant): `iexpr` and
// `fexpr` dispatch when they apply; what they leave goes the general way.
#define SQ_ARITH_RI(NAME, OPX, dexpr, iexpr, fexpr)                                                \
    L_##NAME : {                                                                                   \
        const Value &x = R[IB];                                                                    \
        const SQInteger d = dexpr;                                                                 \
        float fd_;                                                                                 \
        if (x.isInt()) {                                                                           \
            const uint32_t a_ = (uint32_t)x.i(), b_ = (uint32_t)d;                                 \
            (void)a_;                                                                              \
            (void)b_;                                                                              \
            iexpr;                                                                                 \
        } else if (x.isFloat() && ExactFloat(Value::Int(d), fd_)) {                                \
            const float fa_ = x.f();                                                               \
            (void)fa_;                                                                             \
            fexpr;                                                                                 \
        }                                                                                          \
        slowOp = OPX;                                                                              \
        slowImm = d;                                                                               \
        goto arith_slow_ri;                                                                        \
    }
// Makes the five arithmetic handlers for one kind of operand. Division and modulo take the integer
// path only for a divisor above 0: this leaves out zero and also -1, with which the lowest integer
// would overflow. The modulo has an empty float part, so floats go to Arith.
#define SQ_ARITH_RI_GROUP(SUFFIX, dexpr)                                                           \
    SQ_ARITH_RI(ADD##SUFFIX, OP_ADD, dexpr, R[IA].setInt((SQInteger)(a_ + b_));                    \
                DISPATCH(), R[IA].setFloat(fa_ + fd_); DISPATCH())                                 \
    SQ_ARITH_RI(SUB##SUFFIX, OP_SUB, dexpr, R[IA].setInt((SQInteger)(a_ - b_));                    \
                DISPATCH(), R[IA].setFloat(fa_ - fd_); DISPATCH())                                 \
    SQ_ARITH_RI(MUL##SUFFIX, OP_MUL, dexpr, R[IA].setInt((SQInteger)(a_ * b_));                    \
                DISPATCH(), R[IA].setFloat(fa_ * fd_); DISPATCH())                                 \
    SQ_ARITH_RI(                                                                                   \
        DIV##SUFFIX, OP_DIV, dexpr,                                                                \
        if (d > 0) {                                                                               \
            R[IA].setInt(x.i() / d);                                                               \
            DISPATCH();                                                                            \
        },                                                                                         \
        R[IA].setFloat(fa_ / fd_);                                                                 \
        DISPATCH())                                                                                \
    SQ_ARITH_RI(                                                                                   \
        MOD##SUFFIX, OP_MOD, dexpr,                                                                \
        if (d > 0) {                                                                               \
            R[IA].setInt(x.i() % d);                                                               \
            DISPATCH();                                                                            \
        },                                                                                         \
        (void)0)

// Numbers ordered without a call: false when the general comparison must decide (equal or NaN
// floats follow its bit rules; other types may have _cmp).
static inline bool FastCompare(const Value &x, const Value &y, int &c) {
    if (BothInt(x, y)) {
        c = x.i() < y.i() ? -1 : (x.i() == y.i() ? 0 : 1);
        return true;
    }
    // A NaN is neither smaller nor greater than anything, so both tests fail for it, just as they
    // do for equal floats, and the pair is left undecided.
    if (x.isFloat() && y.isFloat() && (x.f() < y.f() || x.f() > y.f())) {
        c = x.f() < y.f() ? -1 : 1;
        return true;
    }
    // An integer 3 against 3.5 gives -1 here. Against 3.0 neither test holds, so the general
    // comparison decides.
    if (double dx, dy; AsDouble(x, dx) && AsDouble(y, dy) && (dx < dy || dx > dy)) {
        c = dx < dy ? -1 : 1; // an integer with a float
        return true;
    }
    return false;
}

// Leaves a three-way result in c and lets store turn it into the opcode's answer: LT keeps c < 0
// as a bool, while CMP3 stores c itself. The integer test is repeated ahead of FastCompare so that
// the common case comes first.
#define SQ_COMPARE(NAME, store)                                                                    \
    L_##NAME : {                                                                                   \
        const Value &x = R[IB], &y = R[IC];                                                        \
        int c;                                                                                     \
        if (BothInt(x, y))                                                                         \
            c = x.i() < y.i() ? -1 : (x.i() == y.i() ? 0 : 1);                                     \
        else if (!FastCompare(x, y, c))                                                            \
            goto compare_slow;                                                                     \
        store;                                                                                     \
        DISPATCH();                                                                                \
    }

// Shift counts are cut to 5 bits, so a shift by 33 shifts by 1. The left shift works on unsigned
// values, so that bits pushed out of the top are simply lost. OP_SHR keeps the sign, giving -4 for
// -8 shifted by 1, while the default case fills with zeros and gives 2147483644 for the same
// input.
static SQInteger BitOp(SQVM *v, int op, const Value &x, const Value &y) {
    if (!x.isInt() || !y.isInt())
        ThrowText(v, std::string("bitwise op between '") + TypeName(x.type()) + "' and '" +
                         TypeName(y.type()) + "'");
    uint32_t a = (uint32_t)x.i(), b = (uint32_t)y.i();
    switch (op) {
    case OP_BAND: return (SQInteger)(a & b);
    case OP_BOR: return (SQInteger)(a | b);
    case OP_BXOR: return (SQInteger)(a ^ b);
    case OP_SHL: return (SQInteger)(a << (b & 31));
    case OP_SHR: return x.i() >> (b & 31);
    default: return (SQInteger)(a >> (b & 31));
    }
}

// Runs frames from the one at entryIdx until it returns. False when an error escapes it.
#define IOP ((uint16_t)insw)
// An instruction is 64 bits: four 16-bit fields, with the operation lowest. For 0x0003000200010007
// the operation is 7, a is 1, b is 2 and c is 3. IBC reads b and c together as one signed 32-bit
// number, used for constant indexes, integer literals and jump offsets.
#define IA ((uint16_t)(insw >> 16))
#define IB ((uint16_t)(insw >> 32))
#define IC ((uint16_t)(insw >> 48))
#define IBC ((int32_t)(insw >> 32))

// A native in tail position suspended the thread: the frame that called it returns the value
// the thread is woken with, in its caller.
static void ReturnAfterSuspend(SQVM *v) {
    // Does the return that the tail call would have done had the native not suspended: it closes
    // outers, drops traps and pops the frame. The wakeup slot changes from a register of the
    // popped frame to the slot where that frame owed its result, which for the last frame is
    // callTarget.
    Frame &f = v->frames.back();
    uint32_t target = f.target;
    CloseOuters(v, f.base);
    while (!v->traps.empty() && v->traps.back().frame >= v->frames.size() - 1)
        v->traps.pop_back();
    v->frames.pop_back();
    v->suspendTarget = target;
    v->suspendWantsResult = true;
}

// Where a suspended thread's live values end.
static uint32_t SuspendedTop(SQVM *v, uint32_t atLeast) {
    // A script frame owns stackSize registers from its base, while a native frame is counted by
    // its arguments. With base 40 and 12 registers, the end is 52 even if atLeast is 45; the
    // larger of the two wins.
    if (v->frames.empty()) return atLeast;
    Frame &top = v->frames.back();
    uint32_t end =
        top.base +
        (top.closure.tag() == TAG_CLOSURE ? top.closure.closure()->proto->stackSize : top.nargs);
    return end > atLeast ? end : atLeast;
}

// Continues a generator in the running loop: its frame returns to `target` when it yields
// or ends. The slot below its registers holds it while it runs.
// foreach over a generator: the generator runs in this loop, and the FOREACH instruction runs
// again when it yields (its state register says which item is in flight) or ends.
enum class GenStep { Pushed, Item, Done };
[[gnu::noinline]] static GenStep ForeachGenerator(SQVM *v, Value *R, const Instr &ins,
                                                  const Instr *ip);

// A suspended generator's registers, frame and traps back on the VM, its registers from base;
// the stack has room for them already. Gives the frame's index.
static uint32_t EnterGeneratorFrame(SQVM *v, Generator *gen, uint32_t base, uint32_t target,
                                    bool entry) {
    // The registers are moved, not copied, so while the generator runs its values exist only on
    // the VM stack. A yield moves them back.
    for (uint32_t i = 0; i < (uint32_t)gen->stack.size(); ++i)
        v->stack[base + i] = std::move(gen->stack[i]);
    Frame f;
    f.closure = gen->closure;
    // The position is kept as an index into the code, not as a pointer, and it already points past
    // the yield, so execution goes on with the following instruction.
    f.ip = gen->closure.closure()->proto->code.data() + gen->pc;
    f.base = base;
    f.target = target;
    f.entry = entry;
    f.generator = gen;
    v->frames.push_back(std::move(f));
    uint32_t fi = (uint32_t)v->frames.size() - 1;
    // A generator may come back at a different depth each time, so its saved traps carry no frame
    // index and receive that of the new frame here. They are pushed in their saved order, which
    // leaves the innermost on top, where the error handling looks first.
    for (const Trap &t : gen->traps) {
        ThreadTrap tt;
        tt.handlerPc = t.handlerPc;
        tt.target = t.target;
        tt.frame = fi;
        v->traps.push_back(tt);
    }
    gen->traps.clear();
    gen->state = GenState::Running;
    return fi;
}

// Takes the generator by value, because growing the stack would end a reference to the caller's
// register. With top at 30, the generator is stored in slot 30 and its registers start at 31. The
// state checks refuse a generator that has ended or that is resumed from inside itself.
[[gnu::noinline]] static void PushGeneratorFrame(SQVM *v, Value g, uint32_t target) {
    Generator *gen = g.generator();
    if (gen->state == GenState::Dead) ThrowText(v, "resuming dead generator");
    if (gen->state == GenState::Running) ThrowText(v, "resuming active generator");
    Spend(v);
    if (v->frames.size() >= kMaxFrames) ThrowText(v, "stack overflow");
    Closure *gcl = gen->closure.closure();
    uint32_t gbase = v->top + 1;
    v->ensureStack(gbase + gcl->proto->stackSize + 8);
    v->stack[gbase - 1] = g;
    // The entry flag is false, so a yield or return carries on with the calling frame in the same
    // loop and no Execute is nested.
    EnterGeneratorFrame(v, gen, gbase, target, false);
    v->top = gbase + gcl->proto->stackSize;
}

static GenStep ForeachGenerator(SQVM *v, Value *R, const Instr &ins, const Instr *ip) {
    Generator *gen = R[ins.a].generator();
    Value &state = R[ins.c];
    // The state register holds null or a count when no item is pending, and -(i + 1) while item i
    // is being produced. First pass: null gives i = 0, the state becomes -1 and the generator is
    // pushed. Second pass: -1 gives back 0, the state becomes 1 and the key register gets 0. The
    // added 1 is needed because item 0 has no negative form.
    if (state.isInt() && state.i() < 0) {
        SQInteger i = -state.i() - 1;
        state.setInt(i + 1);
        // The generator ended instead of yielding, so what arrived in the value register is its
        // return value and not an item. The loop is over.
        if (gen->state == GenState::Dead) return GenStep::Done;
        R[ins.b].setInt(i);
        return GenStep::Item;
    }
    if (gen->state == GenState::Dead) return GenStep::Done;
    SQInteger i = state.isNull() ? 0 : state.i();
    state.setInt(-(i + 1));
    Frame &frame = v->frames.back();
    // The saved position is moved back by one so that the same FOREACH runs again when the
    // generator hands control back. The yielded value goes straight into the register after the
    // key, as that slot is the frame's target.
    frame.ip = ip - 1;
    PushGeneratorFrame(v, R[ins.a], frame.base + ins.b + 1);
    return GenStep::Pushed;
}

// One call runs the frames from entryIdx up and leaves lower ones to the loops that started them.
// A non-null pendingError is raised before the first instruction, at the point where the top frame
// stopped. The outer for loop starts the try block anew after each exception that was dealt with,
// reading the position from the frame again.
static bool Execute(SQVM *v, size_t entryIdx, bool raiseError, Value *pendingError) {
    ++v->executeDepth;
    struct DepthRestore {
        SQVM *v;
        ~DepthRestore() { --v->executeDepth; }
    } restore{v};
    bool throwPending = pendingError != nullptr;
    Value pendingCopy;
    for (;;) {
        try {
            // The throw has to happen inside the try block: raised from one of the catch blocks
            // below, it would leave Execute and pass by the script's own traps. The flag is
            // cleared first, so that the error is raised once.
            if (throwPending) {
                throwPending = false;
                Throw(v, *pendingError);
            }
            Frame *frame;
            Value *R;
            Closure *cl;
            const Value *K;
            const Instr *ip;
// RELOAD finds the registers again after something may have moved the stack or the frames, and
// keeps ip. RELOAD_FRAME is for when another frame became current: it also takes the closure, the
// constants and the saved ip from that frame.
#define RELOAD()                                                                                   \
    do {                                                                                           \
        frame = &v->frames.back();                                                                 \
        R = &v->stack[frame->base];                                                                \
    } while (0)
#define RELOAD_FRAME()                                                                             \
    do {                                                                                           \
        RELOAD();                                                                                  \
        cl = frame->closure.closure();                                                             \
        K = cl->proto->consts.data();                                                              \
        ip = frame->ip;                                                                            \
    } while (0)
            RELOAD_FRAME();
            // The frame counts as a new call only if it stands at its first instruction. Coming
            // back here after a caught error or a wakeup, ip is further on, and no second call
            // event is sent.
            if (HookActive(v) && ip == cl->proto->code.data()) {
                DebugHook(v, 'c', cl, FirstLine(cl));
                RELOAD();
            }
// Threaded dispatch by default; SQ_SWITCH_DISPATCH builds the portable switch instead (the
// checking test build uses it). A computed goto does not run destructors, so DISPATCH() is only
// used where no Value lives in scope; NEXT() leaves the handler's scope first.
// The frame's ip is stored only where it can be read: SAVE_IP() comes before anything that may
// throw, call out (natives, metamethods, hooks, the allocator) or leave the frame, so that the
// fast paths keep the instruction pointer in a register.
#define SAVE_IP() (frame->ip = ip)
#ifdef SQ_SWITCH_DISPATCH
#define DISPATCH()                                                                                 \
    do {                                                                                           \
        std::memcpy(&insw, ip++, sizeof insw);                                                     \
        goto dispatch_switch;                                                                      \
    } while (0)
#else
#define SQ_LABEL(name, ...) &&L_##name,
            // The table is filled from SQ_OPCODES, so a label's place in it equals the opcode's
            // number. An opcode added to that list needs a handler with the matching L_ label
            // here, in both dispatch variants.
            static void *const kDispatch[OP_COUNT] = {SQ_OPCODES(SQ_LABEL)};
#undef SQ_LABEL
#define DISPATCH()                                                                                 \
    do {                                                                                           \
        std::memcpy(&insw, ip++, sizeof insw);                                                     \
        goto *kDispatch[insw & 0xFFFF];                                                            \
    } while (0)
#endif
#define NEXT() goto next
            uint64_t insw; // the instruction in a register: op, a, b, c from the low end
            int slowOp;    // the general arithmetic path's operation and integer operand
            SQInteger slowImm;
// The same check as Spend, but it stores ip before throwing, so that the error is reported at the
// current instruction and not at the last saved one.
#define SPEND()                                                                                    \
    do {                                                                                           \
        if (__atomic_load_n(&v->ss->budget, __ATOMIC_ACQUIRE) >= 0 && --v->ss->budget < 0) {       \
            SAVE_IP();                                                                             \
            ThrowBudgetExhausted(v);                                                               \
        }                                                                                          \
    } while (0)
            SQ_CHECK_STATE(step);
        next:
            DISPATCH();
#ifdef SQ_SWITCH_DISPATCH
        dispatch_switch:
            SQ_CHECK_STEP(step, v, ip - 1, R, K);
            SQ_ASSERT((insw & 0xFFFF) < OP_COUNT);
            switch (static_cast<OpCode>(insw & 0xFFFF)) {
#define SQ_CASE(name, ...)                                                                         \
    case OP_##name: goto L_##name;
                SQ_OPCODES(SQ_CASE)
#undef SQ_CASE
            case OP_COUNT: break;
            }
            SQ_ASSERT(!"opcode out of range");
            std::abort();
#endif
            {
            L_LOADNULL:
                for (int i = 0; i < IB; ++i)
                    R[IA + i].setNull();
                DISPATCH();
            L_LOADK:
                R[IA] = K[IBC];
                DISPATCH();
            L_LOADINT:
                R[IA].setInt(IBC);
                DISPATCH();
            L_LOADFLOAT : {
                // The operand holds the bit pattern of the float, not a number to convert:
                // 0x3F800000 loads 1.0. Going through memcpy keeps the bits as they are.
                int32_t bits = IBC;
                float f;
                std::memcpy(&f, &bits, 4);
                R[IA].setFloat(f);
                DISPATCH();
            }
            L_LOADBOOL:
                R[IA].setBool(IB != 0);
                DISPATCH();
            L_LOADROOT : {
                Value root = cl->root ? WeakRefTarget(cl->root) : v->root;
                R[IA] = root;
                NEXT();
            }
            L_LOADCALLEE:
                R[IA] = frame->closure;
                DISPATCH();
            L_MOVE:
                R[IA] = R[IB];
                DISPATCH();
            L_GETOUTER:
                R[IA] = OuterValue(cl->outers[IB]);
                DISPATCH();
            L_SETOUTER:
                OuterValue(cl->outers[IA]) = R[IB];
                DISPATCH();
            L_NEWTABLE:
                SAVE_IP();
                R[IA] = Value(NewTable(v->ss, IB));
                NEXT();
            L_NEWARRAY : {
                SAVE_IP();
                Array *a = NewArray(v->ss);
                a->items.reserve(IB);
                R[IA] = Value(a);
                NEXT();
            }
            L_APPEND:
                SAVE_IP();
                // compiled code only appends to its own new array; a loaded file could do otherwise
                if (R[IA].tag() != TAG_ARRAY) ThrowText(v, "append to a non-array");
                R[IA].array()->items.push_back(R[IB]);
                NEXT();
            L_NEWSLOT : {
                SAVE_IP();
                // A table without a delegate and with a usable key is filled directly, with no
                // copies and no reload. The other cases may run script code, so their operands are
                // copied into locals that survive a move of the stack.
                if (R[IA].tag() == TAG_TABLE && !R[IA].table()->delegate && !R[IB].isNull()) {
                    R[IA].table()->set(R[IB], R[IC]);
                    NEXT();
                }
                Value o = R[IA], k = R[IB], val = R[IC];
                NewSlot(v, o, k, val, false);
                RELOAD();
                NEXT();
            }
            L_NEWMEMBER : {
                // This operation takes two instruction words: the second names the attributes
                // register in a and a flag in b. ip must step over it before it is saved, so that
                // execution and tracebacks continue after the pair.
                const Instr extra = *ip++;
                frame->ip = ip;
                Value o = R[IA], k = R[IB], val = R[IC];
                Value attrs = extra.a == kNoReg ? Value() : R[extra.a];
                if (o.tag() == TAG_CLASS) {
                    // A method remembers the base of the class that it is defined in, and L_BASE
                    // reads it from there. Without this, base inside the method would not lead to
                    // the inherited members.
                    if (val.tag() == TAG_CLOSURE && o.cls()->base)
                        val.closure()->base = Value(o.cls()->base);
                    NewMember(v, o.cls(), k, val, attrs, extra.b != 0, false);
                } else {
                    NewSlot(v, o, k, val, extra.b != 0);
                }
                RELOAD();
                NEXT();
            }
// Reads that need no script code finish here with no saved ip. An array index is cast to unsigned,
// so -1 becomes 4294967295 and fails the one bounds test. A missing key or a stored weak reference
// falls through to get_slow, which can call metamethods and raise errors.
#define SQ_GET(NAME, key)                                                                          \
    L_##NAME : {                                                                                   \
        const Value &o = R[IB];                                                                    \
        const Value &k = key;                                                                      \
        if (o.tag() == TAG_TABLE) {                                                                \
            if (Value *p = o.table()->getFast(k)) {                                                \
                if (p->tag() != TAG_WEAKREF) {                                                     \
                    R[IA] = *p;                                                                    \
                    DISPATCH();                                                                    \
                }                                                                                  \
            }                                                                                      \
        } else if (o.tag() == TAG_INSTANCE) {                                                      \
            if (Value *p = InstanceMember(v, o.instance(), k, false)) {                            \
                if (p->tag() != TAG_WEAKREF) {                                                     \
                    R[IA] = *p;                                                                    \
                    DISPATCH();                                                                    \
                }                                                                                  \
            }                                                                                      \
        } else if (o.tag() == TAG_ARRAY && k.isInt()) {                                            \
            auto &items = o.array()->items;                                                        \
            if ((size_t)(uint32_t)k.i() < items.size() &&                                          \
                items[(size_t)(uint32_t)k.i()].tag() != TAG_WEAKREF) {                             \
                R[IA] = items[(size_t)(uint32_t)k.i()];                                            \
                DISPATCH();                                                                        \
            }                                                                                      \
        }                                                                                          \
        goto get_slow;                                                                             \
    }
                SQ_GET(GET, R[IC])
                SQ_GET(GETK, K[IC])
#undef SQ_GET
            get_slow : {
                SAVE_IP();
                // Both forms of the instruction end up here, so the opcode tells whether c names a
                // constant or a register. The operands are copied because a _get metamethod may
                // move the stack.
                Value ov = R[IB], kv = IOP == OP_GETK ? K[IC] : R[IC], out;
                GetOrThrow(v, ov, kv, out);
                RELOAD();
                // A weak reference stored in one of these containers reads as the object that it
                // refers to, so scripts do not see the reference itself.
                if (out.tag() == TAG_WEAKREF && (ov.tag() == TAG_TABLE || ov.tag() == TAG_ARRAY ||
                                                 ov.tag() == TAG_INSTANCE || ov.tag() == TAG_CLASS))
                    out = WeakRefTarget(out.weakref());
                R[IA] = std::move(out);
                NEXT();
            }
// Handles writes to places that already exist: a string key in a table, a field of an instance, an
// index inside an array. New keys, methods and other containers go on to set_slow. No test for
// weak references is needed, since the old value is simply replaced.
#define SQ_SET(NAME, key)                                                                          \
    L_##NAME : {                                                                                   \
        const Value &o = R[IA];                                                                    \
        const Value &k = key;                                                                      \
        if (o.tag() == TAG_TABLE) {                                                                \
            if (Table::Node *n = k.isString() ? o.table()->findString(k.str()) : nullptr) {        \
                n->val = R[IC];                                                                    \
                DISPATCH();                                                                        \
            }                                                                                      \
        } else if (o.tag() == TAG_INSTANCE) {                                                      \
            if (Value *p = InstanceMember(v, o.instance(), k, true)) {                             \
                *p = R[IC];                                                                        \
                DISPATCH();                                                                        \
            }                                                                                      \
        } else if (o.tag() == TAG_ARRAY && k.isInt()) {                                            \
            auto &items = o.array()->items;                                                        \
            if ((size_t)(uint32_t)k.i() < items.size()) {                                          \
                items[(size_t)(uint32_t)k.i()] = R[IC];                                            \
                DISPATCH();                                                                        \
            }                                                                                      \
        }                                                                                          \
        goto set_slow;                                                                             \
    }
                SQ_SET(SET, R[IB])
                SQ_SET(SETK, K[IB])
#undef SQ_SET
            set_slow : {
                SAVE_IP();
                const Value &o = R[IA];
                const Value &k = IOP == OP_SETK ? K[IB] : R[IB];
                // Tries an existing key of any type in the table before the operands are copied.
                // This runs no script code, so the registers stay where they are and no reload
                // follows.
                if (o.tag() == TAG_TABLE && o.table()->setExisting(k, R[IC])) NEXT();
                Value ov = o, kv = k, val = R[IC];
                Set(v, ov, kv, val);
                RELOAD();
                NEXT();
            }
            // Resolves a bare name: first in the this value, which is register 0, then in the
            // closure's root table, or in the thread's root if the closure has none. The fast part
            // covers tables and instances that hold the name directly.
            L_GETENV : {
                const Value &k = K[IBC];
                const Value &self = R[0];
                if (self.tag() == TAG_TABLE) {
                    if (Value *p = self.table()->getFast(k)) {
                        if (p->tag() != TAG_WEAKREF) {
                            R[IA] = *p;
                            DISPATCH();
                        }
                    }
                } else if (self.tag() == TAG_INSTANCE) {
                    if (Value *p = InstanceMember(v, self.instance(), k, false)) {
                        if (p->tag() != TAG_WEAKREF) {
                            R[IA] = *p;
                            DISPATCH();
                        }
                    }
                }
                SAVE_IP();
                Value sv = self, out;
                if (!Get(v, sv, k, out)) {
                    Value root = cl->root ? WeakRefTarget(cl->root) : v->root;
                    // If this is the root itself, a second search of the same object could not
                    // find more, so the error is raised at once.
                    if (SameObject(root, sv) || !Get(v, root, k, out)) {
                        Value kv = k;
                        ThrowText(v, "the index '" + ErrorRepr(kv) + "' does not exist");
                    }
                }
                RELOAD();
                if (out.tag() == TAG_WEAKREF) out = WeakRefTarget(out.weakref());
                R[IA] = std::move(out);
                NEXT();
            }
            L_DELETE : {
                SAVE_IP();
                Value o = R[IB], k = R[IC];
                Value r = DeleteSlot(v, o, k);
                RELOAD();
                R[IA] = std::move(r);
                NEXT();
            }
                SQ_ARITH_RR(ADD, a_ + b_, fa_ + fb_)
                SQ_ARITH_RR(SUB, a_ - b_, fa_ - fb_)
                SQ_ARITH_RR(MUL, a_ * b_, fa_ * fb_)
            L_DIV : {
                const Value &x = R[IB], &y = R[IC];
                // Only a divisor above 0 is divided here, which leaves out zero and the overflow
                // of the lowest integer by -1. An integer pair such as 7 and -2 does not fall into
                // the float branch, because of the else; it goes to Arith.
                if (x.isInt() && y.isInt()) {
                    if (y.i() > 0) {
                        R[IA].setInt(x.i() / y.i());
                        DISPATCH();
                    }
                } else if (float fx, fy; ExactFloat(x, fx) && ExactFloat(y, fy)) {
                    R[IA].setFloat(fx / fy);
                    DISPATCH();
                }
                goto arith_slow_rr;
            }
            L_MOD : {
                const Value &x = R[IB], &y = R[IC];
                if (x.isInt() && y.isInt() && y.i() > 0) {
                    R[IA].setInt(x.i() % y.i());
                    DISPATCH();
                }
                goto arith_slow_rr;
            }
            arith_slow_rr : {
                SAVE_IP();
                Value x = R[IB], y = R[IC]; // _tostring or _add may move the stack
                Value r = Arith(v, IOP, x, y);
                RELOAD();
                R[IA] = std::move(r);
                NEXT();
            }
                SQ_ARITH_RI_GROUP(I, (int16_t)IC)
                SQ_ARITH_RI_GROUP(K, K[IC].i())
            arith_slow_ri : {
                // The opcode here names the immediate or constant form, so the plain operation and
                // its operand arrive in slowOp and slowImm instead.
                SAVE_IP();
                Value x = R[IB];
                Value r = Arith(v, slowOp, x, Value::Int(slowImm));
                RELOAD();
                R[IA] = std::move(r);
                NEXT();
            }
            L_BAND:
            L_BOR:
            L_BXOR:
            L_SHL:
            L_SHR:
            L_USHR:
                if (!R[IB].isInt() || !R[IC].isInt()) SAVE_IP(); // BitOp throws
                R[IA].setInt(BitOp(v, IOP, R[IB], R[IC]));
                DISPATCH();
            // No ip is saved and no register is reloaded around Equals, so these two handlers hold
            // only as long as it neither throws nor runs script code.
            L_EQ:
                R[IA].setBool(Equals(R[IB], R[IC]));
                DISPATCH();
            L_NE:
                R[IA].setBool(!Equals(R[IB], R[IC]));
                DISPATCH();
                SQ_COMPARE(LT, R[IA].setBool(c < 0))
                SQ_COMPARE(LE, R[IA].setBool(c <= 0))
                SQ_COMPARE(GT, R[IA].setBool(c > 0))
                SQ_COMPARE(GE, R[IA].setBool(c >= 0))
                SQ_COMPARE(CMP3, R[IA].setInt(c))
            compare_slow : {
                SAVE_IP();
                int c;
                {
                    Value x = R[IB], y = R[IC];
                    c = CompareValues(v, x, y);
                }
                RELOAD();
                // Five opcodes share this path, so the answer is derived from the opcode once
                // more. It must agree with the store given to SQ_COMPARE for each of them.
                switch (IOP) {
                case OP_LT: R[IA].setBool(c < 0); break;
                case OP_LE: R[IA].setBool(c <= 0); break;
                case OP_GT: R[IA].setBool(c > 0); break;
                case OP_GE: R[IA].setBool(c >= 0); break;
                default: R[IA].setInt(c); break;
                }
                NEXT();
            }
// Jumps when the comparison fails and falls through when it holds. With an offset of 5, 3 < 10
// goes on to the next instruction, and 10 < 3 skips 5. For integers c is -1 or 0, as only its sign
// matters. A negative offset costs budget whether or not the jump is taken.
#define SQ_JUMP_LT(NAME, rhs)                                                                      \
    L_##NAME : {                                                                                   \
        const Value &x = R[IA], &y = rhs;                                                          \
        int c;                                                                                     \
        if (BothInt(x, y))                                                                         \
            c = x.i() < y.i() ? -1 : 0;                                                            \
        else if (!FastCompare(x, y, c))                                                            \
            goto jlt_slow;                                                                         \
        if ((int16_t)IC < 0) SPEND();                                                              \
        if (c >= 0) ip += (int16_t)IC;                                                             \
        DISPATCH();                                                                                \
    }
                SQ_JUMP_LT(JLT, R[IB])
                SQ_JUMP_LT(JLTK, K[IB])
#undef SQ_JUMP_LT
            jlt_slow : {
                SAVE_IP();
                bool lt;
                {
                    Value x = R[IA], y = IOP == OP_JLTK ? K[IB] : R[IB];
                    lt = CompareValues(v, x, y) < 0;
                }
                RELOAD();
                if ((int16_t)IC < 0) SPEND();
                if (!lt) ip += (int16_t)IC;
                NEXT();
            }
            L_NEG : {
                const Value &x = R[IB];
                // The subtraction is done on unsigned values, so negating the lowest integer,
                // -2147483648, wraps to itself instead of overflowing.
                if (x.isInt())
                    R[IA].setInt((SQInteger)(0u - (uint32_t)x.i()));
                else if (x.isFloat())
                    R[IA].setFloat(-x.f());
                else {
                    SAVE_IP();
                    // The operand is copied because CallWith may move the stack and end the
                    // reference x. The function is looked up on the class for an instance and by
                    // name in the delegate for a table.
                    Value xv = x, fn;
                    bool has = false;
                    if (xv.tag() == TAG_INSTANCE) {
                        fn = xv.instance()->cls->metamethods[MT_UNM];
                        has = !fn.isNull();
                    } else if (xv.tag() == TAG_TABLE) {
                        if (Table *t = xv.table(); t->delegate)
                            if (Value *p = t->delegate->get(v->ss->metaNames[MT_UNM])) {
                                fn = *p;
                                has = true;
                            }
                    }
                    if (!has)
                        ThrowText(v, std::string("attempt to negate a ") + TypeName(xv.type()));
                    Value r = CallWith(v, fn, xv, nullptr, 0);
                    RELOAD();
                    R[IA] = std::move(r);
                }
                NEXT();
            }
            L_NOT:
                R[IA].setBool(IsFalse(R[IB]));
                DISPATCH();
            L_BNOT : {
                const Value &x = R[IB];
                if (!x.isInt()) {
                    SAVE_IP();
                    ThrowText(v, std::string("attempt to perform a bitwise op on a ") +
                                     TypeName(x.type()));
                }
                R[IA].setInt(~x.i());
                DISPATCH();
            }
            L_TYPEOF : {
                SAVE_IP();
                Value x = R[IB];
                Value r = TypeOf(v, x);
                RELOAD();
                R[IA] = std::move(r);
                NEXT();
            }
            L_CLONE : {
                SAVE_IP();
                Value x = R[IB];
                Value r = CloneValue(v, x);
                RELOAD();
                R[IA] = std::move(r);
                NEXT();
            }
            L_INSTANCEOF : {
                SAVE_IP();
                Value x = R[IB], c = R[IC];
                bool r = InstanceOf(v, x, c);
                // R is used again without a reload, which holds only while InstanceOf leaves the
                // stack where it is.
                R[IA].setBool(r);
                NEXT();
            }
            L_IN : {
                SAVE_IP();
                Value k = R[IB], o = R[IC];
                bool r = InOperator(v, k, o);
                RELOAD();
                R[IA].setBool(r);
                NEXT();
            }
            // The offset counts from the instruction after the jump: at position 10, an offset of
            // -3 leads to 8. Backward jumps pay budget, so a loop cannot run without end at no
            // cost.
            L_JMP:
                if (IBC < 0) SPEND();
                ip += IBC;
                DISPATCH();
            L_JZ:
                if (IBC < 0) SPEND(); // compiled code never jumps back here; loaded code may
                if (IsFalse(R[IA])) ip += IBC;
                DISPATCH();
            L_JNZ:
                if (IBC < 0) SPEND();
                if (!IsFalse(R[IA])) ip += IBC;
                DISPATCH();
            // The callee sits in register b with its arguments right behind it, the this value
            // first, and c counts them. With a frame base of 100, b = 5 and c = 2, the callee's
            // base is 106, so the arguments already are its first registers and nothing is copied.
            L_CALL:
            L_TAILCALL : {
                SAVE_IP(); // where the caller goes on, and what a traceback shows
                if (IOP == OP_CALL && R[IB].tag() == TAG_CLOSURE) {
                    // the common case: a plain script function with exactly its parameters
                    const Value &fnv = R[IB];
                    Closure *callee = fnv.closure();
                    FuncProto *p = callee->proto;
                    const uint32_t base = frame->base + IB + 1;
                    // Each condition rules out work that PushScriptFrame or the hook would have to
                    // do: filling parameters, building a generator, binding an environment,
                    // growing the frames or the stack. With the stack in place, the registers can
                    // be addressed at once.
                    if (IC == p->nparams && !p->generator && !p->varargs && !callee->env &&
                        !v->frames.full() && base + p->stackSize + 8 <= v->stack.size() &&
                        !HookActive(v)) {
                        SPEND();
                        const uint32_t target = frame->base + IA;
                        ip = p->code.data();
                        frame = new (v->frames.claim())
                            Frame(Value::FromBits(fnv._bits), ip, base, target, IC);
                        // The frame took the closure's bits without counting a reference. Register
                        // b, just below the callee's first register, still holds the closure, and
                        // borrowed marks that the frame does not own it.
                        frame->borrowed = true;
                        v->top = base + p->stackSize;
                        R = &v->stack[base];
                        cl = callee;
                        K = p->consts.data();
                        DISPATCH();
                    }
                }
                Value fn = R[IB];
                uint32_t base = frame->base + IB + 1;
                uint32_t nargs = IC;
                if (fn.tag() == TAG_CLOSURE && !fn.closure()->proto->generator) {
                    Closure *callee = fn.closure();
                    if (callee->env) v->stack[base] = WeakRefTarget(callee->env);
                    // A generator's frame carries the generator's state and cannot be replaced, so
                    // a tail call inside one is pushed as an ordinary call with its result in
                    // register a. Other frames are replaced, which keeps the depth constant in
                    // tail recursion.
                    if (IOP == OP_TAILCALL && !frame->generator) {
                        uint32_t myBase = frame->base, target = frame->target;
                        // Counts the replaced frames for the return hook and stops at 65535
                        // instead of wrapping to 0.
                        uint16_t tails = frame->tailCalls + (frame->tailCalls < UINT16_MAX);
                        bool entry = frame->entry;
                        // Captured variables must be closed before the arguments are moved down
                        // over the registers, or their closures would see the new call's values.
                        // The arguments lie above the target slots, so moving them in ascending
                        // order overwrites none that is still needed.
                        CloseOuters(v, myBase);
                        while (!v->traps.empty() && v->traps.back().frame >= v->frames.size() - 1)
                            v->traps.pop_back();
                        for (uint32_t i = 0; i < nargs; ++i)
                            v->stack[myBase + i] = std::move(v->stack[base + i]);
                        v->frames.pop_back();
                        // The new frame takes over the target and entry flag of the old one, so
                        // its return goes directly to the original caller. The local fn keeps the
                        // callee alive, as its register may have been overwritten or abandoned.
                        PushScriptFrame(v, callee, myBase, nargs, target, entry);
                        v->frames.back().tailCalls = tails;
                    } else {
                        PushScriptFrame(v, callee, base, nargs, frame->base + IA, false);
                    }
                    RELOAD_FRAME();
                    if (HookActive(v)) {
                        DebugHook(v, 'c', cl, FirstLine(cl));
                        RELOAD();
                    }
                    NEXT();
                }
                Value result;
                if (fn.tag() == TAG_NATIVECLOSURE) {
                    NativeClosure *nc = fn.native();
                    if (nc->env) v->stack[base] = WeakRefTarget(nc->env);
                    uint32_t savedTop = v->top;
                    v->top = base + nargs;
                    try {
                        // The result slot is given as an absolute index, so that Wakeup can store
                        // into it without knowing this frame, should the native suspend.
                        CallNative(v, nc, base, nargs, result, frame->base + IA, true);
                    } catch (SuspendSignal &) {
                        v->top = savedTop;
                        // waking it finishes the tail call: the frame returns the wakeup value
                        v->suspendInTail = IOP == OP_TAILCALL && !frame->generator;
                        throw;
                    } catch (...) {
                        v->top = savedTop;
                        throw;
                    }
                    v->top = savedTop;
                } else {
                    uint32_t savedTop = v->top;
                    v->top = base + nargs;
                    bool ok;
                    try {
                        // A generator function yields a generator object at once and is true by
                        // the comma expression; classes and callable objects go through Call.
                        // Reporting is off, since a trap in this loop may still catch the error.
                        ok = fn.tag() == TAG_CLOSURE
                                 ? (result = MakeGenerator(v, fn.closure(), base, nargs), true)
                                 : Call(v, fn, base, nargs, result, false);
                    } catch (...) {
                        v->top = savedTop;
                        throw;
                    }
                    v->top = savedTop;
                    // Call has turned the error into false; throwing again brings it to the catch
                    // block of this loop, where the script's traps are searched. lastError still
                    // holds the value.
                    if (!ok) throw ScriptError{};
                }
                RELOAD();
                if (IOP == OP_TAILCALL) {
                    // a native or generator in tail position: return its result at once
                    if (HookActive(v)) {
                        ReturnHooks(v, frame, cl, ip);
                        RELOAD();
                    }
                    // These fields are read before the pop, after which the frame is no longer
                    // valid. The result goes to the slot that the caller chose, and an entry frame
                    // ends this run of Execute.
                    uint32_t target = frame->target;
                    bool entry = frame->entry;
                    Generator *gen = frame->generator;
                    CloseOuters(v, frame->base);
                    while (!v->traps.empty() && v->traps.back().frame >= v->frames.size() - 1)
                        v->traps.pop_back();
                    if (gen) gen->state = GenState::Dead;
                    v->frames.pop_back();
                    v->stack[target] = std::move(result);
                    if (entry) return true;
                    RELOAD_FRAME();
                    v->top = frame->base + cl->proto->stackSize;
                    NEXT();
                }
                R[IA] = std::move(result);
                NEXT();
            }
            L_CLOSURE : {
                SAVE_IP();
                FuncProto *p = cl->proto->children[IBC];
                Value root = cl->root ? WeakRefTarget(cl->root) : v->root;
                Closure *nc =
                    NewClosure(v->ss, p, root.tag() == TAG_TABLE ? root.table() : nullptr);
                // Owns the new closure while captured variables and defaults are filled in, so it
                // is released if one of the steps below throws.
                Value ncv(nc);
                for (size_t i = 0; i < p->outers.size(); ++i) {
                    const OuterInfo &oi = p->outers[i];
                    // A variable of the running function is captured by its stack slot, which
                    // FindOuter shares among closures. One from further out is already held by the
                    // running closure, and the new closure simply shares that same Outer.
                    Outer *o = oi.kind == OuterKind::Local ? FindOuter(v, frame->base + oi.index)
                                                           : cl->outers[oi.index];
                    // The closure stores a plain pointer, so the reference has to be counted by
                    // hand.
                    AddRef(o);
                    nc->outers[i] = o;
                }
                // Default values are taken from registers when the closure is made, not when it is
                // called. An array used as a default is therefore the same array in each call.
                for (uint32_t r : p->defaultParamRegs)
                    nc->defaults.push_back(R[r]);
                R[IA] = std::move(ncv);
                NEXT();
            }
            L_BINDENV : {
                SAVE_IP();
                // function[env] () {...}
                const Value &env = R[IB];
                Value &fn = R[IA];
                if (env.tag() != TAG_TABLE && env.tag() != TAG_ARRAY && env.tag() != TAG_CLASS &&
                    env.tag() != TAG_INSTANCE)
                    ThrowText(v, std::string("cannot bind a ") + TypeName(env.type()) +
                                     " as environment object");
                // A second binding is refused, so the environment pointer is set at most once here
                // and no earlier weak reference has to be released.
                if (fn.tag() != TAG_CLOSURE || fn.closure()->env)
                    ThrowText(v, "invalid closure: environment of a bound closure");
                // The environment is held weakly, so binding a method to an object does not keep
                // that object alive. The reference itself is stored as a plain pointer and counted
                // by hand.
                WeakRef *w = GetWeakRef(v->ss, env.gc());
                AddRef(w);
                fn.closure()->env = w;
                NEXT();
            }
            L_RETURN : {
                if (HookActive(v)) {
                    SAVE_IP();
                    ReturnHooks(v, frame, cl, ip);
                    RELOAD();
                }
                const uint32_t target = frame->target;
                if (v->openOuters && v->openOuters->slot >= frame->base)
                    CloseOuters(v, frame->base);
                // the frame's registers are dead now (captured ones were just closed): the
                // result's reference moves, bit for bit
                uint64_t ret = 0;
                if (IB) {
                    ret = R[IA]._bits;
                    // The result is taken out as raw bits with no change to its reference count.
                    // Zeroing the register is what makes this a move: the old bits left behind
                    // would be released a second time when the slot is next overwritten.
                    R[IA]._bits = 0;
                }
                if (!v->traps.empty())
                    while (!v->traps.empty() && v->traps.back().frame >= v->frames.size() - 1)
                        v->traps.pop_back();
                const bool entry = frame->entry;
                if (Generator *gen = frame->generator) {
                    // Running off the end finishes the generator: later resumes fail, and its
                    // saved registers are freed.
                    gen->state = GenState::Dead;
                    gen->stack.clear();
                }
                v->frames.pop_back();
                {
                    Value &dst = v->stack[target];
                    // The old value of the target is released after the new one is stored, so
                    // whatever that release sets off finds the slot in a valid state. Only bits
                    // from kFirstRefBits up stand for counted objects; smaller ones need no
                    // release.
                    const uint64_t old = dst._bits;
                    dst._bits = ret;
                    if (old >= kFirstRefBits) DecRef(Value::GcOf(old));
                }
                if (entry) return true;
                RELOAD_FRAME();
                v->top = frame->base + cl->proto->stackSize;
                DISPATCH();
            }
            L_YIELD : {
                SAVE_IP();
                Generator *gen = frame->generator;
                if (!gen) ThrowText(v, "yield outside a generator");
                Value ret;
                if (IB) ret = R[IA];
                // Cleared after ret was read, in case both are the same register, and before the
                // registers are saved, so the generator finds null there when it goes on.
                R[IC].setNull();
                // captured locals keep the values they hold now; the generator's copy is separate
                CloseOuters(v, frame->base);
                uint32_t n = cl->proto->stackSize;
                gen->stack.resize(n);
                for (uint32_t i = 0; i < n; ++i)
                    gen->stack[i] = std::move(R[i]);
                // ip is already past the yield, so the resumed generator continues with the next
                // instruction.
                gen->pc = (uint32_t)(ip - cl->proto->code.data());
                gen->traps.clear();
                size_t fi = v->frames.size() - 1;
                // The traps come off innermost first and each goes to the front of the saved list,
                // which restores the order: for A then B, B is saved, then A is put before it. The
                // frame index is dropped, as it will differ at the next resume.
                while (!v->traps.empty() && v->traps.back().frame >= fi) {
                    Trap t = v->traps.back();
                    gen->traps.insert(gen->traps.begin(), t);
                    v->traps.pop_back();
                }
                gen->state = GenState::Suspended;
                uint32_t target = frame->target;
                bool entry = frame->entry;
                uint32_t genSlot = frame->base - 1;
                v->frames.pop_back();
                v->stack[target] = std::move(ret);
                // For an entry frame the target is the very slot that held the generator, and the
                // yielded value has just been stored there. Returning here keeps the clearing
                // below from wiping it out; ResumeGenerator clears the slot itself.
                if (entry) return true;
                RELOAD_FRAME();
                v->top = frame->base + cl->proto->stackSize;
                v->stack[genSlot].setNull(); // last: it may hold the generator's only reference
                NEXT();
            }
            L_RESUME : {
                SAVE_IP();
                Value g = R[IB];
                if (g.tag() != TAG_GENERATOR)
                    ThrowText(v, std::string("trying to resume a '") + TypeName(g.type()) +
                                     "',only genenerator can be resumed");
                // the generator runs in this loop, as a call does: it can suspend the thread
                PushGeneratorFrame(v, g, frame->base + IA);
                RELOAD_FRAME();
                if (HookActive(v) && ip == cl->proto->code.data()) {
                    DebugHook(v, 'c', cl, FirstLine(cl));
                    RELOAD();
                }
                NEXT();
            }
            L_FOREACH : {
                SAVE_IP();
                if (R[IA].tag() == TAG_GENERATOR) {
                    // Item steps over the next instruction and Done runs it. After Pushed, ip
                    // comes from the generator's frame, and this FOREACH runs again once the
                    // generator yields or ends.
                    GenStep step = ForeachGenerator(v, R, Instr{IOP, IA, IB, IC}, ip);
                    if (step == GenStep::Item) ++ip;
                    if (step != GenStep::Pushed) NEXT();
                    RELOAD_FRAME();
                    if (HookActive(v) && ip == cl->proto->code.data()) {
                        DebugHook(v, 'c', cl, FirstLine(cl));
                        RELOAD();
                    }
                    NEXT();
                }
                bool done = false;
                Foreach(v, R, Instr{IOP, IA, IB, IC}, done);
                RELOAD();
                // The instruction after FOREACH is the way out of the loop. It is skipped while
                // there are items and runs when the container is used up.
                if (!done) ++ip;
                NEXT();
            }
            L_PUSHTRAP : {
                SAVE_IP();
                ThreadTrap t;
                // The handler is stored as an index counted from the next instruction: at position
                // 10 with an offset of 7, it is 18. An index, unlike a pointer, can be kept by a
                // suspended generator and checked against its code again. The error value will go
                // into register a.
                t.handlerPc = (uint32_t)(ip - cl->proto->code.data()) + IBC;
                t.target = IA;
                t.frame = (uint32_t)(v->frames.size() - 1);
                v->traps.push_back(t);
                NEXT();
            }
            L_POPTRAP:
                for (int i = 0; i < IB && !v->traps.empty(); ++i)
                    v->traps.pop_back();
                NEXT();
            L_THROW:
                SAVE_IP();
                Throw(v, R[IA]);
            L_CLASS : {
                SAVE_IP();
                Value base = IB == kNoReg ? Value() : R[IB];
                // kNoReg means that the class was written without a base. A base that was written
                // but evaluated to null is a mistake in the script and is refused, where it would
                // otherwise pass as no base.
                if (IB != kNoReg && base.isNull()) ThrowText(v, "trying to inherit from a null");
                Value attrs = IC == kNoReg ? Value() : R[IC];
                Value c = MakeClass(v, base, attrs);
                RELOAD();
                R[IA] = std::move(c);
                NEXT();
            }
            // Ends the captured life of the registers from a upwards while the function goes on. A
            // closure made later over the same register gets a new Outer, so closures made in
            // different rounds of a loop do not share a variable.
            L_CLOSE:
                CloseOuters(v, frame->base + IA);
                NEXT();
            L_BASE:
                R[IA] = cl->base;
                NEXT();
            L_LINE:
                if (HookActive(v)) {
                    SAVE_IP();
                    DebugHook(v, 'l', cl, IBC);
                    RELOAD();
                }
                NEXT();
            // The operand word of a two-word instruction. L_NEWMEMBER steps over it, and reached
            // on its own it does nothing.
            L_EXTRA:
                NEXT();
            }
#undef NEXT
#undef DISPATCH
#undef RELOAD
#undef RELOAD_FRAME
#undef SAVE_IP
#undef SPEND
        } catch (ScriptError &) {
            // catching spends budget too, and an exhausted budget cannot be caught
            bool catchable = true;
            // Without this charge, a script that only throws and catches could run without end.
            // The budget is put back to 0 for the same reason as in ThrowBudgetExhausted, and the
            // error is replaced so that the report names the real cause.
            if (__atomic_load_n(&v->ss->budget, __ATOMIC_ACQUIRE) >= 0 && --v->ss->budget < 0) {
                v->ss->budget = 0;
                const char *why =
                    sq_isinterrupted(v) ? "interrupted" : "execution budget exhausted";
                v->lastError = Value(v->ss->intern(why));
                catchable = false;
            }
            // Traps below entryIdx belong to an outer loop with native code in between. They are
            // left alone, and that loop deals with the error after this one returns false.
            if (catchable && !v->traps.empty() && v->traps.back().frame >= entryIdx &&
                v->traps.back().frame < v->frames.size()) {
                ThreadTrap t = v->traps.back();
                // The trap is removed before its handler runs, so an error inside the handler goes
                // to the next trap outwards and not back to the same one.
                v->traps.pop_back();
                UnwindTo(v, t.frame + 1);
                Frame &f = v->frames.back();
                Closure *c = f.closure.closure();
                // The new position is stored in the frame, and continue starts the try block
                // again, where RELOAD_FRAME picks it up. The error value and top are set first, so
                // the handler starts with a complete frame.
                f.ip = c->proto->code.data() + t.handlerPc;
                v->stack[f.base + t.target] = v->lastError;
                v->top = f.base + c->proto->stackSize;
                continue;
            }
            // The handler runs before the frames are dropped, so that it can still walk them
            // through GetFrameInfo and print where the error arose.
            if (raiseError) CallErrorHandler(v, v->lastError);
            UnwindTo(v, entryIdx);
            return false;
        } catch (SuspendSignal &) {
            if (v == v->ss->mainThread && v->executeDepth == 1) {
                // suspending the main thread ends the whole run
                UnwindTo(v, entryIdx);
                v->vmState = SQ_VMSTATE_SUSPENDED;
                throw;
            }
            // A thread can be parked only if this one loop owns all its frames. Then nothing on
            // the C++ stack is needed to go on, and Wakeup can start a fresh loop from frame 0.
            if (v->executeDepth == 1 && entryIdx == 0) {
                v->vmState = SQ_VMSTATE_SUSPENDED;
                throw;
            }
            v->suspendInTail = false;
            // A native call or metamethod lies between this loop and the outer one, and its C++
            // state cannot be saved. The request becomes a script error raised in the current
            // frame, where a try can catch it.
            v->lastError = Value(v->ss->intern("cannot suspend through native calls/metamethods"));
            throwPending = true;
            pendingCopy = v->lastError;
            pendingError = &pendingCopy;
            continue;
        } catch (std::bad_alloc &) {
            // raised again as a script error, so that a try in the script can catch it; the
            // message was interned at open, so raising it needs no memory
            v->lastError = v->ss->outOfMemory;
            throwPending = true;
            pendingCopy = v->lastError;
            pendingError = &pendingCopy;
            continue;
        }
    }
}

#undef IOP
#undef IA
#undef IB
#undef IC
#undef IBC

// From the API: errors go to the caller, which reports them.
bool ResumeGenerator(SQVM *v, Generator *g, Value &result) {
    try {
        if (g->state == GenState::Dead) ThrowText(v, "resuming dead generator");
        if (g->state == GenState::Running) ThrowText(v, "resuming active generator");
        NativeDepthGuard guard(v);
        // Holds the generator for the length of the run, since the slot below its registers is
        // given to the result and the script may drop its other references.
        Value keep(g);
        Closure *cl = g->closure.closure();
        uint32_t base = v->top + 1;
        v->ensureStack(base + cl->proto->stackSize + 8);
        // The entry flag is true, so Execute comes back at the first yield as well as at the end.
        // The result slot is the old top, one below the generator's registers.
        const uint32_t fi = EnterGeneratorFrame(v, g, base, base - 1, true);
        uint32_t savedTop = v->top;
        v->top = base + cl->proto->stackSize;
        bool ok = Execute(v, fi, false, nullptr);
        // A yield and a return both leave their value in this slot, so the caller tells them apart
        // by the generator's state. The slot is cleared after the copy, so that it keeps no
        // reference above top.
        if (ok) result = v->stack[base - 1];
        v->stack[base - 1].setNull();
        v->top = savedTop;
        if (!ok) g->state = GenState::Dead;
        return ok;
    } catch (ScriptError &) {
        return false;
    }
}

// Makes one step of a loop: the key goes to register b, the value to the one after it, and
// register c keeps the position between steps, null before the first. For arrays, strings, tables
// and classes that position is a number; for objects with _nexti it is the last key.
static void Foreach(SQVM *v, Value *R, const Instr &ins, bool &done) {
    Value container = R[ins.a];
    Value &state = R[ins.c];
    switch (container.type()) {
    case OT_ARRAY: {
        SQInteger i = state.isNull() ? 0 : state.i();
        auto &items = container.array()->items;
        // The length is read again at each step, so items appended during the loop are visited and
        // a shrunk array ends it early. For two items the state goes null, 1, 2, and the third
        // step finds 2 out of range. A negative state turns into a huge unsigned number and ends
        // the loop too.
        if ((size_t)i >= items.size()) {
            done = true;
            return;
        }
        R[ins.b].setInt(i);
        R[ins.b + 1] = items[(size_t)i].tag() == TAG_WEAKREF
                           ? WeakRefTarget(items[(size_t)i].weakref())
                           : items[(size_t)i];
        state.setInt(i + 1);
        return;
    }
    case OT_TABLE: {
        int from = state.isNull() ? 0 : state.i();
        Table *t = container.table();
        // The state is a node position, not a count, so gaps between used nodes are skipped. With
        // nodes 0 and 3 in use, it goes null, 1, 4. A negative index means that no further node is
        // in use.
        int idx = t->next(from);
        if (idx < 0) {
            done = true;
            return;
        }
        R[ins.b] = t->nodes[idx].key;
        Value val = t->nodes[idx].val;
        if (val.tag() == TAG_WEAKREF) val = WeakRefTarget(val.weakref());
        R[ins.b + 1] = std::move(val);
        state.setInt(idx + 1);
        return;
    }
    case OT_STRING: {
        SQInteger i = state.isNull() ? 0 : state.i();
        String *s = container.str();
        if ((uint32_t)i >= s->len) {
            done = true;
            return;
        }
        R[ins.b].setInt(i);
        // Bytes are handed out as signed numbers, whatever the platform's plain char is: the byte
        // 0xE9 gives -23.
        R[ins.b + 1].setInt((SQInteger)(signed char)s->data[i]);
        state.setInt(i + 1);
        return;
    }
    case OT_CLASS: {
        int from = state.isNull() ? 0 : state.i();
        Class *c = container.cls();
        int idx = c->members->next(from);
        if (idx < 0) {
            done = true;
            return;
        }
        R[ins.b] = c->members->nodes[idx].key;
        // The member table maps names to encoded places and not to values, so the number is
        // decoded to find the field's value in the class or the method.
        SQInteger enc = c->members->nodes[idx].val.i();
        R[ins.b + 1] = MemberKind(enc) == MEMBER_FIELD ? c->fields[MemberIndex(enc)].val
                                                       : c->methods[MemberIndex(enc)].val;
        state.setInt(idx + 1);
        return;
    }
    case OT_INSTANCE:
    case OT_USERDATA: {
        Value fn;
        bool has = false;
        if (container.tag() == TAG_INSTANCE) {
            fn = container.instance()->cls->metamethods[MT_NEXTI];
            has = !fn.isNull();
        } else if (Table *d = container.userdata()->delegate) {
            if (Value *p = d->get(v->ss->metaNames[MT_NEXTI])) {
                fn = *p;
                has = true;
            }
        }
        if (!has) ThrowText(v, "_nexti failed");
        // Copied, because the call may move the stack and the reference state would then point
        // into old storage. The metamethod gets null on the first step and the previous key later,
        // and answers null to end the loop.
        Value prev = state;
        Value key = CallWith(v, fn, container, &prev, 1);
        Value *RR = &v->stack[v->frames.back().base];
        if (key.isNull()) {
            done = true;
            return;
        }
        Value val;
        bool found;
        try {
            found = Get(v, container, key, val);
        } catch (ScriptError &) {
            found = false; // a failing _get says the index is not there
        }
        if (!found) ThrowText(v, "_nexti returned an invalid idx");
        // Looking the value up may have run a _get metamethod, so the registers are located once
        // more through the frame. R and state are not used after the first call for the same
        // reason.
        RR = &v->stack[v->frames.back().base];
        RR[ins.c] = key;
        RR[ins.b] = key;
        RR[ins.b + 1] = std::move(val);
        return;
    }
    default: ThrowText(v, std::string("cannot iterate ") + TypeName(container.type()));
    }
}

// Continues a suspended thread, either with a value or with an error raised where it stopped.
// Waking a thread that is idle or running fails with ok false and a text in lastError, and nothing
// is thrown. With ok true, result holds the thread's return value or, if it suspended again, the
// value that it handed out.
void Wakeup(SQVM *t, const Value &val, bool throwIt, Value &result, bool &ok, bool raiseError) {
    ok = false;
    if (t->vmState == SQ_VMSTATE_IDLE) {
        t->lastError = Value(t->ss->intern("cannot wakeup a idle thread"));
        return;
    }
    if (t->vmState == SQ_VMSTATE_RUNNING) {
        t->lastError = Value(t->ss->intern("cannot wakeup a running thread"));
        return;
    }
    t->vmState = SQ_VMSTATE_RUNNING;
    // The native call that suspended was to fill a register, and the wakeup value becomes its
    // result. When an error is to be raised instead, the register is left alone.
    if (t->suspendWantsResult && !throwIt) t->stack[t->suspendTarget] = val;
    Value err = val;
    if (t->suspendInTail) {
        t->suspendInTail = false;
        // This pops the frame that made the tail call and changes suspendTarget, so the value has
        // to be stored again, now in the slot where that frame would have returned it.
        ReturnAfterSuspend(t);
        if (!throwIt) t->stack[t->suspendTarget] = val;
    }
    if (t->frames.empty()) {
        // it suspended in its last frame's tail call: the wakeup value is what it returns
        t->vmState = SQ_VMSTATE_IDLE;
        if (throwIt) {
            t->lastError = val;
            if (raiseError) CallErrorHandler(t, val);
        } else {
            // The first frame's target is callTarget, so the value stored just above is the result
            // of the whole thread. No code is left to run, which is why Execute is not entered.
            result = t->stack[t->callTarget];
            ok = true;
        }
        // Finishes what RunClosure left open when the thread was parked: the slot that was
        // borrowed for the result gets its old value back, and top returns to just above it.
        t->stack[t->callTarget] = std::move(t->callSaved);
        t->top = t->callTarget + 1;
        return;
    }
    try {
        NativeDepthGuard guard(t);
        // Starting at frame 0 makes the new loop own all the thread's frames, so it can be
        // suspended again. A pending error is raised inside the loop, where the script's own traps
        // can catch it.
        bool r = Execute(t, 0, raiseError, throwIt ? &err : nullptr);
        t->vmState = SQ_VMSTATE_IDLE;
        if (r) {
            result = t->stack[t->callTarget];
            ok = true;
        }
        t->stack[t->callTarget] = std::move(t->callSaved);
        t->top = t->callTarget + 1;
    } catch (SuspendSignal &) {
        // Suspended again: Execute has already set the state, and the frames stay for the next
        // wakeup. callTarget and callSaved are kept as they are, since the borrowed slot has not
        // been given back yet.
        t->top = SuspendedTop(t, t->top);
        result = t->suspendValue;
        ok = true;
    } catch (ScriptError &) {
        t->vmState = SQ_VMSTATE_IDLE;
    }
}

// Level 0 is the innermost frame: with 3 frames, level 2 is frames[0] and level 3 gives false, so
// a caller can count up until it fails. The frame pointer and the names handed out belong to the
// VM and should be used before it runs on.
bool GetFrameInfo(SQVM *v, SQInteger level, FrameInfo &out) {
    if (level < 0 || (size_t)level >= v->frames.size()) return false;
    Frame &f = v->frames[v->frames.size() - 1 - (size_t)level];
    out.frame = &f;
    if (f.closure.tag() == TAG_CLOSURE) {
        FuncProto *p = f.closure.closure()->proto;
        out.func = p->name.isString() ? p->name.str()->data : "unknown";
        out.source = p->source.isString() ? p->source.str()->data : "unknown";
        // The saved position is past the instruction in progress, so one is taken off before the
        // line is looked up. At the very start, or with no saved position, instruction 0 is used,
        // which avoids going below zero.
        uint32_t pc = f.ip ? (uint32_t)(f.ip - p->code.data()) : 0;
        out.line = p->lineAt(pc > 0 ? pc - 1 : 0);
    } else {
        NativeClosure *n = f.closure.native();
        out.func = n->name.isString() ? n->name.str()->data : "unknown";
        out.source = "NATIVE";
        out.line = -1;
    }
    return true;
}

} // namespace sq
