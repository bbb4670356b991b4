/*
 * Carries values between native functions and the Squirrel VM by way of the VM's stack.
 * Registration builds a class, fills it from its tables and stores it in the registry, where the
 * push helpers later find it by name and tag to create instances. Inside a native call, ScriptCall
 * reads the environment object and the arguments, and its failed_ flag makes the readers skip
 * their work once an error was raised. Errors are formatted in one place, which adds the script
 * position and leaves the VM's negative result for the native to return. Reference instances own
 * one counted reference that the release hook drops, while value instances hold their bytes
 * themselves.
 */
#include "script/binding.h"

#include "core/stream.h"
#include "script/error_report.h"
#include "script/vm.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace tovrak {

namespace {

// Formats into the shared buffer, doubling it until the whole text fits.
const char *FormatShared(const char *format, va_list args) {
    SharedBuffer buffer = GetSharedBuffer(0);
    for (;;) {
        // vsnprintf uses up its va_list, so each round formats from a fresh copy.
        va_list copy;
        va_copy(copy, args);
        int n = std::vsnprintf(buffer.data, static_cast<size_t>(buffer.size), format, copy);
        va_end(copy);
        if (n < 0 || !buffer.data) return ""; // a format error, or no memory at all
        // n leaves out the closing NUL, so n equal to the size is already a truncated text. With a
        // size of 16 and n of 40, doubling gives 32, which is still too small, so 41 is asked for.
        if (n < buffer.size) return buffer.data;
        int wanted = buffer.size * 2;
        if (n >= wanted) wanted = n + 1;
        buffer = GetSharedBuffer(wanted);
        if (!buffer.data) return "";
        if (buffer.size < wanted) return buffer.data; // could not grow: keep what fits
    }
}

SQInteger ThrowFormatted(HSQUIRRELVM v, const char *format, va_list args) {
    // Copied at once, because the text lies in a buffer that others share.
    std::string message = FormatShared(format, args);
    const char *function = "N/A";
    const char *source = "N/A";
    SQInteger line = -1;
    SQStackInfos info;
    // Level 0 is the running native, which gives the function name but has no script line.
    if (SQ_SUCCEEDED(sq_stackinfos(v, 0, &info)) && info.funcname) function = info.funcname;
    std::string functionName = function;
    // Walks up to the nearest caller with a line number, so the message points at the script code
    // that made the call. Without such a caller the position reads N/A(-1).
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &info)); ++level) {
        if (info.line != -1) {
            source = info.source ? info.source : "N/A";
            line = info.line;
            break;
        }
    }
    std::string text = std::string(source) + "(" + std::to_string(line) + "), in function " +
                       functionName + "(): " + message;
    NoteFailingCall(v, functionName, text);
    sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
    return sq_throwobject(v);
}

bool NewSlot(HSQUIRRELVM v, bool isStatic) {
    // Expects the table or class at -3, the key at -2 and the value at -1; success pops the key
    // and the value.
    return SQ_SUCCEEDED(sq_newslot(v, -3, isStatic ? SQTrue : SQFalse));
}

// Pushes the class stored in the registry under cls.name when it carries cls's tag.
bool PushRegisteredClass(HSQUIRRELVM v, const ScriptClass &cls) {
    sq_pushregistrytable(v);
    sq_pushstring(v, cls.name, -1);
    if (SQ_FAILED(sq_rawget(v, -2))) {
        sq_poptop(v);
        return false;
    }
    // Removes the registry table from under the class, so that only the class is left on the
    // stack.
    sq_remove(v, -2);
    SQUserPointer tag = nullptr;
    // The name alone is not enough: another value stored under it would be taken for the class, so
    // both the type and the tag must match.
    if (sq_gettype(v, -1) != OT_CLASS || SQ_FAILED(sq_gettypetag(v, -1, &tag)) ||
        tag != TagPointer(cls.tag)) {
        sq_poptop(v);
        return false;
    }
    return true;
}

bool StoreIn(HSQUIRRELVM v, bool registry, const char *name) {
    if (registry)
        sq_pushregistrytable(v);
    else
        sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    // Under the table and the key, the value to store now lies at -3. Pushing a copy leaves the
    // original on top, which lets RegisterScriptClass store the same class twice.
    sq_push(v, -3);
    bool ok = NewSlot(v, false);
    sq_poptop(v);
    return ok;
}

// Pushes a new bare instance of cls; false with the stack untouched when that fails.
bool PushNewInstance(HSQUIRRELVM v, const ScriptClass &cls) {
    if (!PushRegisteredClass(v, cls)) return false;
    // Creates the instance without running the script constructor, so a reference class starts
    // with a null user pointer.
    if (SQ_FAILED(sq_createinstance(v, -1))) {
        sq_poptop(v);
        return false;
    }
    sq_remove(v, -2);
    return true;
}

} // namespace

bool RegisterFunctions(HSQUIRRELVM v, const ScriptFunction *table, bool isStatic,
                       const char *owner) {
    // A null table counts as an empty one and succeeds, so a class may leave out tables.
    for (; table && table->name; ++table) {
        sq_pushstring(v, table->name, -1);
        sq_newclosure(v, table->function, 0);
        // formatted on the stack: registering allocates nothing the VM does not see
        char derived[128];
        const char *debugName = table->debugName ? table->debugName : table->name;
        if (!table->debugName && owner) {
            // A name longer than the buffer is cut. The VM keeps its own copy, so derived may go
            // out of scope after the row.
            std::snprintf(derived, sizeof derived, "%s.%s", owner, table->name);
            debugName = derived;
        }
        sq_setnativeclosurename(v, -1, debugName);
        if (!NewSlot(v, isStatic)) {
            // The key and the closure are still there after a failed slot; popping both leaves the
            // owner on top again.
            sq_pop(v, 2);
            return false;
        }
    }
    return true;
}

bool RegisterConstants(HSQUIRRELVM v, const ScriptConstant *table, bool isStatic) {
    for (; table && table->name; ++table) {
        sq_pushstring(v, table->name, -1);
        switch (table->type) {
        case CONSTANT_STRING: sq_pushstring(v, table->stringValue, -1); break;
        case CONSTANT_INTEGER: sq_pushinteger(v, table->integerValue); break;
        case CONSTANT_FLOAT: sq_pushfloat(v, table->floatValue); break;
        // Only the key has been pushed at this point, so one pop restores the stack.
        default: sq_poptop(v); return false;
        }
        if (!NewSlot(v, isStatic)) {
            sq_pop(v, 2);
            return false;
        }
    }
    return true;
}

bool RegisterGlobalFunctions(HSQUIRRELVM v, const ScriptFunction *table) {
    sq_pushroottable(v);
    bool ok = RegisterFunctions(v, table, false);
    sq_poptop(v);
    return ok;
}

bool RegisterGlobalConstants(HSQUIRRELVM v, const ScriptConstant *table) {
    sq_pushroottable(v);
    bool ok = RegisterConstants(v, table, false);
    sq_poptop(v);
    return ok;
}

SQInteger ThrowScriptError(const char *format, ...) {
    va_list args;
    va_start(args, format);
    SQInteger result = ThrowFormatted(GetScriptVM(), format, args);
    va_end(args);
    return result;
}

SQInteger ThrowMissingMember(HSQUIRRELVM v) {
    // Squirrel takes a null error object from _get or _set as "no such index"; another object
    // would be raised as a real error.
    sq_pushnull(v);
    return sq_throwobject(v);
}

bool RegisterScriptClass(HSQUIRRELVM v, const ScriptClass &cls, const ScriptClassTables &tables,
                         const ScriptClass *base) {
    // Later failures can leave differing numbers of values behind, so going back to this saved top
    // cleans up after them all.
    SQInteger top = sq_gettop(v);
    if (base && !PushRegisteredClass(v, *base)) return false;
    // With a base, sq_newclass takes the class that was just pushed off the stack.
    if (SQ_FAILED(sq_newclass(v, base ? SQTrue : SQFalse))) {
        sq_settop(v, top);
        return false;
    }
    bool ok = SQ_SUCCEEDED(sq_settypetag(v, -1, TagPointer(cls.tag)));
    // The size must be set before the first instance exists. Instances then carry that many bytes
    // and their user pointer refers to them; Rect, for example, gets 16.
    if (ok && cls.valueSize > 0) ok = SQ_SUCCEEDED(sq_setclassudsize(v, -1, cls.valueSize));
    ok = ok && RegisterFunctions(v, tables.methods, false, cls.name) &&
         RegisterFunctions(v, tables.staticMethods, true, cls.name) &&
         RegisterConstants(v, tables.constants, true);
    // The registry entry is the one PushRegisteredClass looks up, so a script that reassigns the
    // global name does not disturb the push helpers.
    ok = ok && StoreIn(v, true, cls.name) && StoreIn(v, false, cls.name);
    sq_settop(v, top);
    return ok;
}

SQInteger ReleaseScriptObject(SQUserPointer object, SQInteger) {
    // The pointer is null for an instance that was never given an object.
    if (object) static_cast<IRefCounted *>(object)->drop();
    return 0;
}

SQUserPointer GetInstancePointer(HSQUIRRELVM v, SQInteger idx, const ScriptClass &cls) {
    SQUserPointer p = nullptr;
    if (sq_gettype(v, idx) != OT_INSTANCE) return nullptr;
    // Squirrel compares the tag along the chain of base classes, which is why an instance of a
    // derived class passes.
    if (SQ_FAILED(sq_getinstanceup(v, idx, &p, TagPointer(cls.tag)))) return nullptr;
    return p;
}

bool PushRefObject(HSQUIRRELVM v, const ScriptClass &cls, IRefCounted *object) {
    if (!object || !PushNewInstance(v, cls)) return false;
    sq_setreleasehook(v, -1, ReleaseScriptObject);
    sq_setinstanceup(v, -1, object);
    // This reference belongs to the instance and is paired with the drop in ReleaseScriptObject.
    object->grab();
    return true;
}

bool PushNewRefObject(HSQUIRRELVM v, const ScriptClass &cls, IRefCounted *object) {
    // the creator's reference goes even when pushing runs out of memory
    struct Drop {
        IRefCounted *object;
        ~Drop() {
            if (object) object->drop();
        }
    } creatorReference{object};
    // The guard's drop runs after the push. An object with one reference goes to two and back to
    // one on success; when the push fails, it goes from one to zero.
    return PushRefObject(v, cls, object);
}

bool PushValueObject(HSQUIRRELVM v, const ScriptClass &cls, const void *value) {
    if (!PushNewInstance(v, cls)) return false;
    SQUserPointer p = nullptr;
    // A null tag skips the tag check, which is not needed for an instance just made from cls.
    sq_getinstanceup(v, -1, &p, nullptr);
    if (p) std::memcpy(p, value, static_cast<size_t>(cls.valueSize));
    return p != nullptr;
}

void AdoptRefObject(HSQUIRRELVM v, SQInteger idx, IRefCounted *object) {
    // Takes no reference of its own, unlike PushRefObject: the one passed in is what the hook will
    // drop. A caller that keeps using the object independently needs its own grab.
    sq_setinstanceup(v, idx, object);
    sq_setreleasehook(v, idx, ReleaseScriptObject);
}

void ReplaceRefObject(HSQUIRRELVM v, SQInteger idx, const ScriptClass &cls, IRefCounted *object) {
    // A bare instance gives null and skips the drop. Otherwise the old reference would be lost
    // when the pointer is overwritten.
    if (IRefCounted *old = GetRefObject<IRefCounted>(v, idx, cls)) old->drop();
    AdoptRefObject(v, idx, object);
}

// ---- ScriptCall ---------------------------------------------------------------------------

bool ScriptCall::raise(SQInteger result) {
    // Expects the VM's error to be set already and only records it. The false result lets arity
    // and atLeast return this call directly.
    failed_ = true;
    result_ = result;
    return false;
}

void *ScriptCall::selfPointer(const ScriptClass &cls, bool needObject) {
    if (failed_) return nullptr;
    SQUserPointer p = nullptr;
    bool ok = sq_gettype(v_, 1) == OT_INSTANCE &&
              SQ_SUCCEEDED(sq_getinstanceup(v_, 1, &p, TagPointer(cls.tag)));
    // A null pointer is an error only for a reference class whose caller needs the object.
    // Constructors pass needObject as false, since their instance may still be bare.
    if (ok && needObject && cls.valueSize == 0 && !p) ok = false;
    if (!ok) {
        raise(ThrowScriptError("Invalid type of environment object, expected a %s instance",
                               cls.name));
        return nullptr;
    }
    return p;
}

bool ScriptCall::arity(int expected) {
    // Keeps the first error: a wrong environment object is not replaced by a complaint about the
    // count.
    if (failed_) return false;
    if (count() != expected)
        return raise(
            ThrowScriptError("Invalid number of arguments (%d), expected %d", count(), expected));
    return true;
}

bool ScriptCall::atLeast(int expected) {
    if (failed_) return false;
    if (count() < expected)
        return raise(ThrowScriptError("Invalid number of arguments (%d), expected at least %d",
                                      count(), expected));
    return true;
}

bool ScriptCall::check(int arg, const char *name, const char *kind, bool ok) {
    // Does not look at failed_ itself, so callers test it before they read the argument.
    if (!ok) raise(ThrowScriptError("Invalid argument %d '%s', expected a %s", arg, name, kind));
    return ok;
}

bool ScriptCall::isType(int arg, SQObjectType type) const {
    // Slot 1 holds the environment object, so script argument 1 is in slot 2.
    return has(arg) && sq_gettype(v_, arg + 1) == type;
}

SQInteger ScriptCall::integer(int arg, const char *name) {
    SQInteger value = 0;
    if (!failed_)
        check(arg, name, "integer", has(arg) && SQ_SUCCEEDED(sq_getinteger(v_, arg + 1, &value)));
    return value;
}

SQFloat ScriptCall::real(int arg, const char *name) {
    SQFloat value = 0;
    if (!failed_)
        check(arg, name, "float", has(arg) && SQ_SUCCEEDED(sq_getfloat(v_, arg + 1, &value)));
    return value;
}

bool ScriptCall::boolean(int arg, const char *name) {
    SQBool value = SQFalse;
    if (!failed_)
        check(arg, name, "bool",
              isType(arg, OT_BOOL) && SQ_SUCCEEDED(sq_getbool(v_, arg + 1, &value)));
    return value != SQFalse;
}

const char *ScriptCall::string(int arg, const char *name, SQInteger *length) {
    const char *value = nullptr;
    SQInteger size = 0;
    if (failed_ || !check(arg, name, "string",
                          isType(arg, OT_STRING) &&
                              SQ_SUCCEEDED(sq_getstringandsize(v_, arg + 1, &value, &size))))
        return nullptr;
    // Written on success only; after a failure the caller's variable keeps its old value. The
    // returned characters belong to the VM's string, so they must not be freed or used after that
    // string is gone.
    if (length) *length = size;
    return value;
}

std::string_view ScriptCall::text(int arg, const char *name) {
    SQInteger length = 0;
    const char *value = string(arg, name, &length);
    // An empty view can also be a genuine empty string, so failed() is what tells the two apart.
    return value ? std::string_view(value, static_cast<size_t>(length)) : std::string_view();
}

void *ScriptCall::instance(int arg, const char *name, const ScriptClass &cls) {
    if (failed_) return nullptr;
    // An absent argument, a wrong class and a bare reference instance all end as null and share
    // one message.
    void *p = has(arg) ? GetInstancePointer(v_, arg + 1, cls) : nullptr;
    if (!p)
        raise(ThrowScriptError("Invalid argument %d '%s', expected a %s instance", arg, name,
                               cls.name));
    return p;
}

SQInteger ReturnNewObject(ScriptCall &call, const ScriptClass &cls, IRefCounted *object,
                          const char *failure) {
    // The failure text goes through "%s" so that a percent sign in it is not read as a format. If
    // the push failed, the object's creator reference is already dropped.
    if (!object || !PushNewRefObject(call.vm(), cls, object)) return call.fail("%s", failure);
    return 1;
}

SQInteger ReturnNewValue(ScriptCall &call, const ScriptClass &cls, const void *value) {
    if (!PushValueObject(call.vm(), cls, value)) return call.fail("Could not create %s", cls.name);
    return 1;
}

IStream *ScriptCall::inputStream(int arg, const char *invalid) {
    IStream *stream = ref<IStream>(arg, "stream", kStreamClass);
    // A null stream means ref has raised its own error, which is passed on instead of being
    // replaced by the invalid-stream message.
    if (!stream || (stream->isOpen() && stream->isReadable())) return stream;
    fail("%s", invalid);
    return nullptr;
}

IStream *ScriptCall::outputStream(int arg, const char *invalid) {
    IStream *stream = ref<IStream>(arg, "stream", kStreamClass);
    if (!stream || (stream->isOpen() && stream->isWriteable())) return stream;
    fail("%s", invalid);
    return nullptr;
}

SQInteger ScriptCall::fail(const char *format, ...) {
    va_list args;
    va_start(args, format);
    // There is no failed_ test here, so this error takes the place of an earlier one.
    raise(ThrowFormatted(v_, format, args));
    va_end(args);
    return result_;
}

SQInteger ReturnInteger(HSQUIRRELVM v, SQInteger value) {
    // The 1 returned by these helpers tells Squirrel that the value on top of the stack is the
    // native's result.
    sq_pushinteger(v, value);
    return 1;
}
SQInteger ReturnFloat(HSQUIRRELVM v, SQFloat value) {
    sq_pushfloat(v, value);
    return 1;
}
SQInteger ReturnBool(HSQUIRRELVM v, bool value) {
    sq_pushbool(v, value ? SQTrue : SQFalse);
    return 1;
}
SQInteger ReturnString(HSQUIRRELVM v, const char *value, SQInteger length) {
    // A negative length lets Squirrel measure the text up to its first NUL; pass the length for
    // text that may contain NUL bytes.
    sq_pushstring(v, value, length);
    return 1;
}
SQInteger ReturnNull(HSQUIRRELVM v) {
    sq_pushnull(v);
    return 1;
}

SQInteger ReturnStringArray(HSQUIRRELVM v, const std::vector<std::string> &texts) {
    sq_newarray(v, 0);
    for (const std::string &text : texts) {
        sq_pushstring(v, text.data(), static_cast<SQInteger>(text.size()));
        // Appending pops the string, so the array is back on top for the next round and at the
        // end.
        sq_arrayappend(v, -2);
    }
    return 1;
}

void SetIntegerSlot(HSQUIRRELVM v, const char *name, SQInteger value) {
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, value);
    // Takes the key and the value off again, so several slots can be set in a row on the same
    // table.
    sq_newslot(v, -3, SQFalse);
}

void SetBoolSlot(HSQUIRRELVM v, const char *name, bool value) {
    sq_pushstring(v, name, -1);
    sq_pushbool(v, value);
    sq_newslot(v, -3, SQFalse);
}

void SetStringSlot(HSQUIRRELVM v, const char *name, const char *value) {
    sq_pushstring(v, name, -1);
    // A null value is pushed as null, so the slot then exists but holds no string.
    sq_pushstring(v, value, -1);
    sq_newslot(v, -3, SQFalse);
}

SQInteger ReturnInstanceText(HSQUIRRELVM v, const ScriptClass &cls, const void *address,
                             const char *rest) {
    char pointer[32];
    // Two hex digits per pointer byte: with 8-byte pointers, 0xABCD becomes 000000000000ABCD.
    std::snprintf(pointer, sizeof pointer, "%0*llX", static_cast<int>(sizeof(void *) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
    // The closing bracket has to come from rest, as InstanceText does by passing ">".
    std::string text = std::string("<") + cls.name + " instance at " + pointer + (rest ? rest : "");
    sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
    return 1;
}

} // namespace tovrak
