// Texture script class: creation from sizes, canvases, files and streams, read-back, cloning
// and serialization.
#include "video/texture_binding.h"

#include "core/stream.h"
#include "filesystem/file_arg.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "graphics/canvas.h"
#include "graphics/canvas_binding.h"
#include "graphics/draw_arguments.h"
#include "graphics/image_file.h"
#include "graphics/owned_ref.h"
#include "script/binding.h"
#include "video/texture.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace tovrak::video {

namespace {

// Copies the pixels into a new texture, so the canvas may be released right after. The result is
// null when CreateTexture refuses the size or the upload fails.
Texture *TextureFromCanvas(const Canvas &canvas) {
    return CreateTexture(canvas.getWidth(), canvas.getHeight(), canvas.getPixels());
}

// Hands a texture made for the script over to it (dropping the creating reference).
SQInteger ReturnNewTexture(ScriptCall &call, Texture *texture) {
    return ReturnNewObject(call, kTextureClass, texture, "Could not create texture");
}

// Takes over the loaded canvas, null included, and releases it on return; callers must not drop it
// themselves.
SQInteger ReturnTextureOf(ScriptCall &call, Canvas *loaded) {
    OwnedRef<Canvas> canvas(loaded);
    if (!canvas) return call.fail("Could not load image");
    return ReturnNewTexture(call, TextureFromCanvas(*canvas));
}

// FromCanvas and UpdatePixels share this optional second argument. They check call.failed() before
// taking null to mean that no section was given.
const Rect *SectionArg(ScriptCall &call) {
    return call.has(2) ? call.value<Rect>(2, "section", kRectClass) : nullptr;
}

// The argument readers note their errors in call and carry on, so the values are not used until
// failed() has been checked. The other functions here follow the same order.
SQInteger Constructor(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.selfInstance(kTextureClass);
    call.arity(2);
    SQInteger width = call.integer(1, "width");
    SQInteger height = call.integer(2, "height");
    if (call.failed() || !CheckSize(call, width, height)) return call.result();
    // Without pixels the texels are undefined until the script draws on them with updatePixels.
    Texture *texture = CreateTexture(static_cast<int>(width), static_cast<int>(height), nullptr);
    // The new texture is made before the old one is dropped, so a failed call leaves a filled
    // instance as it was.
    if (!texture) return call.fail("Could not create texture");
    // A constructor called again on a filled instance replaces its texture.
    if (Texture *old = GetTexture(v, 1)) old->drop();
    // Index 1 is the Squirrel stack slot of the instance itself, whereas call counts the arguments
    // from 1. The creating reference passes to the instance, so no drop follows.
    AdoptRefObject(v, 1, texture);
    return ReturnNothing();
}

SQInteger FromCanvas(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(1);
    Canvas *canvas = call.ref<Canvas>(1, "canvas", kCanvasClass);
    const Rect *section = SectionArg(call);
    if (call.failed()) return call.result();
    // This canvas belongs to the script's argument and is merely borrowed, unlike the cloned part
    // below, which must be released here.
    if (!section) return ReturnNewTexture(call, TextureFromCanvas(*canvas));
    OwnedRef<Canvas> part(canvas->cloneSection(*section));
    if (!part) return call.fail("Invalid section");
    return ReturnNewTexture(call, TextureFromCanvas(*part));
}

SQInteger FromFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const std::string_view filename = FileNameArg(call, 1);
    if (call.failed()) return call.result();
    OwnedRef<File> file(OpenFileFor(call, filename));
    // OpenFileFor has already noted its error in call, so there is no message to add.
    if (!file) return call.result();
    Canvas *canvas = LoadCanvas(file.get());
    // Closed before the canvas is looked at, so that a failed load closes the file too.
    file->close();
    return ReturnTextureOf(call, canvas);
}

// The stream remains the script's: it is neither closed nor released here.
SQInteger FromStream(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    IStream *stream = call.ref<IStream>(1, "stream", kStreamClass);
    if (call.failed()) return call.result();
    return ReturnTextureOf(call, LoadCanvas(stream));
}

SQInteger UpdatePixels(HSQUIRRELVM v) {
    ScriptCall call(v);
    Texture *self = call.self<Texture>(kTextureClass);
    call.atLeast(1);
    Canvas *canvas = call.ref<Canvas>(1, "newPixels", kCanvasClass);
    const Rect *section = SectionArg(call);
    if (call.failed()) return call.result();
    // With a section the sizes must match exactly: (8, 8) to (15, 15) takes an 8 x 8 canvas.
    // Without one, a smaller canvas overwrites just the top-left part.
    if (!UpdateTexturePixels(*self, *canvas, section)) return call.fail("Could not update pixels");
    return ReturnNothing();
}

SQInteger CreateCanvas(HSQUIRRELVM v) {
    ScriptCall call(v);
    Texture *self = call.self<Texture>(kTextureClass);
    if (call.failed()) return call.result();
    Canvas *canvas = CreateCanvasFromTexture(*self);
    if (!canvas || !PushNewCanvas(v, canvas)) return call.fail("Could not create canvas");
    // Tells Squirrel that one value, the pushed canvas, is the result.
    return 1;
}

// Squirrel calls _get for names it does not find in the instance, so the methods do not pass
// through here. The size is the image's: a 100 x 50 image in 128 x 64 storage reports 100 and 50.
SQInteger Get(HSQUIRRELVM v) {
    ScriptCall call(v);
    Texture *self = call.self<Texture>(kTextureClass);
    call.arity(1);
    const char *name = call.string(1, "index");
    if (call.failed()) return call.result();
    TextureSize size = self->getImageSize();
    if (std::strcmp(name, "width") == 0) return ReturnInteger(v, size.width);
    if (std::strcmp(name, "height") == 0) return ReturnInteger(v, size.height);
    return ThrowMissingMember(v);
}

// Squirrel calls this on the new instance with the original as argument. The pixels travel through
// a canvas into a texture of their own, so a later updatePixels on one does not show in the other.
SQInteger Cloned(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.selfInstance(kTextureClass);
    call.arity(1);
    Texture *original = call.ref<Texture>(1, "original", kTextureClass);
    if (call.failed()) return call.result();
    OwnedRef<Canvas> canvas(CreateCanvasFromTexture(*original));
    Texture *copy = canvas ? TextureFromCanvas(*canvas) : nullptr;
    if (!copy) return call.fail("Could not create texture");
    AdoptRefObject(v, 1, copy);
    return ReturnNothing();
}

SQInteger ToString(HSQUIRRELVM v) {
    ScriptCall call(v);
    Texture *self = call.self<Texture>(kTextureClass);
    if (call.failed()) return call.result();
    TextureSize size = self->getImageSize();
    // A 100 x 50 image adds " (100, 50)>" to the instance's text.
    std::string rest =
        " (" + std::to_string(size.width) + ", " + std::to_string(size.height) + ")>";
    return ReturnInstanceText(v, kTextureClass, static_cast<ITexture *>(self), rest.c_str());
}

// Static, so the texture comes as argument 1 instead of as self. The record holds the image
// without its padding and can therefore be loaded where the storage rules differ.
SQInteger Dump(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    Texture *texture = call.ref<Texture>(1, "instance", kTextureClass);
    IStream *stream = call.outputStream(2);
    if (call.failed()) return call.result();
    OwnedRef<Canvas> canvas(CreateCanvasFromTexture(*texture));
    if (!canvas) return call.fail("Could not create canvas");
    if (!WriteCanvasRecord(stream, kTextureClass.name, *canvas)) return call.fail("Write error");
    return ReturnNothing();
}

SQInteger Load(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    IStream *stream = call.inputStream(1);
    if (call.failed()) return call.result();
    const char *error = nullptr;
    OwnedRef<Canvas> canvas(ReadCanvasRecord(stream, error));
    // The text goes through "%s" so that a percent sign in it is not taken for a format.
    if (!canvas) return call.fail("%s", error);
    // The storage size is worked out afresh for the current context, which may also refuse an
    // image that another one could hold.
    return ReturnNewTexture(call, TextureFromCanvas(*canvas));
}

// The names with an underscore are metamethods that Squirrel itself calls, so their spelling is
// fixed.
const ScriptFunction kMethods[] = {
    {"constructor", Constructor},
    {"updatePixels", UpdatePixels},
    {"createCanvas", CreateCanvas},
    {"_get", Get},
    {"_typeof", TypeName<kTextureClass>},
    {"_cloned", Cloned},
    {"_tostring", ToString},
    kEndOfFunctions,
};

const ScriptFunction kStaticMethods[] = {
    {"FromCanvas", FromCanvas},
    {"FromFile", FromFile},
    {"FromStream", FromStream},
    {"_dump", Dump},
    {"_load", Load},
    kEndOfFunctions,
};

} // namespace

bool RegisterTextureClass(HSQUIRRELVM v) {
    return RegisterScriptClass(v, kTextureClass, {kMethods, kStaticMethods, nullptr});
}

bool PushTexture(HSQUIRRELVM v, Texture *texture) {
    return PushRefObject(v, kTextureClass, texture);
}

// Constructor relies on null for an instance not yet filled. It drops a texture found here without
// grabbing it first, so the pointer stands for the instance's own reference.
Texture *GetTexture(HSQUIRRELVM v, SQInteger idx) {
    return GetRefObject<Texture>(v, idx, kTextureClass);
}

} // namespace tovrak::video
