// The checking build's invariants; see vm_check.h.
#include "vm_check.h"

#include "check.h"
#include "gc.h"

namespace sq {

void CheckValue(const Value &x) {
    const Tag t = x.tag();
    SQ_ASSERT(t < TAG_COUNT);
    switch (t) {
    case TAG_NULL: SQ_ASSERT(x._bits == 0); return;
    case TAG_BOOL: SQ_ASSERT((x._bits & kPayloadMask) <= 1); return;
    case TAG_INTEGER:
    case TAG_FLOAT: SQ_ASSERT((x._bits & kPayloadMask) >> 32 == 0); return;
    case TAG_USERPOINTER: return;
    default: break;
    }
    const GCObject *o = x.gc();
    SQ_ASSERT(o != nullptr);
    SQ_ASSERT(o->refs > 0);
    SQ_ASSERT(TagOf(o->type) == t);
}

// The frame below a frame the loop pushed is the script frame that called it.
static void CheckLinks(const SQVM *v, const Frame &f) {
    SQ_ASSERT(f.target < v->stack.size());
    if (f.generator) SQ_ASSERT(f.generator->state == GenState::Running);
    if (f.entry) return;
    SQ_ASSERT(v->frames.size() >= 2);
    const Frame &caller = v->frames[v->frames.size() - 2];
    SQ_ASSERT(caller.closure.tag() == TAG_CLOSURE);
    const FuncProto *cp = caller.closure.closure()->proto;
    SQ_ASSERT(caller.base < f.base);
    SQ_ASSERT(f.target >= caller.base && f.target < caller.base + cp->stackSize);
    SQ_ASSERT(caller.ip > cp->code.data() && caller.ip <= cp->code.data() + cp->code.size());
}

void CheckStep(SQVM *v, StepCheck &last, const Instr *next, const Value *R, const Value *K) {
    SQ_ASSERT(!v->frames.empty());
    const Frame &f = v->frames.back();
    SQ_ASSERT(f.closure.tag() == TAG_CLOSURE);
    const Closure *cl = f.closure.closure();
    const FuncProto *p = cl->proto;
    const Instr *code = p->code.data();
    // the loop's cached view is the top frame's
    SQ_ASSERT(next >= code && next < code + p->code.size());
    SQ_ASSERT(K == p->consts.data());
    // stack bounds: the frame's registers lie below the top, inside the stack
    SQ_ASSERT(f.base + p->stackSize <= v->stack.size());
    SQ_ASSERT(R == v->stack.data() + f.base);
    SQ_ASSERT(f.base + p->stackSize <= v->top && v->top <= v->stack.size());
    CheckLinks(v, f);
    if (!v->traps.empty()) SQ_ASSERT(v->traps.back().frame < v->frames.size());
    // open outers are listed from the highest slot down, all inside live frames
    if (const Outer *o = v->openOuters) {
        SQ_ASSERT(o->thread == v && o->slot < v->top);
        if (o->nextOpen) SQ_ASSERT(o->nextOpen->slot < o->slot);
    }
    // the value the last instruction wrote: in the same frame, or a call's result on return
    const Instr *wrote = nullptr;
    if (last.ins && last.depth == v->frames.size() && last.base == f.base && last.closure == cl)
        wrote = last.ins;
    else if (next > code)
        wrote = next - 1;
    if (wrote && kOpInfo[wrote->op].writes != Writes::No && wrote->a < p->stackSize)
        CheckValue(R[wrote->a]);
    last.ins = next;
    last.depth = v->frames.size();
    last.base = f.base;
    last.closure = cl;
}

void CheckColours(const std::vector<Collectable *> &all) {
    for (const Collectable *o : all) {
        SQ_ASSERT(o->gcflags <= 1);
        // more references from tracked objects than the count holds: a reference not counted
        SQ_ASSERT(o->gcrefs >= 0);
        // white is garbage: referenced only from other tracked objects
        SQ_ASSERT(o->gcflags == 1 || o->gcrefs == 0);
        if (o->gcflags == 1) {
            ForEachChild(
                const_cast<Collectable *>(o),
                [](GCObject *c, void *) {
                    if (c->type != OT_STRING)
                        SQ_ASSERT(static_cast<Collectable *>(c)->gcflags == 1);
                },
                nullptr);
        }
    }
}

} // namespace sq
