// The cycle collector. Reference counts free almost everything; what they cannot free are
// cycles. Trial deletion finds them without knowing the roots: an object whose count exceeds
// the references other tracked objects hold on it is referenced from outside (the stack of a
// native, a host handle, the shared state) and so is alive, with everything it reaches.
#include "gc.h"

#include "vm.h"
#include "vm_check.h"

namespace sq {

// Strings are skipped because they hold no references, so they can never be part of a cycle.
template <typename F> static void VisitValue(const Value &v, F &&f) {
    if (v.isRef() && v.tag() != TAG_STRING) f(v.gc());
}

// Must report each counted reference exactly once per count held, because trial deletion subtracts
// one for every call. Reporting an uncounted reference would make a live object look like garbage;
// omitting a counted one leaves its target looking externally held, so it is kept. A new reference
// field on one of these types needs a line here.
template <typename F> void VisitChildren(GCObject *o, F &&f) {
    switch (o->type) {
    case OT_TABLE: {
        Table *t = static_cast<Table *>(o);
        for (uint32_t i = 0; i < t->size; ++i) {
            VisitValue(t->nodes[i].key, f);
            VisitValue(t->nodes[i].val, f);
        }
        if (t->delegate) f(t->delegate);
        break;
    }
    case OT_ARRAY:
        for (const Value &v : static_cast<Array *>(o)->items)
            VisitValue(v, f);
        break;
    case OT_CLOSURE: {
        Closure *c = static_cast<Closure *>(o);
        f(c->proto);
        for (Outer *u : c->outers)
            if (u) f(u);
        for (const Value &v : c->defaults)
            VisitValue(v, f);
        if (c->env) f(c->env);
        if (c->root) f(c->root);
        VisitValue(c->base, f);
        break;
    }
    case OT_NATIVECLOSURE: {
        NativeClosure *c = static_cast<NativeClosure *>(o);
        for (const Value &v : c->outers)
            VisitValue(v, f);
        if (c->env) f(c->env);
        break;
    }
    case OT_FUNCPROTO: {
        FuncProto *p = static_cast<FuncProto *>(o);
        for (const Value &v : p->consts)
            VisitValue(v, f);
        for (FuncProto *c : p->children)
            f(c);
        break;
    }
    case OT_OUTER: VisitValue(static_cast<Outer *>(o)->closed, f); break;
    case OT_CLASS: {
        Class *c = static_cast<Class *>(o);
        if (c->base) f(c->base);
        f(c->members);
        for (auto &m : c->fields) {
            VisitValue(m.val, f);
            VisitValue(m.attrs, f);
        }
        for (auto &m : c->methods) {
            VisitValue(m.val, f);
            VisitValue(m.attrs, f);
        }
        for (auto &m : c->metamethods)
            VisitValue(m, f);
        VisitValue(c->attrs, f);
        VisitValue(c->constructor, f);
        break;
    }
    case OT_INSTANCE: {
        Instance *in = static_cast<Instance *>(o);
        f(in->cls);
        for (uint32_t i = 0; i < in->nfields; ++i)
            VisitValue(in->fields[i], f);
        break;
    }
    case OT_USERDATA:
        if (static_cast<UserData *>(o)->delegate) f(static_cast<UserData *>(o)->delegate);
        break;
    case OT_GENERATOR: {
        Generator *g = static_cast<Generator *>(o);
        VisitValue(g->closure, f);
        for (const Value &v : g->stack)
            VisitValue(v, f);
        break;
    }
    case OT_THREAD: {
        SQVM *t = static_cast<SQVM *>(o);
        for (const Value &v : t->stack)
            VisitValue(v, f);
        // A borrowed frame is left out because it holds no count on its closure; visiting it would
        // subtract a reference that was never added.
        for (const Frame &fr : t->frames)
            if (!fr.borrowed) VisitValue(fr.closure, f);
        VisitValue(t->root, f);
        VisitValue(t->lastError, f);
        VisitValue(t->suspendValue, f);
        VisitValue(t->callSaved, f);
        break;
    }
    default: break;
    }
}

// Wraps the function pointer and its context in a lambda, so callers elsewhere can use the
// traversal without seeing the template.
void ForEachChild(GCObject *o, void (*f)(GCObject *child, void *ctx), void *ctx) {
    VisitChildren(o, [f, ctx](GCObject *c) { f(c, ctx); });
}

// Drops every reference an object holds, leaving it valid but empty. Needs no memory, so that
// the collector and closing the VM work when it has run out.
void ClearObject(SharedState *ss, GCObject *o) {
    switch (o->type) {
    case OT_TABLE: {
        Table *t = static_cast<Table *>(o);
        t->clear();
        t->setDelegate(nullptr);
        break;
    }
    case OT_ARRAY: {
        // The swap empties the array first and the values are released when tmp goes out of scope,
        // so anything that runs during a release finds an empty array, not one half torn down.
        ValueVector tmp;
        tmp.swap(static_cast<Array *>(o)->items);
        break;
    }
    case OT_CLOSURE: {
        Closure *c = static_cast<Closure *>(o);
        // Each slot is nulled before its DecRef, since that call may free the outer and lead back
        // to this closure.
        for (Outer *&u : c->outers)
            if (Outer *dead = u) {
                u = nullptr;
                DecRef(dead);
            }
        c->outers.clear();
        std::vector<Value> d;
        d.swap(c->defaults);
        c->base.setNull();
        break;
    }
    case OT_NATIVECLOSURE: {
        std::vector<Value> d;
        d.swap(static_cast<NativeClosure *>(o)->outers);
        break;
    }
    case OT_FUNCPROTO: {
        std::vector<Value> d;
        d.swap(static_cast<FuncProto *>(o)->consts);
        break;
    }
    case OT_OUTER: static_cast<Outer *>(o)->closed.setNull(); break;
    case OT_CLASS: {
        Class *c = static_cast<Class *>(o);
        // The members move to locals that live until the end of this case, so their values are
        // released only after the class has been emptied and its base dropped.
        std::vector<ClassMember> a, b;
        a.swap(c->fields);
        b.swap(c->methods);
        c->members->clear();
        for (auto &m : c->metamethods)
            m.setNull();
        c->attrs.setNull();
        c->constructor.setNull();
        if (c->base) {
            Class *base = c->base;
            c->base = nullptr;
            DecRef(base);
        }
        break;
    }
    case OT_INSTANCE: {
        Instance *in = static_cast<Instance *>(o);
        for (uint32_t i = 0; i < in->nfields; ++i)
            in->fields[i].setNull();
        break;
    }
    case OT_USERDATA: {
        UserData *u = static_cast<UserData *>(o);
        if (u->delegate) {
            Table *d = u->delegate;
            u->delegate = nullptr;
            DecRef(d);
        }
        break;
    }
    case OT_GENERATOR: {
        Generator *g = static_cast<Generator *>(o);
        std::vector<Value> d;
        d.swap(g->stack);
        g->closure.setNull();
        // With its saved stack gone the generator has nothing to resume, so its state must change
        // along with it.
        g->state = GenState::Dead;
        break;
    }
    case OT_THREAD: {
        SQVM *t = static_cast<SQVM *>(o);
        // The main thread is left untouched, even when it is passed in.
        if (t == ss->mainThread) break;
        // Has to come before the slots are nulled, so that outers still open on this stack are
        // closed over the values the slots hold and not over nulls.
        CloseOuters(t, 0);
        // in place: clearing must not need memory
        for (Value &slot : t->stack)
            slot.setNull();
        t->frames.clear();
        t->traps.clear();
        t->root.setNull();
        t->lastError.setNull();
        t->suspendValue.setNull();
        t->callSaved.setNull();
        t->top = t->apiBase = 0;
        break;
    }
    default: break;
    }
}

// Returns the number of unreachable objects found. Normally they are cleared and released; with
// `resurrect` they are left intact and handed over in an array.
SQInteger CollectGarbage(SharedState *ss, bool resurrect, Value *resurrected) {
    // slots above a thread's top are dead registers; what they still hold is not alive
    std::vector<Value> threads;
    // The threads are gathered first because nulling a slot can free objects and so change the
    // list being walked. Holding each one as a Value keeps it alive through the loop below.
    for (Collectable *o = ss->gcHead.gcnext; o != &ss->gcHead; o = o->gcnext)
        if (o->type == OT_THREAD) threads.push_back(Value(o));
    for (Value &tv : threads) {
        SQVM *t = tv.thread();
        for (size_t i = t->top; i < t->stack.size(); ++i)
            t->stack[i].setNull();
    }
    // These temporary references must go before the counts are copied. Otherwise every thread
    // would show one reference from outside and could never be found to be garbage.
    threads.clear();
    // The raw pointers in here hold no counts, so nothing may be released until the garbage has
    // been picked out.
    std::vector<Collectable *> all;
    for (Collectable *o = ss->gcHead.gcnext; o != &ss->gcHead; o = o->gcnext) {
        o->gcrefs = (int32_t)o->refs;
        o->gcflags = 0;
        all.push_back(o);
    }
    // Afterwards gcrefs is the number of references from outside the tracked objects. Two tables
    // that hold only each other go from 1 to 0 each; if a native also holds the first, it goes
    // from 2 to 1 and becomes a root, and the second is marked through it.
    for (Collectable *o : all)
        VisitChildren(o, [](GCObject *c) {
            if (c->type != OT_STRING) static_cast<Collectable *>(c)->gcrefs--;
        });
    // mark everything reachable from the externally referenced objects
    std::vector<Collectable *> work;
    for (Collectable *o : all)
        if (o->gcrefs > 0) {
            o->gcflags = 1;
            work.push_back(o);
        }
    // An explicit work list replaces recursion, so a long chain of objects cannot exhaust the
    // native stack. The flag is set when an object is pushed, so each is pushed once and cycles
    // end.
    while (!work.empty()) {
        Collectable *o = work.back();
        work.pop_back();
        VisitChildren(o, [&work](GCObject *c) {
            if (c->type == OT_STRING) return;
            Collectable *k = static_cast<Collectable *>(c);
            if (!k->gcflags) {
                k->gcflags = 1;
                work.push_back(k);
            }
        });
    }
    SQ_CHECK_COLOURS(all);
    std::vector<Collectable *> garbage;
    for (Collectable *o : all)
        if (!o->gcflags) garbage.push_back(o);
    // The array is created after the snapshot was taken, so it is not among the objects being
    // judged. When there is no garbage, `*resurrected` gets a default Value in place of an empty
    // array.
    if (resurrect) {
        Array *a = NewArray(ss);
        Value av(a);
        for (Collectable *o : garbage)
            a->items.push_back(Value(o));
        if (resurrected) *resurrected = garbage.empty() ? Value() : av;
        return (SQInteger)garbage.size();
    }
    // Clearing one object drops its counts on others and could free them while they are still
    // waiting in the list. The extra reference keeps every pointer valid until all have been
    // cleared: for two tables holding each other, both counts go from 1 to 2, clearing brings them
    // back to 1, and the last loop brings them to 0.
    for (Collectable *o : garbage)
        AddRef(o);
    for (Collectable *o : garbage)
        ClearObject(ss, o);
    SQInteger n = (SQInteger)garbage.size();
    for (Collectable *o : garbage)
        DecRef(o);
    return n;
}

} // namespace sq
