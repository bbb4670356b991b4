// The script class Font, and the argument group every text-drawing function reads.
#pragma once

#include "graphics/color.h"

#include <squirrel.h>

#include <string_view>

namespace tovrak {

class Font;
class ScriptCall;

// Installs Font (tag 402) in the registry and root tables; the stack is left balanced.
bool RegisterFontClass(HSQUIRRELVM v);

// The font of the Font instance at idx, or null.
Font *GetFont(HSQUIRRELVM v, SQInteger idx);

// (font, x, y, text, color [, maxWidth]) from argument first on, with the standard messages,
// the text length limit and the maxWidth check; maxWidth is 0 when absent.
struct TextArgs {
    Font *font = nullptr;
    int x = 0;
    int y = 0;
    std::string_view text;
    RGBA color{};
    int maxWidth = 0;
};
bool ReadTextArgs(ScriptCall &call, int first, TextArgs &args);

// Canvas.drawText, installed with the Canvas methods.
SQInteger CanvasDrawText(HSQUIRRELVM v);

} // namespace tovrak
