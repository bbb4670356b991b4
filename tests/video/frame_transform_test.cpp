// Drawing under a frame transform read back from the back buffer: it equals the untransformed
// drawing at the mapped place.
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/canvas.h"
#include "video/frame.h"
#include "video/frame_transform.h"
#include "video/testing.h"
#include "video/texture.h"
#include "video_test_support.h"

namespace tovrak::video::testing {
namespace {

// Block hands back pixels as this same type, so the colours can be compared with what was read
// without tolerance or conversion.
constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};
constexpr RGBA kWhite{255, 255, 255, 255};
constexpr RGBA kYellow{255, 255, 0, 255};
constexpr RGBA kBlack{0, 0, 0, 255};
// Half of pi in radians as a float, the angle DrawImageEx takes. The frame transform gets its
// quarter turn as the double M_PI / 2 instead.
constexpr float kQuarter = 1.57079632679f;

// Textures and canvases are reference counted, so a unique_ptr has to give up its one reference
// with drop() instead of calling delete.
struct Deleter {
    void operator()(IRefCounted *object) const { object->drop(); }
};
using TexturePtr = std::unique_ptr<Texture, Deleter>;
using CanvasPtr = std::unique_ptr<Canvas, Deleter>;

// The pixels of the w x h block at (x, y), row by row.
std::vector<RGBA> Block(int x, int y, int w, int h) {
    // Rect corners are inclusive, hence the - 1: Block(200, 100, 40, 40) asks for {200, 100, 239,
    // 139}. Coordinates are window pixels whatever transform is set.
    const Rect r{x, y, x + w - 1, y + h - 1};
    CanvasPtr canvas(CloneFrameSection(&r));
    // An ASSERT macro returns void and cannot be used in a function with a result. A failed read
    // is therefore recorded here, and the empty vector makes the caller's comparison fail as well.
    EXPECT_TRUE(canvas);
    if (!canvas) return {};
    // The pixels are copied out because the canvas is dropped on return. A block read earlier
    // stays valid after later swaps and drawing.
    return std::vector<RGBA>(canvas->getPixels(), canvas->getPixels() + w * h);
}

class FrameTransformTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        SwapFrame();
        std::vector<RGBA> pixels;
        // Red grows with x and green with y, so all 15 pixels differ; pixel (2, 4) is {90, 170,
        // 200, 255}. An image that is mirrored, turned or shifted then cannot pass for the right
        // one.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                pixels.push_back(RGBA{uint8_t(40 * x + 10), uint8_t(40 * y + 10), 200, 255});
        texture.reset(CreateTexture(3, 5, pixels.data()));
        ASSERT_TRUE(texture);
    }
    void TearDown() override {
        texture.reset();
        // A test may end early on a failed ASSERT with its transform still set, so it is cleared
        // here and not only in the tests.
        ResetFrameTransform();
        VideoTest::TearDown();
    }
    // Shapes whose pixels scale exactly: one-colour fills, images, circles and outlines, within
    // 40 x 40.
    void AreaScene(int x, int y) {
        // Corners are inclusive here too, so this fill is 6 x 4 pixels.
        DrawRect(Rect{x, y, x + 5, y + 3}, kRed, kRed, kRed, kRed);
        DrawRectOutline(Rect{x + 8, y, x + 15, y + 6}, kYellow, kYellow, kYellow, kYellow);
        DrawImage(*texture, {x + 20, y}, kWhite);
        DrawSubImage(*texture, Rect{1, 1, 2, 3}, {x + 26, y}, kWhite);
        // Quad corners lie on pixel edges, unlike Rect's. The 3 x 5 image is stretched over 6 x
        // 10, which makes every texel an exact 2 x 2 block that can be scaled again without
        // blending.
        DrawImageQuad(*texture, {{{x, y + 10}, {x + 6, y + 10}, {x + 6, y + 20}, {x, y + 20}}},
                      kWhite);
        DrawCircle(x + 20, y + 20, 6, true, kGreen, kGreen);
        DrawCircle(x + 32, y + 20, 5, false, kRed, kRed);
        DrawCircle(x + 20, y + 33, 5, true, kWhite, kBlue);
    }
    // Everything, also what only translation keeps exact: one-pixel primitives, gradients.
    void FullScene(int x, int y) {
        // The added shapes stay inside the same 40 x 40 square, so one Block call covers either
        // scene.
        AreaScene(x, y);
        DrawRect(Rect{x + 30, y + 8, x + 39, y + 14}, kRed, kGreen, kBlue, kWhite);
        DrawPoint({x + 38, y + 38}, kRed);
        DrawLine({x + 2, y + 36}, {x + 12, y + 39}, kRed, kBlue);
        DrawLine({x + 36, y + 2}, {x + 36, y + 12}, kGreen, kGreen);
        DrawTriangle({{{x + 30, y + 28}, {x + 39, y + 28}, {x + 30, y + 37}}}, kRed, kGreen, kBlue);
        DrawTexturedTriangle(*texture, {{{0, 0}, {3, 0}, {0, 5}}},
                             {{{x + 2, y + 24}, {x + 8, y + 24}, {x + 2, y + 34}}}, kWhite);
        DrawImageEx(*texture, {float(x + 14), float(y + 34), kQuarter, 1, 1, 0, 0}, kWhite);
    }
    TexturePtr texture;
};

TEST_F(FrameTransformTest, TranslatedDrawingIsTheDrawingMoved) {
    FullScene(200, 100);
    const std::vector<RGBA> plain = Block(200, 100, 40, 40);
    // The reference was read before this swap, which gives a black frame for the second drawing.
    // The swap also clears the transform, so the translation has to be set after it.
    SwapFrame();
    TranslateFrameTransform(200, 100);
    FullScene(0, 0);
    EXPECT_EQ(Block(200, 100, 40, 40), plain);
    // Nothing else was drawn.
    EXPECT_EQ(Block(0, 0, 40, 40), std::vector<RGBA>(40 * 40, kBlack));
}

TEST_F(FrameTransformTest, ScaledDrawingMakesEachPixelABlock) {
    struct Case {
        const char *name;
        double sx, sy;
    } cases[] = {{"uniform", 2, 2}, {"per axis", 3, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SwapFrame();
        AreaScene(0, 0);
        const std::vector<RGBA> plain = Block(0, 0, 40, 40);
        SwapFrame();
        TranslateFrameTransform(100, 50);
        // The scale follows the translation and so acts on the drawing's coordinates first,
        // leaving the offset unscaled. In the 3 x 2 case frame point (1, 1) lands at (103, 52),
        // and the scene's origin stays at (100, 50).
        ScaleFrameTransform(c.sx, c.sy);
        AreaScene(0, 0);
        const int w = int(40 * c.sx), h = int(40 * c.sy);
        const std::vector<RGBA> scaled = Block(100, 50, w, h);
        // Each window pixel is traced back to the plain pixel it came from. With scales 3 and 2,
        // scaled pixel (7, 5) must equal plain pixel (2, 2), index 82. ASSERT stops at the first
        // mismatch instead of reporting thousands.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(scaled[y * w + x], plain[int(y / c.sy) * 40 + int(x / c.sx)])
                    << x << "," << y;
        ResetFrameTransform();
    }
}

TEST_F(FrameTransformTest, CapturesAreTakenInWindowPixelsAndDrawnTransformed) {
    DrawRect(Rect{10, 10, 13, 12}, kRed, kRed, kRed, kRed);
    // One odd pixel in the corner shows whether the capture comes back the right way round.
    DrawPoint({10, 10}, kBlue);
    TranslateFrameTransform(100, 100);
    // The section is given in window pixels despite the translation. Had it been moved along, it
    // would have been read from (110, 110), where nothing was drawn.
    ASSERT_TRUE(CaptureFrameSection(Rect{10, 10, 13, 12}));
    // The quad's corners are edges and the source Rect is inclusive, so both describe 4 x 3
    // pixels. The translation puts them at (100, 100).
    DrawCaptureQuad({{{0, 0}, {4, 0}, {4, 3}, {0, 3}}}, Rect{0, 0, 3, 2}, kWhite);
    ResetFrameTransform();
    EXPECT_EQ(Block(100, 100, 4, 3), Block(10, 10, 4, 3));
    EXPECT_EQ(Block(100, 100, 1, 1)[0], kBlue);
}

TEST_F(FrameTransformTest, QuarterTurnOfAnImageIsDrawImageExs) {
    DrawImageEx(*texture, {300, 300, kQuarter, 1, 1, 0, 0}, kWhite);
    const std::vector<RGBA> turned = Block(290, 295, 20, 20);
    SwapFrame();
    TranslateFrameTransform(300, 300);
    // Translating first makes (300, 300) the point the image turns about.
    RotateFrameTransform(M_PI / 2);
    DrawImage(*texture, {0, 0}, kWhite);
    EXPECT_EQ(Block(290, 295, 20, 20), turned);
    // A rectangle turns into the quad it covers: x grows down, y grows left.
    SwapFrame();
    TranslateFrameTransform(300, 300);
    RotateFrameTransform(M_PI / 2);
    DrawRect(Rect{0, 0, 4, 9}, kRed, kRed, kRed, kRed);
    // The 5 x 10 rectangle becomes 10 wide and 5 high, covering window x 290 to 299 and y 300 to
    // 304. The block starts one pixel before it on both axes, so the red lies at 1 to 10 and 1 to
    // 5 with a black border to catch overdraw.
    const std::vector<RGBA> rect = Block(289, 299, 12, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 1 && x <= 10 && y >= 1 && y <= 5;
            EXPECT_EQ(rect[y * 12 + x], inside ? kRed : kBlack) << x << "," << y;
        }
}

TEST_F(FrameTransformTest, PopRestoresWhatWasPushed) {
    TranslateFrameTransform(10, 20);
    ASSERT_TRUE(PushFrameTransform());
    ScaleFrameTransform(4, 4);
    RotateFrameTransform(1);
    ASSERT_TRUE(PopFrameTransform());
    // Only the translation is left after the pop, so (1, 1) maps to exactly (11, 21). Any trace of
    // the scale or turn would change it.
    const FramePoint p = FrameToWindowPoint({1, 1});
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 21);
    EXPECT_FALSE(PopFrameTransform());
    // The stack holds kFrameTransformDepth entries and a push beyond that is refused. Filling it
    // after an earlier push and pop shows that a pop gives its place back.
    for (int i = 0; i < kFrameTransformDepth; ++i)
        ASSERT_TRUE(PushFrameTransform());
    EXPECT_FALSE(PushFrameTransform());
    // Resetting also empties the stack, not just the current transform, so the next pop finds
    // nothing.
    ResetFrameTransform();
    EXPECT_FALSE(PopFrameTransform());
    EXPECT_TRUE(IsFrameTransformIdentity());
}

TEST_F(FrameTransformTest, UndoingAMoveIsTheIdentityAgain) {
    TranslateFrameTransform(5, -3);
    EXPECT_FALSE(IsFrameTransformIdentity());
    // These offsets are exact in floating point, so the sum is exactly zero and the identity test
    // needs no tolerance.
    TranslateFrameTransform(-5, 3);
    EXPECT_TRUE(IsFrameTransformIdentity());
}

TEST_F(FrameTransformTest, PointsRoundTripBetweenWindowAndFrame) {
    TranslateFrameTransform(-7.5, 13);
    RotateFrameTransform(0.3);
    // The negative factor mirrors y, so the inverse is tried with translation, rotation, uneven
    // scale and reflection together.
    ScaleFrameTransform(1.5, -0.25);
    for (FramePoint p : {FramePoint{0, 0}, FramePoint{12.25, -3}, FramePoint{-400, 1e4}}) {
        FramePoint back;
        ASSERT_TRUE(WindowToFramePoint(FrameToWindowPoint(p), back));
        // The tolerance grows with the coordinate: about 1e-9 near zero and 1e-5 at 1e4, where
        // rounding errors are larger too.
        EXPECT_NEAR(back.x, p.x, 1e-9 * (1 + std::fabs(p.x)));
        EXPECT_NEAR(back.y, p.y, 1e-9 * (1 + std::fabs(p.y)));
    }
    // A zero factor squashes all x onto one line. No inverse exists, and the function reports that
    // by returning false.
    ScaleFrameTransform(0, 1);
    FramePoint none;
    EXPECT_FALSE(WindowToFramePoint({1, 1}, none));
}

TEST_F(FrameTransformTest, ScissorStaysInWindowPixels) {
    // Set before the translation, this 10 x 10 square must stay put. If it moved along, it would
    // end up at (200, 200) and the block read below would be black.
    ASSERT_TRUE(SetFrameScissorRect(Rect{100, 100, 109, 109}));
    TranslateFrameTransform(100, 100);
    DrawRect(Rect{-20, -20, 40, 40}, kRed, kRed, kRed, kRed);
    // The centre is window (105, 105), and the farthest corner of the scissor square is only about
    // 7 pixels away. Radius 30 therefore covers all the red inside, while both shapes reach well
    // past the square.
    DrawCircle(5, 5, 30, true, kGreen, kGreen);
    ResetFrameTransform();
    ASSERT_TRUE(SetFrameScissorRect(Rect{0, 0, 639, 479}));
    const std::vector<RGBA> block = Block(99, 99, 12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // The block has a one-pixel border around the scissor square, so a scissor that is off
            // by one shows on whichever side it leaks.
            const bool inside = x >= 1 && x <= 10 && y >= 1 && y <= 10;
            EXPECT_EQ(block[y * 12 + x], inside ? kGreen : kBlack) << x << "," << y;
        }
}

TEST_F(FrameTransformTest, SwapAndWindowModeStartUntransformed) {
    TranslateFrameTransform(3, 3);
    // The pushed entry lets the failed pop below prove that the swap cleared the stack along with
    // the transform.
    ASSERT_TRUE(PushFrameTransform());
    SwapFrame();
    EXPECT_TRUE(IsFrameTransformIdentity());
    EXPECT_FALSE(PopFrameTransform());
    ScaleFrameTransform(2, 2);
    ASSERT_TRUE(SetWindowMode(640, 480, false));
    EXPECT_TRUE(IsFrameTransformIdentity());
}

} // namespace
} // namespace tovrak::video::testing
