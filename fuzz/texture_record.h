// A Texture class for the object-reading harness: its _load reads a Texture record through the
// engine's shared canvas-record reader, the part that sees the outside data. Only the upload to
// the GL driver is left out (no context here): the loaded pixels come back as a Canvas.
#pragma once

#include "engine/log.h"
#include "graphics/canvas.h"
#include "graphics/canvas_binding.h"
#include "script/binding.h"

namespace tovrak::fuzz {

inline SQInteger LoadTextureRecord(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    IStream *stream = call.inputStream(1);
    if (call.failed()) return call.result();
    const char *error = nullptr;
    Canvas *canvas = ReadCanvasRecord(stream, error);
    if (!canvas) return call.fail("%s", error);
    if (!PushNewCanvas(v, canvas)) return call.fail("Could not create canvas");
    return 1;
}

inline bool RegisterTextureRecordClass(HSQUIRRELVM v, Log &) {
    static const ScriptFunction methods[] = {
        {"_load", "Texture._load", LoadTextureRecord},
        {nullptr, nullptr, nullptr},
    };
    return RegisterScriptClass(v, kTextureClass, {methods, nullptr, nullptr});
}

} // namespace tovrak::fuzz
