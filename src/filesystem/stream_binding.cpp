// The Stream and File script classes over any engine byte stream.
#include "core/blob.h"
#include "core/stream.h"
#include "core/log.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "filesystem/stream_binding.h"
#include "script/binding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace tovrak {

// An explicit specialisation must be declared before the first use that would instantiate the
// template, so these two stand ahead of the method tables.
template <> const ScriptClass &ScriptClassOf<IStream>() {
    return kStreamClass;
}
template <> const ScriptClass &ScriptClassOf<IFile>() {
    return kFileClass;
}

namespace {

constexpr SQInteger kDefaultEndian = 'l';

bool ValidEndian(SQInteger endian) {
    return endian == 'b' || endian == 'h' || endian == 'l';
}

// Byte count of a number type code, 0 for an unknown code.
int NumberSize(SQInteger type) {
    switch (type) {
    case 'b':
    case 'c': return 1;
    case 's':
    case 'w': return 2;
    case 'i':
    case 'f': return 4;
    default: return 0;
    }
}

// Reads count bytes into storage grown step by step as they arrive, so that a huge count on a
// short stream stops at the stream's end instead of first allocating and clearing all of it.
// grow(n) makes room for n bytes and gives where they go, or null when it cannot.
enum class ReadResult { Done, NoRoom, Short };
template <typename Grow> ReadResult ReadGrowing(IStream *stream, int64_t count, Grow grow) {
    constexpr int64_t kFirstStep = 1 << 16, kLargestStep = 1 << 26;
    int64_t done = 0;
    // Steps double from 64 KiB up to 64 MiB. A count of 100,000 is read as 65,536 and then 34,464
    // bytes; a count of 0 is done at once without calling grow.
    for (int64_t step = kFirstStep; done < count; step = std::min(step * 2, kLargestStep)) {
        const int n = static_cast<int>(std::min(step, count - done));
        // Growing may move the storage, so the address is asked for again in each round and must
        // be the start of the whole buffer, not of the new part.
        char *at = grow(done + n);
        if (!at) return ReadResult::NoRoom;
        if (stream->read(at + done, n) != n) return ReadResult::Short;
        done += n;
    }
    return ReadResult::Done;
}

// The result of close is dropped here. The File class puts FileClose in its place, which raises
// when closing a written file fails.
SQInteger StreamClose(HSQUIRRELVM v) {
    ScriptCall call(v);
    IStream *self = call.self<IStream>(kStreamClass);
    if (call.failed()) return call.result();
    self->close();
    return ReturnNothing();
}

SQInteger StreamSeek(HSQUIRRELVM v) {
    ScriptCall call(v);
    IStream *self = call.self<IStream>(kStreamClass);
    call.atLeast(1);
    SQInteger offset = call.integer(1, "offset");
    SQInteger origin = call.integer(2, "origin", SEEK_ORIGIN_BEGIN);
    if (call.failed()) return call.result();
    // A seek that fails is returned to the script as false and does not raise.
    return ReturnBool(v, self->seek(offset, origin));
}

SQInteger StreamRead(HSQUIRRELVM v) {
    ScriptCall call(v);
    IStream *self = call.self<IStream>(kStreamClass);
    call.arity(1);
    SQInteger size = call.integer(1, "size");
    if (call.failed()) return call.result();
    // The size is checked before the blob is made, so a refused size leaves the stream where it
    // was.
    if (size < 0 || size > Blob::kMaxCapacity) return call.fail("Invalid size");
    Blob *blob = Blob::Create();
    if (!blob) return call.fail("Invalid size");
    const ReadResult read = ReadGrowing(self, size, [&](int64_t n) -> char * {
        if (!blob->resize(static_cast<int>(n))) return nullptr;
        return reinterpret_cast<char *>(blob->getBuffer());
    });
    if (read != ReadResult::Done) {
        // The script has not been given the blob yet, so this function must release it, along with
        // any bytes that did arrive.
        blob->drop();
        return call.fail(read == ReadResult::NoRoom ? "Invalid size" : "Read error");
    }
    if (!PushNewRefObject(v, kBlobClass, blob)) return call.fail("Could not create blob");
    return 1;
}

SQInteger StreamWrite(HSQUIRRELVM v) {
    ScriptCall call(v);
    IStream *self = call.self<IStream>(kStreamClass);
    call.atLeast(1);
    Blob *blob = call.ref<Blob>(1, "blob", kBlobClass);
    SQInteger offset = call.integer(2, "offset", 0);
    SQInteger count = call.integer(3, "count", -1);
    if (call.failed()) return call.result();
    const int size = blob->getSize();
    // An empty blob or a count of 0 succeeds before the offset is looked at, so even a bad offset
    // does not raise then.
    if (size <= 0 || count == 0) return ReturnNothing();
    if (offset < 0 || offset >= size) return call.fail("Invalid offset");
    // A negative count, the default, means the rest of the blob: size 10 and offset 4 write 6
    // bytes. With the same offset a count of 7 is refused, as 11 is past the end; the sum is made
    // in 64 bits so that it cannot overflow a 32-bit SQInteger.
    if (count < 0)
        count = size - offset;
    else if (static_cast<int64_t>(offset) + count > size)
        return call.fail("Invalid count");
    if (self->write(blob->getBuffer() + offset, count) != count) return call.fail("Write error");
    return ReturnNothing();
}

SQInteger StreamReadNumber(HSQUIRRELVM v) {
    ScriptCall call(v);
    IStream *self = call.self<IStream>(kStreamClass);
    call.atLeast(1);
    SQInteger type = call.integer(1, "type");
    SQInteger endian = call.integer(2, "endian", kDefaultEndian);
    if (call.failed()) return call.result();
    // Both codes are checked before the read, so a bad argument does not use up bytes of the
    // stream.
    if (!ValidEndian(endian)) return call.fail("Invalid endian");
    const int size = NumberSize(type);
    if (size == 0) return call.fail("Invalid type");
    unsigned char bytes[4] = {};
    if (self->read(bytes, size) != size) return call.fail("Read error");
    // Bytes that were not read are still zero from the initialiser, so one expression serves every
    // size. The bytes FE FF give 0xFFFE, which 's' returns as -2 and 'w' as 65534.
    const uint32_t raw = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
    switch (type) {
    case 'b': return ReturnInteger(v, bytes[0]);
    case 'c': return ReturnInteger(v, static_cast<int8_t>(bytes[0]));
    case 's': return ReturnInteger(v, static_cast<int16_t>(raw));
    case 'w': return ReturnInteger(v, static_cast<uint16_t>(raw));
    case 'f': {
        float f;
        // Copying the bits is the defined way to view them as a float; a pointer cast would break
        // the aliasing rules.
        std::memcpy(&f, &raw, 4);
        return ReturnFloat(v, f);
    }
    default: return ReturnInteger(v, static_cast<int32_t>(raw));
    }
}

SQInteger StreamReadString(HSQUIRRELVM v) {
    ScriptCall call(v);
    IStream *self = call.self<IStream>(kStreamClass);
    call.arity(1);
    SQInteger length = call.integer(1, "length");
    if (call.failed()) return call.result();
    if (length < 0) return call.fail("Invalid length");
    // Nothing is read for an empty string, so this succeeds even at the end of the stream.
    if (length == 0) return ReturnString(v, "", 0);
    std::string text;
    const ReadResult read = ReadGrowing(self, length, [&](int64_t n) -> char * {
        // Running out of memory becomes a null here, which ReadGrowing reports as NoRoom, so the
        // script gets an ordinary error and no exception leaves the callback.
        try {
            text.resize(static_cast<size_t>(n));
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
        return text.data();
    });
    if (read == ReadResult::NoRoom) return call.fail("Invalid length");
    // A string cut short by the end of the stream is an error; the part already read is dropped,
    // but the stream has moved past it.
    if (read == ReadResult::Short) return call.fail("Read error");
    // The length is passed along because the bytes read may include NUL.
    return ReturnString(v, text.data(), length);
}

SQInteger StreamWriteNumber(HSQUIRRELVM v) {
    ScriptCall call(v);
    IStream *self = call.self<IStream>(kStreamClass);
    call.atLeast(2);
    SQInteger type = call.integer(1, "type");
    if (call.failed()) return call.result();
    unsigned char bytes[4];
    int size = 4;
    // Stack slot 1 holds the object itself, so slot 3 is the second argument. The type of that
    // value picks the branch: an integer is written in the size its type code asks for, anything
    // else is read as a float and written as four bytes.
    if (sq_gettype(v, 3) == OT_INTEGER) {
        SQInteger number = call.integer(2, "number");
        SQInteger endian = call.integer(3, "endian", kDefaultEndian);
        if (call.failed()) return call.result();
        if (!ValidEndian(endian)) return call.fail("Invalid endian");
        // An integer is not converted for 'f': the size is forced to 0 and the call fails with
        // "Invalid type", so the script has to pass a float.
        size = type == 'f' ? 0 : NumberSize(type);
        if (size == 0) return call.fail("Invalid type");
        // All four bytes are filled, lowest first, but only the first size of them are written.
        // The number 300 is 0x12C, so as 'b' it is written as the single byte 0x2C, which is 44.
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(number) >> (8 * i));
    } else {
        SQFloat number = call.real(2, "number");
        SQInteger endian = call.integer(3, "endian", kDefaultEndian);
        if (call.failed()) return call.result();
        if (!ValidEndian(endian)) return call.fail("Invalid endian");
        std::memcpy(bytes, &number, 4);
    }
    if (self->write(bytes, size) != size) return call.fail("Write error");
    return ReturnNothing();
}

SQInteger StreamWriteString(HSQUIRRELVM v) {
    ScriptCall call(v);
    IStream *self = call.self<IStream>(kStreamClass);
    call.arity(1);
    const std::string_view text = call.text(1, "str");
    if (call.failed()) return call.result();
    const int length = static_cast<int>(text.size());
    // An empty string succeeds without calling the stream. The length comes from the view, so NUL
    // bytes inside the text are written too.
    if (length > 0 && self->write(text.data(), length) != length) return call.fail("Write error");
    return ReturnNothing();
}

// A file being written may have lost bytes that the earlier writes only buffered: closing it
// is the last chance to tell, so a failed close of a written file raises.
SQInteger FileClose(HSQUIRRELVM v) {
    ScriptCall call(v);
    IFile *self = call.self<IFile>(kFileClass);
    if (call.failed()) return call.result();
    // This must be asked before closing, because a closed file is no longer writeable. It also
    // lets a second close pass quietly, since a file that is already closed gives false here.
    const bool written = self->isWriteable();
    if (!self->close() && written) return call.fail("Write error");
    return ReturnNothing();
}

SQInteger FileToString(HSQUIRRELVM v) {
    ScriptCall call(v);
    IFile *self = call.self<IFile>(kFileClass);
    if (call.failed()) return call.result();
    std::string rest = " (filename = ";
    // A closed file shows N/A without quotes, which sets it apart from an open file that is named
    // N/A.
    if (self->isOpen()) {
        rest += '"';
        rest += self->getName();
        rest += '"';
    } else {
        rest += "N/A";
    }
    rest += ")>";
    return ReturnInstanceText(v, kFileClass, self, rest.c_str());
}

SQInteger FileOpen(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    const std::string_view filename = call.text(1, "filename");
    SQInteger mode = call.integer(2, "mode", FILE_MODE_READ);
    if (call.failed()) return call.result();
    // The range is tested on the script's own integer, before the cast to int could turn a large
    // value into a valid mode.
    if (mode < FILE_MODE_READ || mode > FILE_MODE_APPEND) return call.fail("Invalid mode");
    // A refused path and a failed open both come back as null, so the script sees the same message
    // for either.
    File *file = OpenScriptFile(filename, static_cast<int>(mode));
    // the message shows the name up to its first NUL byte
    if (!file || !PushNewRefObject(v, kFileClass, file))
        return call.fail("Could not open file '%s'", filename.data());
    return 1;
}

// Methods with arguments have functions of their own above, while those without go through Getter,
// except close. New entries belong before kEndOfFunctions, which ends the table.
const ScriptFunction kStreamMethods[] = {
    {"isOpen", Getter<&IStream::isOpen>},
    {"isReadable", Getter<&IStream::isReadable>},
    {"isWriteable", Getter<&IStream::isWriteable>},
    {"close", StreamClose},
    {"tell", Getter<&IStream::tell>},
    {"seek", StreamSeek},
    {"read", StreamRead},
    {"write", StreamWrite},
    {"flush", Getter<&IStream::flush>},
    {"eof", Getter<&IStream::eof>},
    {"readNumber", StreamReadNumber},
    {"readString", StreamReadString},
    {"writeNumber", StreamWriteNumber},
    {"writeString", StreamWriteString},
    kEndOfFunctions,
};

const ScriptConstant kStreamConstants[] = {
    IntConstant("BEG", SEEK_ORIGIN_BEGIN),
    IntConstant("CUR", SEEK_ORIGIN_CURRENT),
    IntConstant("END", SEEK_ORIGIN_END),
    kEndOfConstants,
};

// Only what differs from a plain stream is listed, since the class is registered with kStreamClass
// as its base. The close here takes the place of the inherited one.
const ScriptFunction kFileMethods[] = {
    {"close", FileClose},
    {"getName", Getter<&IFile::getName>},
    {"_typeof", TypeName<kFileClass>},
    {"_tostring", FileToString},
    kEndOfFunctions,
};

const ScriptFunction kFileStatics[] = {
    {"Open", FileOpen},
    kEndOfFunctions,
};

// These values go through FileOpen to the file system unchanged, and its range check relies on
// them running from FILE_MODE_READ to FILE_MODE_APPEND without a gap.
const ScriptConstant kFileConstants[] = {
    IntConstant("IN", FILE_MODE_READ),
    IntConstant("OUT", FILE_MODE_WRITE),
    IntConstant("APPEND", FILE_MODE_APPEND),
    kEndOfConstants,
};

} // namespace

// The stream class has to be registered first because the file class is built on it. In between,
// the class is fetched back from the registry and its type tag checked, so that File is not
// derived from a class with the wrong tag.
bool RegisterStreamClasses(HSQUIRRELVM v, Log &log) {
    if (!RegisterScriptClass(v, kStreamClass, {kStreamMethods, nullptr, kStreamConstants}))
        return false;
    sq_pushregistrytable(v);
    sq_pushstring(v, kStreamClass.name, -1);
    if (SQ_FAILED(sq_rawget(v, -2))) {
        // A failed sq_rawget has already popped the key, so only the registry table is left to
        // remove.
        sq_poptop(v);
        LogError(log) << "Could not get stream class";
        return false;
    }
    SQUserPointer tag = nullptr;
    sq_gettypetag(v, -1, &tag);
    // Takes off the class and the registry table; the tag was copied out, so both results of the
    // check leave the stack balanced.
    sq_pop(v, 2);
    if (tag != TagPointer(TAG_STREAM)) {
        LogError(log) << "Invalid stream class: " << reinterpret_cast<std::uintptr_t>(tag);
        return false;
    }
    if (!RegisterScriptClass(v, kFileClass, {kFileMethods, kFileStatics, kFileConstants},
                             &kStreamClass))
        return false;
    // The file system functions join here.
    return true;
}

bool PushStream(HSQUIRRELVM v, IStream *stream) {
    return PushRefObject(v, kStreamClass, stream);
}

// The caller picks the class: the same file given to PushStream goes out as kStreamClass, whose
// close does not report a failed write.
bool PushFile(HSQUIRRELVM v, IFile *file) {
    return PushRefObject(v, kFileClass, file);
}

IStream *GetStream(HSQUIRRELVM v, SQInteger idx) {
    return GetRefObject<IStream>(v, idx, kStreamClass);
}

IFile *GetFile(HSQUIRRELVM v, SQInteger idx) {
    return GetRefObject<IFile>(v, idx, kFileClass);
}

} // namespace tovrak
