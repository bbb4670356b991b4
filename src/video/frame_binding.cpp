// Frame script functions: each turns its script arguments into the native values of the frame
// and calls the frame operation of the same purpose.
#include "video/frame_binding.h"

#include "graphics/canvas.h"
#include "graphics/canvas_binding.h"
#include "graphics/draw_arguments.h"
#include "video/frame.h"
#include "video/texture.h"
#include "video/texture_binding.h"
#include "video/video.h"

#include <algorithm>
#include <climits>

namespace tovrak::video {

namespace {

constexpr RGBA kOpaqueWhite{255, 255, 255, 255};

// A plain narrowing with no range check of its own, so a caller that needs a range has to test it
// separately.
int I(SQInteger value) {
    return static_cast<int>(value);
}

// An (ox, oy, width, height) group as the rectangle it stands for; nothing checks the size.
Rect SectionArg(ScriptCall &call, int arg) {
    return SizedAreaArg(call, arg, "ox", "oy").rect();
}

// Takes eight consecutive arguments in the corner order of Quad. A caller that starts at 5
// therefore uses 5 to 12, and its next argument is 13.
Quad QuadArg(ScriptCall &call, int arg) {
    Quad quad;
    quad[0] = VertexArg(call, arg, "x1", "y1");
    quad[1] = VertexArg(call, arg + 2, "x2", "y2");
    quad[2] = VertexArg(call, arg + 4, "x3", "y3");
    quad[3] = VertexArg(call, arg + 6, "x4", "y4");
    return quad;
}

// The far edge of a span of script coordinates, clamped to the int range instead of wrapping.
int Far(int from, int size) {
    // The sum is formed in long long because overflow of an int sum is undefined. From 2147483640
    // with size 100 the edge becomes 2147483647; from 10 with size 4 it is 14, one past the last
    // covered pixel.
    const long long edge = static_cast<long long>(from) + size;
    return static_cast<int>(std::clamp<long long>(edge, INT_MIN, INT_MAX));
}

// The default makes the mask optional, so callers leave it out of the minimum count they pass to
// atLeast.
RGBA MaskArg(ScriptCall &call, int arg) {
    return ColorArg(call, arg, "mask", kOpaqueWhite);
}

// The image is argument 1 in the functions that use this. The pointer may be dereferenced only
// after call.failed() has been tested.
Texture *TextureArg(ScriptCall &call, const char *name = "image") {
    return call.ref<Texture>(1, name, kTextureClass);
}

// ---- frame state ----------------------------------------------------------------------------

SQInteger GetFrameScissor(HSQUIRRELVM v) {
    ScriptCall call(v);
    Rect scissor = GetFrameScissorRect();
    if (!PushValueObject(v, kRectClass, &scissor)) return call.fail("Could not create Rect");
    return 1;
}

SQInteger SetFrameScissor(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    const Rect *scissor = call.value<Rect>(1, "scissor", kRectClass);
    // Argument errors are gathered in call, so this test has to come before scissor is
    // dereferenced.
    if (call.failed()) return call.result();
    if (!SetFrameScissorRect(*scissor)) return call.fail("Could not set frame scissor");
    return ReturnNothing();
}

SQInteger CloneFrame(HSQUIRRELVM v) {
    ScriptCall call(v);
    // Null means the whole frame. The failed() test that follows keeps a wrong argument from being
    // treated like an omitted one.
    const Rect *section = call.has(1) ? call.value<Rect>(1, "section", kRectClass) : nullptr;
    if (call.failed()) return call.result();
    Canvas *canvas = CloneFrameSection(section);
    if (!canvas) return call.fail("Could not clone frame");
    if (!PushNewCanvas(v, canvas)) return call.fail("Could not clone frame");
    return 1;
}

SQInteger GetBlendMode(HSQUIRRELVM v) {
    return ReturnInteger(v, GetVideoState().blendMode);
}

SQInteger SetBlendMode(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(1);
    SQInteger mode = call.integer(1, "blendMode");
    if (call.failed()) return call.result();
    // SetFrameBlendMode also refuses a value that is no mode; testing here first gives that case
    // its own message and leaves the second one for a mode that could not be set.
    if (!IsBlendMode(mode)) return call.fail("Invalid blend mode");
    if (!SetFrameBlendMode(I(mode))) return call.fail("Could not set blend mode");
    return ReturnNothing();
}

// Fills the texture that DrawCapture and DrawCaptureQuadFunction draw from. While that texture has
// no name or no size, those two draw nothing and report no error.
SQInteger CaptureFrame(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.arity(4);
    Rect rect = SectionArg(call, 1);
    if (call.failed()) return call.result();
    if (!CaptureFrameSection(rect)) return call.fail("Could not capture frame");
    return ReturnNothing();
}

// Draws a captured section at its own size: arguments 1 to 4 are the section, 5 and 6 the
// position, 7 the optional mask. The size is needed twice, for the section and for the corners, so
// the SizedArea is kept instead of only its rectangle.
SQInteger DrawCapture(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(6);
    const SizedArea section = SizedAreaArg(call, 1, "ox", "oy");
    Vertex at = VertexArg(call, 5);
    RGBA mask = MaskArg(call, 7);
    if (call.failed()) return call.result();
    const int right = Far(at.x, section.width);
    const int bottom = Far(at.y, section.height);
    // A 64 x 32 section at (100, 50) gets the corners (100, 50), (164, 50), (164, 82) and (100,
    // 82). The right and bottom edges are exclusive, as in DrawImage.
    Quad corners{Vertex{at.x, at.y}, Vertex{right, at.y}, Vertex{right, bottom},
                 Vertex{at.x, bottom}};
    DrawCaptureQuad(corners, section.rect(), mask);
    return ReturnNothing();
}

// Unlike DrawCapture, the script gives all four corners, so the section can be stretched or
// skewed.
SQInteger DrawCaptureQuadFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(12);
    Rect section = SectionArg(call, 1);
    Quad corners = QuadArg(call, 5);
    RGBA mask = MaskArg(call, 13);
    if (call.failed()) return call.result();
    DrawCaptureQuad(corners, section, mask);
    return ReturnNothing();
}

// ---- drawing --------------------------------------------------------------------------------

SQInteger DrawPointFunction(HSQUIRRELVM v) {
    // The Function suffix matters here: a function named DrawPoint in this inner namespace would
    // hide the native one called below.
    ScriptCall call(v);
    call.arity(3);
    Vertex at = VertexArg(call, 1);
    RGBA color = ColorArg(call, 3, "color");
    if (call.failed()) return call.result();
    DrawPoint(at, color);
    return ReturnNothing();
}

SQInteger DrawLineFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(5);
    Vertex from = VertexArg(call, 1, "x1", "y1");
    Vertex to = VertexArg(call, 3, "x2", "y2");
    RGBA col1 = ColorArg(call, 5, "col1");
    // With one colour given, both ends use it.
    RGBA col2 = ColorArg(call, 6, "col2", col1);
    if (call.failed()) return call.result();
    DrawLine(from, to, col1, col2);
    return ReturnNothing();
}

SQInteger DrawTriangleFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(7);
    // Braced initialisers are evaluated left to right, so the coordinates are read in script
    // order.
    Triangle vertices{VertexArg(call, 1, "x1", "y1"), VertexArg(call, 3, "x2", "y2"),
                      VertexArg(call, 5, "x3", "y3")};
    RGBA col1 = ColorArg(call, 7, "col1");
    // A missing colour falls back to col1, not to the one before it: red and blue alone give red,
    // blue, red.
    RGBA col2 = ColorArg(call, 8, "col2", col1);
    RGBA col3 = ColorArg(call, 9, "col3", col1);
    if (call.failed()) return call.result();
    DrawTriangle(vertices, col1, col2, col3);
    return ReturnNothing();
}

SQInteger DrawRectFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(5);
    const SizedArea area = SizedAreaArg(call, 1);
    RGBA col1 = ColorArg(call, 5, "col1");
    RGBA col2 = ColorArg(call, 6, "col2", col1);
    // Each omitted corner colour takes col1, so a single colour fills the rectangle evenly, while
    // red and blue give red, blue, red, red clockwise from the top left.
    RGBA col3 = ColorArg(call, 7, "col3", col1);
    RGBA col4 = ColorArg(call, 8, "col4", col1);
    if (call.failed()) return call.result();
    // an empty size at the end of the int range must not wrap into a huge rectangle
    if (area.empty()) return ReturnNothing();
    DrawRect(area.rect(), col1, col2, col3, col4);
    return ReturnNothing();
}

// The texture takes argument 1, which shifts the rest: texture points at 2 to 7, screen vertices
// at 8 to 13, the optional mask at 14.
SQInteger DrawTexturedTriangleFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(13);
    Texture *texture = TextureArg(call, "tex");
    Triangle points{VertexArg(call, 2, "tx1", "ty1"), VertexArg(call, 4, "tx2", "ty2"),
                    VertexArg(call, 6, "tx3", "ty3")};
    Triangle vertices{VertexArg(call, 8, "x1", "y1"), VertexArg(call, 10, "x2", "y2"),
                      VertexArg(call, 12, "x3", "y3")};
    RGBA mask = MaskArg(call, 14);
    if (call.failed()) return call.result();
    DrawTexturedTriangle(*texture, points, vertices, mask);
    return ReturnNothing();
}

// Reads seven consecutive reals. The number must stay equal to Transformed::kArgs, or the mask
// would be read from the wrong argument.
SpriteTransform TransformArg(ScriptCall &call, int arg) {
    SpriteTransform t;
    t.x = call.real(arg, "x");
    t.y = call.real(arg + 1, "y");
    t.angle = call.real(arg + 2, "angle");
    t.scaleX = call.real(arg + 3, "scaleX");
    t.scaleY = call.real(arg + 4, "scaleY");
    t.originX = call.real(arg + 5, "originX");
    t.originY = call.real(arg + 6, "originY");
    return t;
}

// How an image is placed: the script arguments of the placement, and the frame operations that
// draw the whole image or a section of it there.
struct AtVertex {
    // DrawImageWith computes the required argument count and the position of the mask from kArgs,
    // so it must equal the number of arguments that read consumes. The same holds for OnQuad and
    // Transformed.
    static constexpr int kArgs = 2;
    static Vertex read(ScriptCall &call, int arg) { return VertexArg(call, arg); }
    static void draw(const Texture &t, Vertex at, RGBA mask) { DrawImage(t, at, mask); }
    static void draw(const Texture &t, const Rect &section, Vertex at, RGBA mask) {
        DrawSubImage(t, section, at, mask);
    }
};

// Four x, y pairs make eight arguments. The two draw overloads differ only in the section, which
// lets DrawImageWith choose between them by the arguments it passes.
struct OnQuad {
    static constexpr int kArgs = 8;
    static Quad read(ScriptCall &call, int arg) { return QuadArg(call, arg); }
    static void draw(const Texture &t, const Quad &q, RGBA mask) { DrawImageQuad(t, q, mask); }
    static void draw(const Texture &t, const Rect &section, const Quad &q, RGBA mask) {
        DrawSubImageQuad(t, section, q, mask);
    }
};

// Keeps fractional positions, which the other two placements cannot, as their vertices are
// integers.
struct Transformed {
    static constexpr int kArgs = 7;
    static SpriteTransform read(ScriptCall &call, int arg) { return TransformArg(call, arg); }
    static void draw(const Texture &t, const SpriteTransform &x, RGBA mask) {
        DrawImageEx(t, x, mask);
    }
    static void draw(const Texture &t, const Rect &section, const SpriteTransform &x, RGBA mask) {
        DrawSubImageEx(t, section, x, mask);
    }
};

// DrawImage and its kin: the image, with Sectioned an (ox, oy, width, height) section, the
// placement and an optional mask.
template <typename Place, bool Sectioned> SQInteger DrawImageWith(HSQUIRRELVM v) {
    // The image is argument 1. A section occupies 2 to 5 and pushes the placement from 2 to 6.
    constexpr int kPlaceArg = Sectioned ? 6 : 2;
    ScriptCall call(v);
    // The last placement argument is the last required one. DrawImage needs 2 + 2 - 1 = 3
    // arguments and looks for its mask at 4; DrawSubImageEx needs 6 + 7 - 1 = 12 and looks for its
    // mask at 13.
    call.atLeast(kPlaceArg + Place::kArgs - 1);
    Texture *image = TextureArg(call);
    // Declared in both variants, but filled and used only with Sectioned.
    Rect section{};
    if constexpr (Sectioned) section = SectionArg(call, 2);
    const auto place = Place::read(call, kPlaceArg);
    RGBA mask = MaskArg(call, kPlaceArg + Place::kArgs);
    // Every argument has been read by now, and nothing is drawn if one of them failed. The image
    // is dereferenced only below this point.
    if (call.failed()) return call.result();
    // The branch is settled at compile time, so each instantiation calls one overload. A section
    // outside the image draws nothing and the script gets no error.
    if constexpr (Sectioned)
        Place::draw(*image, section, place, mask);
    else
        Place::draw(*image, place, mask);
    return ReturnNothing();
}

// A radius of 0 is accepted; a negative one is an error, unlike an empty rectangle, which is
// silently skipped.
SQInteger DrawCircleFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(5);
    Vertex centre = VertexArg(call, 1);
    SQInteger radius = call.integer(3, "radius");
    bool fill = call.boolean(4, "fill");
    RGBA col1 = ColorArg(call, 5, "col1");
    RGBA col2 = ColorArg(call, 6, "col2", col1);
    if (call.failed()) return call.result();
    // The format's %d expects an int, and SQInteger can be wider, so the value is converted before
    // it is passed.
    if (radius < 0) return call.fail("Invalid radius: %d", I(radius));
    DrawCircle(centre.x, centre.y, I(radius), fill, col1, col2);
    return ReturnNothing();
}

SQInteger DrawRectOutlineFunction(HSQUIRRELVM v) {
    ScriptCall call(v);
    call.atLeast(5);
    const SizedArea area = SizedAreaArg(call, 1, "ox", "oy");
    RGBA col1 = ColorArg(call, 5, "col1");
    RGBA col2 = ColorArg(call, 6, "col2", col1);
    RGBA col3 = ColorArg(call, 7, "col3", col1);
    RGBA col4 = ColorArg(call, 8, "col4", col1);
    if (call.failed()) return call.result();
    // Leaves before rect() is called, for the same reason as in DrawRectFunction.
    if (area.empty()) return ReturnNothing();
    DrawRectOutline(area.rect(), col1, col2, col3, col4);
    return ReturnNothing();
}

// Reports the last finished frame, so primitives drawn since the last SwapFrame are not in the
// numbers yet. Each call builds a new table, and one that a script keeps does not change later.
SQInteger GetFrameStatsFunction(HSQUIRRELVM v) {
    const FrameStats stats = GetFrameStats();
    sq_newtable(v);
    SetIntegerSlot(v, "primitives", stats.primitives);
    SetIntegerSlot(v, "drawCalls", stats.drawCalls);
    SetIntegerSlot(v, "textureSwitches", stats.textureSwitches);
    return 1;
}

} // namespace

// The strings are the names scripts call, so changing one breaks scripts that use it. The extern
// declaration in the header gives this const array external linkage; without it the array would be
// local to this source file. New rows go before kEndOfFunctions, because a reader finds the end by
// its null name.
const ScriptFunction kFrameFunctions[] = {
    {"GetFrameScissor", GetFrameScissor},
    {"SetFrameScissor", SetFrameScissor},
    {"CloneFrame", CloneFrame},
    {"GetBlendMode", GetBlendMode},
    {"SetBlendMode", SetBlendMode},
    {"CaptureFrame", CaptureFrame},
    {"DrawCapture", DrawCapture},
    {"DrawCaptureQuad", DrawCaptureQuadFunction},
    {"DrawPoint", DrawPointFunction},
    {"DrawLine", DrawLineFunction},
    {"DrawTriangle", DrawTriangleFunction},
    {"DrawRect", DrawRectFunction},
    {"DrawImage", (DrawImageWith<AtVertex, false>)},
    {"DrawSubImage", (DrawImageWith<AtVertex, true>)},
    {"DrawImageQuad", (DrawImageWith<OnQuad, false>)},
    {"DrawSubImageQuad", (DrawImageWith<OnQuad, true>)},
    {"DrawTexturedTriangle", DrawTexturedTriangleFunction},
    {"DrawImageEx", (DrawImageWith<Transformed, false>)},
    {"DrawSubImageEx", (DrawImageWith<Transformed, true>)},
    {"DrawCircle", DrawCircleFunction},
    {"DrawRectOutline", DrawRectOutlineFunction},
    {"GetFrameStats", GetFrameStatsFunction},
    kEndOfFunctions,
};

} // namespace tovrak::video
