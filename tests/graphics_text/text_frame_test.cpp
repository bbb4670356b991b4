// Text in the frame against the same text on a canvas: the glyph atlas gives the canvas's
// coverage within 1 per channel in every blend mode, inside the frame's scissor, across atlas
// pages when the maximum texture size is small.
#include "text_fixture.h"

#include "graphics/draw_text.h"
#include "graphics/font_layout.h"
#include "video/frame.h"
#include "video/testing.h"
#include "video/text_draw.h"
#include "video_test_support.h"

#include <cstdlib>
#include <string>

namespace tovrak::text_test {
namespace {

using video::testing::VideoTest;

constexpr int kW = 320, kH = 120;

class FrameText : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        video::SwapFrame(); // nothing clears the back buffer before the first swap
    }
    void TearDown() override {
        video::ForceVideoCapabilities({});
        VideoTest::TearDown();
    }

    // A background with a colour ramp, so that every mode has something to work on.
    static RGBA Background(int x, int y) {
        return RGBA{uint8_t(40 + x % 200), uint8_t(60 + y), uint8_t(200 - x % 150), 255};
    }
    void PaintBackgrounds(Canvas &canvas) {
        video::SetFrameBlendMode(BM_REPLACE);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const RGBA c = Background(x, y);
                canvas.getPixels()[size_t(y) * kW + x] = c;
            }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                video::DrawRect(Rect{x, y, x, y}, Background(x, y), Background(x, y),
                                Background(x, y), Background(x, y));
    }

    // Draws text both ways and compares the colour channels.
    void ExpectSame(Font &font, const std::string &text, int mode, RGBA colour, int maxWidth = 0) {
        CanvasPtr canvas = MakeCanvas(kW, kH, RGBA{0, 0, 0, 255});
        PaintBackgrounds(*canvas);
        canvas->setBlendMode(mode);
        ASSERT_TRUE(video::SetFrameBlendMode(mode)) << mode;
        DrawCanvasText(*canvas, font, 4, 3, text, colour, maxWidth);
        video::DrawFrameText(font, 4, 3, text, colour, maxWidth);
        CanvasPtr frame(video::CloneFrameSection(nullptr));
        ASSERT_TRUE(frame);
        int worst = 0, changed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const RGBA a = At(*canvas, x, y), b = At(*frame, x, y);
                const int d = std::max({std::abs(a.red - b.red), std::abs(a.green - b.green),
                                        std::abs(a.blue - b.blue)});
                if (d > 1 && worst <= 1)
                    ADD_FAILURE() << "mode " << mode << " at " << x << "," << y << ": canvas "
                                  << int(a.red) << "," << int(a.green) << "," << int(a.blue)
                                  << " frame " << int(b.red) << "," << int(b.green) << ","
                                  << int(b.blue);
                worst = std::max(worst, d);
                changed += !(a.red == Background(x, y).red && a.green == Background(x, y).green &&
                             a.blue == Background(x, y).blue);
            }
        EXPECT_LE(worst, 1) << "mode " << mode;
        EXPECT_GT(changed, 20) << "mode " << mode << ": nothing drawn";
    }
};

TEST_F(FrameText, TrueTypeCoverageMatchesTheCanvasInEveryBlendMode) {
    FontPtr font = DejaVu(22);
    ASSERT_TRUE(font) << "fonts-dejavu-core is not installed";
    const RGBA colours[] = {RGBA{255, 255, 255, 255}, RGBA{250, 120, 30, 160}};
    for (int mode : {BM_REPLACE, BM_ALPHA, BM_ADD, BM_SUBTRACT, BM_MULTIPLY}) {
        if (mode == BM_SUBTRACT && !video::GetVideoState().blendEquation) continue;
        for (RGBA colour : colours)
            ExpectSame(*font, "Quick jumps, AVA \xC3\xA9\xC3\xB1!\nSecond line", mode, colour);
    }
}

TEST_F(FrameText, BuiltInFontAndWrappingMatchTheCanvas) {
    for (int scale : {1, 2}) {
        FontPtr font(Font::createDefault(scale));
        ExpectSame(*font, "Score: 1234 \xC3\x85ngstr\xC3\xB6m \x01 wraps at spaces", BM_ALPHA,
                   RGBA{255, 230, 0, 255}, 150);
    }
}

TEST_F(FrameText, StaysInsideTheFrameScissor) {
    FontPtr font(Font::createDefault(3));
    video::SetFrameBlendMode(BM_REPLACE);
    video::DrawRect(Rect{0, 0, 639, 479}, RGBA{0, 0, 0, 255}, RGBA{0, 0, 0, 255},
                    RGBA{0, 0, 0, 255}, RGBA{0, 0, 0, 255});
    video::SetFrameBlendMode(BM_ALPHA);
    ASSERT_TRUE(video::SetFrameScissorRect(Rect{20, 10, 60, 30}));
    video::DrawFrameText(*font, 0, 0, "WWWWWWWW\nWWWWWWWW", RGBA{255, 255, 255, 255});
    video::SetFrameScissorRect(Rect{0, 0, 639, 479});
    CanvasPtr frame(video::CloneFrameSection(nullptr));
    const Rect ink = InkBounds(*frame, RGBA{0, 0, 0, 255});
    EXPECT_GE(ink.x1, 20);
    EXPECT_GE(ink.y1, 10);
    EXPECT_LE(ink.x2, 60);
    EXPECT_LE(ink.y2, 30);
    EXPECT_LE(ink.x1, ink.x2);
}

TEST_F(FrameText, AtlasStartsNewPagesAtTheMaximumTextureSize) {
    FontPtr font = DejaVu(30);
    ASSERT_TRUE(font) << "fonts-dejavu-core is not installed";
    video::ForceVideoCapabilities({true, true, 64});
    ExpectSame(*font, "ABCDEFGHIJ\nKLMNOPQRST", BM_ALPHA, RGBA{255, 255, 255, 255});
    EXPECT_GT(video::FrameTextPageCount(*font), 2);
    // Drawn again from the pages it has, the same text adds none.
    const int pages = video::FrameTextPageCount(*font);
    ExpectSame(*font, "ABCDEFGHIJ\nKLMNOPQRST", BM_ALPHA, RGBA{255, 255, 255, 255});
    EXPECT_EQ(video::FrameTextPageCount(*font), pages);
}

TEST_F(FrameText, GlyphsLargerThanAnyTextureAreLeftOutWithoutHarm) {
    FontPtr font = DejaVu(200);
    ASSERT_TRUE(font) << "fonts-dejavu-core is not installed";
    video::ForceVideoCapabilities({true, true, 64});
    video::DrawFrameText(*font, 0, 0, "W", RGBA{255, 255, 255, 255});
    EXPECT_EQ(video::FrameTextPageCount(*font), 0);
}

TEST_F(FrameText, OneFontServesANewContextAfterTheOldOneIsGone) {
    FontPtr font(Font::createDefault(2));
    ExpectSame(*font, "Before", BM_ALPHA, RGBA{255, 255, 255, 255});
    video::DeinitVideo();
    ASSERT_TRUE(video::InitVideo(captured.log));
    video::SwapFrame();
    ExpectSame(*font, "After", BM_ALPHA, RGBA{255, 255, 255, 255});
}

// Many distinct glyphs at a small maximum texture size: the atlas fills its four pages, starts
// again in the middle of the text, and the frame still shows what the canvas shows.
TEST_F(FrameText, AFullAtlasStartsAgainAndKeepsDrawingRight) {
    FontPtr font = DejaVu(24);
    if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    video::ForceVideoCapabilities({true, true, 64});
    const std::string text = "ABCDEFGHIJKLMNOPQR\nSTUVWXYZabcdefghij\nklmnopqrstuvwxyz01\n"
                             "23456789@#$%&?!+=*";
    ExpectSame(*font, text, BM_ALPHA, RGBA{255, 255, 255, 255});
    EXPECT_GT(video::FrameTextAtlasResets(*font), 0);
    EXPECT_LE(video::FrameTextPageCount(*font), 4);
    EXPECT_LE(video::FrameTextAtlasTexels(*font), 4 * 64 * 64);
    ExpectSame(*font, text, BM_ADD, RGBA{200, 90, 40, 255});
    EXPECT_LE(video::FrameTextAtlasTexels(*font), 4 * 64 * 64);
}

// At the usual texture size the bound is 2^22 texels: large glyphs of many characters reach it.
TEST_F(FrameText, TheAtlasStaysWithinItsTexelBound) {
    FontPtr font = DejaVu(500);
    if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c)
        text += c;
    for (char c = 'a'; c <= 'z'; ++c)
        text += c;
    for (int round = 0; round < 3; ++round)
        for (char c : text)
            video::DrawFrameText(*font, 0, 0, std::string(1, c), RGBA{255, 255, 255, 255});
    EXPECT_GT(video::FrameTextAtlasResets(*font), 0);
    EXPECT_LE(video::FrameTextAtlasTexels(*font), int64_t(1) << 22);
    // and the next glyph is still drawn
    ExpectSame(*font, "Qg", BM_ALPHA, RGBA{255, 255, 255, 255});
}

} // namespace
} // namespace tovrak::text_test
