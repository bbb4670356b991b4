// Frame circles against the canvas's own, rectangle outlines, and frame pacing.
#include <memory>
#include <vector>

#include <SDL2/SDL.h>

#include "graphics/canvas.h"
#include "video/frame.h"
#include "video/native_window.h"
#include "video_test_support.h"

namespace tovrak::video::testing {
namespace {

// Compares circles drawn into the frame pixel by pixel with the same circles painted by a Canvas,
// checks which pixels a rectangle outline lights, and tests frame timing and the vertical sync
// setting. Pixels are read from the back buffer, so each case draws and reads before the next
// swap, and the fixture swaps once to begin on a cleared frame. The last two tests restart the
// video device, one to time from a fresh start and the other to see what survives.
constexpr RGBA kBlack{0, 0, 0, 255};
constexpr RGBA kRed{255, 0, 0, 255};

struct Deleter {
    void operator()(IRefCounted *object) const { object->drop(); }
};
using CanvasPtr = std::unique_ptr<Canvas, Deleter>;

class FrameShapesTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        SwapFrame();
    }
};

struct CircleCase {
    const char *name;
    int x, y, radius;
    bool fill;
    RGBA col1, col2;
    Rect scissor;
};

TEST_F(FrameShapesTest, CirclesPaintWhatTheCanvasPaints) {
    const Rect all{0, 0, 639, 479};
    const RGBA yellow{255, 255, 0, 255}, blue{0, 0, 255, 255};
    // Besides ordinary circles, the cases reach past the frame (630 + 30 = 660), get cut by a
    // scissor or miss it. The squares of the two largest radii, 100000 and 2000000, do not fit 32
    // bits, so they also try the arithmetic.
    const CircleCase cases[] = {
        {"filled", 100, 100, 40, true, yellow, yellow, all},
        {"outline", 200, 100, 37, false, yellow, yellow, all},
        {"gradient", 320, 240, 90, false, yellow, blue, all},
        {"radius 1", 10, 10, 1, true, yellow, yellow, all},
        {"radius 2 outline", 20, 10, 2, false, yellow, yellow, all},
        {"across the frame edge", 630, 5, 30, true, yellow, yellow, all},
        {"gradient across the edge", 2, 470, 45, true, blue, yellow, all},
        {"clipped by the scissor", 300, 300, 60, true, yellow, yellow, {280, 250, 330, 310}},
        {"gradient clipped", 300, 300, 60, true, yellow, blue, {310, 290, 400, 330}},
        {"outline clipped", 300, 300, 60, false, yellow, yellow, {250, 230, 300, 300}},
        {"larger than the frame", 320, 240, 100000, true, yellow, yellow, all},
        {"huge gradient", 320, 240, 2000000, true, yellow, blue, {300, 200, 339, 239}},
        {"outside the scissor", 50, 50, 20, true, yellow, yellow, {100, 100, 200, 200}},
        {"radius 0", 50, 50, 0, true, yellow, yellow, all},
    };
    SetFrameBlendMode(BM_REPLACE);
    for (const CircleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The swap clears only the scissor box, so the box is widened first. Otherwise parts of
        // the previous circle would stay and count as differences.
        SetFrameScissorRect(all);
        SwapFrame();
        ASSERT_TRUE(SetFrameScissorRect(c.scissor));
        DrawCircle(c.x, c.y, c.radius, c.fill, c.col1, c.col2);
        CanvasPtr frame(CloneFrameSection(nullptr));
        CanvasPtr canvas(Canvas::create(640, 480));
        // The canvas is filled before its scissor is set, so its whole background is black like
        // the cleared frame.
        canvas->fill(kBlack);
        canvas->setScissor(c.scissor);
        canvas->setBlendMode(BM_REPLACE);
        canvas->drawCircle(c.x, c.y, c.radius, c.fill, c.col1, c.col2);
        int differing = 0, lit = 0;
        for (int i = 0; i < 640 * 480; ++i) {
            // All pixels are compared, including those outside the scissor, where both pictures
            // must have stayed black.
            differing += !(frame->getPixels()[i] == canvas->getPixels()[i]);
            lit += !(canvas->getPixels()[i] == kBlack);
        }
        EXPECT_EQ(differing, 0);
        // Guards against two empty pictures passing as equal. The limit on x leaves out the circle
        // at x = 50, which rightly lights nothing as its scissor starts at 100, and also the cases
        // at x = 2, 10 and 20.
        if (c.radius > 0 && c.x > 60) {
            EXPECT_GT(lit, 0);
        }
    }
}

TEST_F(FrameShapesTest, RectOutlineLightsOnlyTheBorder) {
    // Corners are inclusive: {10, 10, 19, 14} is 10 x 5, so its border has two rows of 10 and two
    // sides of 3 between them, 26 pixels. With two rows there are no sides left, and the inverted
    // rectangle has no pixels.
    const struct {
        Rect rect;
        int border; // pixels of the border
    } cases[] = {
        {{10, 10, 19, 14}, 2 * 10 + 2 * 3},
        {{10, 10, 10, 10}, 1},
        {{10, 10, 19, 10}, 10},
        {{10, 10, 10, 19}, 10},
        {{10, 10, 19, 11}, 20},
        {{10, 10, 9, 10}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rect.x2 * 100 + c.rect.y2);
        SwapFrame();
        DrawRectOutline(c.rect, kRed, kRed, kRed, kRed);
        int lit = 0;
        // The window leaves five pixels free around the largest shapes, so stray pixels next to
        // the border are caught too.
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 25; ++x) {
                const bool inside =
                    x >= c.rect.x1 && x <= c.rect.x2 && y >= c.rect.y1 && y <= c.rect.y2;
                const bool edge = inside && (x == c.rect.x1 || x == c.rect.x2 || y == c.rect.y1 ||
                                             y == c.rect.y2);
                const Pixel p = ReadFramePixel(x, y);
                EXPECT_EQ(p, edge ? (Pixel{255, 0, 0, 255}) : (Pixel{0, 0, 0, 255}))
                    << x << "," << y;
                lit += p.r != 0;
            }
        // The hand-counted number checks the picture independently of the edge formula above.
        EXPECT_EQ(lit, c.border);
    }
}

TEST_F(FrameShapesTest, RectOutlineCornersTakeTheirColours) {
    const RGBA tl{200, 0, 0, 255}, tr{0, 200, 0, 255}, br{0, 0, 200, 255}, bl{200, 200, 0, 255};
    // Colours go clockwise from the top left. A pixel centre lies half a pixel into the fade: over
    // the 100 pixels of the top edge, 200 has dropped to 199 at the first, hence the tolerance.
    DrawRectOutline(Rect{100, 100, 199, 149}, tl, tr, br, bl);
    // The quads fade from one corner colour to the next across whole pixels.
    EXPECT_NEAR(ReadFramePixel(100, 100).r, 200, 2);
    EXPECT_NEAR(ReadFramePixel(199, 100).g, 200, 2);
    EXPECT_NEAR(ReadFramePixel(199, 149).b, 200, 2);
    EXPECT_NEAR(ReadFramePixel(100, 149).g, 200, 2);
    EXPECT_EQ(ReadFramePixel(150, 125), (Pixel{0, 0, 0, 255}));
}

TEST_F(FrameShapesTest, FrameTimeAndRateFollowTheSwaps) {
    DeinitVideo();
    ASSERT_TRUE(InitVideo(captured.log));
    EXPECT_EQ(GetFrameTime(), 0.0f);
    EXPECT_EQ(GetFPS(), 0.0f);
    SwapFrame();
    // One swap has no predecessor to measure from, so the time is still zero.
    EXPECT_EQ(GetFrameTime(), 0.0f);
    for (int i = 0; i < 6; ++i) {
        SDL_Delay(20);
        SwapFrame();
    }
    // Loose bounds: a loaded machine may sleep longer, never shorter.
    EXPECT_GE(GetFrameTime(), 0.019f);
    EXPECT_LT(GetFrameTime(), 1.0f);
    EXPECT_GT(GetFPS(), 1.0f);
    // Delays of at least 20 ms allow at most 50 frames a second; the bound leaves a little room
    // for timer rounding, as 0.019 does above.
    EXPECT_LE(GetFPS(), 52.0f);
}

TEST_F(FrameShapesTest, VSyncIsOnByDefaultAndTheChoiceOutlivesTheDevice) {
    const VideoState &state = GetVideoState();
    EXPECT_TRUE(state.vsync);
    // The virtual X server has no swap control: the call says so and swaps do not wait.
    EXPECT_EQ(SetVSync(false), state.swapInterval != kNoSwapControl);
    EXPECT_FALSE(state.vsync);
    DeinitVideo();
    ASSERT_TRUE(InitVideo(captured.log));
    EXPECT_FALSE(GetVideoState().vsync);
    // Since the setting outlives the device, it is put back to its default for later tests.
    EXPECT_EQ(SetVSync(true), GetVideoState().swapInterval != kNoSwapControl);
    EXPECT_TRUE(GetVideoState().vsync);
}

} // namespace
} // namespace tovrak::video::testing
