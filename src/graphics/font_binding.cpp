// Font script class: the built-in font, TrueType fonts from files and streams, metrics and
// measuring; and the reading of text-drawing arguments shared with Canvas.drawText and DrawText.
#include "graphics/font_binding.h"

#include "core/stream.h"
#include "filesystem/file_arg.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "graphics/canvas.h"
#include "graphics/draw_text.h"
#include "graphics/font.h"
#include "graphics/font_layout.h"
#include "graphics/owned_ref.h"
#include "script/binding.h"

#include <cstring>
#include <string>

namespace tovrak {

namespace {

// Connects script calls to Font objects: native functions read and check their arguments through a
// ScriptCall, then load, measure or draw, and leave one result on the VM stack or an error in the
// call. FromFile and FromStream both end in LoadFrom, while Default hands out a shared font. The
// helpers that return bool raise the error themselves, so a caller that gets false just returns
// call.result(). Measure and ReadTextArgs use the same text and width checks, so measuring and
// drawing accept the same input.
SQInteger ReturnNewFont(ScriptCall &call, Font *font) {
    if (!PushNewRefObject(call.vm(), kFontClass, font)) return call.fail("Could not create font");
    return 1;
}

// The size argument with its range check; false after raising the error.
bool SizeArg(ScriptCall &call, int arg, int &size) {
    const SQInteger value = call.integer(arg, "size");
    if (call.failed()) return false;
    // The range is tested on the full SQInteger, before the cast to int, so a huge value cannot
    // shrink into a valid size. Both limits are themselves accepted.
    if (value < Font::kMinSize || value > Font::kMaxSize) {
        call.fail("Invalid size: %d, expected %d to %d", static_cast<int>(value), Font::kMinSize,
                  Font::kMaxSize);
        return false;
    }
    size = static_cast<int>(value);
    return true;
}

// Reads from the stream's current position to its end. A failed read, an oversized file and data
// that is not a usable font all come back as null and give the same message.
SQInteger LoadFrom(ScriptCall &call, IStream *stream, int size) {
    Font *font = LoadTrueTypeFont(stream, size);
    if (!font) return call.fail("Could not load font");
    return ReturnNewFont(call, font);
}

SQInteger FromFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    const std::string_view filename = FileNameArg(call, 1);
    int size = 0;
    if (call.failed() || !SizeArg(call, 2, size)) return call.result();
    OwnedRef<File> file(OpenFileFor(call, filename));
    if (!file) return call.result();
    SQInteger result = LoadFrom(call, file.get(), size);
    // Closing here is fine even when the font loaded: LoadTrueTypeFont copied the whole file into
    // memory, and the font keeps those bytes.
    file->close();
    return result;
}

SQInteger FromStream(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    IStream *stream = call.ref<IStream>(1, "stream", kStreamClass);
    int size = 0;
    if (call.failed() || !SizeArg(call, 2, size)) return call.result();
    if (!stream->isOpen() || !stream->isReadable()) return call.fail("Invalid stream");
    return LoadFrom(call, stream, size);
}

SQInteger Default(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(0);
    const SQInteger scale = call.integer(1, "scale", 1);
    if (call.failed()) return call.result();
    if (scale < 1 || scale > Font::maxDefaultScale())
        return call.fail("Invalid scale: %d, expected 1 to %d", static_cast<int>(scale),
                         Font::maxDefaultScale());
    // This font comes from sharedDefault rather than being made for this call, hence PushRefObject
    // and not ReturnNewFont.
    if (!PushRefObject(v, kFontClass, Font::sharedDefault(static_cast<int>(scale))))
        return call.fail("Could not create font");
    return 1;
}

// Reads text with the length limit; false after raising the error.
bool TextArg(ScriptCall &call, int arg, std::string_view &text) {
    SQInteger length = 0;
    const char *chars = call.string(arg, "text", &length);
    if (call.failed()) return false;
    // The limit counts bytes, not characters: "é" in UTF-8 uses two. Exactly kMaxTextBytes
    // (16777216) still passes.
    if (size_t(length) > kMaxTextBytes) {
        call.fail("Text too long: %d bytes, at most %d", static_cast<int>(length),
                  static_cast<int>(kMaxTextBytes));
        return false;
    }
    // The explicit length keeps zero bytes inside the text; building from the pointer alone would
    // stop at the first one.
    text = std::string_view(chars, size_t(length));
    return true;
}

bool MaxWidthArg(ScriptCall &call, int arg, int &maxWidth) {
    // 0 stands for "no wrapping" in the layout code. A script gets it only by leaving the argument
    // out, since a passed 0 is refused below.
    maxWidth = 0;
    if (!call.has(arg)) return true;
    const SQInteger value = call.integer(arg, "maxWidth");
    if (call.failed()) return false;
    if (value < 1) {
        call.fail("Invalid maximum width: %d", static_cast<int>(value));
        return false;
    }
    maxWidth = static_cast<int>(value);
    return true;
}

void NewSlot(HSQUIRRELVM v, const char *name, SQInteger value) {
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, value);
    // At this point the value is at -1, the key at -2 and the table at -3. The call pops key and
    // value, so the table is on top again for the next slot.
    sq_newslot(v, -3, SQFalse);
}

SQInteger Measure(HSQUIRRELVM v) {
    ScriptCall call(v);
    Font *self = call.self<Font>(kFontClass);
    call.atLeast(1);
    std::string_view text;
    int maxWidth = 0;
    if (call.failed() || !TextArg(call, 1, text) || !MaxWidthArg(call, 2, maxWidth))
        return call.result();
    // With height 16 and lineSkip 18, text that wraps to three lines measures 16 + 2 * 18 = 52
    // high.
    const TextSize size = MeasureText(*self, text, maxWidth);
    sq_newtable(v);
    NewSlot(v, "width", size.width);
    NewSlot(v, "height", size.height);
    return 1;
}

SQInteger Get(HSQUIRRELVM v) {
    ScriptCall call(v);
    Font *self = call.self<Font>(kFontClass);
    call.arity(1);
    if (call.failed()) return call.result();
    // Stack index 2 is argument 1, because index 1 holds the instance. A key that is not a string
    // is reported as a missing member, not as a wrong argument type.
    if (sq_gettype(v, 2) != OT_STRING) return ThrowMissingMember(v);
    const char *name = call.string(1, "index");
    if (call.failed()) return call.result();
    const FontMetrics &m = self->metrics();
    if (std::strcmp(name, "height") == 0) return ReturnInteger(v, m.height);
    if (std::strcmp(name, "ascent") == 0) return ReturnInteger(v, m.ascent);
    if (std::strcmp(name, "descent") == 0) return ReturnInteger(v, m.descent);
    if (std::strcmp(name, "lineSkip") == 0) return ReturnInteger(v, m.lineSkip);
    return ThrowMissingMember(v);
}

SQInteger ToString(HSQUIRRELVM v) {
    ScriptCall call(v);
    Font *self = call.self<Font>(kFontClass);
    if (call.failed()) return call.result();
    std::string rest = " (height = " + std::to_string(self->metrics().height) + ")>";
    return ReturnInstanceText(v, kFontClass, self, rest.c_str());
}

const ScriptFunction kMethods[] = {
    {"measure", Measure},    {"_get", Get},   {"_typeof", TypeName<kFontClass>},
    {"_tostring", ToString}, kEndOfFunctions,
};

// These are called on the class, so none of them reads a self.
const ScriptFunction kStaticMethods[] = {
    {"FromFile", FromFile},
    {"FromStream", FromStream},
    {"Default", Default},
    kEndOfFunctions,
};

} // namespace

bool RegisterFontClass(HSQUIRRELVM v) {
    return RegisterScriptClass(v, kFontClass, {kMethods, kStaticMethods, nullptr});
}

Font *GetFont(HSQUIRRELVM v, SQInteger idx) {
    return GetRefObject<Font>(v, idx, kFontClass);
}

// With first = 1 the font is argument 1, x 2, y 3, text 4, color 5 and the optional maxWidth 6. On
// false, args may be partly filled and must not be used.
bool ReadTextArgs(ScriptCall &call, int first, TextArgs &args) {
    call.atLeast(first + 4);
    args.font = call.ref<Font>(first, "font", kFontClass);
    args.x = static_cast<int>(call.integer(first + 1, "x"));
    args.y = static_cast<int>(call.integer(first + 2, "y"));
    if (call.failed() || !TextArg(call, first + 3, args.text)) return false;
    args.color = ColorToRGBA(static_cast<Color>(call.integer(first + 4, "color")));
    // The color's own failure is caught only here, after the conversion; maxWidth is not read once
    // an error stands.
    return !call.failed() && MaxWidthArg(call, first + 5, args.maxWidth);
}

SQInteger CanvasDrawText(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    TextArgs args;
    // The font pointer is dereferenced below only because ReadTextArgs returned true.
    if (call.failed() || !ReadTextArgs(call, 1, args)) return call.result();
    DrawCanvasText(*self, *args.font, args.x, args.y, args.text, args.color, args.maxWidth);
    return ReturnNothing();
}

} // namespace tovrak
