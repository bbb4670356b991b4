// A Texture class for the object-reading harness: its _load is Canvas._load, which reads a
// Texture record through the same guarded reader as Texture._load, the part that sees the
// outside data. Only the upload to the GL driver is left out (no context here): the loaded
// pixels come back as a Canvas.
#pragma once

#include "core/log.h"
#include "graphics/canvas.h"
#include "graphics/canvas_binding.h"
#include "script/binding.h"

namespace tovrak::fuzz {

inline bool RegisterTextureRecordClass(HSQUIRRELVM v, Log &) {
    static const ScriptFunction methods[] = {
        {"_load", "Texture._load", LoadCanvasRecord},
        {nullptr, nullptr, nullptr},
    };
    return RegisterScriptClass(v, kTextureClass, {methods, nullptr, nullptr});
}

} // namespace tovrak::fuzz
