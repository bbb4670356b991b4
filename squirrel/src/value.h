// The value representation: one 64-bit word, a type tag in the top 16 bits and the payload below
// (32-bit numbers, 48-bit addresses), laid out exactly like SQObject so that API handles and VM
// values are the same bytes. Copying a Value manages reference counts.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "squirrel.h"

struct SQVM;

namespace sq {
struct WeakRef;
}

// Every heap object starts with this header.
struct SQGCObject {
    uint32_t refs = 0;
    SQObjectType type;
    explicit SQGCObject(SQObjectType t) : type(t) {}
};

// Objects that can hold references (all but strings) sit on the shared state's list so the
// cycle collector can find them; strings go without these fields (a string's weak reference,
// rare, is recorded in its state).
struct SQCollectable : SQGCObject {
    sq::WeakRef *weak = nullptr; // the one weak reference object pointing here, if any
    SQCollectable *gcprev = nullptr;
    SQCollectable *gcnext = nullptr;
    int32_t gcrefs = 0; // scratch count for the cycle collector
    uint32_t gcflags = 0;
    explicit SQCollectable(SQObjectType t) : SQGCObject(t) {}
};

namespace sq {

struct SharedState;

using GCObject = ::SQGCObject;
using Collectable = ::SQCollectable;

void ReleaseObject(GCObject *o); // refcount reached zero

[[gnu::always_inline]] inline void AddRef(GCObject *o) {
    ++o->refs;
}
[[gnu::always_inline]] inline void DecRef(GCObject *o) {
    if (--o->refs == 0) ReleaseObject(o);
}

struct String;
struct Table;
struct Array;
struct Closure;
struct NativeClosure;
struct Class;
struct Instance;
struct Generator;
struct FuncProto;
struct Outer;
struct UserData;
using ::SQVM;

// Tags: the values without a reference count first, so one comparison tells them apart.
enum Tag : uint32_t {
    TAG_NULL,
    TAG_INTEGER,
    TAG_FLOAT,
    TAG_BOOL,
    TAG_USERPOINTER,
    TAG_STRING, // first counted tag
    TAG_TABLE,
    TAG_ARRAY,
    TAG_USERDATA,
    TAG_CLOSURE,
    TAG_NATIVECLOSURE,
    TAG_GENERATOR,
    TAG_THREAD,
    TAG_FUNCPROTO,
    TAG_CLASS,
    TAG_INSTANCE,
    TAG_WEAKREF,
    TAG_OUTER,
    TAG_COUNT
};
constexpr int kTagShift = 48;
constexpr uint64_t kPayloadMask = (uint64_t(1) << kTagShift) - 1;
constexpr uint64_t kFirstRefBits = uint64_t(TAG_STRING) << kTagShift;

// A type's tag: its one run-time type bit picks the entry (a constant for constant types).
constexpr Tag TagOf(SQObjectType t) {
    constexpr Tag kByBit[18] = {
        TAG_NULL,   TAG_INTEGER,   TAG_FLOAT,   TAG_BOOL,          TAG_STRING,    TAG_TABLE,
        TAG_ARRAY,  TAG_USERDATA,  TAG_CLOSURE, TAG_NATIVECLOSURE, TAG_GENERATOR, TAG_USERPOINTER,
        TAG_THREAD, TAG_FUNCPROTO, TAG_CLASS,   TAG_INSTANCE,      TAG_WEAKREF,   TAG_OUTER};
    return kByBit[__builtin_ctz(uint32_t(t) & 0x3FFFF)];
}

inline uint64_t TagBitsOf(SQObjectType t) {
    return uint64_t(TagOf(t)) << kTagShift;
}

constexpr uint64_t Bits(Tag t, uint32_t payload) {
    return uint64_t(t) << kTagShift | payload;
}

struct Value : SQObject {
    Value() { _bits = 0; }
    [[gnu::always_inline]] Value(const SQObject &o) {
        _bits = o._bits;
        if (isRef()) AddRef(gc());
    }
    Value(const Value &o) : Value(static_cast<const SQObject &>(o)) {}
    Value(Value &&o) noexcept {
        _bits = o._bits;
        o._bits = 0;
    }
    explicit Value(GCObject *o) {
        _bits = TagBitsOf(o->type) | reinterpret_cast<uintptr_t>(o);
        AddRef(o);
    }
    static Value Counted(GCObject *o, Tag t) { // as Value(o), its tag known already
        AddRef(o);
        return FromBits(uint64_t(t) << kTagShift | reinterpret_cast<uintptr_t>(o));
    }
    static Value FromBits(uint64_t bits) { // no reference taken: for non-counted values
        Value v;
        v._bits = bits;
        return v;
    }
    static Value Int(SQInteger i) { return FromBits(Bits(TAG_INTEGER, uint32_t(i))); }
    static Value Float(SQFloat f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return FromBits(Bits(TAG_FLOAT, u));
    }
    static Value Bool(bool b) { return FromBits(Bits(TAG_BOOL, b ? 1 : 0)); }
    static Value UserPointer(SQUserPointer p) {
        return FromBits(uint64_t(TAG_USERPOINTER) << kTagShift |
                        (reinterpret_cast<uintptr_t>(p) & kPayloadMask));
    }
    [[gnu::always_inline]] ~Value() {
        if (isRef()) DecRef(gc());
    }
    [[gnu::always_inline]] Value &operator=(const Value &o) {
        if (o.isRef()) AddRef(o.gc());
        const uint64_t old = _bits;
        _bits = o._bits;
        if (old >= kFirstRefBits) DecRef(GcOf(old));
        return *this;
    }
    [[gnu::always_inline]] Value &operator=(Value &&o) noexcept {
        if (this != &o) {
            const uint64_t old = _bits;
            _bits = o._bits;
            o._bits = 0;
            if (old >= kFirstRefBits) DecRef(GcOf(old));
        }
        return *this;
    }
    Value &operator=(GCObject *o) { return *this = Value(o); }
    // stores a value without a reference count
    [[gnu::always_inline]] void setBits(uint64_t bits) {
        const uint64_t old = _bits;
        _bits = bits;
        if (old >= kFirstRefBits) DecRef(GcOf(old));
    }
    void setInt(SQInteger i) { setBits(Bits(TAG_INTEGER, uint32_t(i))); }
    void setFloat(SQFloat f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        setBits(Bits(TAG_FLOAT, u));
    }
    void setBool(bool b) { setBits(Bits(TAG_BOOL, b)); }
    void setNull() { setBits(0); }

    static GCObject *GcOf(uint64_t bits) {
        return reinterpret_cast<GCObject *>(static_cast<uintptr_t>(bits & kPayloadMask));
    }
    Tag tag() const { return Tag(_bits >> kTagShift); }
    SQObjectType type() const { return sq_type_of_(*this); }
    bool is(SQObjectType t) const { return tag() == TagOf(t); }
    bool isNull() const { return _bits == 0; }
    bool isInt() const { return tag() == TAG_INTEGER; }
    bool isFloat() const { return tag() == TAG_FLOAT; }
    bool isNumber() const { return tag() - TAG_INTEGER <= TAG_FLOAT - TAG_INTEGER; }
    bool isString() const { return tag() == TAG_STRING; }
    bool isRef() const { return _bits >= kFirstRefBits; }
    SQInteger i() const { return SQInteger(uint32_t(_bits)); }
    SQFloat f() const {
        const uint32_t u = uint32_t(_bits);
        SQFloat x;
        std::memcpy(&x, &u, 4);
        return x;
    }
    SQUserPointer userPointer() const { // sign-extends the stored 48 bits
        return reinterpret_cast<SQUserPointer>(static_cast<intptr_t>(_bits << 16) >> 16);
    }
    GCObject *gc() const { return GcOf(_bits); }
    String *str() const { return reinterpret_cast<String *>(gc()); }
    Table *table() const { return reinterpret_cast<Table *>(gc()); }
    Array *array() const { return reinterpret_cast<Array *>(gc()); }
    Closure *closure() const { return reinterpret_cast<Closure *>(gc()); }
    NativeClosure *native() const { return reinterpret_cast<NativeClosure *>(gc()); }
    Class *cls() const { return reinterpret_cast<Class *>(gc()); }
    Instance *instance() const { return reinterpret_cast<Instance *>(gc()); }
    Generator *generator() const { return reinterpret_cast<Generator *>(gc()); }
    WeakRef *weakref() const { return reinterpret_cast<WeakRef *>(gc()); }
    UserData *userdata() const { return reinterpret_cast<UserData *>(gc()); }
    FuncProto *proto() const { return reinterpret_cast<FuncProto *>(gc()); }
    Outer *outer() const { return reinterpret_cast<Outer *>(gc()); }
    SQVM *thread() const { return reinterpret_cast<SQVM *>(gc()); }
    SQFloat toFloat() const { return isInt() ? (SQFloat)i() : f(); }
};
static_assert(sizeof(Value) == 8);

// Both integers, in one test: an integer's bits above its 32-bit payload are its tag alone.
[[gnu::always_inline]] inline bool BothInt(const Value &a, const Value &b) {
    constexpr uint64_t kInt = uint64_t(TAG_INTEGER) << kTagShift;
    return ((a._bits ^ kInt) | (b._bits ^ kInt)) >> 32 == 0;
}

inline const Value &AsValue(const SQObject &o) {
    return static_cast<const Value &>(o);
}

// Identity: same type and same payload bits (what raw equality and table keys use).
inline bool SameObject(const SQObject &a, const SQObject &b) {
    return a._bits == b._bits;
}

// A float as an integer the way x86's truncating conversion gives it: anything it cannot
// represent (NaN included) becomes the "integer indefinite" INT_MIN.
inline SQInteger FloatToInt(SQFloat f) {
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<SQInteger>(f);
}

inline bool IsFalse(const SQObject &o) {
    const Value &v = AsValue(o);
    switch (v.tag()) {
    case TAG_NULL: return true;
    case TAG_BOOL:
    case TAG_INTEGER: return uint32_t(v._bits) == 0;
    case TAG_FLOAT: return v.f() == 0.0f;
    default: return false;
    }
}

const char *TypeName(SQObjectType t);

} // namespace sq
