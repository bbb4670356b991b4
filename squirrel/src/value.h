// The value representation: a type word and a payload, laid out exactly like SQObject so that
// API handles and VM values are the same bytes. Copying a Value manages reference counts.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "squirrel.h"

struct SQVM;

namespace sq {
struct WeakRef;
}

// Every heap object starts with this header. Objects other than strings sit on the shared
// state's list so the cycle collector can find them.
struct SQGCObject {
    uint32_t refs = 0;
    SQObjectType type;
    SQGCObject *gcprev = nullptr;
    SQGCObject *gcnext = nullptr;
    sq::WeakRef *weak = nullptr; // the one weak reference object pointing here, if any
    int32_t gcrefs = 0;          // scratch count for the cycle collector
    uint32_t gcflags = 0;
    explicit SQGCObject(SQObjectType t) : type(t) {}
};

namespace sq {

struct SharedState;

using GCObject = ::SQGCObject;

void ReleaseObject(GCObject *o); // refcount reached zero

inline void AddRef(GCObject *o) {
    ++o->refs;
}
inline void DecRef(GCObject *o) {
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

struct Value : SQObject {
    Value() {
        _type = OT_NULL;
        _unVal.raw = 0;
        _unVal.pRefCounted = nullptr;
    }
    Value(const SQObject &o) {
        _type = o._type;
        _unVal = o._unVal;
        if (ISREFCOUNTED(_type)) AddRef(_unVal.pRefCounted);
    }
    Value(const Value &o) : Value(static_cast<const SQObject &>(o)) {}
    Value(Value &&o) noexcept {
        _type = o._type;
        _unVal = o._unVal;
        o._type = OT_NULL;
        o._unVal.pRefCounted = nullptr;
    }
    explicit Value(GCObject *o) {
        _type = o->type;
        _unVal.pRefCounted = o;
        AddRef(o);
    }
    static Value Int(SQInteger i) {
        Value v;
        v._type = OT_INTEGER;
        v._unVal.pRefCounted = nullptr;
        v._unVal.nInteger = i;
        return v;
    }
    static Value Float(SQFloat f) {
        Value v;
        v._type = OT_FLOAT;
        v._unVal.pRefCounted = nullptr;
        v._unVal.fFloat = f;
        return v;
    }
    static Value Bool(bool b) {
        Value v;
        v._type = OT_BOOL;
        v._unVal.pRefCounted = nullptr;
        v._unVal.nInteger = b ? 1 : 0;
        return v;
    }
    static Value UserPointer(SQUserPointer p) {
        Value v;
        v._type = OT_USERPOINTER;
        v._unVal.pUserPointer = p;
        return v;
    }
    ~Value() {
        if (ISREFCOUNTED(_type)) DecRef(_unVal.pRefCounted);
    }
    Value &operator=(const Value &o) {
        if (ISREFCOUNTED(o._type)) AddRef(o._unVal.pRefCounted);
        SQObjectType ot = _type;
        GCObject *old = _unVal.pRefCounted;
        _type = o._type;
        _unVal = o._unVal;
        if (ISREFCOUNTED(ot)) DecRef(old);
        return *this;
    }
    Value &operator=(Value &&o) noexcept {
        if (this != &o) {
            SQObjectType ot = _type;
            GCObject *old = _unVal.pRefCounted;
            _type = o._type;
            _unVal = o._unVal;
            o._type = OT_NULL;
            o._unVal.pRefCounted = nullptr;
            if (ISREFCOUNTED(ot)) DecRef(old);
        }
        return *this;
    }
    Value &operator=(GCObject *o) { return *this = Value(o); }
    void setInt(SQInteger i) {
        if (ISREFCOUNTED(_type)) {
            *this = Int(i);
            return;
        }
        _type = OT_INTEGER;
        _unVal.pRefCounted = nullptr;
        _unVal.nInteger = i;
    }
    void setFloat(SQFloat f) {
        if (ISREFCOUNTED(_type)) {
            *this = Float(f);
            return;
        }
        _type = OT_FLOAT;
        _unVal.pRefCounted = nullptr;
        _unVal.fFloat = f;
    }
    void setBool(bool b) {
        if (ISREFCOUNTED(_type)) {
            *this = Bool(b);
            return;
        }
        _type = OT_BOOL;
        _unVal.pRefCounted = nullptr;
        _unVal.nInteger = b;
    }
    void setNull() {
        if (ISREFCOUNTED(_type)) {
            GCObject *old = _unVal.pRefCounted;
            _type = OT_NULL;
            _unVal.pRefCounted = nullptr;
            DecRef(old);
            return;
        }
        _type = OT_NULL;
        _unVal.pRefCounted = nullptr;
    }

    SQObjectType type() const { return _type; }
    bool isNull() const { return _type == OT_NULL; }
    bool isInt() const { return _type == OT_INTEGER; }
    bool isFloat() const { return _type == OT_FLOAT; }
    bool isNumber() const { return _type & SQOBJECT_NUMERIC; }
    bool isString() const { return _type == OT_STRING; }
    bool isRef() const { return ISREFCOUNTED(_type); }
    SQInteger i() const { return _unVal.nInteger; }
    SQFloat f() const { return _unVal.fFloat; }
    GCObject *gc() const { return _unVal.pRefCounted; }
    String *str() const { return reinterpret_cast<String *>(_unVal.pRefCounted); }
    Table *table() const { return reinterpret_cast<Table *>(_unVal.pRefCounted); }
    Array *array() const { return reinterpret_cast<Array *>(_unVal.pRefCounted); }
    Closure *closure() const { return reinterpret_cast<Closure *>(_unVal.pRefCounted); }
    NativeClosure *native() const { return reinterpret_cast<NativeClosure *>(_unVal.pRefCounted); }
    Class *cls() const { return reinterpret_cast<Class *>(_unVal.pRefCounted); }
    Instance *instance() const { return reinterpret_cast<Instance *>(_unVal.pRefCounted); }
    Generator *generator() const { return reinterpret_cast<Generator *>(_unVal.pRefCounted); }
    WeakRef *weakref() const { return reinterpret_cast<WeakRef *>(_unVal.pRefCounted); }
    UserData *userdata() const { return reinterpret_cast<UserData *>(_unVal.pRefCounted); }
    FuncProto *proto() const { return reinterpret_cast<FuncProto *>(_unVal.pRefCounted); }
    Outer *outer() const { return reinterpret_cast<Outer *>(_unVal.pRefCounted); }
    SQVM *thread() const { return reinterpret_cast<SQVM *>(_unVal.pRefCounted); }
    SQFloat toFloat() const { return isInt() ? (SQFloat)i() : f(); }
};

// Identity: same type and same payload bits (what raw equality and table keys use).
inline bool SameObject(const SQObject &a, const SQObject &b) {
    if (a._type != b._type) return false;
    if (a._type == OT_FLOAT) return std::memcmp(&a._unVal.fFloat, &b._unVal.fFloat, 4) == 0;
    if (ISREFCOUNTED(a._type) || a._type == OT_USERPOINTER)
        return a._unVal.pRefCounted == b._unVal.pRefCounted;
    if (a._type == OT_NULL) return true;
    return a._unVal.nInteger == b._unVal.nInteger;
}

inline bool IsFalse(const SQObject &o) {
    switch (o._type) {
    case OT_NULL: return true;
    case OT_BOOL:
    case OT_INTEGER: return o._unVal.nInteger == 0;
    case OT_FLOAT: return o._unVal.fFloat == 0.0f;
    default: return false;
    }
}

const char *TypeName(SQObjectType t);

} // namespace sq
