/*
 * Turns script values into a tagged binary stream and back. WriteObject and ReadObject check the
 * stream and hand over to WriteValue and ReadValue, which handle one value each and recurse
 * through the container and instance helpers. Every value starts with a 32-bit marker that tells
 * the reader what follows. Instances are written and rebuilt by their class's own _dump and _load,
 * which may enter the format again, so nesting depth and the read failure reason are shared by the
 * whole process. Readers leave one new value on the stack, or put the stack back on failure.
 */
#include "core/stream.h"
#include "script/binding.h"
#include "script/object_reader.h"
#include "script/payload.h"
#include "script/vm.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace tovrak {

namespace {

// The marker is the first thing stored for a value and the only type information the reader gets,
// so changing a number makes existing data unreadable. Booleans have a marker for each value and
// need no payload. Numbers are stored low byte first: MARKER_CLOSURE appears in the stream as F8
// B2 08 59.
enum Marker : uint32_t {
    MARKER_NULL = 0x6A9EDF86,
    MARKER_TRUE = 0x57011F5F,
    MARKER_FALSE = 0x92A5F14E,
    MARKER_INTEGER = 0xD214BAED,
    MARKER_FLOAT = 0x398FF0C7,
    MARKER_STRING = 0x8BC3326D,
    MARKER_ARRAY = 0xC89200A8,
    MARKER_TABLE = 0x88218321,
    MARKER_CLOSURE = 0x5908B2F8,
    MARKER_INSTANCE = 0xD89BF8B4,
};

// Nested containers recurse natively; past this depth (or through a cycle) writing and
// reading fail instead of exhausting the stack. The depth is process-wide because a class's
// _dump or _load may serialize again from inside the outer call.
constexpr int kMaxDepth = 256;
int g_depth = 0;

// Counts one level of nesting for as long as it lives.
class DepthGuard {
  public:
    DepthGuard() { ++g_depth; }
    ~DepthGuard() { --g_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
    // The outermost value counts as level 1 and scalars count too. An integer inside 255 nested
    // arrays sits at level 256 and passes; inside 256 arrays it would be level 257 and the whole
    // operation fails.
    bool exceeded() const { return g_depth > kMaxDepth; }
};

// Why the read under way failed, told to the loaders through the last script error. The first
// reason found counts; a failure raised inside a class's _load is already recorded by the VM.
std::string g_readFailure;
bool g_readFailureRecorded = false;

// Returns false so that callers can report and leave in one statement. As the failure unwinds,
// outer levels may call this again, but the innermost reason is already set and stays.
bool ReadFailed(const std::string &why) {
    if (g_readFailure.empty()) g_readFailure = why;
    return false;
}

// Reads a stored byte count into the shared buffer, which grows only as the data arrives.
bool ReadIntoSharedBuffer(IStream *stream, int length, const char *&data) {
    // ReadGrowing asks for the total size so far, not the size of the next piece: a length of
    // 100000 requests 65536 and then 100000. Bytes read earlier must therefore survive each
    // enlargement of the shared buffer.
    const bool ok = ReadGrowing(stream, length, [](int n) -> unsigned char * {
        SharedBuffer buffer = GetSharedBuffer(n);
        return buffer.size >= n ? reinterpret_cast<unsigned char *>(buffer.data) : nullptr;
    });
    // The pointer is fetched only after the last enlargement, since growing may move the buffer.
    // Callers must use it before anything else fills the shared buffer, including a nested read.
    data = GetSharedBuffer(0).data;
    return ok;
}

SQInteger WriteCallback(SQUserPointer up, SQUserPointer data, SQInteger size) {
    return static_cast<IStream *>(up)->write(data, size);
}

SQInteger ReadCallback(SQUserPointer up, SQUserPointer data, SQInteger size) {
    return static_cast<IStream *>(up)->read(data, size);
}

bool IsCallable(HSQUIRRELVM v, SQInteger idx) {
    const SQObjectType type = sq_gettype(v, idx);
    return type == OT_CLOSURE || type == OT_NATIVECLOSURE;
}

bool WriteValue(HSQUIRRELVM v, SQInteger idx, IStream *stream);

// Arrays write their values, tables each key and value.
bool WriteContainer(HSQUIRRELVM v, SQInteger idx, IStream *stream, bool withKeys) {
    const SQInteger top = sq_gettop(v);
    // The count goes out before the entries and the reader relies on it, so a _dump called during
    // the walk must not add or remove entries here. The table {a = 1} takes 25 bytes: marker 4,
    // count 4, key 4+4+1, value 4+4.
    if (!WriteUint32(stream, withKeys ? MARKER_TABLE : MARKER_ARRAY) ||
        !WriteUint32(stream, static_cast<uint32_t>(sq_getsize(v, idx))))
        return false;
    // The null is the iterator's starting state. Each sq_next pushes a key and a value above it,
    // so idx has to be absolute, and exactly those two are popped before the next step.
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, idx))) {
        if ((withKeys && !WriteValue(v, -2, stream)) || !WriteValue(v, -1, stream)) {
            sq_settop(v, top);
            return false;
        }
        sq_pop(v, 2);
    }
    sq_settop(v, top);
    return true;
}

// Writes only the marker and the class's type tag; the name length, name and payload that
// ReadInstance expects next must come from _dump.
bool WriteInstance(HSQUIRRELVM v, SQInteger idx, IStream *stream) {
    const SQInteger top = sq_gettop(v);
    if (!WriteUint32(stream, MARKER_INSTANCE)) return false;
    sq_getclass(v, idx);
    SQUserPointer tag = nullptr;
    sq_gettypetag(v, -1, &tag);
    if (!WriteUint32(stream, static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(tag)))) {
        sq_settop(v, top);
        return false;
    }
    sq_pushstring(v, "_dump", -1);
    bool ok = SQ_SUCCEEDED(sq_rawget(v, -2)) && IsCallable(v, -1);
    if (ok) {
        sq_pushroottable(v);
        sq_push(v, idx);
        // The three arguments are the root table as this, the instance and the stream. Any return
        // value of _dump is dropped, so it must raise an error to report a failed write.
        ok = PushRefObject(v, kStreamClass, stream) && SQ_SUCCEEDED(sq_call(v, 3, SQFalse, SQTrue));
    }
    sq_settop(v, top);
    return ok;
}

bool WriteValue(HSQUIRRELVM v, SQInteger idx, IStream *stream) {
    const DepthGuard depth;
    if (depth.exceeded()) return false;
    // A negative index would point at another slot once the helpers push something, so it is made
    // absolute first: with 5 values on the stack, -1 becomes 5.
    if (idx < 0) idx = sq_gettop(v) + idx + 1;
    switch (sq_gettype(v, idx)) {
    case OT_NULL: return WriteUint32(stream, MARKER_NULL);
    case OT_BOOL: {
        SQBool b = SQFalse;
        sq_getbool(v, idx, &b);
        return WriteUint32(stream, b ? MARKER_TRUE : MARKER_FALSE);
    }
    case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(v, idx, &i);
        return WriteUint32(stream, MARKER_INTEGER) && WriteUint32(stream, static_cast<uint32_t>(i));
    }
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(v, idx, &f);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return WriteUint32(stream, MARKER_FLOAT) && WriteUint32(stream, bits);
    }
    case OT_STRING: {
        const SQChar *s = nullptr;
        SQInteger size = 0;
        sq_getstringandsize(v, idx, &s, &size);
        return WriteUint32(stream, MARKER_STRING) &&
               WriteUint32(stream, static_cast<uint32_t>(size)) &&
               (size == 0 || stream->write(s, size) == size);
    }
    case OT_ARRAY: return WriteContainer(v, idx, stream, false);
    case OT_TABLE: return WriteContainer(v, idx, stream, true);
    case OT_CLOSURE: {
        if (!WriteUint32(stream, MARKER_CLOSURE)) return false;
        // sq_writeclosure takes the closure from the top of the stack, hence the temporary copy.
        // It refuses closures that capture outer variables, and by then the marker is already in
        // the stream.
        sq_push(v, idx);
        const bool ok = SQ_SUCCEEDED(sq_writeclosure(v, WriteCallback, stream));
        sq_poptop(v);
        return ok;
    }
    case OT_INSTANCE: return WriteInstance(v, idx, stream);
    // Native functions, classes, generators, threads and user data end here, and one of them
    // anywhere inside a container fails the whole write.
    default: return false;
    }
}

bool ReadValue(HSQUIRRELVM v, IStream *stream);

bool ReadContainer(HSQUIRRELVM v, IStream *stream, bool withKeys) {
    const SQInteger top = sq_gettop(v);
    uint32_t raw = 0;
    if (!ReadUint32(stream, raw) || static_cast<int32_t>(raw) < 0)
        return ReadFailed("damaged container count");
    const int32_t count = static_cast<int32_t>(raw);
    if (withKeys)
        sq_newtable(v);
    else
        sq_newarray(v, 0);
    // The container starts empty and grows with each value actually read, so a huge damaged count
    // reserves nothing up front and fails when the data runs out. The key is read before its
    // value, the order sq_newslot needs.
    for (int32_t i = 0; i < count; ++i) {
        bool ok = true;
        if (withKeys) {
            ok = ReadValue(v, stream) && ReadValue(v, stream) &&
                 SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse));
        } else {
            ok = ReadValue(v, stream) && SQ_SUCCEEDED(sq_arrayappend(v, -2));
        }
        if (!ok) {
            sq_settop(v, top);
            return false;
        }
    }
    return true;
}

bool ReadInstance(HSQUIRRELVM v, IStream *stream) {
    const SQInteger top = sq_gettop(v);
    uint32_t tag = 0, length = 0;
    if (!ReadUint32(stream, tag) || !ReadUint32(stream, length) ||
        static_cast<int32_t>(length) <= 0)
        return ReadFailed("damaged instance header");
    const char *name = nullptr;
    if (!ReadIntoSharedBuffer(stream, static_cast<int>(length), name))
        return ReadFailed("unexpected end of data");
    sq_pushroottable(v);
    // The name is copied into a script string before _load runs, because reads made by _load may
    // overwrite the shared buffer.
    sq_pushstring(v, name, static_cast<SQInteger>(length));
    SQUserPointer classTag = nullptr;
    // Both the name and the tag must match, so data is refused when the name now belongs to a
    // class with a different tag.
    bool ok = SQ_SUCCEEDED(sq_get(v, -2)) && sq_gettype(v, -1) == OT_CLASS &&
              SQ_SUCCEEDED(sq_gettypetag(v, -1, &classTag)) &&
              reinterpret_cast<std::uintptr_t>(classTag) == tag;
    if (!ok) ReadFailed("no class of that name and tag");
    if (ok) {
        sq_pushstring(v, "_load", -1);
        ok = SQ_SUCCEEDED(sq_rawget(v, -2)) && IsCallable(v, -1);
    }
    if (ok) {
        sq_pushroottable(v);
        // The stream now stands just past the class name, at the first payload byte. _load has to
        // consume exactly what _dump wrote there, or the next value's marker is read from the
        // wrong place.
        ok = PushRefObject(v, kStreamClass, stream) &&
             SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQTrue)) && sq_gettype(v, -1) == OT_INSTANCE;
        if (!ok) g_readFailureRecorded = true;
    }
    if (!ok) {
        sq_settop(v, top);
        return false;
    }
    HSQOBJECT result;
    sq_getstackobj(v, -1, &result);
    // Cutting the stack back drops the slot that holds the instance, so an extra reference keeps
    // it alive until it is pushed again; the release then balances it.
    sq_addref(v, &result);
    sq_settop(v, top);
    sq_pushobject(v, result);
    sq_release(v, &result);
    return true;
}

bool ReadValue(HSQUIRRELVM v, IStream *stream) {
    const DepthGuard depth;
    if (depth.exceeded()) return ReadFailed("values nested too deeply");
    uint32_t marker = 0;
    if (!ReadUint32(stream, marker)) return ReadFailed("unexpected end of data");
    switch (marker) {
    case MARKER_NULL: sq_pushnull(v); return true;
    case MARKER_TRUE: sq_pushbool(v, SQTrue); return true;
    case MARKER_FALSE: sq_pushbool(v, SQFalse); return true;
    case MARKER_INTEGER: {
        uint32_t raw = 0;
        if (!ReadUint32(stream, raw)) return ReadFailed("unexpected end of data");
        sq_pushinteger(v, static_cast<SQInteger>(raw));
        return true;
    }
    case MARKER_FLOAT: {
        uint32_t raw = 0;
        if (!ReadUint32(stream, raw)) return ReadFailed("unexpected end of data");
        float f;
        std::memcpy(&f, &raw, 4);
        sq_pushfloat(v, f);
        return true;
    }
    case MARKER_STRING: {
        uint32_t raw = 0;
        if (!ReadUint32(stream, raw) || static_cast<int32_t>(raw) < 0)
            return ReadFailed("damaged string length");
        const int length = static_cast<int>(raw);
        if (length == 0) {
            sq_pushstring(v, "", 0);
            return true;
        }
        const char *data = nullptr;
        if (!ReadIntoSharedBuffer(stream, length, data))
            return ReadFailed("unexpected end of data");
        sq_pushstring(v, data, length);
        return true;
    }
    case MARKER_ARRAY: return ReadContainer(v, stream, false);
    case MARKER_TABLE: return ReadContainer(v, stream, true);
    case MARKER_CLOSURE: {
        const SQInteger top = sq_gettop(v);
        if (SQ_SUCCEEDED(sq_readclosure(v, ReadCallback, stream))) return true;
        // The VM's message is recorded first when it is a string, which turns the general reason
        // below into a mere fallback.
        sq_getlasterror(v);
        const char *why = nullptr;
        SQInteger size = 0;
        if (SQ_SUCCEEDED(sq_getstringandsize(v, -1, &why, &size)))
            ReadFailed(std::string(why, static_cast<size_t>(size)));
        sq_settop(v, top);
        return ReadFailed("invalid closure");
    }
    case MARKER_INSTANCE: return ReadInstance(v, stream);
    default: return ReadFailed("unknown value marker");
    }
}

} // namespace

bool WriteObject(HSQUIRRELVM v, SQInteger idx, IStream *stream) {
    if (!stream || !stream->isWriteable()) return false;
    return WriteValue(v, idx, stream);
}

bool ReadObject(HSQUIRRELVM v, IStream *stream) {
    if (!stream || !stream->isReadable()) return false;
    // a _load may read objects itself: only the outermost read reports
    const bool outermost = g_depth == 0;
    if (outermost) {
        g_readFailure.clear();
        g_readFailureRecorded = false;
    }
    if (ReadValue(v, stream)) return true;
    // Some failures leave no reason, such as a null table key refused by sq_newslot; those are
    // reported as damaged data.
    if (outermost && !g_readFailureRecorded)
        SetLastScriptError(g_readFailure.empty() ? "damaged data" : g_readFailure);
    return false;
}

} // namespace tovrak

namespace tovrak {

bool StartsWithClosure(IStream *stream) {
    const int at = stream->tell();
    uint32_t marker = 0;
    const bool read = ReadUint32(stream, marker);
    // The position is restored even after a short read, so the stream must be able to seek; a
    // stream with fewer than four bytes left gives false.
    stream->seek(at, SEEK_ORIGIN_BEGIN);
    return read && marker == MARKER_CLOSURE;
}

} // namespace tovrak
