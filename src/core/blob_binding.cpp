// The Blob script class: a byte buffer that is also a Stream.
#include "core/blob.h"
#include "core/core_binding.h"
#include "script/binding.h"
#include "script/record_adapters.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace tovrak {

// Lets the generic adapters used in the method table find the script class from the C++ type.
template <> const ScriptClass &ScriptClassOf<Blob>() {
    return kBlobClass;
}

namespace {

// A size past the limit is invalid; within it, a blob that could not get its bytes ran out of
// memory, which the script is told as such.
SQInteger SizeError(ScriptCall &call, int64_t size) {
    // Doubling a capacity of 2^30 asks for 2^31 and lands here; a size of 2^20 that could not be
    // allocated gets the message below.
    if (size < 0 || size > Blob::kMaxCapacity) return call.fail("Invalid size");
    return call.fail("out of memory");
}

// Pushes a blob made for the script, dropping the creating reference.
SQInteger ReturnNewBlob(ScriptCall &call, Blob *blob) {
    // Callers may pass on the result of a failed creation unchecked, as FromString and Load need
    // not repeat the message for it.
    if (!blob) return call.fail("out of memory");
    if (!PushNewRefObject(call.vm(), kBlobClass, blob)) return call.fail("Could not create blob");
    return 1;
}

// The record is a 32-bit size followed by that many bytes, which Load reads back. An empty blob is
// the size alone, as its buffer may be null.
bool WriteBlob(IStream *stream, const Blob &blob) {
    const int size = blob.getSize();
    return WriteInt32(stream, size) && (size <= 0 || WriteBytes(stream, blob.getBuffer(), size));
}

SQInteger Constructor(HSQUIRRELVM v) {
    ScriptCall call(v);
    // Asks for the instance rather than a Blob inside it, because the blob is only put there by
    // ReplaceRefObject at the end.
    call.selfInstance(kBlobClass);
    SQInteger size = call.integer(1, "size", 0);
    SQInteger value = call.integer(2, "value", -1);
    // Failures from the argument calls are collected in call, so one check covers them all. It
    // must come before any of the values is used.
    if (call.failed()) return call.result();
    if (size < 0) return call.fail("Invalid size");
    Blob *blob = Blob::Create(size);
    if (!blob) return SizeError(call, size);
    // The default of -1 leaves the content unspecified. Otherwise the low byte of value fills the
    // blob, so 300 fills it with 44.
    if (value >= 0 && size > 0)
        std::memset(blob->getBuffer(), static_cast<unsigned char>(value), size_t(size));
    ReplaceRefObject(v, 1, kBlobClass, blob);
    return ReturnNothing();
}

SQInteger Reset(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    SQInteger value = call.integer(1, "value", 0);
    if (call.failed()) return call.result();
    // Fills only the bytes in use; size and capacity stay as they are. An empty blob may have no
    // buffer, so it is skipped.
    if (self->getSize() > 0)
        std::memset(self->getBuffer(), static_cast<unsigned char>(value), size_t(self->getSize()));
    return ReturnNothing();
}

// resize and reserve: a new size or capacity.
template <bool (Blob::*Grow)(int)> SQInteger SetSize(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    call.arity(1);
    SQInteger size = call.integer(1, "size");
    if (call.failed()) return call.result();
    // The sign is tested here because reserve() accepts a negative count: it is below any
    // capacity, so it returns true.
    if (size < 0 || !(self->*Grow)(size)) return SizeError(call, size);
    return ReturnNothing();
}

SQInteger Bloat(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    if (call.failed()) return call.result();
    // Extends the size over storage already held, so nothing is allocated and the result needs no
    // check. A blob of size 5 and capacity 8 becomes 8 bytes long, the 3 added ones with
    // unspecified content.
    self->resize(self->getCapacity());
    return ReturnNothing();
}

SQInteger DoubleCapacity(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    if (call.failed()) return call.result();
    // In 64 bits, since twice the 2^30 limit does not fit an int. A blob without storage has
    // capacity 0, and doubling leaves it at 0.
    const int64_t wanted = int64_t(self->getCapacity()) * 2;
    if (wanted > Blob::kMaxCapacity || !self->reserve(int(wanted))) return SizeError(call, wanted);
    return ReturnNothing();
}

SQInteger Assign(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    call.arity(1);
    Blob *other = call.ref<Blob>(1, "blob", kBlobClass);
    if (call.failed()) return call.result();
    // Already equal; going on would also hand memcpy the same range as source and target.
    if (other == self) return ReturnNothing();
    const int n = other->getSize();
    if (n < 1) {
        // Assigning an empty blob gives the storage back, whereas resize(0) would keep the
        // capacity.
        self->clear();
        return ReturnNothing();
    }
    if (!self->resize(n)) return SizeError(call, n);
    std::memcpy(self->getBuffer(), other->getBuffer(), size_t(n));
    return ReturnNothing();
}

SQInteger Append(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    call.arity(1);
    Blob *other = call.ref<Blob>(1, "blob", kBlobClass);
    if (call.failed()) return call.result();
    // Read before the resize: when a blob is appended to itself, its size changes with the growth.
    // With 3 bytes, size and n are both 3, the blob grows to 6, and bytes 0 to 2 are copied to 3
    // to 5.
    const int n = other->getSize();
    if (n <= 0) return ReturnNothing();
    const int size = self->getSize();
    if (int64_t(size) + n > Blob::kMaxCapacity || !self->resize(size + n))
        return SizeError(call, int64_t(size) + n);
    // After growing, a blob appended to itself still holds its old bytes at the front.
    std::memmove(self->getBuffer() + size, other->getBuffer(), size_t(n));
    return ReturnNothing();
}

SQInteger Concat(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    call.arity(1);
    Blob *other = call.ref<Blob>(1, "blob", kBlobClass);
    if (call.failed()) return call.result();
    // Needed only to choose the error message; 64 bits keep the sum of two large blobs from
    // wrapping.
    const int64_t size = int64_t(self->getSize()) + other->getSize();
    // Both operands stay unchanged, which lets the same function serve as concat and as the +
    // operator.
    Blob *joined = Blob::Concat(self, other->getBuffer(), other->getSize());
    if (!joined) return SizeError(call, size);
    return ReturnNewBlob(call, joined);
}

SQInteger CreateString(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    if (call.failed()) return call.result();
    // Tests the storage, not the size: a blob that was never given any yields null, while one
    // resized to 0 keeps its buffer and yields an empty string.
    if (!self->getBuffer()) return ReturnNull(v);
    return ReturnString(v, reinterpret_cast<const char *>(self->getBuffer()), self->getSize());
}

SQInteger Get(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    call.arity(1);
    if (call.failed()) return call.result();
    // Raw stack slot 2 is the first argument, because slot 1 holds the instance; the ScriptCall
    // getters count the same argument as 1.
    if (sq_gettype(v, 2) == OT_INTEGER) {
        SQInteger i = call.integer(1, "index");
        // The valid range is 0 to size - 1. Bytes that are reserved but not in use count as
        // missing.
        if (i < 0 || i >= self->getSize()) return ThrowMissingMember(v);
        return ReturnInteger(v, self->getBuffer()[i]);
    }
    const char *name = call.string(1, "index");
    if (call.failed()) return call.result();
    if (std::strcmp(name, "size") == 0) return ReturnInteger(v, self->getSize());
    if (std::strcmp(name, "capacity") == 0) return ReturnInteger(v, self->getCapacity());
    return ThrowMissingMember(v);
}

SQInteger Set(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    call.arity(2);
    if (call.failed()) return call.result();
    if (sq_gettype(v, 2) == OT_INTEGER) {
        SQInteger i = call.integer(1, "index");
        if (i < 0 || i >= self->getSize()) return ThrowMissingMember(v);
        SQInteger value = call.integer(2, "value");
        if (call.failed()) return call.result();
        // Only the low byte is stored, so 256 writes 0 and -1 writes 255.
        self->getBuffer()[i] = static_cast<unsigned char>(value);
        return ReturnNothing();
    }
    const char *name = call.string(1, "index");
    if (call.failed()) return call.result();
    // Of the two names Get answers, only size can be assigned; capacity is changed through reserve
    // and its relatives.
    if (std::strcmp(name, "size") != 0) return ThrowMissingMember(v);
    SQInteger size = call.integer(2, "value");
    if (call.failed()) return call.result();
    // Same as calling resize: shrinking keeps the storage, and growing exposes bytes with
    // unspecified content.
    if (size < 0 || !self->resize(size)) return SizeError(call, size);
    return ReturnNothing();
}

SQInteger ToString(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    if (call.failed()) return call.result();
    const std::string rest = " (size = " + std::to_string(self->getSize()) +
                             ", capacity = " + std::to_string(self->getCapacity()) + ")>";
    return ReturnInstanceText(v, kBlobClass, self, rest.c_str());
}

SQInteger NextIndex(HSQUIRRELVM v) {
    ScriptCall call(v);
    Blob *self = call.self<Blob>(kBlobClass);
    call.arity(1);
    if (call.failed()) return call.result();
    // A null previous index starts a foreach loop and a null result ends it. For 3 bytes the calls
    // give 0, 1, 2, then null.
    if (sq_gettype(v, 2) == OT_NULL)
        return self->getSize() > 0 ? ReturnInteger(v, 0) : ReturnNull(v);
    SQInteger previous = call.integer(1, "prev_idx");
    if (call.failed()) return call.result();
    // Widened first, so that adding 1 to the largest 32-bit index cannot wrap around.
    const int64_t next = int64_t(previous) + 1;
    if (next < 0 || next >= self->getSize()) return ReturnNull(v);
    return ReturnInteger(v, SQInteger(next));
}

SQInteger Cloned(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.selfInstance(kBlobClass);
    call.arity(1);
    Blob *original = call.ref<Blob>(1, "original", kBlobClass);
    if (call.failed()) return call.result();
    // Joining the original with nothing makes an independent copy of its bytes. Only content is
    // copied: the capacity is worked out anew from the size, and the stream position starts at 0.
    Blob *copy = Blob::Concat(original, nullptr, 0);
    if (!copy) return call.fail("out of memory");
    ReplaceRefObject(v, 1, kBlobClass, copy);
    return ReturnNothing();
}

SQInteger FromString(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const std::string_view text = call.text(1, "str");
    if (call.failed()) return call.result();
    const int length = static_cast<int>(text.size());
    // Copies the text by its length, so zero bytes inside the string are kept.
    Blob *blob = Blob::Concat(nullptr, text.data(), length);
    if (!blob) return SizeError(call, length);
    return ReturnNewBlob(call, blob);
}

SQInteger Load(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    IStream *stream = call.inputStream(1);
    if (call.failed()) return call.result();
    int32_t size = 0;
    if (!ReadInt32(stream, size)) return call.fail("Read error");
    if (size < 0) return call.fail("Invalid size");
    // Starts empty and grows as data arrives, instead of trusting the size just read.
    Blob *blob = Blob::Create(0);
    if (!blob) return call.fail("Invalid size");
    // A corrupted size must not reserve memory the stream cannot fill.
    const bool complete = ReadGrowing(stream, size, [blob](int n) -> unsigned char * {
        // The buffer is fetched after each resize because growing may move it; null reports that
        // the storage could not be had.
        return blob->resize(n) ? blob->getBuffer() : nullptr;
    });
    if (!complete) {
        // The blob has not been handed to the script yet, so its creating reference must be
        // dropped here.
        blob->drop();
        return call.fail("Read error");
    }
    return ReturnNewBlob(call, blob);
}

// The names with a leading underscore are Squirrel metamethods, called by the language for
// operators, indexing, foreach and clone. The end marker must stay last.
const ScriptFunction kBlobMethods[] = {
    {"constructor", Constructor},
    {"getSize", Getter<&Blob::getSize>},
    {"getCapacity", Getter<&Blob::getCapacity>},
    {"clear", Method<&Blob::clear>},
    {"reset", Reset},
    {"resize", SetSize<&Blob::resize>},
    {"bloat", Bloat},
    {"reserve", SetSize<&Blob::reserve>},
    {"doubleCapacity", DoubleCapacity},
    {"assign", Assign},
    {"append", Append},
    {"concat", Concat},
    {"swap2", Method<&Blob::swap2>},
    {"swap4", Method<&Blob::swap4>},
    {"swap8", Method<&Blob::swap8>},
    {"createString", CreateString},
    {"_add", Concat},
    {"_get", Get},
    {"_set", Set},
    {"_typeof", TypeName<kBlobClass>},
    {"_tostring", ToString},
    {"_nexti", NextIndex},
    {"_cloned", Cloned},
    kEndOfFunctions,
};

// _dump and _load share one record layout, so a change to WriteBlob needs the matching change in
// Load.
const ScriptFunction kBlobStatics[] = {
    {"FromString", FromString},
    {"_dump", DumpRecord<WriteBlob>},
    {"_load", Load},
    kEndOfFunctions,
};

} // namespace

bool RegisterBlobClass(HSQUIRRELVM v) {
    return RegisterScriptClass(v, kBlobClass, {kBlobMethods, kBlobStatics, nullptr}, &kStreamClass);
}

bool RegisterCoreClasses(HSQUIRRELVM v, Log &) {
    bool ok = RegisterRectClass(v);
    // The call stands before ok in the condition, so a failed class does not keep the later ones
    // from being registered.
    ok = RegisterVec2Class(v) && ok;
    return RegisterBlobClass(v) && ok;
}

bool PushBlob(HSQUIRRELVM v, Blob *blob) {
    return PushRefObject(v, kBlobClass, blob);
}

Blob *GetBlob(HSQUIRRELVM v, SQInteger idx) {
    return GetRefObject<Blob>(v, idx, kBlobClass);
}

} // namespace tovrak
