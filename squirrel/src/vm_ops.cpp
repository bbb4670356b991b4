// Object operations with their metamethods, delegates and exact error texts.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "vm.h"

namespace sq {

// Carries out script operations on values: reading, assigning, creating and deleting slots,
// arithmetic, comparison, conversion, cloning, and making classes and instances. Failures leave an
// error value in v->lastError and raise an empty ScriptError, so whoever catches one must look
// there. A class member is reached in two steps: members maps the name to an encoded integer,
// whose kind and index then pick an entry of fields or methods. NewMember writes that encoding,
// while Get and Set decode it. CreateClassInstance locks the class and its bases, which limits
// later additions. DelegateSlot values index the shared delegates read by DefaultDelegate.
enum DelegateSlot {
    DS_TABLE,
    DS_ARRAY,
    DS_STRING,
    DS_NUMBER,
    DS_CLOSURE,
    DS_GENERATOR,
    DS_THREAD,
    DS_CLASS,
    DS_INSTANCE,
    DS_WEAKREF
};

// These names appear in error texts, in TypeOf and in address strings, so changing one is visible
// to scripts. Closures, native closures and function prototypes share the name "function".
const char *TypeName(SQObjectType t) {
    switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userpointer";
    case OT_THREAD: return "thread";
    case OT_FUNCPROTO: return "function";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
    case OT_OUTER: return "outer";
    }
    return "unknown";
}

// The exception object carries nothing; the error travels in v->lastError. It must be stored
// before the throw, because CallMetaLookup decides from it whether the failure means "not found"
// or a real error.
[[noreturn]] void Throw(SQVM *v, const Value &err) {
    v->lastError = err;
    throw ScriptError{};
}

[[noreturn]] void ThrowText(SQVM *v, const std::string &msg) {
    Throw(v, Value(v->ss->intern(msg)));
}

// An integer in decimal, as "%d" gives it, into buf (room for 12); returns the length.
static uint32_t FormatInt(char *buf, SQInteger i) {
    // The longest result, "-2147483648", takes 11 characters and so fits in 12. to_chars writes no
    // terminator, so callers must use the returned length.
    return uint32_t(std::to_chars(buf, buf + 12, (int32_t)i).ptr - buf);
}

// "%g" keeps six significant digits: 1234567.0 becomes "1.23457e+06". TextPiece uses the same
// format, so that a float reads the same whether converted or concatenated.
std::string FormatFloat(SQFloat f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", (double)f);
    return buf;
}

// Gives the value as error texts show it. Strings are cut to 50 bytes, and floats get 14
// significant digits instead of six, so 0.1 held as a float shows as 0.10000000149012. Values
// other than strings and numbers show only their type name.
std::string ErrorRepr(const Value &o) {
    char buf[64];
    switch (o.type()) {
    case OT_STRING: {
        std::string s(o.str()->data, o.str()->len > 50 ? 50 : o.str()->len);
        return s;
    }
    case OT_INTEGER: std::snprintf(buf, sizeof buf, "%d", (int)o.i()); return buf;
    case OT_FLOAT: std::snprintf(buf, sizeof buf, "%.14g", (double)o.f()); return buf;
    default: return TypeName(o.type());
    }
}

static std::string Quoted(const Value &o) {
    return "'" + ErrorRepr(o) + "'";
}

// Must not return: Set ends several of its cases with this call and no break, so a return would
// run on into the code of the next type.
[[noreturn]] static void MissingIndex(SQVM *v, const Value &key) {
    ThrowText(v, "the index " + Quoted(key) + " does not exist");
}

// Finds the table of built-in methods shared by all values of a type. The result is null for types
// without a slot, such as userdata and null, and also when the slot does not hold a table, so
// callers must test it.
static Value *DefaultDelegate(SQVM *v, SQObjectType t) {
    int slot;
    switch (t) {
    case OT_TABLE: slot = DS_TABLE; break;
    case OT_ARRAY: slot = DS_ARRAY; break;
    case OT_STRING: slot = DS_STRING; break;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: slot = DS_NUMBER; break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: slot = DS_CLOSURE; break;
    case OT_GENERATOR: slot = DS_GENERATOR; break;
    case OT_THREAD: slot = DS_THREAD; break;
    case OT_CLASS: slot = DS_CLASS; break;
    case OT_INSTANCE: slot = DS_INSTANCE; break;
    case OT_WEAKREF: slot = DS_WEAKREF; break;
    default: return nullptr;
    }
    Value &d = v->ss->delegates[slot];
    return d.tag() == TAG_TABLE ? &d : nullptr;
}

static const Value &MetaName(SQVM *v, MetaMethod m) {
    return v->ss->metaNames[m];
}

// A table's metamethods live in its own delegate only, never further along the chain.
static bool TableMeta(SQVM *v, Table *t, MetaMethod m, Value &fn) {
    // The lookup uses get on the delegate itself, so a metamethod defined in the delegate's own
    // delegate is not seen from t. ChainMeta covers the deeper levels by calling this once per
    // table.
    if (!t->delegate) return false;
    Value *p = t->delegate->get(MetaName(v, m));
    if (!p) return false;
    fn = *p;
    return true;
}

// _get and _set along a delegate chain: each table defers to its delegate first, so the
// deepest table's metamethod is tried first, and an error raised there only means "not
// found" to the tables above it; only the outermost table's metamethod can raise.
template <typename F> static bool ChainMeta(SQVM *v, Table *t, MetaMethod m, F &&call) {
    // held counted: a metamethod may cut the chain while it runs
    Value inline_[16];
    std::vector<Value> more;
    size_t n = 0;
    // Collects the tables that have a delegate; the last one in the chain has none, hence no
    // metamethods, and is left out. For A -> B -> C the levels are A and B: B's handler, stored in
    // C, is tried first, then A's, stored in B.
    for (Table *cur = t; cur->delegate; cur = cur->delegate, ++n) {
        if (n < 16) {
            inline_[n] = Value(cur);
            continue;
        }
        // The seventeenth level moves the first sixteen into the vector, which then holds the
        // whole chain in order. Up to sixteen levels need no vector storage.
        if (n == 16) more.assign(inline_, inline_ + 16);
        more.push_back(Value(cur));
    }
    Value *levels = n > 16 ? more.data() : inline_;
    for (size_t i = n; i-- > 0;) {
        Value fn;
        if (!TableMeta(v, levels[i].table(), m, fn)) continue;
        const Value &self = levels[i];
        // The outermost table is called outside the try block, so its error reaches the script and
        // its result is final.
        if (i == 0) return call(fn, self);
        try {
            if (call(fn, self)) return true;
        } catch (ScriptError &) {
            // The swallowed error is cleared so that it does not linger in the VM while the search
            // moves on to the next table outwards.
            v->lastError.setNull();
        }
    }
    return false;
}

// Looks up a metamethod without calling it. Instances take it from the metamethods array of their
// class, where null means absent; tables and userdata look it up by name in their delegate. Other
// types have none. fn is written only when the result is true.
static bool GetMeta(SQVM *v, const Value &o, MetaMethod m, Value &fn) {
    switch (o.type()) {
    case OT_INSTANCE: {
        Value &mm = o.instance()->cls->metamethods[m];
        if (mm.isNull()) return false;
        fn = mm;
        return true;
    }
    case OT_TABLE: return TableMeta(v, o.table(), m, fn);
    case OT_USERDATA: {
        Table *d = o.userdata()->delegate;
        if (!d) return false;
        if (Value *p = d->get(MetaName(v, m))) {
            fn = *p;
            return true;
        }
        return false;
    }
    default: return false;
    }
}

// Calls a _get/_set style metamethod; a thrown null means "no such member".
static bool CallMetaLookup(SQVM *v, const Value &fn, const Value &self, const Value *args, int n,
                           Value &out) {
    try {
        out = CallWith(v, fn, self, args, n);
        return true;
    } catch (ScriptError &) {
        // A null error turns into a false result, which lets the caller go on to its next lookup
        // step. Any other error keeps its value in lastError and is rethrown.
        if (v->lastError.isNull()) return false;
        throw;
    }
}

// Reads a member from the class itself, so a field gives its default value; GetImpl reads an
// instance's own copy from in->fields instead.
static bool ClassMemberGet(Class *c, const Value &key, Value &out) {
    Value *m = c->members->get(key);
    if (!m) return false;
    SQInteger enc = m->i();
    out = MemberKind(enc) == MEMBER_FIELD ? c->fields[MemberIndex(enc)].val
                                          : c->methods[MemberIndex(enc)].val;
    return true;
}

// Accepts integers and floats as positions, without a range check. For other key types it returns
// false and leaves idx unset, so callers must not read idx then.
static bool ArrayIndex(const Value &key, SQInteger &idx) {
    if (key.isInt())
        idx = key.i();
    else if (key.isFloat())
        idx = FloatToInt(key.f());
    else
        return false;
    return true;
}

// Looks for the key in the value itself, then in delegates, default delegates and metamethods, in
// an order that depends on the type. GET_RAW skips the default delegates and metamethods.
// Returning false means "not found", while errors raised by a metamethod pass through as
// exceptions.
static bool GetImpl(SQVM *v, const Value &obj, const Value &key, Value &out, int flags) {
    bool raw = flags & GET_RAW;
    switch (obj.type()) {
    case OT_TABLE: {
        Table *t = obj.table();
        if (Value *p = t->get(key)) {
            out = *p;
            return true;
        }
        if (raw) return false;
        // The whole delegate chain is searched for a plain slot before a default delegate or _get
        // is considered, and the nearest table wins.
        for (Table *d = t->delegate; d; d = d->delegate)
            if (Value *p = d->get(key)) {
                out = *p;
                return true;
            }
        break;
    }
    case OT_INSTANCE: {
        Instance *in = obj.instance();
        if (Value *m = in->cls->members->get(key)) {
            SQInteger enc = m->i();
            out = MemberKind(enc) == MEMBER_FIELD ? in->fields[MemberIndex(enc)]
                                                  : in->cls->methods[MemberIndex(enc)].val;
            return true;
        }
        if (raw) return false;
        Value fn;
        // For an instance, _get runs before the default delegate, the reverse of the order for
        // tables. If it throws null, the search continues with the default delegate.
        if (GetMeta(v, obj, MT_GET, fn) && CallMetaLookup(v, fn, obj, &key, 1, out)) return true;
        break;
    }
    case OT_CLASS:
        if (ClassMemberGet(obj.cls(), key, out)) return true;
        if (raw) return false;
        break;
    case OT_ARRAY: {
        SQInteger idx;
        if (ArrayIndex(key, idx)) {
            auto &items = obj.array()->items;
            if (idx >= 0 && (size_t)idx < items.size()) {
                out = items[(size_t)idx];
                return true;
            }
            // A numeric key out of range ends the search here. Only non-numeric keys, such as
            // method names, go on to the default delegate.
            return false;
        }
        break;
    }
    case OT_STRING: {
        SQInteger idx;
        if (ArrayIndex(key, idx)) {
            String *s = obj.str();
            // Negative positions count from the end: in "abc", -1 becomes 2 and reads 'c', while
            // -4 becomes -1 and is rejected below.
            if (idx < 0) idx += (SQInteger)s->len;
            if (idx >= 0 && (uint32_t)idx < s->len) {
                // The byte is sign-extended, so values from 0x80 up read as negative: 0xE9 gives
                // -23.
                out = Value::Int((SQInteger)(signed char)s->data[idx]);
                return true;
            }
            return false;
        }
        break;
    }
    case OT_USERDATA: {
        // Slots of a userdata's delegate are found even in a raw read; only _get is skipped then.
        // Unlike for tables, the delegate's own delegate is not searched, and no default delegate
        // follows.
        Table *d = obj.userdata()->delegate;
        if (d) {
            if (Value *p = d->get(key)) {
                out = *p;
                return true;
            }
        }
        if (raw) return false;
        Value fn;
        if (GetMeta(v, obj, MT_GET, fn)) return CallMetaLookup(v, fn, obj, &key, 1, out);
        return false;
    }
    default: break;
    }
    // GET_NO_DEFAULT_DELEGATE also keeps a table's _get from running, as that comes last. An
    // instance or userdata has already had its _get asked by this point.
    if (raw || (flags & GET_NO_DEFAULT_DELEGATE)) return false;
    if (Value *dd = DefaultDelegate(v, obj.type())) {
        if (Value *p = dd->table()->get(key)) {
            out = *p;
            return true;
        }
    }
    // A table's _get is the last resort, so it is not called for a key that names a built-in table
    // method.
    if (obj.tag() == TAG_TABLE)
        return ChainMeta(v, obj.table(), MT_GET, [&](const Value &fn, const Value &self) {
            return CallMetaLookup(v, fn, self, &key, 1, out);
        });
    return false;
}

// Weak references stored in containers read as their targets.
bool Get(SQVM *v, const Value &obj, const Value &key, Value &out, int flags) {
    if (!GetImpl(v, obj, key, out, flags)) return false;
    // The exception for a weak reference as obj leaves its own lookups unresolved, so a weak
    // reference found through its delegate is returned as it is.
    if (out.tag() == TAG_WEAKREF && obj.tag() != TAG_WEAKREF) out = WeakRefTarget(out.weakref());
    return true;
}

void GetOrThrow(SQVM *v, const Value &obj, const Value &key, Value &out) {
    if (!Get(v, obj, key, out)) MissingIndex(v, key);
}

// Assigns to something that exists, or hands the write to _set; without raw, a missing key is an
// error and creates nothing. A raw write to a table or an unlocked class may add the key.
void Set(SQVM *v, const Value &obj, const Value &key, const Value &val, bool raw) {
    switch (obj.type()) {
    case OT_TABLE: {
        Table *t = obj.table();
        if (t->setExisting(key, val)) return;
        if (raw) {
            if (key.isNull()) ThrowText(v, "null key");
            t->set(key, val);
            return;
        }
        // An existing slot further along the chain is overwritten where it lives, so the change is
        // seen by every other table that delegates to the same one.
        for (Table *d = t->delegate; d; d = d->delegate)
            if (d->setExisting(key, val)) return;
        Value args[2] = {key, val}, out;
        if (ChainMeta(v, t, MT_SET, [&](const Value &fn, const Value &self) {
                return CallMetaLookup(v, fn, self, args, 2, out);
            }))
            return;
        MissingIndex(v, key);
    }
    case OT_INSTANCE: {
        Instance *in = obj.instance();
        if (Value *m = in->cls->members->get(key)) {
            SQInteger enc = m->i();
            // Only fields can be assigned through an instance. A key that names a method is
            // treated like a missing one: it goes to _set, and then to the error.
            if (MemberKind(enc) == MEMBER_FIELD) {
                in->fields[MemberIndex(enc)] = val;
                return;
            }
        }
        if (!raw) {
            Value fn;
            if (GetMeta(v, obj, MT_SET, fn)) {
                Value args[2] = {key, val}, out;
                if (CallMetaLookup(v, fn, obj, args, 2, out)) return;
            }
        }
        MissingIndex(v, key);
    }
    case OT_ARRAY: {
        SQInteger idx;
        if (!ArrayIndex(key, idx))
            ThrowText(v, std::string("indexing array with ") + TypeName(key.type()));
        auto &items = obj.array()->items;
        // Negative positions are rejected here, unlike in string reads, and writing one past the
        // end does not grow the array.
        if (idx < 0 || (size_t)idx >= items.size()) MissingIndex(v, key);
        items[(size_t)idx] = val;
        return;
    }
    case OT_USERDATA: {
        Value fn;
        if (!raw && GetMeta(v, obj, MT_SET, fn)) {
            Value args[2] = {key, val}, out;
            if (CallMetaLookup(v, fn, obj, args, 2, out)) return;
        }
        MissingIndex(v, key);
    }
    case OT_CLASS:
        if (raw) {
            Class *c = obj.cls();
            if (c->locked) return;
            if (Value *m = c->members->get(key)) {
                SQInteger enc = m->i();
                (MemberKind(enc) == MEMBER_FIELD ? c->fields : c->methods)[MemberIndex(enc)].val =
                    val;
                return;
            }
            // Passing raw as true keeps _newmember from being called, and the null key check is
            // done by NewMember.
            NewMember(v, c, key, val, Value(), false, true);
            return;
        }
        [[fallthrough]];
    default: ThrowText(v, std::string("trying to set '") + TypeName(obj.type()) + "'");
    }
}

// Adds or replaces a member, in a fixed order: the null and lock checks, the _newmember hook,
// metamethod names, then the member tables. A hook that is called takes over completely, so it
// must store the member itself if it is to exist.
void NewMember(SQVM *v, Class *c, const Value &key, const Value &val, const Value &attrs,
               bool isStatic, bool raw) {
    if (key.isNull()) ThrowText(v, "null cannot be used as index");
    bool isFunction = val.tag() == TAG_CLOSURE || val.tag() == TAG_NATIVECLOSURE;
    // instances hold their fields, not the methods: only methods can still be added
    if (c->locked && !isFunction)
        ThrowText(v, "trying to modify a class that has already been instantiated");
    if (!raw && !c->metamethods[MT_NEWMEMBER].isNull()) {
        Value args[4] = {key, val, attrs, Value::Bool(isStatic)};
        CallWith(v, c->metamethods[MT_NEWMEMBER], Value(c), args, 4);
        return;
    }
    // metamethods are not members
    if (key.isString() && key.str()->len > 1 && key.str()->data[0] == '_') {
        // Names are compared by identity, which works because strings are interned. A match is
        // stored in the metamethods array and never enters members. Since GetMeta treats null as
        // absent, storing null removes the handler.
        for (int m = 0; m < MT_LAST; ++m)
            if (SameObject(v->ss->metaNames[m], key)) {
                c->metamethods[m] = val;
                return;
            }
    }
    // Static values share the methods array with functions: they live once in the class and are
    // not copied into instances.
    bool isMethod = isFunction || isStatic;
    // The constructor is remembered separately for direct access, and is then stored as an
    // ordinary method too.
    if (isFunction && SameObject(key, v->ss->constructorName)) c->constructor = val;
    if (Value *m = c->members->get(key)) {
        SQInteger enc = m->i();
        bool wasField = MemberKind(enc) == MEMBER_FIELD;
        // a function named like a field becomes that field's default
        if (wasField == !isMethod || (wasField && !isStatic)) {
            auto &slot = (wasField ? c->fields : c->methods)[MemberIndex(enc)];
            slot.val = val;
            // Null attributes mean "none given", so replacing only the value keeps the attributes
            // set earlier.
            if (!attrs.isNull()) slot.attrs = attrs;
            return;
        }
    }
    if (isMethod) {
        c->methods.push_back(ClassMember{val, attrs});
        // The index is taken after push_back, so it must be size minus one: the first method gets
        // index 0.
        c->members->set(key,
                        Value::Int(MemberEncode(MEMBER_METHOD, (SQInteger)c->methods.size() - 1)));
    } else {
        c->fields.push_back(ClassMember{val, attrs});
        c->members->set(key,
                        Value::Int(MemberEncode(MEMBER_FIELD, (SQInteger)c->fields.size() - 1)));
    }
}

void NewSlot(SQVM *v, const Value &obj, const Value &key, const Value &val, bool isStatic,
             bool raw) {
    switch (obj.type()) {
    case OT_TABLE: {
        if (key.isNull()) ThrowText(v, "null cannot be used as index");
        Table *t = obj.table();
        // _newslot is asked only about keys the table itself lacks; an existing key is overwritten
        // directly. The hook replaces the store, so it has to write the slot itself, by a raw set
        // for example, or nothing is added.
        if (!raw && !t->find(key)) {
            Value fn;
            if (TableMeta(v, t, MT_NEWSLOT, fn)) {
                Value args[2] = {key, val};
                CallWith(v, fn, obj, args, 2);
                return;
            }
        }
        t->set(key, val);
        return;
    }
    // Attributes are null and raw is true, so creating a slot this way does not call _newmember.
    case OT_CLASS: NewMember(v, obj.cls(), key, val, Value(), isStatic, true); return;
    case OT_INSTANCE: {
        Value fn;
        if (!raw && GetMeta(v, obj, MT_NEWSLOT, fn)) {
            Value args[2] = {key, val};
            CallWith(v, fn, obj, args, 2);
            return;
        }
        ThrowText(v, "class instances do not support the new slot operator");
    }
    default:
        ThrowText(v, std::string("indexing ") + TypeName(obj.type()) + " with " +
                         TypeName(key.type()));
    }
}

Value DeleteSlot(SQVM *v, const Value &obj, const Value &key, bool raw) {
    switch (obj.type()) {
    case OT_TABLE: {
        Table *t = obj.table();
        Value fn;
        // _delslot is called whether or not the key exists, and its return value becomes the
        // result of the deletion. The table is left as it is unless the hook changes it.
        if (!raw && TableMeta(v, t, MT_DELSLOT, fn)) return CallWith(v, fn, obj, &key, 1);
        Value *p = t->get(key);
        if (!p) {
            if (raw) return Value();
            MissingIndex(v, key);
        }
        // The value is copied out before remove, because p points into the table's own storage. A
        // weak reference is resolved first, so that the caller gets the target, as with Get.
        Value old = *p;
        if (old.tag() == TAG_WEAKREF) old = WeakRefTarget(old.weakref());
        t->remove(key);
        return old;
    }
    case OT_INSTANCE: {
        Value fn;
        if (!raw && GetMeta(v, obj, MT_DELSLOT, fn)) return CallWith(v, fn, obj, &key, 1);
        ThrowText(v, "cannot delete a slot from instance");
    }
    case OT_USERDATA: {
        Value fn;
        if (!raw && GetMeta(v, obj, MT_DELSLOT, fn)) return CallWith(v, fn, obj, &key, 1);
        [[fallthrough]];
    }
    default: {
        const char *tn = TypeName(obj.type());
        ThrowText(v, std::string("attempt to delete a slot from a ") + tn);
    }
    }
}

// Tests only what the object itself holds: for tables, classes and instances neither delegates nor
// metamethods are asked. Types in the default case go through Get, so a userdata's _get may run.
bool InOperator(SQVM *v, const Value &key, const Value &obj) {
    Value out;
    switch (obj.type()) {
    case OT_TABLE: return obj.table()->find(key) != nullptr;
    case OT_CLASS: return obj.cls()->members->find(key) != nullptr;
    case OT_INSTANCE: return obj.instance()->cls->members->find(key) != nullptr;
    case OT_ARRAY: {
        SQInteger idx;
        if (!ArrayIndex(key, idx)) return false;
        return idx >= 0 && (size_t)idx < obj.array()->items.size();
    }
    case OT_STRING: {
        SQInteger idx;
        if (!ArrayIndex(key, idx)) return false;
        // negative positions count from the end, as indexing does
        if (idx < 0) idx += (SQInteger)obj.str()->len;
        return idx >= 0 && (uint32_t)idx < obj.str()->len;
    }
    default: return Get(v, obj, key, out, GET_NO_DEFAULT_DELEGATE);
    }
}

// ---- arithmetic ----

static const char *ArithSymbol(int op) {
    switch (op) {
    case OP_ADD: return "+";
    case OP_SUB: return "-";
    case OP_MUL: return "*";
    case OP_DIV: return "/";
    case OP_MOD: return "%";
    default: return "?";
    }
}

static MetaMethod ArithMeta(int op) {
    switch (op) {
    case OP_ADD: return MT_ADD;
    case OP_SUB: return MT_SUB;
    case OP_MUL: return MT_MUL;
    case OP_DIV: return MT_DIV;
    default: return MT_MODULO;
    }
}

// The bytes of a string, integer or float, numbers formatted into the piece itself.
struct TextPiece {
    // For a string this borrows the string's bytes, so x must outlive the piece. For a number it
    // points into this object's own buf, so a copied piece would still refer to the buffer of the
    // one it was copied from.
    const char *data;
    uint32_t len;
    char buf[48];
    explicit TextPiece(const Value &x) {
        if (x.isString()) {
            data = x.str()->data;
            len = x.str()->len;
            return;
        }
        data = buf;
        if (x.isInt()) {
            len = FormatInt(buf, x.i());
            return;
        }
        len = (uint32_t)std::snprintf(buf, sizeof buf, "%g", (double)x.f()); // as FormatFloat
    }
};

static bool IsPlainText(const Value &x) {
    return x.tag() == TAG_STRING || x.tag() == TAG_INTEGER || x.tag() == TAG_FLOAT;
}

static Value Concat(SQVM *v, const Value &a, const Value &b) {
    // _tostring may concatenate too, so other values are converted before the buffer is used
    if (!IsPlainText(a) || !IsPlainText(b)) {
        Value sa = IsPlainText(a) ? a : ToStringValue(v, a);
        Value sb = IsPlainText(b) ? b : ToStringValue(v, b);
        // ToStringValue gives a string in every case, so this recursion goes one level deep at
        // most. Converting a before b fixes the order in which their _tostring handlers run.
        return Concat(v, sa, sb);
    }
    TextPiece pa(a), pb(b);
    // The sum is made in 64 bits, since two 32-bit lengths could wrap around and pass the limit
    // check.
    if (uint64_t(pa.len) + pb.len > v->ss->maxStringLength) ThrowText(v, "string too long");
    return Value(v->ss->internJoin(pa.data, pa.len, pb.data, pb.len));
}

// Tries integers, then other numeric pairs, then string concatenation, then the left operand's
// metamethod, and throws if none applies.
Value Arith(SQVM *v, int op, const Value &a, const Value &b) {
    SQObjectType ta = a.type(), tb = b.type();
    if (ta == OT_INTEGER && tb == OT_INTEGER) {
        // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined:
        // 2147483647 + 1 yields the bits 0x80000000.
        uint32_t x = (uint32_t)a.i(), y = (uint32_t)b.i();
        switch (op) {
        case OP_ADD: return Value::Int((SQInteger)(x + y));
        case OP_SUB: return Value::Int((SQInteger)(x - y));
        case OP_MUL: return Value::Int((SQInteger)(x * y));
        case OP_DIV:
            if (b.i() == 0) ThrowText(v, "division by zero");
            // The quotient 2147483648 does not fit in 32 bits, and the C++ division would be
            // undefined. Other quotients are cut towards zero: -7 / 2 gives -3.
            if (b.i() == -1 && a.i() == INT32_MIN) ThrowText(v, "integer overflow");
            return Value::Int(a.i() / b.i());
        default:
            if (b.i() == 0) ThrowText(v, "modulo by zero");
            // Any integer modulo -1 is 0; answering early avoids INT32_MIN % -1, which is
            // undefined and can trap. Otherwise the result takes the sign of the left operand: -7
            // % 2 gives -1.
            if (b.i() == -1) return Value::Int(0);
            return Value::Int(a.i() % b.i());
        }
    }
    if ((ta & SQOBJECT_NUMERIC) && (tb & SQOBJECT_NUMERIC)) {
        if (ta == OT_FLOAT && tb == OT_FLOAT) {
            float x = a.f(), y = b.f();
            switch (op) {
            case OP_ADD: return Value::Float(x + y);
            case OP_SUB: return Value::Float(x - y);
            case OP_MUL: return Value::Float(x * y);
            case OP_DIV: return Value::Float(x / y);
            default: return Value::Float(std::fmod(x, y));
            }
        }
        // A shortcut for pairs that ExactFloat accepts on both sides. Modulo does not take it and
        // goes to the wider fmod below.
        if (float fx, fy; op != OP_MOD && ExactFloat(a, fx) && ExactFloat(b, fy)) {
            switch (op) {
            case OP_ADD: return Value::Float(fx + fy);
            case OP_SUB: return Value::Float(fx - fy);
            case OP_MUL: return Value::Float(fx * fy);
            default: return Value::Float(fx / fy);
            }
        }
        // mixed: the exact operation rounded to 64 bits and then to float, as the x87 unit does it
        long double x = ta == OT_INTEGER ? (long double)a.i() : (long double)a.f();
        long double y = tb == OT_INTEGER ? (long double)b.i() : (long double)b.f();
        switch (op) {
        case OP_ADD: return Value::Float((float)(x + y));
        case OP_SUB: return Value::Float((float)(x - y));
        case OP_MUL: return Value::Float((float)(x * y));
        case OP_DIV: return Value::Float((float)(x / y));
        default: return Value::Float((float)std::fmod(x, y));
        }
    }
    // Concatenation comes before metamethods, so adding a string and a table uses the table's
    // _tostring, not its _add.
    if (op == OP_ADD && (ta == OT_STRING || tb == OT_STRING)) return Concat(v, a, b);
    Value fn;
    // Only the left operand is asked for a metamethod, so 5 + instance ends in the error below
    // even if the class defines _add.
    if ((ta == OT_INSTANCE || ta == OT_TABLE || ta == OT_USERDATA) &&
        GetMeta(v, a, ArithMeta(op), fn))
        return CallWith(v, fn, a, &b, 1);
    ThrowText(v, std::string("arith op ") + ArithSymbol(op) + " on between '" + TypeName(ta) +
                     "' and '" + TypeName(tb) + "'");
}

// Asks no metamethod. An integer and a float are compared as doubles, which hold both exactly, so
// 16777217 and 16777216.0 are not equal. Other values of different types are unequal.
bool Equals(const Value &a, const Value &b) {
    if (a.type() == b.type()) {
        if (a.tag() == TAG_FLOAT) return a.f() == b.f();
        return SameObject(a, b);
    }
    if (a.isNumber() && b.isNumber()) {
        double x = a.isInt() ? (double)a.i() : (double)a.f();
        double y = b.isInt() ? (double)b.i() : (double)b.f();
        return x == y;
    }
    return false;
}

static int CompareNumbers(const Value &a, const Value &b) {
    if (a.isInt() && b.isInt()) return a.i() < b.i() ? -1 : (a.i() == b.i() ? 0 : 1);
    if (a.isFloat() && b.isFloat()) {
        if (uint32_t(a._bits) == uint32_t(b._bits)) return 0;
        return a.f() < b.f() ? -1 : 1;
    }
    double x = a.isInt() ? (double)a.i() : (double)a.f();
    double y = b.isInt() ? (double)b.i() : (double)b.f();
    if (x == y) return 0;
    return x < y ? -1 : 1;
}

// Returns a negative number, zero or a positive number. Callers should test only the sign, because
// the integer from _cmp is passed on unchanged and may be, say, 5.
int CompareValues(SQVM *v, const Value &a, const Value &b) {
    SQObjectType ta = a.type(), tb = b.type();
    if ((ta & SQOBJECT_NUMERIC) && (tb & SQOBJECT_NUMERIC)) return CompareNumbers(a, b);
    if (ta == tb) {
        // an object equals itself without asking its _cmp
        if (SameObject(a, b)) return 0;
        switch (ta) {
        case OT_STRING: {
            int c = std::strcmp(a.str()->data, b.str()->data);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case OT_NULL: return 0;
        case OT_BOOL: return a.i() < b.i() ? -1 : (a.i() == b.i() ? 0 : 1);
        case OT_INSTANCE:
        case OT_TABLE:
        case OT_USERDATA: {
            Value fn;
            if (GetMeta(v, a, MT_CMP, fn)) {
                Value r = CallWith(v, fn, a, &b, 1);
                if (!r.isInt()) ThrowText(v, "_cmp must return an integer");
                return r.i();
            }
            break;
        }
        default: break;
        }
        // Objects without a usable _cmp are ordered by address. The order is arbitrary but stays
        // the same while both exist, and zero cannot occur because identical objects returned
        // above.
        if (ta == OT_USERPOINTER || ISREFCOUNTED(ta))
            return (uintptr_t)a.gc() < (uintptr_t)b.gc() ? -1 : 1;
    } else {
        // Null sorts before every other type. Other mixed pairs, except numbers, reach the error
        // at the end.
        if (ta == OT_NULL) return -1;
        if (tb == OT_NULL) return 1;
        // _cmp is only asked about two values of the same type
    }
    auto repr = [](const Value &x) {
        if (x.isNumber() || x.isString()) return ErrorRepr(x);
        return std::string(TypeName(x.type()));
    };
    ThrowText(v, "comparison between '" + repr(a) + "' and '" + repr(b) + "'");
}

// ---- conversions ----

static std::string AddressText(const char *type, const void *p) {
    char buf[96];
    // The width is two hex digits per pointer byte. With 8-byte pointers, a table at 0x1234 reads
    // "(table : 0x0000000000001234)".
    std::snprintf(buf, sizeof buf, "(%s : 0x%0*llX)", type, (int)(sizeof(void *) * 2),
                  (unsigned long long)(uintptr_t)p);
    return buf;
}

Value ToStringValue(SQVM *v, const Value &o) {
    char buf[64];
    switch (o.type()) {
    case OT_STRING: return o;
    case OT_INTEGER: return Value(v->ss->intern(buf, FormatInt(buf, o.i())));
    case OT_FLOAT: return Value(v->ss->intern(FormatFloat(o.f())));
    case OT_BOOL: return Value(v->ss->intern(o.i() ? "true" : "false"));
    case OT_NULL: return Value(v->ss->intern("null"));
    case OT_INSTANCE:
    case OT_TABLE: {
        Value fn;
        if (GetMeta(v, o, MT_TOSTRING, fn)) {
            Value r = CallWith(v, fn, o, nullptr, 0);
            // A _tostring result that is not a string is dropped without an error, and the address
            // text is used instead. Concat relies on always getting a string back.
            if (r.isString()) return r;
        }
        return Value(v->ss->intern(AddressText(TypeName(o.type()), o.gc())));
    }
    case OT_USERPOINTER: return Value(v->ss->intern(AddressText("userpointer", o.userPointer())));
    default: return Value(v->ss->intern(AddressText(TypeName(o.type()), o.gc())));
    }
    return Value(v->ss->intern(buf));
}

Value TypeOf(SQVM *v, const Value &o) {
    if (o.tag() == TAG_INSTANCE || o.tag() == TAG_TABLE || o.tag() == TAG_USERDATA) {
        Value fn;
        // The handler's result is returned unchecked, so it need not be a string.
        if (GetMeta(v, o, MT_TYPEOF, fn)) return CallWith(v, fn, o, nullptr, 0);
    }
    // scripts see a user pointer as user data; the API type stays OT_USERPOINTER
    if (o.type() == OT_USERPOINTER) return Value(v->ss->intern("userdata"));
    return Value(v->ss->intern(TypeName(o.type())));
}

// The right operand must be a class, whatever the left one is. A left operand that is not an
// instance gives false, and an instance matches its own class or any base up the chain.
bool InstanceOf(SQVM *v, const Value &obj, const Value &cls) {
    if (cls.tag() != TAG_CLASS)
        ThrowText(v, std::string("cannot apply instanceof between a ") + TypeName(cls.type()) +
                         " and a " + TypeName(obj.type()));
    if (obj.tag() != TAG_INSTANCE) return false;
    for (Class *c = obj.instance()->cls; c; c = c->base)
        if (c == cls.cls()) return true;
    return false;
}

// Copies one level only: elements and fields that are objects stay shared with the original. For
// tables and instances, _cloned then runs with the copy as this and the original as its argument;
// its result is ignored.
Value CloneValue(SQVM *v, const Value &o) {
    switch (o.type()) {
    case OT_TABLE: {
        Value t(o.table()->cloneTable(v->ss));
        Value fn;
        if (GetMeta(v, t, MT_CLONED, fn)) CallWith(v, fn, t, &o, 1);
        return t;
    }
    case OT_ARRAY: {
        Array *a = NewArray(v->ss);
        // The new array is given to a Value before its items are filled, so that it is owned from
        // the start.
        Value r(a);
        a->items = o.array()->items;
        return r;
    }
    case OT_INSTANCE: {
        Instance *src = o.instance();
        Instance *in = NewInstance(v->ss, src->cls);
        Value r(in);
        for (uint32_t i = 0; i < src->nfields; ++i)
            in->fields[i] = src->fields[i];
        Value fn;
        if (GetMeta(v, r, MT_CLONED, fn)) CallWith(v, fn, r, &o, 1);
        return r;
    }
    default: ThrowText(v, std::string("cloning a ") + TypeName(o.type()));
    }
}

Value MakeClass(SQVM *v, const Value &base, const Value &attrs) {
    Class *b = nullptr;
    if (!base.isNull()) {
        if (base.tag() != TAG_CLASS)
            ThrowText(v, std::string("trying to inherit from a ") + TypeName(base.type()));
        b = base.cls();
    }
    Class *c = NewClass(v->ss, b);
    Value cv(c);
    c->attrs = attrs;
    // The handler comes from the base class and runs with the new class as this and the attributes
    // as its argument. cv keeps the class alive during the call; if the handler throws, the class
    // is not returned.
    if (b && !b->metamethods[MT_INHERITED].isNull()) {
        Value a = attrs;
        CallWith(v, b->metamethods[MT_INHERITED], cv, &a, 1);
    }
    return cv;
}

// Locks the bases as well, so that from the first instance on NewMember accepts nothing but
// functions in any class of the chain.
static void LockClassChain(Class *c) {
    for (; c; c = c->base)
        c->locked = true;
}

// Makes the instance without calling c->constructor; running it is left to the caller.
Value CreateClassInstance(SQVM *v, Class *c) {
    Instance *in = NewInstance(v->ss, c);
    LockClassChain(c);
    return Value(in);
}

} // namespace sq
