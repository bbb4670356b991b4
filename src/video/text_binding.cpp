// DrawText into the frame, and the registration of the Font class beside it.
#include "video/text_binding.h"

#include "graphics/font_binding.h"
#include "script/binding.h"
#include "video/text_draw.h"

namespace tovrak {

namespace {

SQInteger DrawText(HSQUIRRELVM v) {
    ScriptCall call(v);
    TextArgs args;
    if (!ReadTextArgs(call, 1, args)) return call.result();
    video::DrawFrameText(*args.font, args.x, args.y, args.text, args.color, args.maxWidth);
    return ReturnNothing();
}

const ScriptFunction kTextFunctions[] = {
    {"DrawText", DrawText},
    kEndOfFunctions,
};

} // namespace

bool RegisterTextApi(HSQUIRRELVM v, Log &) {
    return RegisterFontClass(v) && RegisterGlobalFunctions(v, kTextFunctions);
}

} // namespace tovrak
