// Object lifetimes: creation, interned strings, the Lua-4-style table, iterative release.
#include "objects.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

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
    switch (key._type) {
    case OT_STRING: return reinterpret_cast<String *>(key._unVal.pRefCounted)->hash;
    case OT_INTEGER:
    case OT_BOOL: return (uint32_t)key._unVal.nInteger;
    case OT_FLOAT: {
        float f = key._unVal.fFloat;
        // truncation of values outside the int range gives x86's integer indefinite
        if (!(f >= -2147483648.0f && f < 2147483648.0f)) return 0x80000000u;
        return (uint32_t)(int32_t)f;
    }
    default: return (uint32_t)((uintptr_t)key._unVal.pRefCounted >> 3);
    }
}

// ---- shared state and strings ----

SharedState::SharedState() {
    strings.assign(256, StringSlot{0, nullptr});
    gcHead.gcnext = gcHead.gcprev = &gcHead;
}

SharedState::~SharedState() {}

// The intern table is open-addressed with the hashes beside the pointers, so a lookup touches
// a string's memory only when its hash matches.
String *SharedState::intern(const char *s, uint32_t len) {
    uint32_t h = HashBytes(s, len);
    uint32_t mask = (uint32_t)strings.size() - 1;
    uint32_t i = h & mask;
    for (; strings[i].str; i = (i + 1) & mask) {
        String *p = strings[i].str;
        if (strings[i].hash == h && p->len == len && std::memcmp(p->data, s, len) == 0) return p;
    }
    // grow before inserting, so that running out of memory leaves the table as it was
    if ((stringCount + 1) * 4 > strings.size() * 3) {
        std::vector<StringSlot> bigger(strings.size() * 2, StringSlot{0, nullptr});
        uint32_t bmask = (uint32_t)bigger.size() - 1;
        for (const StringSlot &slot : strings) {
            if (!slot.str) continue;
            uint32_t j = slot.hash & bmask;
            while (bigger[j].str)
                j = (j + 1) & bmask;
            bigger[j] = slot;
        }
        strings.swap(bigger);
        mask = bmask;
        i = h & mask;
        while (strings[i].str)
            i = (i + 1) & mask;
    }
    // through operator new, so that a replaced allocator sees strings too
    void *mem = ::operator new(sizeof(String) + len);
    String *str = new (mem) String();
    str->len = len;
    str->hash = h;
    std::memcpy(str->data, s, len);
    str->data[len] = 0;
    str->owner = this;
    strings[i] = StringSlot{h, str};
    ++stringCount;
    return str;
}

void SharedState::removeString(String *s) {
    uint32_t mask = (uint32_t)strings.size() - 1;
    uint32_t i = s->hash & mask;
    while (strings[i].str && strings[i].str != s)
        i = (i + 1) & mask;
    if (!strings[i].str) return;
    // backward-shift deletion keeps every probe run unbroken
    uint32_t j = i;
    for (;;) {
        j = (j + 1) & mask;
        if (!strings[j].str) break;
        uint32_t k = strings[j].hash & mask;
        bool movable = i <= j ? (k <= i || k > j) : (k <= i && k > j);
        if (movable) {
            strings[i] = strings[j];
            i = j;
        }
    }
    strings[i] = StringSlot{0, nullptr};
    --stringCount;
}

// ---- tracking and release ----

// Objects whose count reached zero, waiting to be destroyed (a worklist, not a state).
static thread_local GCObject *t_pending = nullptr;
static thread_local bool t_draining = false;

void TrackObject(SharedState *ss, GCObject *o) {
    o->gcnext = ss->gcHead.gcnext;
    o->gcprev = &ss->gcHead;
    ss->gcHead.gcnext->gcprev = o;
    ss->gcHead.gcnext = o;
}

static void Untrack(GCObject *o) {
    if (!o->gcnext) return;
    o->gcprev->gcnext = o->gcnext;
    o->gcnext->gcprev = o->gcprev;
    o->gcnext = o->gcprev = nullptr;
}

static void DestroyObject(GCObject *o) {
    if (o->weak) {
        o->weak->target._type = OT_NULL;
        o->weak->target._unVal.pRefCounted = nullptr;
        o->weak = nullptr;
    }
    switch (o->type) {
    case OT_STRING: {
        String *s = static_cast<String *>(o);
        if (s->owner) s->owner->removeString(s);
        s->~String();
        ::operator delete(s);
        return;
    }
    case OT_TABLE: delete static_cast<Table *>(o); return;
    case OT_ARRAY: delete static_cast<Array *>(o); return;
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
        GCObject *p = t_pending;
        t_pending = p->gcnext;
        p->gcnext = nullptr;
        DestroyObject(p);
    }
    t_draining = false;
}

// Objects whose count reaches zero queue up and are destroyed in a loop, so freeing a long
// chain never recurses on the native stack.
void ReleaseObject(GCObject *o) {
    if (o->type != OT_STRING) Untrack(o);
    o->gcnext = t_pending;
    t_pending = o;
    if (!t_draining) DrainPending();
}

// Objects released while it lives are destroyed when it ends, so that whatever is being
// emptied is consistent again before any destructor or release hook runs.
struct DeferredRelease {
    bool outermost = !t_draining;
    DeferredRelease() { t_draining = true; }
    ~DeferredRelease() {
        if (outermost) DrainPending();
    }
};

// ---- table ----

Table::~Table() {
    delete[] nodes;
    if (delegate) DecRef(delegate);
}

void Table::init(uint32_t capacity) {
    uint32_t sz = 4;
    while (sz < capacity)
        sz <<= 1;
    delete[] nodes;
    nodes = new Node[sz];
    size = sz;
    used = 0;
    firstfree = &nodes[sz - 1];
}

Table::Node *Table::find(const SQObject &key) const {
    if (key._type == OT_STRING)
        return findString(reinterpret_cast<const String *>(key._unVal.pRefCounted));
    if (key._type == OT_NULL) return nullptr;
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
    insertNew(key, val);
}

void Table::insertNew(const SQObject &key, const SQObject &val) {
    Node *mp = mainPosition(key);
    if (!mp->key.isNull() && (!firstfree->key.isNull() || firstfree->next)) {
        // the growth after the last insertion ran out of memory: grow before changing anything
        rehash(used >= size - size / 4 ? size * 2 : size);
        insertNew(key, val);
        return;
    }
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
    n->key = Value(key);
    n->val = Value(val);
    ++used;
    for (;;) {
        if (firstfree->key.isNull() && firstfree->next == nullptr) return;
        if (firstfree == nodes) break;
        --firstfree;
    }
    rehash(used >= size - size / 4 ? size * 2 : size);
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
        if (!old[i].key.isNull()) insertNew(old[i].key, old[i].val);
    delete[] old;
}

bool Table::remove(const SQObject &key) {
    Node *n = find(key);
    if (!n) return false;
    Value k = std::move(n->key);
    Value v = std::move(n->val);
    n->key.setNull();
    n->val.setNull();
    --used;
    if (size > 4 && used <= size / 4) {
        try {
            rehash(size / 2);
        } catch (std::bad_alloc &) {
            // shrinking only saves memory; the table is whole without it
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

Table *Table::cloneTable(SharedState *ss) const {
    Table *t = NewTable(ss, size);
    for (uint32_t i = 0; i < size; ++i)
        if (!nodes[i].key.isNull()) t->set(nodes[i].key, nodes[i].val);
    if (delegate) t->setDelegate(delegate);
    return t;
}

void Table::setDelegate(Table *d) {
    if (d) AddRef(d);
    Table *old = delegate;
    delegate = d;
    if (old) DecRef(old);
}

// ---- other objects ----

FuncProto::FuncProto() : GCObject(OT_FUNCPROTO) {}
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

Closure::Closure(FuncProto *p) : GCObject(OT_CLOSURE), proto(p) {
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

Class::Class() : GCObject(OT_CLASS), members(nullptr) {}
Class::~Class() {
    if (base) DecRef(base);
    if (members) DecRef(members);
}

Instance::Instance(Class *c) : GCObject(OT_INSTANCE), cls(c) {
    nfields = (uint32_t)c->fields.size();
    fields = new Value[nfields ? nfields : 1];
    AddRef(c); // after the allocation: a constructor that throws runs no destructor
    for (uint32_t i = 0; i < nfields; ++i)
        fields[i] = c->fields[i].val;
}

Instance::~Instance() {
    if (hook) {
        SQRELEASEHOOK h = hook;
        hook = nullptr;
        h(up, udsize);
    }
    std::free(userData);
    delete[] fields;
    DecRef(cls);
}

WeakRef::~WeakRef() {
    if (ISREFCOUNTED(target._type) && target._unVal.pRefCounted)
        target._unVal.pRefCounted->weak = nullptr;
}

UserData::~UserData() {
    if (hook) hook(data, size);
    if (delegate) DecRef(delegate);
    std::free(data);
}

// The constructors below hold the new object in a unique_ptr until it is tracked, so running
// out of memory half-way frees it.
Table *NewTable(SharedState *ss, uint32_t capacity) {
    std::unique_ptr<Table> t(new Table());
    t->init(capacity);
    TrackObject(ss, t.get());
    return t.release();
}

Array *NewArray(SharedState *ss, uint32_t size) {
    std::unique_ptr<Array> a(new Array());
    a->items.resize(size);
    TrackObject(ss, a.get());
    return a.release();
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
    Instance *i = new Instance(c);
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
    if (target->weak) return target->weak;
    WeakRef *w = new WeakRef();
    w->target._type = target->type;
    w->target._unVal.pRefCounted = target;
    target->weak = w;
    TrackObject(ss, w);
    return w;
}

Value WeakRefTarget(const WeakRef *w) {
    if (w->target._type == OT_NULL) return Value();
    return Value(w->target);
}

Value MakeWeakRef(SharedState *ss, const Value &v) {
    if (!v.isRef()) return v;
    return Value(GetWeakRef(ss, v.gc()));
}

} // namespace sq
