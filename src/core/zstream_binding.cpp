// The ZStream script class: scripts feed it Blobs and get Blobs back.
#include "core/zstream_binding.h"

#include "core/blob.h"
#include "core/core_binding.h"
#include "core/zstream.h"
#include "script/binding.h"

namespace tovrak {

template <> const ScriptClass &ScriptClassOf<ZStream>() {
    return kZStreamClass;
}

namespace {

SQInteger Constructor(HSQUIRRELVM v) {
    ScriptCall call(v);
    // Asks only for the instance, as the native object is attached further down.
    call.selfInstance(kZStreamClass);
    if (call.failed()) return call.result();
    // The new object starts with one reference, which is handed over here; this function does not
    // drop it.
    ReplaceRefObject(v, 1, kZStreamClass, new ZStream());
    return ReturnNothing();
}

SQInteger SetBufferSize(HSQUIRRELVM v) {
    ScriptCall call(v);
    ZStream *self = call.self<ZStream>(kZStreamClass);
    call.arity(1);
    SQInteger size = call.integer(1, "size");
    if (call.failed()) return call.result();
    // Sizes from 1 to 127 succeed without effect, because the native method ignores them. 0 and
    // negative sizes would pass there too, so they are refused here.
    if (size < 1 || !self->setBufferSize(size)) return call.fail("Invalid size");
    return ReturnNothing();
}

// Runs one native step into out (stack index outIdx) or, without it, into a new Blob, and
// returns that blob.
template <typename Step>
SQInteger ReturnOutput(ScriptCall &call, int outIdx, const char *failure, Step step) {
    HSQUIRRELVM v = call.vm();
    // Squirrel stack indices start at 1, which leaves 0 free to mean that no out blob was given.
    if (outIdx) {
        if (!step(GetBlob(v, outIdx))) return call.fail("%s", failure);
        // The script gets back the very blob it passed in, not a copy.
        sq_push(v, outIdx);
        return 1;
    }
    Blob *out = Blob::Create(0);
    if (!out || !step(out)) {
        // The failed step's blob has no other owner, so dropping the creation reference deletes
        // it.
        if (out) out->drop();
        return call.fail("%s", failure);
    }
    if (!PushNewRefObject(v, kBlobClass, out)) return call.fail("%s", failure);
    return 1;
}

// Compress and Decompress share this body and differ only in the native step and the failure text.
template <bool (ZStream::*Step)(Blob *, const void *, int)>
SQInteger Transform(HSQUIRRELVM v, const char *failure) {
    ScriptCall call(v);
    ZStream *self = call.self<ZStream>(kZStreamClass);
    call.atLeast(1);
    Blob *data = call.ref<Blob>(1, "data", kBlobClass);
    // Called for its type check alone; ReturnOutput fetches the blob again by stack index.
    if (call.has(2)) call.ref<Blob>(2, "out", kBlobClass);
    if (call.failed()) return call.result();
    // Refused before the step runs, so out keeps its content and no stream is started or switched.
    if (data->getSize() == 0) return call.fail("Empty input data");
    // The native copies input that out overlaps, so data and out may be the same blob.
    return ReturnOutput(call, call.has(2) ? 3 : 0, failure, [&](Blob *out) {
        // Buffer and size are read before the step empties out, so they still describe the full
        // input when both are one blob.
        return (self->*Step)(out, data->getBuffer(), data->getSize());
    });
}

SQInteger Compress(HSQUIRRELVM v) {
    return Transform<&ZStream::compress>(v, "Error compressing");
}

SQInteger Decompress(HSQUIRRELVM v) {
    return Transform<&ZStream::decompress>(v, "Error decompressing");
}

SQInteger Finish(HSQUIRRELVM v) {
    ScriptCall call(v);
    ZStream *self = call.self<ZStream>(kZStreamClass);
    if (call.has(1)) call.ref<Blob>(1, "out", kBlobClass);
    if (call.failed()) return call.result();
    // The instance sits at stack index 1, so script argument 1 is index 2; in the same way
    // Transform passes 3 for its second argument.
    return ReturnOutput(call, call.has(1) ? 2 : 0, "Error finishing",
                        [&](Blob *out) { return self->finish(out); });
}

const ScriptFunction kZStreamMethods[] = {
    {"constructor", Constructor},
    {"getBufferSize", Getter<&ZStream::getBufferSize>},
    {"setBufferSize", SetBufferSize},
    {"compress", Compress},
    {"decompress", Decompress},
    {"finish", Finish},
    {"_typeof", TypeName<kZStreamClass>},
    {"_tostring", InstanceText<ZStream>},
    kEndOfFunctions,
};

} // namespace

ZStream *GetZStream(HSQUIRRELVM v, SQInteger idx) {
    return GetRefObject<ZStream>(v, idx, kZStreamClass);
}

bool RegisterZStreamClass(HSQUIRRELVM v, Log &) {
    return RegisterScriptClass(v, kZStreamClass, {kZStreamMethods, nullptr, nullptr});
}

} // namespace tovrak
