// Object lifetimes: creation, interned strings, the Lua-4-style table, iterative release.
#include "objects.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "blocks.h"
#include "check.h"
#include "opcodes.h"
#include "state.h"

namespace sq {

// ---- hashing ----

uint32_t HashBytes(const char *s, uint32_t len) {
    uint32_t h = len;
    uint32_t step = (len >> 5) + 1;
    for (uint32_t i = len; i >= step; i -= step) {
        uint32_t c = (uint32_t)(uint16_t)(int16_t)(signed char)s[i - 1];
        h = h ^ ((h << 5) + (h >> 2) + c);
    }
    return h;
}

uint32_t HashValue(const SQObject &key) {
    const Value &k = AsValue(key);
    switch (k.tag()) {
    case TAG_STRING: return k.str()->hash;
    case TAG_INTEGER:
    case TAG_BOOL: return uint32_t(k._bits);
    case TAG_FLOAT: {
        float f = k.f();
        // truncation of values outside the int range gives x86's integer indefinite
        if (!(f >= -2147483648.0f && f < 2147483648.0f)) return 0x80000000u;
        return (uint32_t)(int32_t)f;
    }
    default: return (uint32_t)((k._bits & kPayloadMask) >> 3);
    }
}

// ---- shared state and strings ----

SharedState::SharedState() {
    strings.assign(256, StringSlot{});
    gcHead.gcnext = gcHead.gcprev = &gcHead;
}

SharedState::~SharedState() {
    FlushBlocks();
}

// A string's block: its fields, its bytes and the NUL after them (at least the whole struct).
static size_t StringBytes(uint32_t len) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    const size_t header = offsetof(String, data);
#pragma GCC diagnostic pop
    return std::max(sizeof(String), header + len + 1);
}

static String *AllocString(uint32_t len) {
    void *mem = AllocBlock(StringBytes(len));
    String *str = new (mem) String();
    str->len = len;
    str->data[len] = 0;
    return str;
}

static void FreeString(String *s) {
    const size_t size = StringBytes(s->len);
    s->~String();
    FreeBlock(s, size);
}

// The interned string with these bytes, or null with *slot at the place it would take: the
// first removed one on its probe, or the unused one that ends the probe.
String *SharedState::findString(const char *s, uint32_t len, uint32_t h, uint32_t *slot) const {
    uint32_t mask = (uint32_t)strings.size() - 1;
    uint32_t i = h & mask;
    uint32_t removed = UINT32_MAX;
    for (; !strings[i].unused(); i = (i + 1) & mask) {
        if (!strings[i].bits) {
            if (removed == UINT32_MAX) removed = i;
            continue;
        }
        if (strings[i].hash != h) continue;
        String *p = strings[i].str();
        if (p->len == len && std::memcmp(p->data, s, len) == 0) return p;
    }
    *slot = removed == UINT32_MAX ? i : removed;
    return nullptr;
}

// Rebuilds the table when one more string would fill it too far (removed places count):
// twice as large when the strings alone fill two fifths of it, else at its size without the
// removed places. Returns the place for h.
uint32_t SharedState::makeRoom(uint32_t h, uint32_t slot) {
    if (!strings[slot].unused()) return slot; // a removed place: the probes do not lengthen
    if ((stringSlotsUsed + 1) * 5 <= strings.size() * 4) return slot; // up to 4/5
    const size_t size =
        (stringCount + 1) * 5 > strings.size() * 2 ? strings.size() * 2 : strings.size();
    std::vector<StringSlot> fresh(size, StringSlot{});
    uint32_t mask = (uint32_t)fresh.size() - 1;
    for (const StringSlot &old : strings) {
        if (!old.bits) continue;
        uint32_t j = old.hash & mask;
        while (fresh[j].bits)
            j = (j + 1) & mask;
        fresh[j] = old;
        old.str()->slot = j;
    }
    strings.swap(fresh);
    stringSlotsUsed = stringCount;
    uint32_t i = h & mask;
    while (strings[i].bits)
        i = (i + 1) & mask;
    return i;
}

String *SharedState::addString(String *str, uint32_t h, uint32_t slot) {
    str->hash = h;
    str->owner = this;
    str->slot = slot;
    if (strings[slot].unused()) ++stringSlotsUsed;
    strings[slot] = StringSlot::Of(str, h);
    ++stringCount;
    return str;
}

String *SharedState::intern(const char *s, uint32_t len) {
    uint32_t h = HashBytes(s, len), i;
    if (String *p = findString(s, len, h, &i)) return p;
    // grow before inserting, so that running out of memory leaves the table as it was
    i = makeRoom(h, i);
    String *str = AllocString(len);
    std::memcpy(str->data, s, len);
    return addString(str, h, i);
}

String *SharedState::internJoin(const char *a, uint32_t la, const char *b, uint32_t lb) {
    const uint32_t len = la + lb;
    if (len <= 256) {
        char buf[256];
        std::memcpy(buf, a, la);
        std::memcpy(buf + la, b, lb);
        return intern(buf, len);
    }
    // a long result is built where it will live, so it is never copied
    String *str = AllocString(len);
    std::memcpy(str->data, a, la);
    std::memcpy(str->data + la, b, lb);
    uint32_t h = HashBytes(str->data, len), i;
    if (String *p = findString(str->data, len, h, &i)) {
        FreeString(str);
        return p;
    }
    try {
        i = makeRoom(h, i);
    } catch (...) {
        FreeString(str);
        throw;
    }
    return addString(str, h, i);
}

// A removed string leaves a marked place: its own slot says where, so the table is written
// and not read (the read of a large table is what costs).
void SharedState::removeString(String *s) {
    SQ_ASSERT(s->slot < strings.size() && strings[s->slot].str() == s);
    strings[s->slot] = StringSlot{0, 1};
    --stringCount;
}

// ---- tracking and release ----

// Objects whose count reached zero, waiting to be destroyed (a worklist, not a state).
static thread_local Collectable *t_pending = nullptr;
static thread_local bool t_draining = false;
// Containers found dead while a dead object goes are destroyed at once, to this nesting depth,
// while they are still in the cache; queued, they would wait behind every sibling.
static thread_local int t_inlineDepth = 0;
constexpr int kInlineDepthLimit = 32;

void TrackObject(SharedState *ss, Collectable *o) {
    o->gcnext = ss->gcHead.gcnext;
    o->gcprev = &ss->gcHead;
    ss->gcHead.gcnext->gcprev = o;
    ss->gcHead.gcnext = o;
}

static void Untrack(Collectable *o) {
    if (!o->gcnext) return;
    o->gcprev->gcnext = o->gcnext;
    o->gcnext->gcprev = o->gcprev;
    o->gcnext = o->gcprev = nullptr;
}

// An object's one weak reference: collectables carry it, strings find it in their state.
static WeakRef *FindWeak(GCObject *o) {
    if (o->type != OT_STRING) return static_cast<Collectable *>(o)->weak;
    const String *s = static_cast<String *>(o);
    if (!s->owner || s->owner->stringWeaks.empty()) return nullptr;
    auto it = s->owner->stringWeaks.find(s);
    return it == s->owner->stringWeaks.end() ? nullptr : it->second;
}

static void SetWeak(GCObject *o, WeakRef *w) {
    if (o->type != OT_STRING) {
        static_cast<Collectable *>(o)->weak = w;
        return;
    }
    String *s = static_cast<String *>(o);
    if (!s->owner) return;
    if (w)
        s->owner->stringWeaks[s] = w;
    else
        s->owner->stringWeaks.erase(s);
}

// Releases values in place, asking for the objects a few places ahead while the current one
// goes: releasing a large container is a walk over objects no cache holds any more.
// Only for a dead container: what its values free is queued or goes at once.
static void ReleaseAhead(Value *values, size_t n) {
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && values[i + kAhead].isRef())
            __builtin_prefetch(values[i + kAhead].gc(), 1);
        values[i].setNull();
    }
}

static void DestroyObject(GCObject *o) {
    if (WeakRef *w = FindWeak(o)) {
        w->target._bits = 0;
        SetWeak(o, nullptr);
    }
    switch (o->type) {
    case OT_STRING: {
        String *s = static_cast<String *>(o);
        if (s->owner) s->owner->removeString(s);
        FreeString(s);
        return;
    }
    case OT_TABLE: DeleteTable(static_cast<Table *>(o)); return;
    case OT_ARRAY: {
        Array *a = static_cast<Array *>(o);
        ReleaseAhead(a->items.data(), a->items.size());
        a->~Array();
        FreeBlock(a, sizeof(Array));
        return;
    }
    case OT_CLOSURE: delete static_cast<Closure *>(o); return;
    case OT_NATIVECLOSURE: delete static_cast<NativeClosure *>(o); return;
    case OT_FUNCPROTO: delete static_cast<FuncProto *>(o); return;
    case OT_OUTER: delete static_cast<Outer *>(o); return;
    case OT_CLASS: delete static_cast<Class *>(o); return;
    case OT_INSTANCE: delete static_cast<Instance *>(o); return;
    case OT_WEAKREF: delete static_cast<WeakRef *>(o); return;
    case OT_USERDATA: delete static_cast<UserData *>(o); return;
    case OT_GENERATOR: delete static_cast<Generator *>(o); return;
    case OT_THREAD: delete static_cast<SQVM *>(o); return;
    default: return;
    }
}

static void DrainPending() {
    t_draining = true;
    while (t_pending) {
        Collectable *p = t_pending;
        t_pending = p->gcnext;
        p->gcnext = nullptr;
        ++t_inlineDepth;
        DestroyObject(p);
        --t_inlineDepth;
    }
    t_draining = false;
}

// Objects whose count reaches zero queue up and are destroyed in a loop, so freeing a long
// chain never recurses on the native stack. Strings hold nothing, so they go at once.
void ReleaseObject(GCObject *g) {
    if (g->type == OT_STRING) {
        DestroyObject(g);
        return;
    }
    Collectable *o = static_cast<Collectable *>(g);
    Untrack(o);
    // tables and arrays run no hooks when they go, so nothing can see the half-freed parent
    if (t_inlineDepth > 0 && t_inlineDepth < kInlineDepthLimit &&
        (o->type == OT_TABLE || o->type == OT_ARRAY)) {
        ++t_inlineDepth;
        DestroyObject(o);
        --t_inlineDepth;
        return;
    }
    o->gcnext = t_pending;
    t_pending = o;
    if (!t_draining) DrainPending();
}

// Objects released while it lives are destroyed when it ends, so that whatever is being
// emptied is consistent again before any destructor or release hook runs.
struct DeferredRelease {
    bool outermost = !t_draining;
    int inlineDepth = t_inlineDepth; // what is emptied here is alive: nothing goes inline
    DeferredRelease() {
        t_draining = true;
        t_inlineDepth = 0;
    }
    ~DeferredRelease() {
        t_inlineDepth = inlineDepth;
        if (outermost) DrainPending();
    }
};

// ---- table ----

Table::~Table() {
    freeNodes(nodes, size);
    if (delegate) {
        --delegate->delegateUses;
        DecRef(delegate);
    }
}

// The first node array lives in the table's own block and goes with it.
void Table::freeNodes(Node *n, uint32_t count) {
    // the values' objects are asked for together, so that their misses overlap
    for (uint32_t i = 0; i < count; ++i)
        if (n[i].val.isRef()) __builtin_prefetch(n[i].val.gc(), 1);
    if (n != firstNodes()) {
        delete[] n;
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        n[i].~Node();
}

Table::Node *Table::find(const SQObject &key) const {
    if (AsValue(key).isString()) return findString(AsValue(key).str());
    if (AsValue(key).isNull()) return nullptr;
    Node *n = mainPosition(key);
    do {
        if (SameObject(n->key, key)) return n;
        n = n->next;
    } while (n);
    return nullptr;
}

void Table::set(const SQObject &key, const SQObject &val) {
    Node *n = find(key);
    if (n) {
        n->val = Value(val);
        return;
    }
    insertNew(Value(key), Value(val));
}

void Table::set(Value &&key, Value &&val) {
    Node *n = find(key);
    if (n) {
        n->val = std::move(val);
        return;
    }
    insertNew(std::move(key), std::move(val));
}

void Table::insertNew(Value key, Value val) {
    if (!mainPosition(key)->key.isNull() && (!firstfree->key.isNull() || firstfree->next)) {
        // the growth after the last insertion ran out of memory: grow before changing anything
        rehash(fitSize());
        insertNew(std::move(key), std::move(val));
        return;
    }
    Node *n = claimNode(key);
    n->key = std::move(key);
    n->val = std::move(val);
    nodeFilled();
}

Table::Node *Table::claimNode(const SQObject &key) {
    Node *mp = mainPosition(key);
    Node *n = mp;
    if (!mp->key.isNull()) {
        Node *freeNode = firstfree;
        Node *othern = mainPosition(mp->key);
        if (othern != mp) {
            // the occupant is not in its main position: move it to the free node
            while (othern->next != mp)
                othern = othern->next;
            othern->next = freeNode;
            freeNode->key = std::move(mp->key);
            freeNode->val = std::move(mp->val);
            freeNode->next = mp->next;
            mp->key.setNull();
            mp->val.setNull();
            mp->next = nullptr;
        } else {
            freeNode->next = mp->next;
            mp->next = freeNode;
            n = freeNode;
        }
    }
    return n;
}

bool Table::advanceFree() {
    for (;;) {
        if (firstfree->key.isNull() && firstfree->next == nullptr) return true;
        if (firstfree == nodes) return false;
        --firstfree;
    }
}

void Table::nodeFilled() {
    ++used;
    if (!advanceFree()) rehash(fitSize());
}

// The size a rehash picks: iteration order follows it, so it is the reference's rule.
uint32_t Table::fitSize() const {
    if (used >= size - size / 4) return size * 2;
    if (used <= size / 4 && size > 4) return size / 2;
    return size;
}

void Table::rehash(uint32_t newSize) {
    Node *old = nodes;
    uint32_t oldSize = size;
    if (newSize < 4) newSize = 4;
    nodes = new Node[newSize];
    size = newSize;
    used = 0;
    firstfree = &nodes[newSize - 1];
    for (uint32_t i = 0; i < oldSize; ++i)
        if (!old[i].key.isNull()) {
            Node *n = claimNode(old[i].key);
            n->key = std::move(old[i].key);
            n->val = std::move(old[i].val);
            ++used;
            advanceFree(); // the new array has room for every old node
        }
    freeNodes(old, oldSize);
}

bool Table::remove(const SQObject &key) {
    Node *n = find(key);
    if (!n) return false;
    Value k = std::move(n->key);
    Value v = std::move(n->val);
    n->key.setNull();
    n->val.setNull();
    --used;
    // a removal resizes a table that is still at least 3/4 full or down to 1/4
    if (fitSize() != size) {
        try {
            rehash(fitSize());
        } catch (std::bad_alloc &) {
            // only the layout changes; the table is whole without it
        }
    }
    return true;
}

// In place, needing no memory: the collector and closing the VM clear tables.
void Table::clear() {
    DeferredRelease defer; // values die after the table is consistent again
    for (uint32_t i = 0; i < size; ++i) {
        nodes[i].key.setNull();
        nodes[i].val.setNull();
        nodes[i].next = nullptr;
    }
    used = 0;
    firstfree = &nodes[size - 1];
}

void Table::clearAndShrink() {
    clear();
    if (fitSize() == size) return;
    try {
        rehash(fitSize());
    } catch (std::bad_alloc &) {
        // only the layout changes; the cleared table works at its old size
    }
}

Table *Table::cloneTable(SharedState *ss) const {
    Table *t = NewTable(ss, size);
    for (uint32_t i = 0; i < size; ++i)
        if (!nodes[i].key.isNull()) t->set(nodes[i].key, nodes[i].val);
    if (delegate) t->setDelegate(delegate);
    return t;
}

void Table::setDelegate(Table *d) {
    if (d) {
        AddRef(d);
        ++d->delegateUses;
    }
    Table *old = delegate;
    delegate = d;
    if (old) {
        --old->delegateUses;
        DecRef(old);
    }
}

// ---- other objects ----

FuncProto::FuncProto() : Collectable(OT_FUNCPROTO) {}
FuncProto::~FuncProto() {
    for (FuncProto *c : children)
        DecRef(c);
}

int FuncProto::lineAt(uint32_t pc) const {
    int line = lines.empty() ? -1 : lines[0].line;
    for (const LineInfo &li : lines) {
        if (li.pc > pc) break;
        line = li.line;
    }
    return line;
}

Closure::Closure(FuncProto *p) : Collectable(OT_CLOSURE), proto(p) {
    AddRef(p);
}
Closure::~Closure() {
    for (Outer *o : outers)
        if (o) DecRef(o);
    if (env) DecRef(env);
    if (root) DecRef(root);
    DecRef(proto);
}

NativeClosure::~NativeClosure() {
    if (env) DecRef(env);
}

Class::Class() : Collectable(OT_CLASS), members(nullptr) {
    static std::atomic<uint64_t> next{1};
    uid = next.fetch_add(1, std::memory_order_relaxed);
}
Class::~Class() {
    if (base) DecRef(base);
    if (members) DecRef(members);
}

Instance::Instance(Class *c) : Collectable(OT_INSTANCE), cls(c), classUid(c->uid) {
    nfields = (uint32_t)c->fields.size();
    fields = reinterpret_cast<Value *>(this + 1);
    AddRef(c);
    for (uint32_t i = 0; i < nfields; ++i)
        new (&fields[i]) Value(c->fields[i].val);
}

Instance::~Instance() {
    if (hook) {
        SQRELEASEHOOK h = hook;
        hook = nullptr;
        h(up, udsize);
    }
    std::free(userData);
    for (uint32_t i = 0; i < nfields; ++i)
        fields[i].~Value();
    DecRef(cls);
}

WeakRef::~WeakRef() {
    if (AsValue(target).isRef() && AsValue(target).gc()) SetWeak(AsValue(target).gc(), nullptr);
}

UserData::~UserData() {
    if (hook) hook(data, size);
    if (delegate) DecRef(delegate);
    std::free(data);
}

// The constructors below hold the new object in a unique_ptr until it is tracked, so running
// out of memory half-way frees it.
Table *NewTable(SharedState *ss, uint32_t capacity) {
    uint32_t sz = 4;
    while (sz < capacity)
        sz <<= 1;
    static_assert(sizeof(Table) % alignof(Table::Node) == 0);
    Table *t = new (AllocBlock(sizeof(Table) + sz * sizeof(Table::Node))) Table();
    t->nodes = t->firstNodes();
    for (uint32_t i = 0; i < sz; ++i)
        new (&t->nodes[i]) Table::Node();
    t->size = t->firstSize = sz;
    t->firstfree = &t->nodes[sz - 1];
    TrackObject(ss, t);
    return t;
}

void DeleteTable(Table *t) {
    const size_t size = sizeof(Table) + t->firstSize * sizeof(Table::Node);
    t->~Table();
    FreeBlock(t, size);
}

Array *NewArray(SharedState *ss, uint32_t size) {
    Array *a = new (AllocBlock(sizeof(Array))) Array();
    try {
        a->items.resize(size);
    } catch (...) {
        a->~Array();
        FreeBlock(a, sizeof(Array));
        throw;
    }
    TrackObject(ss, a);
    return a;
}

Class *NewClass(SharedState *ss, Class *base) {
    std::unique_ptr<Class> c(new Class());
    c->members = NewTable(ss);
    AddRef(c->members);
    if (base) {
        AddRef(base);
        c->base = base;
        Table *bm = base->members;
        for (uint32_t i = 0; i < bm->size; ++i)
            if (!bm->nodes[i].key.isNull()) c->members->set(bm->nodes[i].key, bm->nodes[i].val);
        c->fields = base->fields;
        c->methods = base->methods;
        for (int i = 0; i < MT_LAST; ++i)
            c->metamethods[i] = base->metamethods[i];
        c->constructor = base->constructor;
        c->typetag = base->typetag;
        c->udsize = base->udsize;
        c->hook = base->hook;
    }
    TrackObject(ss, c.get());
    return c.release();
}

Instance *NewInstance(SharedState *ss, Class *c) {
    static_assert(sizeof(Instance) % alignof(Value) == 0);
    void *block = ::operator new(sizeof(Instance) + c->fields.size() * sizeof(Value));
    Instance *i = new (block) Instance(c);
    i->udsize = c->udsize;
    if (c->udsize > 0) {
        i->userData = std::calloc(1, (size_t)c->udsize);
        if (!i->userData) {
            delete i;
            throw std::bad_alloc();
        }
        i->up = i->userData;
    }
    i->hook = c->hook;
    TrackObject(ss, i);
    return i;
}

Closure *NewClosure(SharedState *ss, FuncProto *p, Table *root) {
    std::unique_ptr<Closure> c(new Closure(p));
    c->outers.assign(p->outers.size(), nullptr);
    if (root) {
        c->root = GetWeakRef(ss, root);
        AddRef(c->root);
    }
    TrackObject(ss, c.get());
    return c.release();
}

NativeClosure *NewNativeClosure(SharedState *ss, SQFUNCTION f) {
    NativeClosure *c = new NativeClosure(f);
    TrackObject(ss, c);
    return c;
}

Generator *NewGenerator(SharedState *ss, const Value &closure) {
    Generator *g = new Generator();
    g->closure = closure;
    TrackObject(ss, g);
    return g;
}

UserData *NewUserData(SharedState *ss, SQInteger size) {
    UserData *u = new UserData();
    u->size = size;
    u->data = std::calloc(1, size > 0 ? (size_t)size : 1);
    if (!u->data) {
        delete u;
        throw std::bad_alloc();
    }
    TrackObject(ss, u);
    return u;
}

FuncProto *NewProto(SharedState *ss) {
    FuncProto *p = new FuncProto();
    TrackObject(ss, p);
    return p;
}

WeakRef *GetWeakRef(SharedState *ss, GCObject *target) {
    if (WeakRef *w = FindWeak(target)) return w;
    std::unique_ptr<WeakRef> w(new WeakRef());
    if (target->type == OT_STRING && static_cast<String *>(target)->owner)
        ss->stringWeaks.try_emplace(static_cast<String *>(target), nullptr); // may throw: first
    w->target._bits = TagBitsOf(target->type) | reinterpret_cast<uintptr_t>(target);
    SetWeak(target, w.get());
    TrackObject(ss, w.get());
    return w.release();
}

Value WeakRefTarget(const WeakRef *w) {
    if (AsValue(w->target).isNull()) return Value();
    return Value(w->target);
}

Value MakeWeakRef(SharedState *ss, const Value &v) {
    if (!v.isRef()) return v;
    return Value(GetWeakRef(ss, v.gc()));
}

} // namespace sq
