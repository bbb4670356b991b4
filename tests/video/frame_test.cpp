// Frame drawing read back from the back buffer: primitives, textures, blending, scissor,
// capture, cloning and the swap.
#include <memory>
#include <vector>

#include "graphics/canvas.h"
#include "video/frame.h"
#include "video/gl.h"
#include "video/testing.h"
#include "video/texture.h"
#include "video_test_support.h"

namespace tovrak::video::testing {
namespace {

// Draws into the back buffer and compares pixels read back with expected colours, for primitives,
// sprites, blending, the scissor, cloning and capture. FrameTest starts each test on a cleared
// frame and resets forced capabilities at the end. TexturedFrameTest builds on it and runs its
// tests twice, with image storage of the exact size and padded to powers of two, over a green
// frame that makes padding visible. Blend mode, scissor and capture texture are shared state that
// lasts from one draw to the next, so the order of calls within a test matters.
constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};
constexpr RGBA kWhite{255, 255, 255, 255};
constexpr RGBA kBlack{0, 0, 0, 255};

struct Deleter {
    void operator()(IRefCounted *object) const { object->drop(); }
};
using TexturePtr = std::unique_ptr<Texture, Deleter>;
using CanvasPtr = std::unique_ptr<Canvas, Deleter>;

// Turns the read-back pixel into an RGBA, so that it compares directly with the colour constants.
RGBA At(int x, int y) {
    Pixel p = ReadFramePixel(x, y);
    return RGBA{p.r, p.g, p.b, p.a};
}

class FrameTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        SwapFrame(); // nothing clears the back buffer before the first swap
    }
    void TearDown() override {
        // Forced capabilities are global and would carry over to the next test, so they are reset
        // whether or not this test forced them.
        ForceVideoCapabilities({});
        VideoTest::TearDown();
    }
    // Replace mode puts the colour down unblended, whatever its alpha. Afterwards the mode is
    // BM_ALPHA, not the one set before, so a test needing another mode must set it after this
    // call. The current scissor still limits the fill.
    void FillFrame(RGBA colour) {
        SetFrameBlendMode(BM_REPLACE);
        DrawRect(Rect{0, 0, 639, 479}, colour, colour, colour, colour);
        SetFrameBlendMode(BM_ALPHA);
    }
};

struct Probe {
    int x, y;
    RGBA expected;
};

void ExpectPixels(const std::vector<Probe> &probes) {
    for (const Probe &p : probes)
        EXPECT_EQ(At(p.x, p.y), p.expected) << p.x << "," << p.y;
}

// The drawing is a lambda without captures, which converts to the plain function pointer. The
// probes name pixels that must be lit and neighbours that must not, so a shape one pixel too large
// fails as well.
struct PrimitiveCase {
    const char *name;
    void (*draw)();
    std::vector<Probe> probes;
};

// Rectangles include both corners: {20, 20, 29, 24} lights (29, 24) but not (30, 24). Lines leave
// out their end point, so (70, 30) to (75, 35) lights five pixels, up to (74, 34). With INT_MAX as
// a corner, adding one for the far edge would overflow unless the coordinate is clamped first.
const PrimitiveCase kPrimitives[] = {
    {"point at the origin",
     [] {
         DrawPoint({0, 0}, kRed);
     },
     {{0, 0, kRed}, {1, 0, kBlack}, {0, 1, kBlack}}},
    {"point at the last pixel",
     [] {
         DrawPoint({639, 479}, kRed);
     },
     {{639, 479, kRed}, {638, 479, kBlack}}},
    {"one-pixel rectangle",
     [] {
         DrawRect(Rect{10, 10, 10, 10}, kRed, kRed, kRed, kRed);
     },
     {{10, 10, kRed}, {11, 10, kBlack}, {10, 11, kBlack}, {9, 10, kBlack}, {10, 9, kBlack}}},
    {"inverted rectangle draws nothing",
     [] {
         DrawRect(Rect{5, 5, 4, 9}, kRed, kRed, kRed, kRed);
     },
     {{4, 5, kBlack}, {5, 5, kBlack}, {4, 9, kBlack}}},
    {"rectangle covers its inclusive corners",
     [] {
         DrawRect(Rect{20, 20, 29, 24}, kRed, kRed, kRed, kRed);
     },
     {{20, 20, kRed}, {29, 24, kRed}, {30, 24, kBlack}, {29, 25, kBlack}, {19, 20, kBlack}}},
    {"2 x 2 rectangle",
     [] { DrawRect(RectFromSize(0, 0, 2, 2), kRed, kRed, kRed, kRed); },
     {{0, 0, kRed}, {1, 1, kRed}, {2, 0, kBlack}, {0, 2, kBlack}}},
    {"horizontal line leaves out its last point",
     [] {
         DrawLine({40, 5}, {49, 5}, kRed, kRed);
     },
     {{40, 5, kRed}, {48, 5, kRed}, {49, 5, kBlack}, {39, 5, kBlack}}},
    {"vertical line",
     [] {
         DrawLine({60, 30}, {60, 39}, kGreen, kGreen);
     },
     {{60, 30, kGreen}, {60, 38, kGreen}, {60, 39, kBlack}}},
    {"diagonal line",
     [] {
         DrawLine({70, 30}, {75, 35}, kBlue, kBlue);
     },
     {{70, 30, kBlue}, {72, 32, kBlue}, {74, 34, kBlue}, {75, 35, kBlack}, {71, 30, kBlack}}},
    {"line starts in its first colour",
     [] {
         DrawLine({100, 5}, {200, 5}, kRed, kBlue);
     },
     {{100, 5, kRed}}},
    {"triangle fills its inside",
     [] {
         DrawTriangle({{{300, 300}, {340, 300}, {300, 340}}}, kGreen, kGreen, kGreen);
     },
     {{301, 301, kGreen}, {310, 310, kGreen}, {339, 339, kBlack}, {299, 301, kBlack}}},
    {"clamped coordinates do not wrap",
     [] {
         DrawRect(Rect{630, 470, INT_MAX, INT_MAX}, kRed, kRed, kRed, kRed);
     },
     {{630, 470, kRed}, {639, 479, kRed}, {629, 470, kBlack}}},
};

TEST_F(FrameTest, PrimitivesLightExactlyTheirPixels) {
    for (const PrimitiveCase &c : kPrimitives) {
        SCOPED_TRACE(c.name);
        // Each case needs a black frame, since its probes also check for pixels left unlit.
        SwapFrame();
        c.draw();
        ExpectPixels(c.probes);
    }
}

// The 3 x 5 image of the texture tests: texel (x, y) = (40x + 10, 40y + 10, 200, 255).
std::vector<RGBA> SmallImage() {
    // Rows go from top to bottom, with x running fastest. Red takes 10, 50, 90 and green 10 to 170
    // without wrapping, so all 15 texels differ and a mirrored, turned or shifted image cannot
    // pass.
    std::vector<RGBA> pixels;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.push_back(RGBA{uint8_t(40 * x + 10), uint8_t(40 * y + 10), 200, 255});
    return pixels;
}

// Must use the same formula as SmallImage, whose texels it predicts.
RGBA Texel(int x, int y) {
    return RGBA{uint8_t(40 * x + 10), uint8_t(40 * y + 10), 200, 255};
}

// The parameter says whether textures may have sizes that are not powers of two. Without that the
// 3 x 5 image is stored padded, and its texture coordinates must stop at its own share of the
// storage.
class TexturedFrameTest : public FrameTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Must come before CreateTexture, because the storage size is chosen when the texture is
        // made.
        ForceVideoCapabilities({GetParam(), true, INT_MAX});
        std::vector<RGBA> pixels = SmallImage();
        texture.reset(CreateTexture(3, 5, pixels.data()));
        ASSERT_TRUE(texture);
        FillFrame(kGreen); // the padding is black: a green frame shows any of it
    }
    void TearDown() override {
        // The texture is released before the base class tears down, in the reverse order of SetUp.
        texture.reset();
        FrameTest::TearDown();
    }
    // Every pixel of the w x h block at (x, y) shows texel (tx + dx / scale, ty + dy / scale),
    // and the pixels right of and below it are untouched.
    void ExpectImage(int x, int y, int tx, int ty, int w, int h, int scale = 1) {
        // With scale 4, the pixel at dx = 5 must show texel column 5 / 4 = 1. A failed ASSERT ends
        // only this function, so the calling test goes on.
        for (int dy = 0; dy < h * scale; ++dy)
            for (int dx = 0; dx < w * scale; ++dx)
                ASSERT_EQ(At(x + dx, y + dy), Texel(tx + dx / scale, ty + dy / scale))
                    << dx << "," << dy;
        // Padding would appear right of the image or below it, so those two edges are checked
        // along their whole length and the other two at one pixel each.
        for (int dy = 0; dy < h * scale; ++dy)
            EXPECT_EQ(At(x + w * scale, y + dy), kGreen);
        for (int dx = 0; dx < w * scale; ++dx)
            EXPECT_EQ(At(x + dx, y + h * scale), kGreen);
        EXPECT_EQ(At(x - 1, y), kGreen);
        EXPECT_EQ(At(x, y - 1), kGreen);
    }
    TexturePtr texture;
};

TEST_P(TexturedFrameTest, ImageDrawsUnscaledWithoutItsPadding) {
    DrawImage(*texture, {100, 100}, kWhite);
    ExpectImage(100, 100, 0, 0, 3, 5);
}

TEST_P(TexturedFrameTest, ImageQuadScalesTexelsExactly) {
    // The far corners of a quad are exclusive: 212 - 200 = 12 pixels for 3 texels and 120 - 100 =
    // 20 for 5, a scale of exactly 4 both ways.
    DrawImageQuad(*texture, {{{200, 100}, {212, 100}, {212, 120}, {200, 120}}}, kWhite);
    ExpectImage(200, 100, 0, 0, 3, 5, 4);
}

TEST_P(TexturedFrameTest, SubImageDrawsItsSectionOnly) {
    DrawSubImage(*texture, Rect{1, 1, 2, 2}, {100, 100}, kWhite);
    ExpectImage(100, 100, 1, 1, 2, 2);
}

TEST_P(TexturedFrameTest, SubImageQuadMapsTheSection) {
    // The inclusive section holds 2 x 3 texels and the quad 4 x 6 pixels, so each texel covers 2 x
    // 2.
    DrawSubImageQuad(*texture, Rect{1, 2, 2, 4}, {{{300, 300}, {304, 300}, {304, 306}, {300, 306}}},
                     kWhite);
    ExpectImage(300, 300, 1, 2, 2, 3, 2);
}

TEST_P(TexturedFrameTest, SectionsOutsideTheImageDrawNothing) {
    // The image's last texel is (2, 4). The sections pass it on the right, pass it at the bottom,
    // start left of the image and run backwards. Each is refused whole, not cut to the part that
    // fits.
    const Rect sections[] = {{1, 1, 3, 2}, {0, 0, 2, 5}, {-1, 0, 1, 1}, {2, 1, 1, 2}};
    for (const Rect &section : sections) {
        DrawSubImage(*texture, section, {100, 100}, kWhite);
        DrawSubImageQuad(*texture, section, {{{200, 200}, {210, 200}, {210, 210}, {200, 210}}},
                         kWhite);
    }
    // Steps of 3 from 95 hit 101 and 200, so the sparse grid still meets both places where
    // something could have been drawn.
    for (int y = 95; y < 215; y += 3)
        for (int x = 95; x < 215; x += 3)
            ASSERT_EQ(At(x, y), kGreen) << x << "," << y;
}

TEST_P(TexturedFrameTest, TexturedTriangleTakesImagePixelPositions) {
    // Upper-left half of a 4x-scaled copy of the image.
    DrawTexturedTriangle(*texture, {{{0, 0}, {3, 0}, {0, 5}}},
                         {{{400, 100}, {412, 100}, {400, 120}}}, kWhite);
    EXPECT_EQ(At(400, 100), Texel(0, 0));
    // Source corners are in image pixels, not in the range 0 to 1. At a scale of 4, pixel centre
    // 405.5 lies 5.5 / 4 = 1.375 texels in, which is column 1, and 113.5 gives row 3. Pixel (411,
    // 119) lies beyond the slanted edge.
    EXPECT_EQ(At(405, 101), Texel(1, 0));
    EXPECT_EQ(At(401, 113), Texel(0, 3));
    EXPECT_EQ(At(411, 119), kGreen);
}

TEST_P(TexturedFrameTest, MaskMultipliesTheTexels) {
    std::vector<RGBA> white(4, kWhite);
    TexturePtr plain(CreateTexture(2, 2, white.data()));
    DrawImage(*plain, {10, 10}, RGBA{255, 0, 0, 255});
    // The mask's alpha multiplies too. Zero leaves the green frame as it was, because FillFrame
    // has set BM_ALPHA.
    DrawImage(*plain, {20, 10}, RGBA{0, 0, 255, 0}); // fully transparent under alpha blending
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(11, 11), kRed);
    EXPECT_EQ(At(20, 10), kGreen);
}

TEST_P(TexturedFrameTest, ImageExWithoutTurnOrScaleIsDrawImage) {
    // The transform lists x, y, angle, x scale, y scale, then the origin in image pixels. The
    // second call puts origin (1, 2) at (201, 102), so the corner lies at (200, 100).
    DrawImageEx(*texture, {100, 100, 0, 1, 1, 0, 0}, kWhite);
    ExpectImage(100, 100, 0, 0, 3, 5);
    DrawImageEx(*texture, {201, 102, 0, 1, 1, 1, 2}, kWhite); // origin lands on (x, y)
    ExpectImage(200, 100, 0, 0, 3, 5);
}

TEST_P(TexturedFrameTest, ImageExScalesAboutTheOrigin) {
    // The origin is scaled with the image: (1.5, 2.5) * 4 = (6, 10), which puts the corner at (206
    // - 6, 110 - 10) = (200, 100).
    DrawImageEx(*texture, {206, 110, 0, 4, 4, 1.5f, 2.5f}, kWhite);
    ExpectImage(200, 100, 0, 0, 3, 5, 4);
    // For a section, the origin counts from the section's own corner, so texel (1, 2) lands at
    // (300, 300).
    DrawSubImageEx(*texture, Rect{1, 2, 2, 4}, {300, 300, 0, 2, 2, 0, 0}, kWhite);
    ExpectImage(300, 300, 1, 2, 2, 3, 2);
}

TEST_P(TexturedFrameTest, ImageExTurnsClockwiseAndMirrors) {
    const float kQuarter = 1.57079632679f;
    // px and py give the pixel where texel (tx, ty) must land. In the quarter turn, the centre
    // (0.5, 0.5) of texel (0, 0) goes to (-0.5, 0.5) from the corner, which is pixel (299, 300).
    // In the half turn it goes from (-1, -2) to (1, 2) from the centre, pixel (102, 104).
    struct Case {
        const char *name;
        SpriteTransform transform;
        int (*px)(int tx, int ty);
        int (*py)(int tx, int ty);
    } cases[] = {
        // A quarter turn about the top-left corner: image x goes down, image y goes left.
        {"quarter turn",
         {300, 300, kQuarter, 1, 1, 0, 0},
         [](int, int ty) { return 299 - ty; },
         [](int tx, int) { return 300 + tx; }},
        {"half turn about the centre",
         {101.5f, 102.5f, 2 * kQuarter, 1, 1, 1.5f, 2.5f},
         [](int tx, int) { return 102 - tx; },
         [](int, int ty) { return 104 - ty; }},
        {"mirrored",
         {110, 100, 0, -1, 1, 0, 0},
         [](int tx, int) { return 109 - tx; },
         [](int, int ty) { return 100 + ty; }},
        {"flipped",
         {100, 110, 0, 1, -1, 0, 0},
         [](int tx, int) { return 100 + tx; },
         [](int, int ty) { return 109 - ty; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fill removes the previous case's sprite, which would otherwise add to the count
        // below.
        FillFrame(kGreen);
        DrawImageEx(*texture, c.transform, kWhite);
        int lit = 0;
        for (int ty = 0; ty < 5; ++ty)
            for (int tx = 0; tx < 3; ++tx)
                EXPECT_EQ(At(c.px(tx, ty), c.py(tx, ty)), Texel(tx, ty)) << tx << "," << ty;
        for (int y = 90; y < 320; ++y)
            for (int x = 90; x < 320; ++x)
                lit += !(At(x, y) == kGreen);
        // The scanned area takes in the landing place of every case. Exactly 3 * 5 changed pixels
        // mean that no padding and no doubled edge was drawn.
        EXPECT_EQ(lit, 15);
    }
}

TEST_P(TexturedFrameTest, SubImageExLeavingTheImageDrawsNothing) {
    DrawSubImageEx(*texture, Rect{1, 1, 3, 2}, {100, 100, 0, 1, 1, 0, 0}, kWhite);
    EXPECT_EQ(At(100, 100), kGreen);
    // The same placement with a valid image does draw, so the empty result above came from the
    // section. The red mask reduces texel (0, 0) from (10, 10, 200) to (10, 0, 0).
    DrawImageEx(*texture, {100, 100, 0, 1, 1, 0, 0}, RGBA{255, 0, 0, 255});
    EXPECT_EQ(At(100, 100), (RGBA{10, 0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Storage, TexturedFrameTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Npot" : "PowerOfTwo"; });

TEST_F(FrameTest, PaddedImageReachesItsPartOfTheStorage) {
    ForceVideoCapabilities({false, true, INT_MAX});
    std::vector<RGBA> pixels = SmallImage();
    TexturePtr texture(CreateTexture(3, 5, pixels.data()));
    // The sides 3 and 5 are rounded up to the next powers of two, 4 and 8. The shares 3/4 and 5/8
    // are exact in binary, so the floats below can be compared for equality.
    EXPECT_EQ(texture->textureWidth, 4);
    EXPECT_EQ(texture->textureHeight, 8);
    // The bottom-right corner's coordinates are the image share of the storage.
    EXPECT_EQ(float(texture->width) / float(texture->textureWidth), 0.75f);
    EXPECT_EQ(float(texture->height) / float(texture->textureHeight), 0.625f);
}

struct BlendCase {
    int mode;
    RGBA destination, source;
    RGBA expected;
};

TEST_F(FrameTest, BlendModesCombineSourceAndFrame) {
    // Sums stop at 255 (200 + 90) and differences, frame minus source, at 0. Multiplying by 255
    // keeps a channel and by 0 clears it. The final add comes after a subtract and a multiply, to
    // show that nothing of their blend state remains. Read-back alpha is 255 even where replace
    // drew with alpha 0.
    const BlendCase cases[] = {
        {BM_REPLACE, {10, 20, 30, 255}, {100, 150, 200, 0}, {100, 150, 200, 255}},
        {BM_ALPHA, {10, 20, 30, 255}, {100, 150, 200, 255}, {100, 150, 200, 255}},
        {BM_ALPHA, {10, 20, 30, 255}, {100, 150, 200, 0}, {10, 20, 30, 255}},
        {BM_ADD, {100, 150, 200, 255}, {30, 60, 90, 255}, {130, 210, 255, 255}},
        {BM_SUBTRACT, {100, 150, 200, 255}, {30, 60, 90, 255}, {70, 90, 110, 255}},
        {BM_SUBTRACT, {30, 60, 90, 255}, {100, 150, 200, 255}, {0, 0, 0, 255}},
        {BM_MULTIPLY, {200, 100, 50, 255}, {255, 0, 255, 255}, {200, 0, 50, 255}},
        {BM_ADD, {100, 150, 200, 255}, {30, 60, 90, 255}, {130, 210, 255, 255}}, // add again
    };
    for (const BlendCase &c : cases) {
        SCOPED_TRACE(c.mode);
        // The destination is laid down in replace mode, so that the mode left by the previous case
        // cannot alter it.
        SetFrameBlendMode(BM_REPLACE);
        DrawRect(Rect{0, 0, 9, 9}, c.destination, c.destination, c.destination, c.destination);
        ASSERT_TRUE(SetFrameBlendMode(c.mode));
        EXPECT_EQ(GetVideoState().blendMode, c.mode);
        DrawRect(Rect{0, 0, 9, 9}, c.source, c.source, c.source, c.source);
        EXPECT_EQ(At(5, 5), c.expected);
    }
}

TEST_F(FrameTest, HalfAlphaMixesWithinRounding) {
    FillFrame(RGBA{0, 0, 0, 255});
    DrawRect(Rect{0, 0, 9, 9}, RGBA{255, 255, 255, 128}, RGBA{255, 255, 255, 128},
             RGBA{255, 255, 255, 128}, RGBA{255, 255, 255, 128});
    // Alpha 128 of 255 over black gives 128; one step is allowed for the rounding of the driver.
    EXPECT_NEAR(At(5, 5).red, 128, 1);
}

TEST_F(FrameTest, UnknownAndUnavailableBlendModesChangeNothing) {
    ASSERT_TRUE(SetFrameBlendMode(BM_ADD));
    EXPECT_FALSE(SetFrameBlendMode(5));
    EXPECT_FALSE(SetFrameBlendMode(-1));
    EXPECT_EQ(GetVideoState().blendMode, BM_ADD);

    // Without the blend equation entry point, subtract is refused and the mode set before stays in
    // force.
    ForceVideoCapabilities({true, false, INT_MAX});
    EXPECT_EQ(GetVideoState().blendEquation, nullptr);
    EXPECT_FALSE(SetFrameBlendMode(BM_SUBTRACT));
    EXPECT_EQ(GetVideoState().blendMode, BM_ADD);
    // Without the extension the other modes still work.
    ASSERT_TRUE(SetFrameBlendMode(BM_REPLACE));
    DrawRect(Rect{0, 0, 3, 3}, kRed, kRed, kRed, kRed);
    EXPECT_EQ(At(1, 1), kRed);
}

TEST_F(FrameTest, ScissorRoundTripsThroughTheGlBox) {
    ASSERT_TRUE(SetFrameScissorRect(Rect{10, 20, 109, 69}));
    // GL counts rows from the bottom, so the lower edge is 480 - 1 - 69 = 410. Inclusive corners
    // give a width of 109 - 10 + 1 = 100 and a height of 50.
    EXPECT_EQ(GlScissorBox(), (std::array<int, 4>{10, 410, 100, 50}));
    EXPECT_EQ(GetFrameScissorRect(), (Rect{10, 20, 109, 69}));

    ASSERT_TRUE(SetFrameScissorRect(RectFromSize(0, 0, 10, 10)));
    EXPECT_EQ(GetFrameScissorRect(), (Rect{0, 0, 9, 9}));
}

TEST_F(FrameTest, ScissorOutsideTheFrameIsRefused) {
    ASSERT_TRUE(SetFrameScissorRect(Rect{1, 2, 3, 4}));
    // The last valid corner is (639, 479). The first two rectangles pass it by one, and the others
    // start one outside. A refusal must leave the box as it was.
    const Rect refused[] = {{0, 0, 640, 479}, {0, 0, 639, 480}, {-1, 0, 10, 10}, {0, -1, 5, 5}};
    for (const Rect &r : refused)
        EXPECT_FALSE(SetFrameScissorRect(r));
    EXPECT_EQ(GetFrameScissorRect(), (Rect{1, 2, 3, 4}));
    // Inside the frame but inverted by more than one: GL refuses the box and keeps the old one.
    EXPECT_TRUE(SetFrameScissorRect(Rect{10, 20, 5, 69}));
    EXPECT_EQ(GetFrameScissorRect(), (Rect{1, 2, 3, 4}));
}

TEST_F(FrameTest, ScissorClipsDrawingAndAnEmptyBoxDrawsNothing) {
    ASSERT_TRUE(SetFrameScissorRect(Rect{10, 20, 109, 69}));
    DrawRect(Rect{0, 0, 639, 479}, kRed, kRed, kRed, kRed);
    ExpectPixels({{10, 20, kRed},
                  {109, 69, kRed},
                  {9, 20, kBlack},
                  {110, 69, kBlack},
                  {10, 19, kBlack},
                  {10, 70, kBlack}});

    // The swap clears just the scissor box, which is also the only area painted red, so the second
    // half starts on black.
    SwapFrame();
    ASSERT_TRUE(SetFrameScissorRect(Rect{10, 20, 9, 69})); // x2 = x1 - 1: empty
    DrawRect(Rect{0, 0, 639, 479}, kRed, kRed, kRed, kRed);
    ExpectPixels({{10, 20, kBlack}, {9, 20, kBlack}});
}

TEST_F(FrameTest, SwapClearsOnlyTheScissorOfTheNewBackBuffer) {
    FillFrame(kRed);
    // The box is narrowed only after the whole frame is red, so the swap has red pixels both
    // inside and outside it.
    ASSERT_TRUE(SetFrameScissorRect(Rect{10, 20, 109, 69}));
    SwapFrame();
    // Outside the box the buffer keeps what llvmpipe leaves there: the old frame.
    ExpectPixels({{10, 20, kBlack}, {109, 69, kBlack}, {9, 20, kRed}, {110, 70, kRed}});
}

TEST_F(FrameTest, CloneReadsTheFrameUpright) {
    // The two colours differ from row to row. A canvas in GL's bottom-up order would show blue
    // first.
    DrawPoint({0, 0}, kRed);
    DrawPoint({0, 1}, kBlue);
    Rect section{0, 0, 0, 1};
    CanvasPtr canvas(CloneFrameSection(&section));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->getWidth(), 1);
    EXPECT_EQ(canvas->getHeight(), 2);
    EXPECT_EQ(canvas->getPixels()[0], kRed);
    EXPECT_EQ(canvas->getPixels()[1], kBlue);

    CanvasPtr whole(CloneFrameSection(nullptr));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->getWidth(), 640);
    EXPECT_EQ(whole->getHeight(), 480);
    // Index 640 is the first pixel of the second row, point (0, 1).
    EXPECT_EQ(whole->getPixels()[640], kBlue);
    EXPECT_EQ(whole->getPixels()[640 * 480 - 1], kBlack);
}

TEST_F(FrameTest, CloneOutsideTheFrameGivesNull) {
    // The last rectangle has a width of 4 - 5 + 1 = 0. An empty section gives null here, while the
    // scissor accepts an empty box.
    const Rect refused[] = {{0, 0, 640, 10}, {0, 0, 10, 480}, {-1, 0, 0, 0}, {5, 5, 4, 5}};
    for (const Rect &r : refused)
        EXPECT_EQ(CloneFrameSection(&r), nullptr);
}

TEST_F(FrameTest, CaptureStorageGrowsInPowersOfTwoAndNeverShrinks) {
    ForceVideoCapabilities({false, true, INT_MAX});
    // The reference follows the live state, so later captures show through it without fetching it
    // again.
    const CaptureTexture &capture = GetVideoState().captureTexture;
    EXPECT_EQ(capture.name, 0u);
    ASSERT_TRUE(CaptureFrameSection(Rect{0, 0, 639, 479}));
    EXPECT_NE(capture.name, 0u);
    // 640 and 480 round up to 1024 and 512. The later 100 x 100 capture fits in that storage and
    // reuses it.
    EXPECT_EQ(capture.width, 1024);
    EXPECT_EQ(capture.height, 512);
    ASSERT_TRUE(CaptureFrameSection(Rect{0, 0, 99, 99}));
    EXPECT_EQ(capture.width, 1024);
    EXPECT_EQ(capture.height, 512);
}

TEST_F(FrameTest, CaptureStorageMatchesTheAreaWithNpot) {
    ASSERT_TRUE(CaptureFrameSection(Rect{0, 0, 99, 49}));
    EXPECT_EQ(GetVideoState().captureTexture.width, 100);
    EXPECT_EQ(GetVideoState().captureTexture.height, 50);
}

TEST_F(FrameTest, CaptureOutsideTheFrameOrTooLargeFails) {
    // Three rectangles reach outside the frame and the last is empty, its width being -1 - 0 + 1 =
    // 0. All are turned down before a texture name is made.
    const Rect refused[] = {{0, 0, 640, 10}, {0, 0, 10, 480}, {-1, 0, 5, 5}, {0, 0, -1, 9}};
    for (const Rect &r : refused)
        EXPECT_FALSE(CaptureFrameSection(r));
    EXPECT_EQ(GetVideoState().captureTexture.name, 0u);

    ForceVideoCapabilities({false, true, 256});
    // The 300 columns need 512 texels once rounded up, which is over the forced limit of 256.
    EXPECT_FALSE(CaptureFrameSection(Rect{0, 0, 299, 9}));
    // The name stays, with its (empty) storage.
    EXPECT_NE(GetVideoState().captureTexture.name, 0u);
    EXPECT_EQ(GetVideoState().captureTexture.width, 0);
}

TEST_F(FrameTest, CaptureIsStoredBottomUp) {
    DrawRect(Rect{0, 0, 9, 0}, kRed, kRed, kRed, kRed);     // top row of the area
    DrawRect(Rect{0, 9, 9, 9}, kBlue, kBlue, kBlue, kBlue); // bottom row
    ASSERT_TRUE(CaptureFrameSection(Rect{0, 0, 9, 9}));
    const CaptureTexture &capture = GetVideoState().captureTexture;
    // The buffer must hold the whole storage, not just the 10 x 10 area, because glGetTexImage
    // writes the full level.
    std::vector<RGBA> texels(static_cast<size_t>(capture.width) * capture.height);
    glBindTexture(GL_TEXTURE_2D, capture.name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], kBlue);
    // Rows are capture.width texels apart, and row 9 from the bottom is the top row of the area.
    EXPECT_EQ(texels[9 * capture.width], kRed);
}

TEST_F(FrameTest, CaptureRedrawsUpright) {
    for (bool npot : {true, false}) {
        SCOPED_TRACE(npot);
        SwapFrame();
        ForceVideoCapabilities({npot, true, INT_MAX});
        DrawRect(Rect{0, 0, 49, 49}, kRed, kRed, kRed, kRed); // red top-left quarter
        DrawRect(Rect{50, 50, 99, 99}, kBlue, kBlue, kBlue, kBlue);
        ASSERT_TRUE(CaptureFrameSection(Rect{0, 0, 99, 99}));
        // The quad is 100 x 100 like the captured area, so pixels map one to one. Red at the top
        // left and blue at the bottom right would change places if either axis were turned over.
        DrawCaptureQuad({{{200, 200}, {300, 200}, {300, 300}, {200, 300}}}, Rect{0, 0, 99, 99},
                        kWhite);
        ExpectPixels({{200, 200, kRed},
                      {249, 249, kRed},
                      {250, 250, kBlue},
                      {299, 299, kBlue},
                      {299, 200, kBlack},
                      {300, 300, kBlack}});
        // A section's y1 counts rows up from the bottom of the captured area.
        DrawCaptureQuad({{{400, 200}, {450, 200}, {450, 250}, {400, 250}}}, Rect{0, 50, 49, 99},
                        kWhite);
        // Of 100 captured rows, 50 to 99 counted from the bottom are the upper half, so this
        // section is the red quarter.
        ExpectPixels({{400, 200, kRed}, {449, 249, kRed}});
    }
}

TEST_F(FrameTest, CaptureQuadDrawsNothingWithoutACaptureOrOutsideIt) {
    Quad corners{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    FillFrame(kGreen);
    // Nothing has been captured yet, so the green frame must stay as it is.
    DrawCaptureQuad(corners, Rect{0, 0, 9, 9}, kWhite);
    EXPECT_EQ(At(5, 5), kGreen);
    ASSERT_TRUE(CaptureFrameSection(Rect{0, 0, 9, 9}));
    // The capture now holds green and the frame is red, so a wrongly drawn quad would show. The
    // first section passes the capture's last column, 9, and the second is empty.
    FillFrame(kRed);
    DrawCaptureQuad(corners, Rect{0, 0, 10, 9}, kWhite);
    DrawCaptureQuad(corners, Rect{5, 0, 4, 9}, kWhite);
    EXPECT_EQ(At(5, 5), kRed);
    DrawCaptureQuad(corners, Rect{0, 0, 9, 9}, kWhite);
    EXPECT_EQ(At(5, 5), kGreen);
}

TEST_F(FrameTest, DeinitDeletesTheCaptureTexture) {
    ASSERT_TRUE(CaptureFrameSection(Rect{0, 0, 9, 9}));
    // The name is saved because DeinitVideo sets the one in the state to zero.
    unsigned name = GetVideoState().captureTexture.name;
    EXPECT_TRUE(glIsTexture(name));
    DeinitVideo();
    EXPECT_EQ(GetVideoState().captureTexture.name, 0u);
    // The device is started again so that the fixture's tear-down finds it running.
    ASSERT_TRUE(InitVideo(captured.log));
}

} // namespace
} // namespace tovrak::video::testing
