// ReadObject over arbitrary bytes, with the Stream, Blob, Canvas and Texture classes registered
// so that instances go through their _load. Whatever reads must write again and read back.
#include "fuzz_support.h"

#include "core/log.h"
#include "graphics/canvas_binding.h"
#include "script/object_reader.h"
#include "core/core_binding.h"
#include "filesystem/stream_binding.h"
#include "script/vm.h"
#include "texture_record.h"

#include <cstdlib>

namespace {

bool RegisterCanvas(HSQUIRRELVM v, tovrak::Log &) {
    return tovrak::RegisterCanvasClass(v);
}

const tovrak::ScriptRegistrar kRegistrars[] = {tovrak::RegisterStreamClasses,
                                               tovrak::RegisterCoreClasses, RegisterCanvas,
                                               tovrak::fuzz::RegisterTextureRecordClass};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tovrak;
    Log log;
    if (!CreateScriptVM(log, kRegistrars)) std::abort();
    HSQUIRRELVM v = GetScriptVM();
    const SQInteger top = sq_gettop(v);
    Blob *in = fuzz::BlobOf(data, size);
    if (ReadObject(v, in)) {
        if (sq_gettop(v) != top + 1) std::abort();
        Blob *out = Blob::Create(0);
        if (WriteObject(v, -1, out)) {
            out->seek(0, SEEK_ORIGIN_BEGIN);
            if (!ReadObject(v, out)) std::abort();
        }
        out->drop();
    } else if (sq_gettop(v) != top) {
        std::abort();
    }
    in->drop();
    CloseScriptVM();
    return 0;
}
