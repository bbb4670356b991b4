// The heap object types of the VM.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "blocks.h"
#include "value.h"

namespace sq {

struct SharedState;

// Immutable, interned byte string; data is NUL-terminated for the C interface.
struct String : GCObject {
    SharedState *owner = nullptr;
    uint32_t len = 0;
    uint32_t hash = 0;
    uint32_t slot = 0; // its place in the owner's intern table
    // the node where a table lookup last found this key: tables of one shape keep a key at one
    // node, and a hit skips the walk along the collision chain
    mutable uint32_t nodeHint = 0;
    char data[1];
    String() : GCObject(OT_STRING) {}
    std::string_view view() const { return {data, len}; }
};

uint32_t HashBytes(const char *s, uint32_t len);
uint32_t HashValue(const SQObject &key);

// A chained scatter table with Lua 4's layout: the main position of a key is
// hash & (size - 1); collisions take nodes from a cursor that only moves downward.
// Iteration order follows the node array, which scripts can observe. The first node array is
// allocated with the table itself (NewTable), so that a table that never grows is one block.
struct Table : Collectable {
    struct Node {
        Value key;
        Value val;
        Node *next = nullptr;
    };
    Node *nodes = nullptr;
    uint32_t size = 0; // power of two
    uint32_t used = 0;
    Node *firstfree = nullptr;
    Table *delegate = nullptr; // counted reference
    uint32_t delegateUses = 0; // tables whose delegate this is: none means no chain holds it
    uint32_t firstSize = 0;    // the nodes allocated with the table

    Table() : Collectable(OT_TABLE) {}
    ~Table();

    Node *find(const SQObject &key) const;
    // Interned strings are equal exactly when they are the same object.
    Node *findString(const String *key) const {
        const uint64_t bits = Bits(TAG_STRING, 0) | reinterpret_cast<uintptr_t>(key);
        if (key->nodeHint < size && nodes[key->nodeHint].key._bits == bits)
            return &nodes[key->nodeHint];
        Node *n = &nodes[key->hash & (size - 1)];
        do {
            if (n->key._bits == bits) {
                key->nodeHint = uint32_t(n - nodes);
                return n;
            }
            n = n->next;
        } while (n);
        return nullptr;
    }
    Value *getFast(const Value &key) const {
        Node *n = key.isString() ? findString(key.str()) : find(key);
        return n ? &n->val : nullptr;
    }
    Value *get(const SQObject &key) const {
        Node *n = find(key);
        return n ? &n->val : nullptr;
    }
    // Sets an existing key or creates it.
    void set(const SQObject &key, const SQObject &val);
    void set(Value &&key, Value &&val); // the same, taking over the caller's references
    bool setExisting(const SQObject &key, const SQObject &val) {
        Node *n = find(key);
        if (!n) return false;
        n->val = Value(val);
        return true;
    }
    bool remove(const SQObject &key);
    void clear();
    void clearAndShrink(); // as a script's clear(): may shrink, so it may need memory
    // Iteration: returns the next slot index after `from` holding a key, or -1.
    int next(int from) const {
        for (uint32_t i = from < 0 ? 0 : (uint32_t)from; i < size; ++i)
            if (!nodes[i].key.isNull()) return (int)i;
        return -1;
    }
    Table *cloneTable(SharedState *ss) const;
    void setDelegate(Table *d);

  private:
    friend Table *NewTable(SharedState *ss, uint32_t capacity);
    friend void DeleteTable(Table *t);
    Node *firstNodes() { return reinterpret_cast<Node *>(this + 1); }
    void freeNodes(Node *n, uint32_t count);
    Node *mainPosition(const SQObject &key) const { return &nodes[HashValue(key) & (size - 1)]; }
    void rehash(uint32_t newSize);
    void insertNew(Value key, Value val);
    Node *claimNode(const SQObject &key); // the node a new key goes into
    void nodeFilled();                    // moves the free cursor, grows when full
    uint32_t fitSize() const;
    bool advanceFree();
};

// Storage for array items from the block lists as well, for the many short arrays.
template <typename T> struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U> BlockAllocator(const BlockAllocator<U> &) {}
    T *allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T *>(AllocBlock(n * sizeof(T)));
    }
    void deallocate(T *p, size_t n) { FreeBlock(p, n * sizeof(T)); }
    template <typename U> bool operator==(const BlockAllocator<U> &) const { return true; }
};
using ValueVector = std::vector<Value, BlockAllocator<Value>>;

struct Array : Collectable {
    ValueVector items;
    Array() : Collectable(OT_ARRAY) {}
};

enum class OuterKind : uint8_t { Local, Outer };
struct OuterInfo {
    OuterKind kind;
    uint32_t index; // register of the enclosing function, or its outer index
    Value name;
};
struct LocalInfo {
    Value name;
    uint32_t reg;
    uint32_t startPc, endPc;
};
struct LineInfo {
    uint32_t pc;
    int32_t line;
};

struct Instr;

struct FuncProto : Collectable {
    std::vector<Instr> code;
    std::vector<Value> consts;
    std::vector<FuncProto *> children; // counted references
    std::vector<OuterInfo> outers;
    std::vector<LocalInfo> locals;
    std::vector<LineInfo> lines;
    std::vector<uint32_t> defaultParamRegs; // registers holding default values at creation
    Value name;
    Value source;
    uint32_t nparams = 0; // including this
    uint32_t stackSize = 0;
    bool varargs = false;
    bool generator = false;
    std::vector<Value> paramNames;
    FuncProto();
    ~FuncProto();
    int lineAt(uint32_t pc) const;
};

// A captured variable: open while it points into a live stack slot, closed once it owns it.
struct Outer : Collectable {
    SQVM *thread = nullptr; // while open
    uint32_t slot = 0;
    Outer *nextOpen = nullptr;
    Value closed;
    Outer() : Collectable(OT_OUTER) {}
    ~Outer();
};

// A closure's captured variables: most closures capture one or two, held without a heap block.
class OuterList {
  public:
    OuterList() = default;
    OuterList(const OuterList &) = delete;
    OuterList &operator=(const OuterList &) = delete;
    ~OuterList() { clear(); }
    void assign(size_t n, Outer *fill) {
        clear();
        data_ = n <= kInline ? inline_ : new Outer *[n];
        size_ = n;
        for (size_t i = 0; i < n; ++i)
            data_[i] = fill;
    }
    void clear() {
        if (data_ != inline_) delete[] data_;
        data_ = inline_;
        size_ = 0;
    }
    size_t size() const { return size_; }
    Outer *&operator[](size_t i) { return data_[i]; }
    Outer *operator[](size_t i) const { return data_[i]; }
    Outer **begin() { return data_; }
    Outer **end() { return data_ + size_; }
    Outer *const *begin() const { return data_; }
    Outer *const *end() const { return data_ + size_; }

  private:
    static constexpr size_t kInline = 2;
    Outer *inline_[kInline] = {nullptr, nullptr};
    Outer **data_ = inline_;
    size_t size_ = 0;
};

struct Closure : Collectable {
    FuncProto *proto; // counted
    OuterList outers;
    std::vector<Value> defaults;
    WeakRef *env = nullptr;  // bindenv, counted weak-ref object
    WeakRef *root = nullptr; // the root table current when created
    Value base;              // for methods: the base class of their class
    Closure(FuncProto *p);
    ~Closure();
};

struct NativeClosure : Collectable {
    SQFUNCTION fn;
    SQInteger nparamscheck = 0;
    std::vector<SQInteger> typecheck;
    std::vector<Value> outers;
    Value name;
    WeakRef *env = nullptr;
    NativeClosure(SQFUNCTION f) : Collectable(OT_NATIVECLOSURE), fn(f) {}
    ~NativeClosure();
};

enum MetaMethod {
    MT_ADD,
    MT_SUB,
    MT_MUL,
    MT_DIV,
    MT_UNM,
    MT_MODULO,
    MT_SET,
    MT_GET,
    MT_TYPEOF,
    MT_NEXTI,
    MT_CMP,
    MT_CALL,
    MT_CLONED,
    MT_NEWSLOT,
    MT_DELSLOT,
    MT_TOSTRING,
    MT_NEWMEMBER,
    MT_INHERITED,
    MT_LAST
};

// Class members are stored in `members` as integers that say where the value lives.
enum : SQInteger { MEMBER_FIELD = 1, MEMBER_METHOD = 2 };
inline SQInteger MemberEncode(SQInteger kind, SQInteger idx) {
    return (idx << 2) | kind;
}
inline SQInteger MemberKind(SQInteger m) {
    return m & 3;
}
inline SQInteger MemberIndex(SQInteger m) {
    return m >> 2;
}

struct ClassMember {
    Value val;
    Value attrs;
};

struct Class : Collectable {
    uint64_t uid;          // never reused, so caches may remember classes that have died
    Class *base = nullptr; // counted
    Table *members;        // counted
    std::vector<ClassMember> fields;
    std::vector<ClassMember> methods;
    Value metamethods[MT_LAST];
    Value attrs;
    Value constructor;
    SQUserPointer typetag = nullptr;
    SQInteger udsize = 0;
    SQRELEASEHOOK hook = nullptr;
    bool locked = false;
    Class();
    ~Class();
};

// The fields follow the instance in the same block (NewInstance sizes it), so that reading one
// is a load from the instance itself.
struct Instance : Collectable {
    Class *cls;        // counted
    uint64_t classUid; // its class's, beside the fields for the member cache
    SQUserPointer up = nullptr;
    void *userData = nullptr; // the class's user-data block, owned here
    SQRELEASEHOOK hook = nullptr;
    SQInteger udsize = 0;
    uint32_t nfields = 0;
    Value *fields;
    Value *inlineFields() { return reinterpret_cast<Value *>(this + 1); } // == fields
    ~Instance();
    static void operator delete(void *p) { ::operator delete(p); }

  private:
    friend Instance *NewInstance(SharedState *ss, Class *c);
    Instance(Class *c);
};

struct WeakRef : Collectable {
    SQObject target; // raw: the target does not keep this alive
    WeakRef() : Collectable(OT_WEAKREF) { target._bits = 0; }
    ~WeakRef();
};

struct UserData : Collectable {
    Table *delegate = nullptr;
    SQUserPointer typetag = nullptr;
    SQRELEASEHOOK hook = nullptr;
    SQInteger size = 0;
    void *data = nullptr;
    UserData() : Collectable(OT_USERDATA) {}
    ~UserData();
};

struct Trap {
    uint32_t handlerPc;
    uint32_t target; // register receiving the exception
};

enum class GenState : uint8_t { Suspended, Running, Dead };
struct Generator : Collectable {
    Value closure;
    std::vector<Value> stack; // the frame's registers while suspended
    std::vector<Trap> traps;
    uint32_t pc = 0;
    GenState state = GenState::Suspended;
    Generator() : Collectable(OT_GENERATOR) {}
};

// Creation helpers; every object joins the collector's list of its shared state.
void TrackObject(SharedState *ss, Collectable *o);
Table *NewTable(SharedState *ss, uint32_t capacity = 0);
void DeleteTable(Table *t);
Array *NewArray(SharedState *ss, uint32_t size = 0);
Class *NewClass(SharedState *ss, Class *base);
Instance *NewInstance(SharedState *ss, Class *c);
Closure *NewClosure(SharedState *ss, FuncProto *p, Table *root);
NativeClosure *NewNativeClosure(SharedState *ss, SQFUNCTION f);
Generator *NewGenerator(SharedState *ss, const Value &closure);
UserData *NewUserData(SharedState *ss, SQInteger size);
FuncProto *NewProto(SharedState *ss);
WeakRef *GetWeakRef(SharedState *ss, GCObject *target);
Value WeakRefTarget(const WeakRef *w);
Value MakeWeakRef(SharedState *ss, const Value &v);

} // namespace sq
