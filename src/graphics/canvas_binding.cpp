// Canvas script class: one short native per member, argument reading and the standard
// messages done by the shared binding helpers.
#include "graphics/canvas_binding.h"

#include "core/blob.h"
#include "core/stream.h"
#include "filesystem/file_arg.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "graphics/canvas.h"
#include "graphics/draw_arguments.h"
#include "graphics/font_binding.h"
#include "graphics/image_file.h"
#include "graphics/owned_ref.h"
#include "script/binding.h"
#include "script/payload.h"

#include <cstdint>
#include <cstring>

namespace tovrak {

namespace {

constexpr Color kDefaultCanvasColor = 0x000000FF;

// Byte counts the stream interface can move in one call.
bool FitsOneTransfer(int width, int height) {
    // Divided first: two 31-bit sizes from a damaged record would overflow the product.
    return int64_t(width) * height <= INT32_MAX / 4;
}

// False only when the stream can tell that fewer bytes are left: a damaged record must not
// make a canvas of up to 2 GB before its read comes up short.
bool MayHold(IStream *stream, int size) {
    // A negative position or a failed seek to the end means the stream cannot tell its length.
    // That counts as enough, and the read itself decides.
    const int here = stream->tell();
    if (here < 0 || !stream->seek(0, SEEK_ORIGIN_END)) return true;
    const int end = stream->tell();
    // The pixels are read from the old position, so failing to get back there rules the read out.
    if (!stream->seek(here, SEEK_ORIGIN_BEGIN)) return false;
    // With the end at 100 and the position at 40, a size of 60 still fits and 61 does not.
    return int64_t(end) - here >= size;
}

// Hands a canvas made for the script over to it (dropping the creating reference).
SQInteger ReturnNewCanvas(ScriptCall &call, Canvas *canvas) {
    return ReturnNewObject(call, kCanvasClass, canvas, "Could not create canvas");
}

SQInteger ReturnColor(HSQUIRRELVM v, RGBA pixel) {
    return ReturnInteger(v, static_cast<SQInteger>(RGBAToColor(pixel)));
}

// Fits an int because a canvas has fewer than 2^30 pixels. Four times this may not fit, so byte
// sizes need FitsOneTransfer first.
int PixelCount(const Canvas &canvas) {
    return canvas.getWidth() * canvas.getHeight();
}

// Use the pointer only once call.failed() has been found false.
const Rect *RectArg(ScriptCall &call, int arg, const char *name) {
    return call.value<Rect>(arg, name, kRectClass);
}

// ---- construction and files ----------------------------------------------------------------

SQInteger Constructor(HSQUIRRELVM v) {
    ScriptCall call(v);
    // Only the instance is checked here, since it need not hold a canvas yet.
    call.selfInstance(kCanvasClass);
    // The colour is optional, hence a minimum rather than an exact count.
    call.atLeast(2);
    SQInteger width = call.integer(1, "width");
    SQInteger height = call.integer(2, "height");
    SQInteger color = call.integer(3, "color", static_cast<SQInteger>(kDefaultCanvasColor));
    if (call.failed() || !CheckSize(call, width, height)) return call.result();
    // Built before the old canvas is touched, so a failure leaves the instance as it was.
    Canvas *canvas = Canvas::create(static_cast<int>(width), static_cast<int>(height));
    if (!canvas) return call.fail("Could not create canvas");
    canvas->fill(ToRGBA(color));
    // A constructor called again on a filled instance replaces its canvas.
    if (Canvas *old = GetCanvas(v, 1)) old->drop();
    // The creating reference passes to the instance, so it is not dropped here. The old canvas has
    // to be fetched before this call puts the new one in its place.
    AdoptRefObject(v, 1, canvas);
    return ReturnNothing();
}

// Builds a canvas from raw bytes in the canvas layout: rows top first, 4 bytes per pixel, no
// padding.
SQInteger FromBuffer(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(3);
    SQInteger width = call.integer(1, "width");
    SQInteger height = call.integer(2, "height");
    Blob *pixels = call.ref<Blob>(3, "pixels", kBlobClass);
    if (call.failed() || !CheckSize(call, width, height)) return call.result();
    // unsigned: the largest sizes need all 64 bits
    const uint64_t expected = uint64_t(width) * uint64_t(height) * 4;
    // The size must match exactly, so a larger blob is refused too. A 2 x 3 canvas takes 24 bytes.
    if (uint64_t(pixels->getSize()) != expected)
        return call.fail("Invalid buffer size: %d, expected: %llu", pixels->getSize(),
                         static_cast<unsigned long long>(expected));
    // Canvas::create copies the bytes, so later changes to the blob do not show in the canvas.
    Canvas *canvas =
        Canvas::create(static_cast<int>(width), static_cast<int>(height), pixels->getBuffer());
    if (!canvas) return call.fail("Could not create canvas");
    return ReturnNewCanvas(call, canvas);
}

// The shared tail of FromFile and FromStream. It does not close the stream, which is left to the
// caller.
SQInteger LoadFrom(ScriptCall &call, IStream *stream) {
    Canvas *canvas = LoadCanvas(stream);
    if (!canvas) return call.fail("Could not load image");
    return ReturnNewCanvas(call, canvas);
}

SQInteger FromFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const std::string_view filename = FileNameArg(call, 1);
    if (call.failed()) return call.result();
    OwnedRef<File> file(OpenFileFor(call, filename));
    // OpenFileFor has put its failure on the call by now, so there is no message to add here.
    if (!file) return call.result();
    SQInteger result = LoadFrom(call, file.get());
    file->close();
    return result;
}

SQInteger FromStream(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    IStream *stream = call.ref<IStream>(1, "stream", kStreamClass);
    if (call.failed()) return call.result();
    // The script keeps its stream: this native checks that it can be read but does not close it
    // afterwards.
    if (!stream->isOpen() || !stream->isReadable()) return call.fail("Invalid stream");
    return LoadFrom(call, stream);
}

SQInteger SaveToFile(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    const std::string_view filename = FileNameArg(call, 1);
    if (call.failed()) return call.result();
    OwnedRef<File> file(OpenFileFor(call, filename, FILE_MODE_WRITE));
    if (!file) return call.result();
    // The outcome is kept rather than returned at once, so that the file is closed after a failed
    // save as well. The close stands left of the && below for the same reason.
    bool saved = SaveCanvas(file.get(), self);
    // Closing flushes: a failed flush is a failed save too.
    saved = file->close() && saved;
    if (!saved) return call.fail("Could not save image");
    return ReturnNothing();
}

SQInteger SaveToStream(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    IStream *stream = call.ref<IStream>(1, "stream", kStreamClass);
    if (call.failed()) return call.result();
    // The stream stays open after the save, so the script can write more behind the image.
    if (!stream->isOpen() || !stream->isWriteable()) return call.fail("Invalid stream");
    if (!SaveCanvas(stream, self)) return call.fail("Could not save image");
    return ReturnNothing();
}

// ---- pixels and whole-image operations ------------------------------------------------------

SQInteger GetPixels(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    if (call.failed()) return call.result();
    // A canvas can hold more pixels than a blob can hold bytes: 32768 x 16384 pixels need 2^31
    // bytes, one more than an int can express. The test must come before the multiplication by 4.
    if (!FitsOneTransfer(self->getWidth(), self->getHeight()))
        return call.fail("Could not create blob");
    const int size = PixelCount(*self) * 4;
    Blob *blob = Blob::Create(size);
    if (!blob) return call.fail("Could not create blob");
    // The script gets a copy, so writing to the blob does not change the canvas.
    std::memcpy(blob->getBuffer(), self->getPixels(), static_cast<size_t>(size));
    if (!PushNewRefObject(v, kBlobClass, blob)) return call.fail("Could not create blob");
    return 1;
}

SQInteger CloneSection(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    const Rect *section = RectArg(call, 1, "section");
    if (call.failed()) return call.result();
    // Null stands for an invalid section, one wholly outside the canvas or a failed allocation. A
    // section that is partly outside succeeds and gives a smaller canvas than asked for.
    Canvas *copy = self->cloneSection(*section);
    if (!copy) return call.fail("Could not clone section");
    return ReturnNewCanvas(call, copy);
}

// Reads x and y with their range checks; null after a failure.
RGBA *PixelAt(ScriptCall &call, Canvas *self) {
    // The type checks of both coordinates come before either range check, so a wrong type is
    // reported ahead of a bad range.
    SQInteger x = call.integer(1, "x");
    SQInteger y = call.integer(2, "y");
    if (call.failed()) return nullptr;
    if (x < 0 || x >= self->getWidth()) {
        call.fail("Invalid x");
        return nullptr;
    }
    if (y < 0 || y >= self->getHeight()) {
        call.fail("Invalid y");
        return nullptr;
    }
    // Pixels lie row after row: on a canvas 10 wide, x 3 and y 2 give index 23.
    return self->getPixels() + static_cast<size_t>(y) * self->getWidth() + x;
}

SQInteger GetPixel(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(2);
    RGBA *pixel = PixelAt(call, self);
    if (!pixel) return call.result();
    return ReturnColor(v, *pixel);
}

// Does not use PixelAt, because that checks the ranges at once. Here the colour is read first, so
// a colour of the wrong type is reported before an x or y out of range.
SQInteger SetPixel(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(3);
    SQInteger x = call.integer(1, "x");
    SQInteger y = call.integer(2, "y");
    SQInteger color = call.integer(3, "color");
    if (call.failed()) return call.result();
    if (x < 0 || x >= self->getWidth()) return call.fail("Invalid x");
    if (y < 0 || y >= self->getHeight()) return call.fail("Invalid y");
    self->getPixels()[static_cast<size_t>(y) * self->getWidth() + x] = ToRGBA(color);
    return ReturnNothing();
}

// Indices count along the rows from the top left, so a 4 x 3 canvas takes 0 to 11. A resize or a
// rotation changes which pixel an index means.
bool ValidIndex(const Canvas &canvas, SQInteger index) {
    return index >= 0 && index < PixelCount(canvas);
}

SQInteger GetPixelByIndex(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    SQInteger index = call.integer(1, "index");
    if (call.failed()) return call.result();
    if (!ValidIndex(*self, index)) return call.fail("Invalid index");
    return ReturnColor(v, self->getPixels()[index]);
}

SQInteger SetPixelByIndex(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(2);
    SQInteger index = call.integer(1, "index");
    SQInteger color = call.integer(2, "color");
    if (call.failed()) return call.result();
    if (!ValidIndex(*self, index)) return call.fail("Invalid index");
    self->getPixels()[index] = ToRGBA(color);
    return ReturnNothing();
}

SQInteger Resize(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(2);
    SQInteger width = call.integer(1, "width");
    SQInteger height = call.integer(2, "height");
    if (call.failed()) return call.result();
    // The sizes are tested here to name the wrong one. What is left for the resize failure below
    // is a pixel count over the limit or a lack of memory, and either leaves the canvas unchanged.
    if (width < 1) return call.fail("Invalid width");
    if (height < 1) return call.fail("Invalid height");
    if (!self->resize(static_cast<int>(width), static_cast<int>(height)))
        return call.fail("Could not resize canvas");
    return ReturnNothing();
}

SQInteger SetAlpha(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    SQInteger alpha = call.integer(1, "alpha");
    if (call.failed()) return call.result();
    // Canvas::setAlpha narrows the value to 8 bits, so 256 gives 0 and -1 gives 255.
    self->setAlpha(static_cast<int>(alpha));
    return ReturnNothing();
}

SQInteger ReplaceColor(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(2);
    SQInteger color = call.integer(1, "color");
    SQInteger newColor = call.integer(2, "newColor");
    if (call.failed()) return call.result();
    // Both colours are converted once here, and the loop then compares pixels in the canvas's own
    // form.
    self->replaceColor(ToRGBA(color), ToRGBA(newColor));
    return ReturnNothing();
}

SQInteger Fill(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    SQInteger color = call.integer(1, "color");
    if (call.failed()) return call.result();
    self->fill(ToRGBA(color));
    return ReturnNothing();
}

// Makes a native of each operation that takes no arguments and cannot fail. The member pointer is
// a template argument, so every instance is a plain function that fits the method table.
template <void (Canvas::*Operation)()> SQInteger WholeImage(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    if (call.failed()) return call.result();
    (self->*Operation)();
    return ReturnNothing();
}

// Separate from WholeImage because a rotation allocates new pixels and can fail. The canvas is
// then unchanged; on success its width and height have traded places.
template <bool (Canvas::*Rotation)()> SQInteger Rotate(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    if (call.failed()) return call.result();
    if (!(self->*Rotation)()) return call.fail("Could not rotate canvas");
    return ReturnNothing();
}

SQInteger GetScissor(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    if (call.failed()) return call.result();
    Rect scissor = self->getScissor();
    // The script receives a copy of the rectangle. Editing it does not move the scissor until it
    // is passed to setScissor.
    if (!PushValueObject(v, kRectClass, &scissor)) return call.fail("Could not create Rect");
    return 1;
}

SQInteger SetScissor(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    const Rect *scissor = RectArg(call, 1, "scissor");
    if (call.failed()) return call.result();
    // Corners are inclusive, so a canvas 10 wide accepts x from 0 to 9. An inverted rectangle
    // passes as well, and the drawing primitives then draw nothing.
    if (!self->setScissor(*scissor)) return call.fail("Could not set scissor");
    return ReturnNothing();
}

SQInteger GetBlendMode(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    if (call.failed()) return call.result();
    return ReturnInteger(v, self->getBlendMode());
}

SQInteger SetBlendMode(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    SQInteger mode = call.integer(1, "blendMode");
    if (call.failed()) return call.result();
    // Tested before the cast: a 64-bit value of 2^32 would narrow to 0 and pass for BM_REPLACE.
    if (!IsBlendMode(mode)) return call.fail("Invalid blend mode");
    self->setBlendMode(static_cast<int>(mode));
    return ReturnNothing();
}

// ---- drawing --------------------------------------------------------------------------------

SQInteger DrawLine(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    // The two points and one colour are required. Each VertexArg reads two arguments, so the
    // points take 1 to 4 and the colours start at 5.
    call.atLeast(5);
    const Vertex from = VertexArg(call, 1, "x1", "y1");
    const Vertex to = VertexArg(call, 3, "x2", "y2");
    const RGBA col1 = ColorArg(call, 5, "col1");
    // Without a second colour the line has the first one throughout, so col1 must be read before
    // this.
    const RGBA col2 = ColorArg(call, 6, "col2", col1);
    if (call.failed()) return call.result();
    self->drawLine(from.x, from.y, to.x, to.y, col1, col2);
    return ReturnNothing();
}

SQInteger DrawRect(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.atLeast(5);
    const SizedArea area = SizedAreaArg(call, 1);
    // The first colour is the default of the other three. One colour gives a plain rectangle; two
    // give col2 at the top right and col1 at the other corners.
    const RGBA col1 = ColorArg(call, 5, "col1");
    const RGBA col2 = ColorArg(call, 6, "col2", col1);
    const RGBA col3 = ColorArg(call, 7, "col3", col1);
    const RGBA col4 = ColorArg(call, 8, "col4", col1);
    if (call.failed()) return call.result();
    // Comes after the argument checks, so a bad colour is an error even when there is nothing to
    // draw. It has to come before rect(), as inclusive corners cannot describe an area without
    // pixels.
    if (area.empty()) return ReturnNothing();
    self->drawRect(area.rect(), col1, col2, col3, col4);
    return ReturnNothing();
}

SQInteger DrawCircle(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.atLeast(5);
    const Vertex centre = VertexArg(call, 1);
    SQInteger radius = call.integer(3, "radius");
    bool fill = call.boolean(4, "fill");
    const RGBA col1 = ColorArg(call, 5, "col1");
    const RGBA col2 = ColorArg(call, 6, "col2", col1);
    if (call.failed()) return call.result();
    // Zero is allowed; only a negative radius is an error.
    if (radius < 0) return call.fail("Invalid radius: %d", static_cast<int>(radius));
    self->drawCircle(centre.x, centre.y, static_cast<int>(radius), fill, col1, col2);
    return ReturnNothing();
}

SQInteger DrawImage(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(3);
    // May be the same canvas as self, which drawImage allows for.
    Canvas *image = call.ref<Canvas>(1, "image", kCanvasClass);
    const Vertex at = VertexArg(call, 2);
    if (call.failed()) return call.result();
    self->drawImage(*image, at.x, at.y);
    return ReturnNothing();
}

SQInteger DrawSubImage(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    // The image, then four numbers for the section, then the target point. That is why the point
    // is read from argument 6.
    call.arity(7);
    Canvas *image = call.ref<Canvas>(1, "image", kCanvasClass);
    const SizedArea section = SizedAreaArg(call, 2, "ox", "oy");
    const Vertex at = VertexArg(call, 6);
    if (call.failed()) return call.result();
    // An empty section is not an error and leaves the canvas as it was.
    if (section.empty()) return ReturnNothing();
    self->drawSubImage(*image, section.rect(), at.x, at.y);
    return ReturnNothing();
}

// ---- metamethods ----------------------------------------------------------------------------

SQInteger Get(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    if (call.failed()) return call.result();
    // Slot 1 of the stack holds the instance, so argument 1 is in slot 2. An integer key selects a
    // pixel, and any other key has to be a member name.
    if (sq_gettype(v, 2) == OT_INTEGER) {
        SQInteger index = call.integer(1, "index");
        // An index out of range gets the same answer as an unknown name, unlike getPixelByIndex,
        // which has a message of its own.
        if (!ValidIndex(*self, index)) return ThrowMissingMember(v);
        return ReturnColor(v, self->getPixels()[index]);
    }
    const char *name = call.string(1, "index");
    if (call.failed()) return call.result();
    if (std::strcmp(name, "width") == 0) return ReturnInteger(v, self->getWidth());
    if (std::strcmp(name, "height") == 0) return ReturnInteger(v, self->getHeight());
    return ThrowMissingMember(v);
}

SQInteger Set(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(2);
    // Only pixels can be assigned through an index. The width and height that Get offers are
    // read-only here and change through resize and the rotations.
    SQInteger index = call.integer(1, "index");
    SQInteger value = call.integer(2, "value");
    if (call.failed()) return call.result();
    if (!ValidIndex(*self, index)) return ThrowMissingMember(v);
    self->getPixels()[index] = ToRGBA(value);
    return ReturnNothing();
}

SQInteger ToString(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    if (call.failed()) return call.result();
    // For a 4 x 3 canvas the text ends in " (width = 4, height = 3)>".
    std::string rest = " (width = " + std::to_string(self->getWidth()) +
                       ", height = " + std::to_string(self->getHeight()) + ")>";
    return ReturnInstanceText(v, kCanvasClass, self, rest.c_str());
}

// The step of a Squirrel foreach loop: null asks for the first index, and a null answer ends the
// loop. With 4 pixels, null gives 0, 0 gives 1, 2 gives 3, and 3 gives null.
SQInteger NextIndex(HSQUIRRELVM v) {
    ScriptCall call(v);
    Canvas *self = call.self<Canvas>(kCanvasClass);
    call.arity(1);
    if (call.failed()) return call.result();
    if (sq_gettype(v, 2) == OT_NULL) return ReturnInteger(v, 0);
    SQInteger previous = call.integer(1, "prev_idx");
    if (call.failed()) return call.result();
    // Comparing with >= also ends the loop when the canvas has shrunk below the previous index in
    // the loop body.
    if (previous < -1 || previous >= PixelCount(*self) - 1) return ReturnNull(v);
    return ReturnInteger(v, previous + 1);
}

SQInteger Cloned(HSQUIRRELVM v) {
    ScriptCall call(v);
    // Squirrel calls this on the new instance with the original as its argument, so only the class
    // of self is checked, not a canvas inside it.
    call.selfInstance(kCanvasClass);
    call.arity(1);
    Canvas *original = call.ref<Canvas>(1, "original", kCanvasClass);
    if (call.failed()) return call.result();
    // The size and the pixels are copied. The scissor and the blend mode are those of a new
    // canvas: the full area and BM_ALPHA.
    Canvas *copy =
        Canvas::create(original->getWidth(), original->getHeight(), original->getPixels());
    if (!copy) return call.fail("Could not create canvas");
    AdoptRefObject(v, 1, copy);
    return ReturnNothing();
}

SQInteger Dump(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(2);
    // A static function, so the canvas is the first argument rather than self.
    Canvas *canvas = call.ref<Canvas>(1, "instance", kCanvasClass);
    IStream *stream = call.outputStream(2);
    if (call.failed()) return call.result();
    // False covers a canvas too large for one transfer as well as a failed write.
    if (!WriteCanvasRecord(stream, kCanvasClass.name, *canvas)) return call.fail("Write error");
    return ReturnNothing();
}

} // namespace

// Reading starts at the width. The class name that WriteCanvasRecord puts in front must have been
// consumed from the stream before this runs.
SQInteger LoadCanvasRecord(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    IStream *stream = call.inputStream(1);
    if (call.failed()) return call.result();
    const char *error = nullptr;
    Canvas *canvas = ReadCanvasRecord(stream, error);
    // Each null from ReadCanvasRecord comes with a message in error, so the pointer is set
    // whenever this line is reached.
    if (!canvas) return call.fail("%s", error);
    return ReturnNewCanvas(call, canvas);
}

// Writes the class name, the width, the height and then the raw pixels. ReadCanvasRecord depends
// on this order, so the two must change together.
bool WriteCanvasRecord(IStream *stream, const char *className, const Canvas &canvas) {
    const int width = canvas.getWidth(), height = canvas.getHeight();
    // Checked before the first write, so an oversized canvas does not leave half a record in the
    // stream.
    if (!FitsOneTransfer(width, height)) return false;
    return WriteClassName(stream, className) && WriteInt32(stream, width) &&
           WriteInt32(stream, height) && WriteBytes(stream, canvas.getPixels(), width * height * 4);
}

// The message is set ahead of each step that can fail, so a plain return of null carries the right
// one. After a success error still holds the last message, so callers must test the returned
// pointer.
Canvas *ReadCanvasRecord(IStream *stream, const char *&error) {
    int32_t width = 0;
    int32_t height = 0;
    error = "Read error";
    if (!ReadInt32(stream, width) || !ReadInt32(stream, height)) return nullptr;
    // One read moves the pixels, so their byte count must fit its signed 32-bit size.
    error = "Invalid dimensions";
    if (width < 1 || height < 1 || !FitsOneTransfer(width, height)) return nullptr;
    // Cannot overflow after the check above: at most 536870911 pixels, or 2147483644 bytes.
    const int size = width * height * 4;
    error = "Read error";
    if (!MayHold(stream, size)) return nullptr;
    // Held by OwnedRef so that the early return after a short read gives the canvas up.
    OwnedRef<Canvas> canvas(Canvas::create(width, height));
    error = "Could not create canvas";
    if (!canvas) return nullptr;
    error = "Read error";
    if (stream->read(canvas->getPixels(), size) != size) return nullptr;
    // The creating reference goes to the caller, who must hand it on or drop it.
    return canvas.release();
}

namespace {

// The names are what scripts call, and those with an underscore are Squirrel metamethods. The
// table is passed on without a length, so kEndOfFunctions has to stay the last row.
const ScriptFunction kMethods[] = {
    {"constructor", Constructor},
    {"saveToFile", SaveToFile},
    {"saveToStream", SaveToStream},
    {"getPixels", GetPixels},
    {"cloneSection", CloneSection},
    {"getPixel", GetPixel},
    {"setPixel", SetPixel},
    {"getPixelByIndex", GetPixelByIndex},
    {"setPixelByIndex", SetPixelByIndex},
    {"resize", Resize},
    {"setAlpha", SetAlpha},
    {"replaceColor", ReplaceColor},
    {"fill", Fill},
    {"flipHorizontally", WholeImage<&Canvas::flipHorizontally>},
    {"flipVertically", WholeImage<&Canvas::flipVertically>},
    {"rotateCW", Rotate<&Canvas::rotateCW>},
    {"rotateCCW", Rotate<&Canvas::rotateCCW>},
    // these four report their bare names in stack information and errors
    {"getScissor", "getScissor", GetScissor},
    {"setScissor", "setScissor", SetScissor},
    {"getBlendMode", "getBlendMode", GetBlendMode},
    {"setBlendMode", "setBlendMode", SetBlendMode},
    {"drawLine", DrawLine},
    {"drawRect", DrawRect},
    {"drawCircle", DrawCircle},
    {"drawImage", DrawImage},
    {"drawSubImage", DrawSubImage},
    {"drawText", CanvasDrawText},
    {"_get", Get},
    {"_set", Set},
    {"_typeof", TypeName<kCanvasClass>},
    {"_tostring", ToString},
    {"_nexti", NextIndex},
    {"_cloned", Cloned},
    kEndOfFunctions,
};

// Called on the class, without an instance. These natives therefore do not read self and take what
// they work on as arguments.
const ScriptFunction kStaticMethods[] = {
    {"FromBuffer", FromBuffer},  {"FromFile", FromFile},
    {"FromStream", FromStream},  {"_dump", Dump},
    {"_load", LoadCanvasRecord}, kEndOfFunctions,
};

} // namespace

bool RegisterCanvasClass(HSQUIRRELVM v) {
    return RegisterScriptClass(v, kCanvasClass, {kMethods, kStaticMethods, nullptr});
}

bool PushCanvas(HSQUIRRELVM v, Canvas *canvas) {
    return PushRefObject(v, kCanvasClass, canvas);
}

// For a canvas fresh from Canvas::create: the instance takes over the creating reference, so the
// caller must not drop it after a successful push.
bool PushNewCanvas(HSQUIRRELVM v, Canvas *canvas) {
    return PushNewRefObject(v, kCanvasClass, canvas);
}

// The constructor relies on null here for an instance that has no canvas yet.
Canvas *GetCanvas(HSQUIRRELVM v, SQInteger idx) {
    return GetRefObject<Canvas>(v, idx, kCanvasClass);
}

} // namespace tovrak
