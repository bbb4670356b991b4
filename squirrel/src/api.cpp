// The embedding API over the VM. Errors inside the VM never escape as C++ exceptions here.
#include <cstdarg>
#include <algorithm>
#include <cstring>

#include "baselib/baselib.h"
#include "baselib/vm_services.h"
#include "limits_api.h"
#include "compiler.h"
#include "gc.h"
#include "vm.h"

using namespace sq;

// Turns each embedding call into work on a thread's value stack: operands are found by index
// through Slot, the VM's own functions do the work, and results are pushed back. Errors thrown
// inside the VM become SQ_ERROR in SQ_GUARD or in a local handler, with the cause left in
// lastError. Threads made from one another share one SharedState with the intern table, delegates,
// hooks and limits, while each has its own stack and root table. Operations that pop their
// operands first copy them into local Values, which keep them alive. sq_open builds the state and
// sq_close dismantles it in a fixed order.
#define SQ_GUARD(v, body)                                                                          \
    try {                                                                                          \
        body                                                                                       \
    } catch (ScriptError &) {                                                                      \
        return SQ_ERROR;                                                                           \
    } catch (std::bad_alloc &) {                                                                   \
        (v)->lastError = Value((v)->ss->intern("out of memory"));                                  \
        return SQ_ERROR;                                                                           \
    }

// Returns the error code itself, so a check can record its reason and leave in one statement.
static SQRESULT Fail(HSQUIRRELVM v, const char *msg) {
    v->lastError = Value(v->ss->intern(msg));
    return SQ_ERROR;
}

// sq_setparamscheck works on the top of the stack, so each closure is pushed just for that call
// and popped again. The list ends at the entry with a null name.
static void RegisterFuncs(HSQUIRRELVM v, Table *t, const SQRegFunction *f) {
    for (; f->name; ++f) {
        NativeClosure *nc = NewNativeClosure(v->ss, f->f);
        // Takes the first reference, so the closure is freed if a later step throws before the
        // table holds it.
        Value ncv(nc);
        nc->name = Value(v->ss->intern(f->name));
        v->push(ncv);
        sq_setparamscheck(v, f->nparamscheck, f->typemask);
        v->pop();
        t->set(Value(v->ss->intern(f->name)), ncv);
    }
}

// The order must follow the MT_ constants, since OpenState stores name i in metaNames[i] and the
// VM finds a metamethod's name by that number.
static const char *const kMetaNames[MT_LAST] = {
    "_add",    "_sub",     "_mul",     "_div",      "_unm",       "_modulo",
    "_set",    "_get",     "_typeof",  "_nexti",    "_cmp",       "_call",
    "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"};

// Any step here may run out of memory. sq_open then calls sq_close on the half-built state, so
// whatever is added must be something sq_close can take down before it has been set.
static void OpenState(HSQUIRRELVM v, SQInteger initialstacksize) {
    SharedState *ss = v->ss;
    // Held for the life of the state, so that interning the same text in SQ_GUARD finds this
    // string and needs no new memory at the moment there is none.
    ss->outOfMemory = Value(ss->intern("out of memory"));
    // Zero or less keeps the stack the constructor made. Other sizes have a floor of 256: 100
    // gives 256 slots, 1024 gives 1024.
    if (initialstacksize > 0)
        v->stack.resize((size_t)initialstacksize < 256 ? 256 : (size_t)initialstacksize);
    for (int i = 0; i < MT_LAST; ++i)
        ss->metaNames[i] = Value(ss->intern(kMetaNames[i]));
    ss->constructorName = Value(ss->intern("constructor"));
    ss->registry = Value(NewTable(ss));
    ss->constTable = Value(NewTable(ss));
    Table *root = NewTable(ss);
    ss->rootTable = Value(root);
    // Every thread has a root of its own; the shared rootTable is just what the main thread starts
    // with.
    v->root = ss->rootTable;
    // The position here is the slot number that sq_getdefaultdelegate uses: 0 for tables, 3 for
    // integers, floats and bools, 9 for weak references. Change both together.
    const SQRegFunction *dels[10] = {sq_table_delegate,  sq_array_delegate,   sq_string_delegate,
                                     sq_number_delegate, sq_closure_delegate, sq_generator_delegate,
                                     sq_thread_delegate, sq_class_delegate,   sq_instance_delegate,
                                     sq_weakref_delegate};
    for (int i = 0; i < 10; ++i) {
        Table *d = NewTable(ss);
        ss->delegates[i] = Value(d);
        RegisterFuncs(v, d, dels[i]);
    }
    RegisterFuncs(v, root, sq_base_funcs);
    v->push(ss->rootTable);
    sq_base_register_values(v);
    v->pop();
}

// Null when memory runs out on the way; whatever was built by then is freed.
HSQUIRRELVM sq_open(SQInteger initialstacksize) {
    SharedState *ss = nullptr;
    SQVM *v = nullptr;
    try {
        ss = new SharedState();
        v = new SQVM(ss);
    } catch (std::bad_alloc &) {
        // Only the state can exist here, as a failed constructor leaves no thread behind; deleting
        // a null ss does nothing.
        delete ss;
        return nullptr;
    }
    TrackObject(ss, v);
    // This reference belongs to the state. It is never dropped with DecRef: sq_close sets the
    // count to 0 and deletes the thread itself.
    AddRef(v);
    ss->mainThread = v;
    try {
        OpenState(v, initialstacksize);
    } catch (std::bad_alloc &) {
        // The state and its main thread are linked by now, so the normal close can free whatever
        // OpenState has built.
        sq_close(v);
        return nullptr;
    }
    return v;
}

HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
    SQVM *t = new SQVM(friendvm->ss);
    TrackObject(friendvm->ss, t);
    // Only grows the stack: a size below what the constructor made is ignored.
    if (initialstacksize > 0 && (size_t)initialstacksize > t->stack.size())
        t->stack.resize((size_t)initialstacksize);
    // Taken over at this moment: a later sq_setroottable on either thread does not change the
    // other's root.
    t->root = friendvm->root;
    friendvm->push(Value(t));
    return t;
}

// The order matters: string weak references and the intern table, then the roots, then the
// contents of each tracked object, then the references, then the hooks of instances the host still
// holds, and last the main thread and the state. Moved earlier, a step would pull away something
// that dying objects still use.
void sq_close(HSQUIRRELVM v) {
    SharedState *ss = v->ss;
    // weak references to strings let go first: once the owners are gone below, a dying string
    // can no longer find its weak reference to clear it
    for (auto &entry : ss->stringWeaks)
        if (entry.second) entry.second->target._bits = 0;
    ss->stringWeaks.clear();
    // the intern table goes as a whole: strings freed from here on need not leave it
    for (auto &slot : ss->strings)
        if (slot.bits) slot.str()->owner = nullptr;
    // The caller may have passed any thread of the state; from here v is the main one, which must
    // outlive the others.
    v = ss->mainThread;
    // drop what the state holds, then empty every object so cycles fall apart;
    // release hooks run here, while the embedder's resources still exist
    ss->errorHandler.setNull();
    ss->debugHook.setNull();
    // Closing needs no memory, as it may be what ran out. Every tracked object gets a reference
    // first, so none dies before the last loop, whose walk reads the next object first.
    Collectable *const end = &ss->gcHead;
    // The list is a ring closed by gcHead, so coming back to it ends the walk.
    for (Collectable *o = end->gcnext; o != end; o = o->gcnext)
        AddRef(o);
    {
        for (Value &slot : v->stack)
            slot.setNull();
        // Frames hold their closures by reference, so they must go along with the stack slots.
        v->frames.clear();
        v->traps.clear();
        v->top = v->apiBase = 0;
        v->root.setNull();
        v->lastError.setNull();
        v->suspendValue.setNull();
        v->callSaved.setNull();
    }
    ss->registry.setNull();
    ss->constTable.setNull();
    ss->rootTable.setNull();
    for (auto &d : ss->delegates)
        d.setNull();
    // The extra references keep every object in place while its contents go. A table that holds
    // itself loses that reference here, and the next loop can then free it.
    for (Collectable *o = end->gcnext; o != end; o = o->gcnext)
        ClearObject(ss, o);
    for (Collectable *o = end->gcnext, *next; o != end; o = next) {
        next = o->gcnext;
        // The main thread is left out, as v is still needed until the explicit delete below.
        if (o != v) DecRef(o);
    }
    // anything still alive is held by an unreleased host handle: run its hook, keep its memory
    for (Collectable *o = ss->gcHead.gcnext; o != &ss->gcHead; o = o->gcnext) {
        if (o->type == OT_INSTANCE) {
            Instance *in = static_cast<Instance *>(o);
            if (in->hook) {
                SQRELEASEHOOK h = in->hook;
                // Cleared before the call, so the hook cannot run a second time for this instance.
                in->hook = nullptr;
                h(in->up, in->udsize);
            }
        }
    }
    for (auto &m : ss->metaNames)
        m.setNull();
    ss->constructorName.setNull();
    ss->outOfMemory.setNull();
    // The main thread does not die through DecRef, so its count is zeroed and it is unlinked from
    // the ring by hand; otherwise its neighbours would still point to freed memory.
    v->refs = 0;
    v->gcprev->gcnext = v->gcnext;
    v->gcnext->gcprev = v->gcprev;
    delete v;

    delete ss;
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) {
    v->foreign = p;
}
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) {
    return v->foreign;
}
void sq_setsharedforeignptr(HSQUIRRELVM v, SQUserPointer p) {
    v->ss->sharedForeign = p;
}
SQUserPointer sq_getsharedforeignptr(HSQUIRRELVM v) {
    return v->ss->sharedForeign;
}
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc) {
    v->ss->printFn = printfunc;
    v->ss->errorFn = errfunc;
}
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) {
    return v->ss->printFn;
}
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v) {
    return v->ss->errorFn;
}

SQRESULT sq_suspendvm(HSQUIRRELVM v) {
    // The first slot of a native's stack is its `this`, so a value counts as passed only above it:
    // with top at apiBase + 1 the waker gets null. Nothing stops here yet; the VM suspends when
    // the native returns this flag.
    v->suspendValue = v->top > v->apiBase + 1 ? v->stack[v->top - 1] : Value();
    return kSuspendFlag;
}

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror,
                     SQBool throwerror) {
    Value val;
    // Popped before waking, so that the value does not stay among the slots of the suspended
    // frames.
    if (resumedret && v->top > 0) {
        val = v->stack[v->top - 1];
        v->pop();
    }
    // Overrides a value popped just above, so with both flags set the popped one is dropped.
    if (throwerror) val = v->lastError;
    Value result;
    bool ok = false;
    try {
        // Failure comes back either as a false ok or as a ScriptError. Both end as SQ_ERROR with
        // nothing pushed.
        Wakeup(v, val, throwerror != 0, result, ok, raiseerror != 0);
    } catch (ScriptError &) {
        ok = false;
    }
    if (!ok) return SQ_ERROR;
    if (retval) v->push(result);
    return SQ_OK;
}

SQInteger sq_getvmstate(HSQUIRRELVM v) {
    return v->vmState;
}
SQInteger sq_getversion(void) {
    return SQUIRREL_VERSION_NUMBER;
}

// ---- compiling ----

struct BufferReader {
    const char *p;
    // This count alone ends the text, so the buffer needs no terminating zero, and a negative size
    // reads as an empty source.
    SQInteger left;
};
static SQInteger ReadBuffer(SQUserPointer up) {
    BufferReader *r = (BufferReader *)up;
    if (r->left <= 0) return 0;
    --r->left;
    // Read as unsigned, so a byte such as 0xE9 reaches the lexer as 233 and not as a negative
    // number.
    unsigned char c = (unsigned char)*r->p++;
    // a zero byte inside the text would look like the end; the lexer treats it as a control char
    return c == 0 ? 1 : c;
}

SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar *sourcename,
                    SQBool raiseerror) {
    try {
        CompileResult r =
            Compile(v, read, p, sourcename ? sourcename : "unnamedbuffer", v->ss->debugInfo);
        // A syntax error comes back in the result and is not thrown. The handler runs before
        // lastError is set, so it must rely on its arguments and not on sq_getlasterror. lastError
        // is set even when raiseerror is off.
        if (!r.proto) {
            if (raiseerror && v->ss->compilerErrorFn)
                v->ss->compilerErrorFn(v, r.error.c_str(),
                                       sourcename ? sourcename : "unnamedbuffer", r.line, r.column);
            v->lastError = Value(v->ss->intern(r.error));
            return SQ_ERROR;
        }
        Value proto(r.proto);
        DecRef(r.proto); // held by `proto` from here, so that failing below frees it
        v->push(MakeClosure(v, r.proto));
        return SQ_OK;
    } catch (ScriptError &) {
        return SQ_ERROR;
    } catch (std::bad_alloc &) {
        return Fail(v, "out of memory");
    }
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar *s, SQInteger size, const SQChar *sourcename,
                          SQBool raiseerror) {
    BufferReader r{s, size};
    return sq_compile(v, ReadBuffer, &r, sourcename, raiseerror);
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) {
    v->ss->debugInfo = enable != 0;
}
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) {
    v->ss->notifyAll = enable != 0;
}
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) {
    v->ss->compilerErrorFn = f;
}

// ---- stack ----

static bool ValidIndex(HSQUIRRELVM v, SQInteger idx) {
    // With apiBase 4 and top 7 the valid indices are 1 to 3 and -1 to -3. Index 4 gives 4 + 4 - 1
    // = 7, which is not below top, and -4 gives 3, which is below apiBase. Zero names no slot.
    if (idx > 0) return v->apiBase + (uint32_t)idx - 1 < v->top;
    if (idx < 0) return (SQInteger)v->top + idx >= (SQInteger)v->apiBase;
    return false;
}
// What an invalid index reads: null again each time, since callers may write through it.
static Value gNullSlot;
// The reference points into the stack and goes stale when a push makes the stack grow. Finish with
// it, or copy the Value, before pushing.
static inline Value &Slot(HSQUIRRELVM v, SQInteger idx) {
    if (ValidIndex(v, idx)) return v->at(idx);
    gNullSlot.setNull();
    return gNullSlot;
}

void sq_push(HSQUIRRELVM v, SQInteger idx) {
    Value x = Slot(v, idx);
    v->push(x);
}
void sq_pop(HSQUIRRELVM v, SQInteger n) {
    // A negative count pops nothing; cast as it is, -1 would become 4294967295.
    v->pop((uint32_t)(n < 0 ? 0 : n));
}
void sq_poptop(HSQUIRRELVM v) {
    v->pop(1);
}
void sq_remove(HSQUIRRELVM v, SQInteger idx) {
    if (!ValidIndex(v, idx)) return;
    uint32_t a = v->absIndex(idx);
    // Everything above the removed slot moves down by one, so positive indices past it shift: with
    // 10, 20, 30 on the stack, removing 1 leaves 20 at 1 and 30 at 2.
    for (uint32_t i = a; i + 1 < v->top; ++i)
        v->stack[i] = std::move(v->stack[i + 1]);
    // The vacated slot is cleared, or it would keep a reference alive above the top.
    v->stack[--v->top].setNull();
}
SQInteger sq_gettop(HSQUIRRELVM v) {
    return (SQInteger)(v->top - v->apiBase);
}
// Counts from apiBase, so a native cannot cut into the slots of its caller. New slots are null,
// and a negative size empties the native's part.
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
    SQInteger cur = sq_gettop(v);
    if (newtop < 0) newtop = 0;
    if (newtop > cur) {
        for (SQInteger i = cur; i < newtop; ++i)
            v->push(Value());
    } else {
        v->pop((uint32_t)(cur - newtop));
    }
}
// Makes room for nsize values above the current top, not for nsize in all.
SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize){SQ_GUARD(v, {
    v->ensureStack(v->top + (uint32_t)(nsize < 0 ? 0 : nsize));
    return SQ_OK;
})} SQInteger sq_cmp(HSQUIRRELVM v) {
    try {
        return CompareValues(v, Slot(v, -2), Slot(v, -1));
    } catch (ScriptError &) {
        // Zero also means equal, so this result cannot show a failed comparison; sqi_cmp reports
        // it separately.
        return 0;
    }
}
// Copies the value; the slot in src stays as it is.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) {
    Value x = Slot(src, idx);
    dest->push(x);
}

// ---- creation ----

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
    // The returned block belongs to this object, so the pointer lasts only while something
    // references the userdata, at first the stack slot.
    UserData *u = NewUserData(v->ss, (SQInteger)size);
    v->push(Value(u));
    return u->data;
}
void sq_newtable(HSQUIRRELVM v) {
    v->push(Value(NewTable(v->ss)));
}
void sq_newtableex(HSQUIRRELVM v, SQInteger cap) {
    v->push(Value(NewTable(v->ss, cap > 0 ? (uint32_t)cap : 0)));
}
void sq_newarray(HSQUIRRELVM v, SQInteger size) {
    v->push(Value(NewArray(v->ss, size > 0 ? (uint32_t)size : 0)));
}

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
    NativeClosure *nc = NewNativeClosure(v->ss, func);
    Value ncv(nc);
    // Values are taken from the top down, so the last one pushed becomes free variable 0: pushing
    // 5 and then 7 gives outers 7, 5. With too few values on the stack the loop stops early.
    for (SQUnsignedInteger i = 0; i < nfreevars && v->top > v->apiBase; ++i) {
        nc->outers.push_back(v->stack[v->top - 1]);
        v->pop();
    }
    v->push(ncv);
}

// Some letters cover two types, as 'n' does for integer and float (2 | 4 = 6). -1 has every bit
// set and so accepts any type; 0 marks an unknown letter, which sq_setparamscheck refuses.
static SQInteger MaskOf(char c) {
    switch (c) {
    case 'o': return _RT_NULL;
    case 'i': return _RT_INTEGER;
    case 'f': return _RT_FLOAT;
    case 'n': return _RT_INTEGER | _RT_FLOAT;
    case 's': return _RT_STRING;
    case 't': return _RT_TABLE;
    case 'a': return _RT_ARRAY;
    case 'u': return _RT_USERDATA;
    case 'c': return _RT_CLOSURE | _RT_NATIVECLOSURE;
    case 'g': return _RT_GENERATOR;
    case 'p': return _RT_USERPOINTER;
    case 'v': return _RT_THREAD;
    case 'x': return _RT_INSTANCE;
    case 'y': return _RT_CLASS;
    case 'b': return _RT_BOOL;
    case 'r': return _RT_WEAKREF;
    case '.': return -1;
    default: return 0;
    }
}

SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar *typemask) {
    Value &o = Slot(v, -1);
    if (o.tag() != TAG_NATIVECLOSURE) return Fail(v, "native closure expected");
    NativeClosure *nc = o.native();
    nc->typecheck.clear();
    if (typemask) {
        SQInteger cur = 0;
        // True once there is an entry to join to, so a '|' at the very start is just skipped.
        bool pending = false;
        for (const char *p = typemask; *p; ++p) {
            if (*p == '|') continue;
            SQInteger m = MaskOf(*p);
            if (m == 0) return Fail(v, "invalid typemask");
            // A letter right after '|' widens the last entry and adds none: "t|as" gives two
            // entries, 0x20 | 0x40 = 0x60 and 0x10. An entry that is -1 stays -1.
            if (pending && p > typemask && p[-1] == '|') {
                cur = (cur == -1 || m == -1) ? -1 : (cur | m);
                nc->typecheck.back() = cur;
                continue;
            }
            cur = m;
            nc->typecheck.push_back(cur);
            pending = true;
        }
    }
    // Comes after the mask is read, since the special value needs the finished list.
    nc->nparamscheck =
        nparamscheck == SQ_MATCHTYPEMASKSTRING ? (SQInteger)nc->typecheck.size() : nparamscheck;
    return SQ_OK;
}

SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx) {
    Value fn = Slot(v, idx), env = Slot(v, -1);
    if (env.tag() != TAG_TABLE && env.tag() != TAG_CLASS && env.tag() != TAG_INSTANCE)
        return Fail(v, "invalid environment");
    // The closure holds its environment weakly, so binding a function to the object that stores it
    // makes no reference cycle. The host must keep the environment alive by other means.
    WeakRef *w = GetWeakRef(v->ss, env.gc());
    Value wv(w);
    if (fn.tag() == TAG_CLOSURE) {
        Closure *src = fn.closure();
        // A copy is bound, because other holders of the original closure must keep their own
        // environment.
        Closure *c = NewClosure(v->ss, src->proto, nullptr);
        Value cv(c);
        for (size_t i = 0; i < src->outers.size(); ++i) {
            // The outers themselves are shared and counted once more, so an assignment to a
            // captured variable through one closure shows in the other.
            c->outers[i] = src->outers[i];
            if (c->outers[i]) AddRef(c->outers[i]);
        }
        c->defaults = src->defaults;
        c->base = src->base;
        if (src->root) {
            c->root = src->root;
            AddRef(c->root);
        }
        c->env = w;
        AddRef(w);
        // The environment leaves and the bound copy takes its place, so the stack keeps its
        // height. When the target is no closure, the environment stays.
        v->pop();
        v->push(cv);
        return SQ_OK;
    }
    if (fn.tag() == TAG_NATIVECLOSURE) {
        NativeClosure *src = fn.native();
        NativeClosure *c = NewNativeClosure(v->ss, src->fn);
        Value cv(c);
        c->nparamscheck = src->nparamscheck;
        c->typecheck = src->typecheck;
        // A native's free variables are plain values, so the copy gets a set of its own and later
        // changes to one closure do not reach the other.
        c->outers = src->outers;
        c->name = src->name;
        c->env = w;
        AddRef(w);
        v->pop();
        v->push(cv);
        return SQ_OK;
    }
    return Fail(v, "the target is not a closure");
}

SQRESULT sq_setclosureroot(HSQUIRRELVM v, SQInteger idx) {
    Value fn = Slot(v, idx), root = Slot(v, -1);
    if (fn.tag() != TAG_CLOSURE) return Fail(v, "closure expected");
    if (root.tag() != TAG_TABLE) return Fail(v, "invalid type");
    Closure *c = fn.closure();
    WeakRef *w = GetWeakRef(v->ss, root.gc());
    // The new reference is taken before the old one is dropped, since both can be the same weak
    // reference when the root is set to the same table again.
    AddRef(w);
    if (c->root) DecRef(c->root);
    c->root = w;
    v->pop();
    return SQ_OK;
}

SQRESULT sq_getclosureroot(HSQUIRRELVM v, SQInteger idx) {
    Value fn = Slot(v, idx);
    if (fn.tag() != TAG_CLOSURE) return Fail(v, "closure expected");
    Closure *c = fn.closure();
    // A closure that was given no root of its own yields null, which is not an error.
    v->push(c->root ? WeakRefTarget(c->root) : Value());
    return SQ_OK;
}

void sq_pushstring(HSQUIRRELVM v, const SQChar *s, SQInteger len) {
    if (!s) {
        v->push(Value());
        return;
    }
    // Text that holds zero bytes needs an explicit length, as strlen stops at the first.
    if (len < 0) len = (SQInteger)std::strlen(s);
    v->push(Value(v->ss->intern(s, (uint32_t)len)));
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) {
    v->push(Value::Float(f));
}
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) {
    v->push(Value::Int(n));
}
void sq_pushbool(HSQUIRRELVM v, SQBool b) {
    v->push(Value::Bool(b != 0));
}
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) {
    v->push(Value::UserPointer(p));
}
void sq_pushnull(HSQUIRRELVM v) {
    v->push(Value());
}
void sq_pushthread(HSQUIRRELVM v, HSQUIRRELVM thread) {
    v->push(Value(thread));
}

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) {
    return Slot(v, idx).type();
}

SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx){SQ_GUARD(v,
                                                          {
                                                              Value o = Slot(v, idx);
                                                              Value t = TypeOf(v, o);
                                                              v->push(t);
                                                              return SQ_OK;
                                                          })}

SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    switch (o.type()) {
    case OT_STRING: return (SQInteger)o.str()->len;
    case OT_TABLE: return (SQInteger)o.table()->used;
    case OT_ARRAY: return (SQInteger)o.array()->items.size();
    case OT_USERDATA: return o.userdata()->size;
    // For instances and classes this is the size of the user data, not the number of members.
    case OT_INSTANCE: return o.instance()->udsize;
    case OT_CLASS: return o.cls()->udsize;
    // Fail returns SQ_ERROR, so the caller sees a size of -1 and must test for a negative result.
    default: return Fail(v, "type not supported");
    }
}

SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx) {
    return HashValue(Slot(v, idx));
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_CLASS) return Fail(v, "invalid type");
    Class *b = o.cls()->base;
    // Having no base is a normal case and gives null; only a value that is not a class fails.
    v->push(b ? Value(b) : Value());
    return SQ_OK;
}

SQBool sq_instanceof(HSQUIRRELVM v) {
    try {
        return InstanceOf(v, Slot(v, -2), Slot(v, -1)) ? SQTrue : SQFalse;
    } catch (ScriptError &) {
        return SQFalse;
    }
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx) {
    // ToStringValue may run a script's _tostring, which can raise an error and move the stack.
    // Hence the guard, and a copy of the operand instead of a reference to its slot.
    SQ_GUARD(v, {
        Value o = Slot(v, idx);
        Value s = ToStringValue(v, o);
        v->push(s);
        return SQ_OK;
    })
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool *b) {
    *b = IsFalse(Slot(v, idx)) ? SQFalse : SQTrue;
}

SQRESULT sq_getstringandsize(HSQUIRRELVM v, SQInteger idx, const SQChar **c, SQInteger *size) {
    Value &o = Slot(v, idx);
    // The getters from here to sq_getuserdata fail without touching lastError, so a host can try
    // several types and keep an earlier error.
    if (o.tag() != TAG_STRING) return SQ_ERROR;
    *c = o.str()->data;
    if (size) *size = (SQInteger)o.str()->len;
    return SQ_OK;
}
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar **c) {
    return sq_getstringandsize(v, idx, c, nullptr);
}
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger *i) {
    Value &o = Slot(v, idx);
    // A bool reads as 0 or 1 and a float is converted, but a string is not parsed.
    if (o.isInt() || o.tag() == TAG_BOOL)
        *i = o.i();
    else if (o.isFloat())
        *i = FloatToInt(o.f());
    else
        return SQ_ERROR;
    return SQ_OK;
}
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat *f) {
    Value &o = Slot(v, idx);
    // Integers are converted, but bools are refused here although sq_getinteger takes them.
    if (o.isFloat())
        *f = o.f();
    else if (o.isInt())
        *f = (SQFloat)o.i();
    else
        return SQ_ERROR;
    return SQ_OK;
}
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool *b) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_BOOL) return SQ_ERROR;
    *b = o.i() ? SQTrue : SQFalse;
    return SQ_OK;
}
SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM *thread) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_THREAD) return SQ_ERROR;
    *thread = o.thread();
    return SQ_OK;
}
SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_USERPOINTER) return SQ_ERROR;
    *p = o.userPointer();
    return SQ_OK;
}
SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer *typetag) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_USERDATA) return SQ_ERROR;
    *p = o.userdata()->data;
    // Handed out without a check: the caller must compare the tag before it treats the block as
    // its own type.
    if (typetag) *typetag = o.userdata()->typetag;
    return SQ_OK;
}
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
    Value &o = Slot(v, idx);
    if (o.tag() == TAG_CLASS)
        o.cls()->typetag = typetag;
    else if (o.tag() == TAG_USERDATA)
        o.userdata()->typetag = typetag;
    else
        return Fail(v, "invalid object type");
    return SQ_OK;
}
SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer *typetag) {
    return sq_getobjtypetag(&Slot(v, idx), typetag);
}
SQRESULT sq_getobjtypetag(const HSQOBJECT *o, SQUserPointer *typetag) {
    const Value &x = *static_cast<const Value *>(o);
    switch (x.type()) {
    case OT_CLASS: *typetag = x.cls()->typetag; return SQ_OK;
    // An instance has no tag of its own. It reads its class's, so instances made before
    // sq_settypetag see the new tag as well.
    case OT_INSTANCE: *typetag = x.instance()->cls->typetag; return SQ_OK;
    case OT_USERDATA: *typetag = x.userdata()->typetag; return SQ_OK;
    default: return SQ_ERROR;
    }
}
// Types other than instance, userdata and class have no hook, and for them the call does nothing.
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
    Value &o = Slot(v, idx);
    if (o.tag() == TAG_INSTANCE)
        o.instance()->hook = hook;
    else if (o.tag() == TAG_USERDATA)
        o.userdata()->hook = hook;
    else if (o.tag() == TAG_CLASS)
        o.cls()->hook = hook;
}
SQRELEASEHOOK sq_getreleasehook(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() == TAG_INSTANCE) return o.instance()->hook;
    if (o.tag() == TAG_USERDATA) return o.userdata()->hook;
    if (o.tag() == TAG_CLASS) return o.cls()->hook;
    return nullptr;
}
SQChar *sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) {
    if (minsize < 0) minsize = 0;
    // The extra byte leaves room for a terminating zero. There is one buffer for the state, and
    // growing it may move it, so a pointer from an earlier call must not be used after this one.
    if (v->ss->scratch.size() < (size_t)minsize + 1) v->ss->scratch.resize((size_t)minsize + 1);
    return v->ss->scratch.data();
}
SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo *fi) {
    FrameInfo info;
    if (!GetFrameInfo(v, level, info)) return SQ_ERROR;
    fi->funcid = info.frame->closure.gc();
    fi->name = info.func;
    fi->source = info.source;
    fi->line = info.line;
    return SQ_OK;
}
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQInteger *nparams, SQInteger *nfreevars) {
    Value &o = Slot(v, idx);
    if (o.tag() == TAG_CLOSURE) {
        *nparams = (SQInteger)o.closure()->proto->nparams;
        *nfreevars = (SQInteger)o.closure()->outers.size();
        return SQ_OK;
    }
    // A native declares no parameters, so its nparamscheck is given instead. It is a check value
    // and need not be a plain count.
    if (o.tag() == TAG_NATIVECLOSURE) {
        *nparams = o.native()->nparamscheck;
        *nfreevars = (SQInteger)o.native()->outers.size();
        return SQ_OK;
    }
    return Fail(v, "the object is not a closure");
}
SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() == TAG_CLOSURE)
        v->push(o.closure()->proto->name);
    else if (o.tag() == TAG_NATIVECLOSURE)
        v->push(o.native()->name);
    else
        return Fail(v, "the object is not a closure");
    return SQ_OK;
}
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar *name) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_NATIVECLOSURE) return Fail(v, "the object is not a nativeclosure");
    o.native()->name = Value(v->ss->intern(name ? name : ""));
    return SQ_OK;
}

// Walks from the class down to its root base, so an instance of a derived class passes for the tag
// of any class it inherits from.
static bool HasTag(Class *c, SQUserPointer tag) {
    for (; c; c = c->base)
        if (c->typetag == tag) return true;
    return false;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_INSTANCE) return Fail(v, "the object is not a class instance");
    // Replaces an earlier pointer without running the release hook, so the host must free the old
    // block itself.
    o.instance()->up = p;
    return SQ_OK;
}
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer typetag) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_INSTANCE) return Fail(v, "the object is not a class instance");
    if (typetag && !HasTag(o.instance()->cls, typetag)) return Fail(v, "invalid type tag");
    *p = o.instance()->up;
    return SQ_OK;
}
SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_CLASS) return Fail(v, "the object is not a class");
    // Refused once the class is locked, so that its instances agree on the size of their user
    // data.
    if (o.cls()->locked) return Fail(v, "the class is locked");
    o.cls()->udsize = udsize < 0 ? 0 : udsize;
    return SQ_OK;
}
SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase){SQ_GUARD(v, {
    Value base;
    if (hasbase) {
        base = Slot(v, -1);
        if (base.tag() != TAG_CLASS) return Fail(v, "invalid base type");
        v->pop();
    }
    Value c = MakeClass(v, base, Value());
    v->push(c);
    return SQ_OK;
})} SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_CLASS) return Fail(v, "the object is not a class");
    // Keeps the class alive while the instance is built, whatever happens to its stack slot.
    Value c = o;
    SQ_GUARD(v, {
        v->push(CreateClassInstance(v, c.cls()));
        return SQ_OK;
    })
}

// members maps a name to an integer that packs the member's kind and its position, and this
// unpacks it to reach the attributes in fields or methods. An unknown key gives null. Use the
// pointer at once, since adding a member may move the entries.
static Value *MemberAttrSlot(Class *c, const Value &key) {
    Value *m = c->members->get(key);
    if (!m) return nullptr;
    SQInteger enc = m->i();
    return &(MemberKind(enc) == MEMBER_FIELD ? c->fields : c->methods)[MemberIndex(enc)].attrs;
}

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_CLASS) return Fail(v, "the object is not a class");
    Value key = Slot(v, -2), val = Slot(v, -1);
    // A null key stands for the attributes of the class itself.
    Value *slot = key.isNull() ? &o.cls()->attrs : MemberAttrSlot(o.cls(), key);
    if (!slot) return Fail(v, "wrong index");
    // Saved before the write, as the old attributes are what the caller gets back: key and value
    // leave the stack and this one value replaces them.
    Value old = *slot;
    *slot = val;
    v->pop(2);
    v->push(old);
    return SQ_OK;
}
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_CLASS) return Fail(v, "the object is not a class");
    Value key = Slot(v, -1);
    Value *slot = key.isNull() ? &o.cls()->attrs : MemberAttrSlot(o.cls(), key);
    if (!slot) return Fail(v, "wrong index");
    Value r = *slot;
    v->pop();
    v->push(r);
    return SQ_OK;
}
SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_INSTANCE) return Fail(v, "the object is not a class instance");
    v->push(Value(o.instance()->cls));
    return SQ_OK;
}
void sq_weakref(HSQUIRRELVM v, SQInteger idx) {
    Value o = Slot(v, idx);
    v->push(MakeWeakRef(v->ss, o));
}
SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t) {
    int slot;
    switch (t) {
    case OT_TABLE: slot = 0; break;
    case OT_ARRAY: slot = 1; break;
    case OT_STRING: slot = 2; break;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: slot = 3; break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: slot = 4; break;
    case OT_GENERATOR: slot = 5; break;
    case OT_THREAD: slot = 6; break;
    case OT_CLASS: slot = 7; break;
    case OT_INSTANCE: slot = 8; break;
    case OT_WEAKREF: slot = 9; break;
    // Null, user pointers and userdata end here, among others: for them a delegate is either
    // absent or set for each object.
    default: return Fail(v, "the type doesn't have a default delegate");
    }
    v->push(v->ss->delegates[slot]);
    return SQ_OK;
}

// ---- object manipulation ----

void sq_pushroottable(HSQUIRRELVM v) {
    v->push(v->root);
}
void sq_pushregistrytable(HSQUIRRELVM v) {
    v->push(v->ss->registry);
}
void sq_pushconsttable(HSQUIRRELVM v) {
    v->push(v->ss->constTable);
}
SQRESULT sq_setroottable(HSQUIRRELVM v) {
    Value o = Slot(v, -1);
    // Null is accepted, so a thread can be left without a root table.
    if (o.tag() != TAG_TABLE && o.tag() != TAG_NULL) return Fail(v, "invalid type");
    v->root = o;
    v->pop();
    return SQ_OK;
}
SQRESULT sq_setconsttable(HSQUIRRELVM v) {
    Value o = Slot(v, -1);
    if (o.tag() != TAG_TABLE) return Fail(v, "invalid type, expected table");
    // Shared by every thread of the state, unlike the root table, and so it may not be null.
    v->ss->constTable = o;
    v->pop();
    return SQ_OK;
}

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
    if (sq_gettop(v) < 3) return Fail(v, "not enough params in the stack");
    // The index is resolved before anything is popped, so it counts the key and value too: a table
    // pushed just before them is at -3.
    Value self = Slot(v, idx), key = Slot(v, -2), val = Slot(v, -1);
    // Key and value leave the stack even when the operation below fails. Only the check for too
    // few values returns with the stack untouched.
    v->pop(2);
    // A script closure stored in a class that has a base first learns that base, so that `base`
    // inside the method leads to the parent class.
    SQ_GUARD(v, {
        if (self.tag() == TAG_CLASS && val.tag() == TAG_CLOSURE && self.cls()->base)
            val.closure()->base = Value(self.cls()->base);
        NewSlot(v, self, key, val, bstatic != 0);
        return SQ_OK;
    })
}
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
    Value self = Slot(v, idx), key = Slot(v, -1);
    v->pop();
    SQ_GUARD(v, {
        Value old = DeleteSlot(v, self, key);
        if (pushval) v->push(old);
        return SQ_OK;
    })
}
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
    // These copies hold the operands after the pop, while a metamethod may be running on the same
    // stack.
    Value self = Slot(v, idx), key = Slot(v, -2), val = Slot(v, -1);
    v->pop(2);
    SQ_GUARD(v, {
        Set(v, self, key, val);
        return SQ_OK;
    })
}
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
    Value self = Slot(v, idx), key = Slot(v, -1);
    v->pop();
    // SQ_ERROR covers both a missing key and an error raised by a metamethod; only lastError tells
    // them apart.
    SQ_GUARD(v, {
        Value out;
        if (!Get(v, self, key, out)) return Fail(v, "the index doesn't exist");
        v->push(out);
        return SQ_OK;
    })
}
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
    Value self = Slot(v, idx), key = Slot(v, -1);
    v->pop();
    // The raw lookup leaves metamethods out, so an object with a _get handler still reports a
    // missing key as missing.
    SQ_GUARD(v, {
        Value out;
        if (!Get(v, self, key, out, GET_RAW)) return Fail(v, "the index doesn't exist");
        v->push(out);
        return SQ_OK;
    })
}
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
    Value self = Slot(v, idx), key = Slot(v, -2), val = Slot(v, -1);
    v->pop(2);
    // A table is written directly, which creates the key when it is missing; other types go
    // through Set with its raw flag. A null key is refused for tables, classes and instances.
    SQ_GUARD(v, {
        if (key.isNull() &&
            (self.tag() == TAG_TABLE || self.tag() == TAG_CLASS || self.tag() == TAG_INSTANCE))
            return Fail(v, "null key");
        if (self.tag() == TAG_TABLE) {
            self.table()->set(key, val);
            return SQ_OK;
        }
        Set(v, self, key, val, true);
        return SQ_OK;
    })
}
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
    Value self = Slot(v, idx), key = Slot(v, -1);
    v->pop();
    SQ_GUARD(v, {
        Value old = DeleteSlot(v, self, key, true);
        if (pushval) v->push(old);
        return SQ_OK;
    })
}
static SQRESULT NewMemberApi(HSQUIRRELVM v, SQInteger idx, SQBool bstatic, bool raw) {
    Value self = Slot(v, idx);
    // Tested before the pops, so a wrong target leaves key, value and attributes on the stack,
    // while a failure inside NewMember has already removed them.
    if (self.tag() != TAG_CLASS) return Fail(v, "new member only works with classes");
    Value key = Slot(v, -3), val = Slot(v, -2), attrs = Slot(v, -1);
    v->pop(3);
    SQ_GUARD(v, {
        NewMember(v, self.cls(), key, val, attrs, bstatic != 0, raw);
        return SQ_OK;
    })
}
SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
    return NewMemberApi(v, idx, bstatic, false);
}
SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
    return NewMemberApi(v, idx, bstatic, true);
}

static Array *ArrayAt(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    // An invalid index also gives null here, since Slot then reads a null value; callers need just
    // one test.
    return o.tag() == TAG_ARRAY ? o.array() : nullptr;
}
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
    Array *a = ArrayAt(v, idx);
    if (!a) return Fail(v, "the object is not an array");
    a->items.push_back(Slot(v, -1));
    v->pop();
    return SQ_OK;
}
SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
    Array *a = ArrayAt(v, idx);
    if (!a) return Fail(v, "the object is not an array");
    if (a->items.empty()) return Fail(v, "empty array");
    // Moving takes over the reference, so the element outlives its slot. If it is not pushed, it
    // is released when this function returns.
    Value last = std::move(a->items.back());
    a->items.pop_back();
    if (pushval) v->push(last);
    return SQ_OK;
}
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) {
    Array *a = ArrayAt(v, idx);
    if (!a) return Fail(v, "the object is not an array");
    if (newsize < 0) return Fail(v, "negative size");
    // Refused before any allocation is tried: 1 << 26 is 67108864 elements, which at 8 bytes each
    // would take 512 MB.
    if (newsize > (1 << 26)) return Fail(v, "not enough memory");
    SQ_GUARD(v, {
        a->items.resize((size_t)newsize);
        return SQ_OK;
    })
}
SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) {
    Array *a = ArrayAt(v, idx);
    if (!a) return Fail(v, "the object is not an array");
    std::reverse(a->items.begin(), a->items.end());
    return SQ_OK;
}
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx) {
    Array *a = ArrayAt(v, idx);
    if (!a) return Fail(v, "the object is not an array");
    // An existing element must be named: with three elements 0 to 2 are valid, while
    // sq_arrayinsert also takes 3.
    if (itemidx < 0 || (size_t)itemidx >= a->items.size()) return Fail(v, "index out of range");
    a->items.erase(a->items.begin() + itemidx);
    return SQ_OK;
}
SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos) {
    Array *a = ArrayAt(v, idx);
    if (!a) return Fail(v, "the object is not an array");
    // A position equal to the size is allowed and appends.
    if (destpos < 0 || (size_t)destpos > a->items.size()) return Fail(v, "index out of range");
    a->items.insert(a->items.begin() + destpos, Slot(v, -1));
    v->pop();
    return SQ_OK;
}

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) {
    Value self = Slot(v, idx), d = Slot(v, -1);
    if (self.tag() == TAG_TABLE) {
        if (d.tag() == TAG_NULL) {
            self.table()->setDelegate(nullptr);
        } else if (d.tag() == TAG_TABLE) {
            // only a table some chain holds can close a cycle: building a chain stays linear
            Table *st = self.table();
            // A table that is made its own delegate may not be in any chain yet, so delegateUses
            // would not reveal it; it is tested separately.
            if (st->delegateUses || d.table() == st)
                for (Table *t = d.table(); t; t = t->delegate)
                    if (t == st) return Fail(v, "delegate cycle");
            self.table()->setDelegate(d.table());
        } else {
            return Fail(v, "invalid type");
        }
    } else if (self.tag() == TAG_USERDATA) {
        // No walk for cycles is needed here: only tables can be delegates, so a userdata can never
        // appear further down the chain.
        UserData *u = self.userdata();
        Table *nd = d.tag() == TAG_TABLE ? d.table() : nullptr;
        if (d.tag() != TAG_TABLE && d.tag() != TAG_NULL) return Fail(v, "invalid type");
        // The new table is counted before the old one is released, so setting the same delegate
        // again leaves the count as it was.
        if (nd) AddRef(nd);
        if (u->delegate) DecRef(u->delegate);
        u->delegate = nd;
    } else {
        return Fail(v, "invalid type");
    }
    v->pop();
    return SQ_OK;
}
SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() == TAG_TABLE)
        v->push(o.table()->delegate ? Value(o.table()->delegate) : Value());
    else if (o.tag() == TAG_USERDATA)
        v->push(o.userdata()->delegate ? Value(o.userdata()->delegate) : Value());
    else
        return Fail(v, "wrong type");
    return SQ_OK;
}
SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) {
    Value o = Slot(v, idx);
    SQ_GUARD(v, {
        v->push(CloneValue(v, o));
        return SQ_OK;
    })
}
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
    Value fn = Slot(v, idx), val = Slot(v, -1);
    if (fn.tag() == TAG_NATIVECLOSURE) {
        if (nval >= fn.native()->outers.size()) return Fail(v, "invalid free var index");
        fn.native()->outers[nval] = val;
    } else if (fn.tag() == TAG_CLOSURE) {
        if (nval >= fn.closure()->outers.size()) return Fail(v, "invalid free var index");
        // An open outer still refers to a slot in a thread's stack, where the function that
        // declared the variable works with it; a closed one keeps the value itself. Writing to
        // `closed` while it is open would go unnoticed by that function.
        Outer *o = fn.closure()->outers[nval];
        (o->thread ? o->thread->stack[o->slot] : o->closed) = val;
    } else {
        return Fail(v, "invalid closure");
    }
    v->pop();
    return SQ_OK;
}
SQRESULT sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
    Value fn = Slot(v, idx);
    if (fn.tag() == TAG_NATIVECLOSURE && nval < fn.native()->outers.size()) {
        v->push(fn.native()->outers[nval]);
        return SQ_OK;
    }
    if (fn.tag() == TAG_CLOSURE && nval < fn.closure()->outers.size()) {
        Outer *o = fn.closure()->outers[nval];
        v->push(o->thread ? o->thread->stack[o->slot] : o->closed);
        return SQ_OK;
    }
    return Fail(v, "invalid free var index");
}
const SQChar *sq_getfreevariablename(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
    Value &fn = Slot(v, idx);
    if (fn.tag() == TAG_CLOSURE && nval < fn.closure()->proto->outers.size()) {
        const Value &n = fn.closure()->proto->outers[nval].name;
        return n.isString() ? n.str()->data : nullptr;
    }
    // Native closures keep no names for their free variables, so they get null even for a valid
    // number.
    return nullptr;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
    Value o = Slot(v, idx);
    // A reference, as the iterator is advanced in place. Every use of it comes before the first
    // push, which may move the stack.
    Value &it = Slot(v, -1);
    switch (o.type()) {
    case OT_TABLE: {
        int from = it.isNull() ? 0 : it.i();
        // Finds the next occupied node from this position on, or a negative number at the end.
        // Storing n + 1 continues after it: with nodes 0 and 3 occupied the iterator goes from
        // null to 1, then 4, and then the walk ends.
        int n = o.table()->next(from);
        if (n < 0) return SQ_ERROR;
        it.setInt(n + 1);
        v->push(o.table()->nodes[n].key);
        v->push(o.table()->nodes[n].val);
        return SQ_OK;
    }
    case OT_ARRAY: {
        SQInteger i = it.isNull() ? 0 : it.i();
        // The cast turns a negative iterator into a huge number, so it ends the walk and does not
        // read before the array.
        if ((size_t)i >= o.array()->items.size()) return SQ_ERROR;
        it.setInt(i + 1);
        v->push(Value::Int(i));
        v->push(o.array()->items[(size_t)i]);
        return SQ_OK;
    }
    case OT_CLASS: {
        int from = it.isNull() ? 0 : it.i();
        Class *c = o.cls();
        int n = c->members->next(from);
        if (n < 0) return SQ_ERROR;
        it.setInt(n + 1);
        v->push(c->members->nodes[n].key);
        // The member table says where a member is stored, not what it holds, so the value is
        // fetched from fields or methods.
        SQInteger enc = c->members->nodes[n].val.i();
        v->push(MemberKind(enc) == MEMBER_FIELD ? c->fields[MemberIndex(enc)].val
                                                : c->methods[MemberIndex(enc)].val);
        return SQ_OK;
    }
    case OT_STRING: {
        SQInteger i = it.isNull() ? 0 : it.i();
        if ((uint32_t)i >= o.str()->len) return SQ_ERROR;
        it.setInt(i + 1);
        v->push(Value::Int(i));
        // Bytes above 127 come out negative, as characters do elsewhere in Squirrel: 0xE9 gives
        // -23.
        v->push(Value::Int((signed char)o.str()->data[i]));
        return SQ_OK;
    }
    default: return Fail(v, "cannot iterate");
    }
}
SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_WEAKREF) return Fail(v, "the object must be a weakref");
    v->push(WeakRefTarget(o.weakref()));
    return SQ_OK;
}
SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() == TAG_TABLE)
        o.table()->clearAndShrink();
    else if (o.tag() == TAG_ARRAY) {
        ValueVector tmp;
        // The array is already empty when tmp releases the elements at the end of this block, so a
        // release hook that looks at the array finds no half-cleared contents. The swap also gives
        // the memory back.
        tmp.swap(o.array()->items);
    } else
        return Fail(v, "clear only works on table and array");
    return SQ_OK;
}

// ---- calls ----

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
    // params counts `this` as well as the arguments, and the one more slot is the closure below
    // them.
    if (params < 0 || sq_gettop(v) < params + 1) return Fail(v, "not enough params in the stack");
    // With the closure in slot 4 and two params in 5 and 6, top is 7, base is 5 and the closure is
    // read from base - 1.
    uint32_t base = v->top - (uint32_t)params;
    Value fn = v->stack[base - 1];
    Value result;
    bool ok;
    // Only the outermost call on a coroutine takes it from idle to running and back; a nested call
    // finds it running and leaves the state alone. The main thread's state is not changed here.
    bool wasIdle = v->vmState == SQ_VMSTATE_IDLE;
    if (wasIdle && v != v->ss->mainThread) v->vmState = SQ_VMSTATE_RUNNING;
    try {
        ok = Call(v, fn, base, (uint32_t)params, result, raiseerror != 0);
    } catch (...) {
        // the main thread suspended: the run ends here
        ok = true;
        result = v->suspendValue;
    }
    // Still running means that the call has ended. A thread suspended meanwhile must keep that
    // state, or sq_wakeupvm could not continue it.
    if (wasIdle && v != v->ss->mainThread && v->vmState == SQ_VMSTATE_RUNNING)
        v->vmState = SQ_VMSTATE_IDLE;
    if (v->vmState == SQ_VMSTATE_SUSPENDED && v != v->ss->mainThread) {
        // the suspended frames stay above; the result goes on top of them
        if (retval) v->push(result);
        return SQ_OK;
    }
    // Drops `this`, the arguments and whatever lies above, on success and failure alike. The
    // closure at base - 1 stays, so the host can call it again or must pop it.
    while (v->top > base)
        v->stack[--v->top].setNull();
    if (!ok) return SQ_ERROR;
    if (retval) v->push(result);
    return SQ_OK;
}

HSQOBJECT *sqi_arraydata(HSQUIRRELVM v, SQInteger idx, SQInteger *size) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_ARRAY) return nullptr;
    *size = (SQInteger)o.array()->items.size();
    return o.array()->items.data();
}

SQRESULT sqi_call2(HSQUIRRELVM v, SQInteger fnidx, const HSQOBJECT *a, const HSQOBJECT *b,
                   HSQOBJECT *scalar, SQObjectType *type) {
    const uint32_t base = v->top;
    // Room comes first, because the writes below go past top without a push.
    v->ensureStack(base + 3);
    v->stack[base] = v->ss->rootTable;
    v->stack[base + 1] = Value(*a);
    v->stack[base + 2] = Value(*b);
    v->top = base + 3;
    Value result;
    bool ok;
    try {
        // Looked up after top has moved past the three new slots, so fnidx must be positive; a
        // negative one would count back from the arguments.
        const Value &slot = Slot(v, fnidx);
        // The direct path fits only a plain script function. A bound environment would have to
        // replace the root table as `this`, and a generator function has to produce a generator,
        // so both go through Call.
        if (slot.tag() == TAG_CLOSURE && !slot.closure()->env &&
            !slot.closure()->proto->generator) {
            // the native's argument slot keeps the closure alive through the call
            ok = CallScript(v, slot.closure(), base, 3, result);
        } else {
            const Value fn = slot; // a copy: the call may move the stack
            ok = Call(v, fn, base, 3, result, false);
        }
    } catch (...) {
        ok = true; // the main thread suspended, as in sq_call
        result = v->suspendValue;
    }
    if (v->top > base) {
        // Clears `this` and both arguments along with anything left above them, so the caller
        // finds the stack as it was.
        for (uint32_t i = base; i < v->top; ++i)
            v->stack[i].setNull();
        v->top = base;
    }
    if (!ok) return SQ_ERROR;
    *type = result.type();
    // The result is dropped on return, so the bits of a counted object could point to freed
    // memory; the caller gets 0 for it and sees from the type what came back.
    scalar->_bits = result.isRef() ? 0 : result._bits;
    return SQ_OK;
}

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) {
    (void)raiseerror;
    Value g = Slot(v, -1);
    if (g.tag() != TAG_GENERATOR) return Fail(v, "only generators can be resumed");
    Value r;
    if (!ResumeGenerator(v, g.generator(), r)) return SQ_ERROR;
    // The generator stays on the stack under the result, ready to be resumed again.
    if (retval) v->push(r);
    return SQ_OK;
}

// The locals of a script frame alive at its current instruction, by register.
static std::vector<const LocalInfo *> LiveLocals(Frame &f) {
    FuncProto *p = f.closure.closure()->proto;
    // ip has already moved past the current instruction: an offset of 5 means that instruction 4
    // is running. A null ip counts as the start of the function.
    uint32_t pc = f.ip ? (uint32_t)(f.ip - p->code.data()) : 0;
    uint32_t cur = pc > 0 ? pc - 1 : 0; // the instruction being executed
    std::vector<const LocalInfo *> live;
    // A local lives from startPc up to, but not including, endPc. Names beginning with '@' are
    // skipped, as no script variable can be called that.
    for (const LocalInfo &li : p->locals)
        if (li.startPc <= cur && cur < li.endPc && li.name.isString() &&
            li.name.str()->data[0] != '@')
            live.push_back(&li);
    std::sort(live.begin(), live.end(),
              [](const LocalInfo *a, const LocalInfo *b) { return a->reg < b->reg; });
    return live;
}

static Frame *ScriptFrame(HSQUIRRELVM v, SQUnsignedInteger level) {
    if (level >= v->frames.size()) return nullptr;
    // Level 0 is the innermost frame: with five frames it is entry 4, and level 4 is entry 0. A
    // native frame gives null, since it has no named locals.
    Frame &f = v->frames[v->frames.size() - 1 - level];
    return f.closure.tag() == TAG_CLOSURE ? &f : nullptr;
}

const SQChar *sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
    // in declaration order: this, the parameters, then the others
    Frame *f = ScriptFrame(v, level);
    if (!f) return nullptr;
    std::vector<const LocalInfo *> live = LiveLocals(*f);
    if (idx >= live.size()) return nullptr;
    // Registers count from the frame's base. The push comes after every check, so there is one
    // value to pop exactly when a name is returned.
    v->push(v->stack[f->base + live[idx]->reg]);
    return live[idx]->name.str()->data;
}

const SQChar *sqi_stacklocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
    Frame *f = ScriptFrame(v, level);
    if (!f) return nullptr;
    Closure *cl = f->closure.closure();
    // Free variables come first in this numbering, then the live locals from the highest register
    // down.
    if (idx < cl->outers.size()) {
        Outer *o = cl->outers[idx];
        v->push(o->thread ? o->thread->stack[o->slot] : o->closed);
        const Value &name = cl->proto->outers[idx].name;
        // An unnamed free variable gives an empty name, because null tells the caller that there
        // are no more.
        return name.isString() ? name.str()->data : "";
    }
    // With two free variables and three live locals, idx 2 becomes 0 and names the last local, 4
    // names the first, and 5 gives null.
    idx -= cl->outers.size();
    std::vector<const LocalInfo *> live = LiveLocals(*f);
    if (idx >= live.size()) return nullptr;
    const LocalInfo *li = live[live.size() - 1 - idx];
    v->push(v->stack[f->base + li->reg]);
    return li->name.str()->data;
}

SQRESULT sq_getcallee(HSQUIRRELVM v) {
    // from inside a native, the callee is the closure that called it
    size_t n = v->frames.size();
    if (n == 0) return Fail(v, "no closure in the calls stack");
    size_t i = n - 1;
    // A native at the bottom of the call stack has no caller, so its own closure is pushed.
    if (v->frames[i].closure.tag() == TAG_NATIVECLOSURE && i > 0) --i;
    v->push(v->frames[i].closure);
    return SQ_OK;
}

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar *err) {
    v->lastError = Value(v->ss->intern(err ? err : ""));
    return SQ_ERROR;
}
SQRESULT sq_throwobject(HSQUIRRELVM v) {
    v->lastError = Slot(v, -1);
    v->pop();
    return SQ_ERROR;
}
void sq_reseterror(HSQUIRRELVM v) {
    v->lastError.setNull();
}
void sq_getlasterror(HSQUIRRELVM v) {
    v->push(v->lastError);
}
// Runs the call to its end before returning, so the native's own frame stays below it meanwhile.
// The 1 tells the VM that the result on top is what the native returns.
SQRESULT sq_tailcall(HSQUIRRELVM v, SQInteger nparams) {
    SQRESULT r = sq_call(v, nparams, SQTrue, SQTrue);
    if (SQ_FAILED(r)) return r;
    return 1;
}

// ---- raw objects ----

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT *po) {
    // An invalid index also succeeds and gives null. The copy is not counted, so the host must
    // call sq_addref if it outlives the stack slot.
    Value &o = Slot(v, idx);
    *po = o;
    return SQ_OK;
}
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) {
    v->push(Value(obj));
}
void sq_addref(HSQUIRRELVM, HSQOBJECT *po) {
    // Numbers, bools, null and user pointers have no count, so adding and releasing them changes
    // nothing.
    if (AsValue(*po).isRef()) AddRef(AsValue(*po).gc());
}
SQBool sq_release(HSQUIRRELVM, HSQOBJECT *po) {
    if (!AsValue(*po).isRef()) return SQTrue;
    GCObject *o = AsValue(*po).gc();
    // Read before DecRef, after which the object may be gone.
    bool last = o->refs == 1;
    DecRef(o);
    return last ? SQTrue : SQFalse;
}
SQUnsignedInteger sq_getrefcount(HSQUIRRELVM, HSQOBJECT *po) {
    return AsValue(*po).isRef() ? AsValue(*po).gc()->refs : 0;
}
void sq_resetobject(HSQOBJECT *po) {
    po->_bits = 0;
}
const SQChar *sq_objtostring(const HSQOBJECT *o) {
    return AsValue(*o).isString() ? AsValue(*o).str()->data : nullptr;
}
SQBool sq_objtobool(const HSQOBJECT *o) {
    return IsFalse(*o) ? SQFalse : SQTrue;
}
SQInteger sq_objtointeger(const HSQOBJECT *o) {
    const Value &x = AsValue(*o);
    // Same conversions as sq_getinteger, but a value of another type gives 0, so check the type
    // first where 0 matters.
    if (x.isInt() || x.tag() == TAG_BOOL) return x.i();
    if (x.isFloat()) return FloatToInt(x.f());
    return 0;
}
SQFloat sq_objtofloat(const HSQOBJECT *o) {
    const Value &x = AsValue(*o);
    if (x.isFloat()) return x.f();
    if (x.isInt()) return (SQFloat)x.i();
    return 0;
}
SQUserPointer sq_objtouserpointer(const HSQOBJECT *o) {
    return AsValue(*o).tag() == TAG_USERPOINTER ? AsValue(*o).userPointer() : nullptr;
}

SQInteger sq_collectgarbage(HSQUIRRELVM v) {
    return CollectGarbage(v->ss, false, nullptr);
}
SQRESULT sq_resurrectunreachable(HSQUIRRELVM v) {
    Value r;
    // In this mode the unreachable objects are handed back in r and not freed; without any, r may
    // stay null.
    CollectGarbage(v->ss, true, &r);
    v->push(r);
    return SQ_OK;
}

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos *si) {
    FrameInfo info;
    if (!GetFrameInfo(v, level, info)) return SQ_ERROR;
    si->funcname = info.func;
    si->source = info.source;
    si->line = info.line;
    return SQ_OK;
}

void sq_setdebughook(HSQUIRRELVM v) {
    v->ss->debugHook = Slot(v, -1);
    v->pop();
}
void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook) {
    v->ss->nativeDebugHook = hook;
}

void sq_interrupt(HSQUIRRELVM v) {
    // An exhausted budget is what the VM already checks at calls and backward jumps.
    __atomic_store_n(&v->ss->interrupted, true, __ATOMIC_RELAXED);
    // Stored after the flag and with release order, so a thread that reads the zero with acquire
    // order also sees interrupted set and can tell an interrupt from a spent budget. Neither store
    // locks or allocates.
    __atomic_store_n(&v->ss->budget, (int64_t)0, __ATOMIC_RELEASE);
}
SQBool sq_isinterrupted(HSQUIRRELVM v) {
    return __atomic_load_n(&v->ss->interrupted, __ATOMIC_RELAXED) ? SQTrue : SQFalse;
}
void sq_seterrorhook(HSQUIRRELVM v, SQERRORHOOK hook) {
    v->ss->errorHook = hook;
}

void sq_seterrorhandler(HSQUIRRELVM v) {
    v->ss->errorHandler = Slot(v, -1);
    v->pop();
}

// ---- services for the base library ----

SQRESULT sqi_cmp(HSQUIRRELVM v, SQInteger idx1, SQInteger idx2, SQInteger *res) {
    Value a = Slot(v, idx1), b = Slot(v, idx2);
    // Unlike sq_cmp, it takes two indices and keeps a raised error apart from the result. The
    // operands stay on the stack.
    SQ_GUARD(v, {
        *res = CompareValues(v, a, b);
        return SQ_OK;
    })
}

SQRESULT sqi_getinfos(HSQUIRRELVM v, SQInteger idx) {
    Value o = Slot(v, idx);
    SharedState *ss = v->ss;
    auto key = [ss](const char *k) { return Value(ss->intern(k)); };
    Table *t = NewTable(ss, 4);
    // Each new object gets a Value at once, here and below, so that it is freed if a later
    // allocation throws.
    Value tv(t);
    if (o.tag() == TAG_CLOSURE) {
        Closure *c = o.closure();
        FuncProto *p = c->proto;
        t->set(key("native"), Value::Bool(false));
        t->set(key("name"), p->name);
        t->set(key("src"), p->source);
        Array *params = NewArray(ss);
        Value pv(params);
        for (const Value &n : p->paramNames)
            params->items.push_back(n);
        // A function with varargs lists two more names after its declared ones, "vargv" and "...",
        // so the list is longer than the declaration.
        if (p->varargs) {
            params->items.push_back(key("vargv"));
            params->items.push_back(key("..."));
        }
        t->set(key("parameters"), pv);
        t->set(key("varargs"), Value::Int(p->varargs ? 1 : 0));
        Array *defs = NewArray(ss);
        Value dv(defs);
        // The defaults are copied, so a script that changes this array does not change the
        // closure.
        defs->items.assign(c->defaults.begin(), c->defaults.end());
        t->set(key("defparams"), dv);
    } else if (o.tag() == TAG_NATIVECLOSURE) {
        NativeClosure *n = o.native();
        t->set(key("native"), Value::Bool(true));
        t->set(key("name"), n->name);
        t->set(key("paramscheck"), Value::Int(n->nparamscheck));
        if (n->typecheck.empty()) {
            // Null says that no argument types are checked, which differs from a list with entries
            // of -1.
            t->set(key("typecheck"), Value());
        } else {
            Array *tc = NewArray(ss);
            Value tcv(tc);
            for (SQInteger m : n->typecheck)
                tc->items.push_back(Value::Int(m));
            t->set(key("typecheck"), tcv);
        }
    } else {
        return Fail(v, "the object is not a closure");
    }
    v->push(tv);
    return SQ_OK;
}

const SQChar *sqi_generatorstatus(HSQUIRRELVM v, SQInteger idx) {
    Value &o = Slot(v, idx);
    if (o.tag() != TAG_GENERATOR) return nullptr;
    switch (o.generator()->state) {
    case GenState::Suspended: return "suspended";
    case GenState::Running: return "running";
    // Every state other than suspended and running reads as "dead".
    default: return "dead";
    }
}

void sqi_setexecutionbudget(HSQUIRRELVM v, long long steps) {
    // All negative counts become -1, which keeps them apart from 0, the exhausted budget that
    // sq_interrupt also sets.
    v->ss->budget = steps < 0 ? -1 : steps;
}
void sqi_setmaxstringlength(HSQUIRRELVM v, SQInteger bytes) {
    // A negative length lifts the limit to 2147483647, the largest size an SQInteger can report.
    v->ss->maxStringLength = bytes < 0 ? 0x7FFFFFFFu : (uint32_t)bytes;
}
