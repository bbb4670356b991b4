// One run of the object reader over untrusted bytes: whatever it reads must write back, and
// the stack must be left as it was.
#pragma once

#include "core/blob.h"
#include "core/log.h"
#include "script/object_reader.h"
#include "core/core_binding.h"
#include "filesystem/stream_binding.h"
#include "script/vm.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tovrak::test {

inline HSQUIRRELVM ReaderVM() {
    static HSQUIRRELVM vm = [] {
        static Log log;
        static const ScriptRegistrar registrars[] = {RegisterStreamClasses, RegisterCoreClasses};
        CreateScriptVM(log, registrars);
        std::atexit(CloseScriptVM);
        return GetScriptVM();
    }();
    return vm;
}

inline void ReadObjectOnce(const uint8_t *data, size_t size) {
    HSQUIRRELVM v = ReaderVM();
    Blob *input = Blob::Create(static_cast<int>(size));
    if (!input) return;
    if (size) std::memcpy(input->getBuffer(), data, size);
    const SQInteger top = sq_gettop(v);
    if (ReadObject(v, input)) {
        if (sq_gettop(v) != top + 1) std::abort();
        Blob *output = Blob::Create(0);
        WriteObject(v, -1, output);
        output->drop();
    } else if (sq_gettop(v) != top) {
        std::abort();
    }
    sq_settop(v, top);
    input->drop();
}

} // namespace tovrak::test
