// Queued drawing: a long mixed sequence comes out byte for byte as with one draw per primitive,
// and the statistics of a frame count what went to GL.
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

// Draws the same scenes through the batching queue, with batching off and through direct GL calls,
// and compares the pixels read back, so that a change in order, state or colour shows. The scene
// functions start with a swap and return copies of the pixels, which lets two runs be compared
// after their frames are gone. Blend mode, scissor and the batching switch outlive a scene, so
// callers and fixture set them. The other tests read the counters that a SwapFrame leaves for the
// frame just ended. Textures and canvases are reference counted, and a smart pointer's deleter
// drops its one reference.
struct Deleter {
    void operator()(IRefCounted *object) const { object->drop(); }
};
using TexturePtr = std::unique_ptr<Texture, Deleter>;
using CanvasPtr = std::unique_ptr<Canvas, Deleter>;

// The casts wrap modulo 256, so every index gives a repeatable colour. Colour(5) has red 196,
// green 460 - 256 = 204, blue 465 - 256 = 209 and alpha 60 * 1 + 70 = 130. Alpha never falls below
// 70, so no draw vanishes under alpha blending.
RGBA Colour(int i) {
    return RGBA{uint8_t(37 * i + 11), uint8_t(91 * i + 5), uint8_t(53 * i + 200),
                uint8_t(i % 3 == 0 ? 255 : 60 * (i % 4) + 70)};
}

// A w x h image with varied colours and alpha.
TexturePtr MakeTexture(int w, int h, int seed) {
    std::vector<RGBA> pixels;
    // The seed shifts the colour sequence, so textures with different seeds differ and a draw with
    // the wrong one bound changes the frame.
    for (int i = 0; i < w * h; ++i)
        pixels.push_back(Colour(i + seed));
    return TexturePtr(CreateTexture(w, h, pixels.data()));
}

// Takes over the caller's reference: the pixels are copied before the drop, and the canvas must
// not be used afterwards. It must not be null.
std::vector<RGBA> Pixels(Canvas *canvas) {
    std::vector<RGBA> out(canvas->getPixels(),
                          canvas->getPixels() + canvas->getWidth() * canvas->getHeight());
    canvas->drop();
    return out;
}

// middle is read after the fourth round and end after the sixth, with no swap between them, so end
// is drawn on top of middle.
struct SceneFrames {
    std::vector<RGBA> middle, end;
};

// Every primitive, two textures taking turns, blend and scissor changes, capture, clone, a
// texture update and a texture deletion between draws.
SceneFrames DrawScene() {
    SceneFrames frames;
    SetFrameBlendMode(BM_ALPHA);
    // The full scissor has to be set before the swap, which clears only the scissor box. With a
    // smaller box the second run would start on remains of the first.
    SetFrameScissorRect(Rect{0, 0, 639, 479});
    SwapFrame();
    TexturePtr a = MakeTexture(7, 5, 0), b = MakeTexture(16, 16, 3);
    TexturePtr doomed = MakeTexture(4, 4, 9);
    const int modes[] = {BM_ALPHA, BM_ADD, BM_REPLACE, BM_SUBTRACT, BM_MULTIPLY, BM_ALPHA};
    for (int round = 0; round < 6; ++round) {
        SetFrameBlendMode(modes[round]);
        if (round == 2) SetFrameScissorRect(Rect{30, 40, 500, 400});
        if (round == 4) SetFrameScissorRect(Rect{0, 0, 639, 479});
        for (int i = 0; i < 40; ++i) {
            // The steps scatter the shapes over each other while the remainders keep their anchors
            // inside the frame. For i = 20 in round 3, x = 1111 % 600 = 511 and y = 703 % 440 =
            // 263.
            const int x = (i * 53 + round * 17) % 600, y = (i * 29 + round * 41) % 440;
            const Texture &t = i % 2 ? *a : *b;
            DrawImage(t, {x, y}, Colour(i));
            DrawPoint({x + 3, y + 30}, Colour(i + 1));
            DrawSubImage(t, Rect{1, 1, 3, 3}, {x + 10, y}, Colour(i + 2));
            DrawLine({x, y}, {x + 20, y + 7}, Colour(i), Colour(i + 5));
            DrawRect(Rect{x + 5, y + 5, x + 14, y + 9}, Colour(i), Colour(i + 1), Colour(i + 2),
                     Colour(i + 3));
            DrawImageQuad(t, {{{x, y}, {x + 30, y + 3}, {x + 28, y + 25}, {x - 2, y + 20}}},
                          Colour(i + 4));
            DrawSubImageQuad(t, Rect{0, 0, 2, 3},
                             {{{x, y}, {x + 9, y}, {x + 9, y + 9}, {x, y + 9}}}, Colour(i + 6));
            DrawTriangle({{{x, y}, {x + 15, y + 2}, {x + 4, y + 18}}}, Colour(i), Colour(i + 7),
                         Colour(i + 8));
            DrawTexturedTriangle(t, {{{0, 0}, {4, 0}, {0, 4}}},
                                 {{{x + 20, y}, {x + 40, y}, {x + 20, y + 20}}}, Colour(i + 9));
            // The half-pixel position, the turn growing with i and the negative y scale give
            // corners off the pixel grid, where a rounding difference between the two ways of
            // drawing would show.
            SpriteTransform ex{float(x) + 0.5f, float(y), 0.3f * float(i), 1.5f, -0.75f, 3, 2};
            DrawImageEx(t, ex, Colour(i + 10));
            DrawSubImageEx(t, Rect{1, 0, 3, 2}, ex, Colour(i + 11));
            DrawRectOutline(Rect{x, y, x + 12, y + 6}, Colour(i), Colour(i + 1), Colour(i + 2),
                            Colour(i + 3));
            // This holds for i = 0, 8, 16, 24 and 32, giving the first circle radii 6, 9, 7, 10
            // and 8.
            if (i % 8 == 0) {
                DrawCircle(x + 10, y + 10, 6 + i % 5, true, Colour(i), Colour(i));
                DrawCircle(x + 30, y + 10, 7, false, Colour(i + 1), Colour(i + 1));
                DrawCircle(x + 50, y + 10, 9, true, Colour(i + 2), Colour(i + 3));
            }
            if (i == 20) {
                // The capture reads the frame while primitives may still be queued. They must
                // reach GL first, or the quad drawn from the capture shows an older picture than
                // with batching off.
                CaptureFrameSection(Rect{10, 20, 109, 69});
                DrawCaptureQuad({{{x, y}, {x + 60, y}, {x + 60, y + 30}, {x, y + 30}}},
                                Rect{0, 0, 99, 49}, Colour(i));
                if (doomed) DrawImage(*doomed, {x + 2, y + 2}, Colour(i));
                // The texture goes away right after a draw that uses it, so a queued draw has to
                // be carried out before the deletion. Rounds 0 to 2 draw it twice, round 3 once
                // and the last two not at all.
                if (round == 3) doomed.reset();
                if (doomed) DrawImage(*doomed, {x + 4, y + 2}, Colour(i));
            }
            // Draws of a up to i = 29 must keep the old texels, and those from i = 31 on must show
            // the patch, although all belong to one frame.
            if (i == 30 && round == 1) {
                CanvasPtr patch(Canvas::create(3, 2));
                patch->fill(RGBA{250, 10, 120, 200});
                UpdateTexturePixels(*a, *patch, nullptr);
            }
        }
        if (round == 3) frames.middle = Pixels(CloneFrameSection(nullptr));
    }
    frames.end = Pixels(CloneFrameSection(nullptr));
    return frames;
}

class FrameBatchTest : public VideoTest {
  protected:
    void TearDown() override {
        // Batching is a global switch. Restoring it here also covers a test that stops early,
        // which would otherwise leave later tests unbatched.
        SetFrameBatching(true);
        VideoTest::TearDown();
    }
};

TEST_F(FrameBatchTest, MixedSequenceMatchesOneDrawPerPrimitive) {
    SceneFrames batched = DrawScene();
    // The swap closes the frame's counters. They must be read before the next DrawScene, whose own
    // swap starts a new count.
    SwapFrame();
    const FrameStats stats = GetFrameStats();
    SetFrameBatching(false);
    SceneFrames single = DrawScene();
    SwapFrame();
    const FrameStats unbatched = GetFrameStats();

    ASSERT_EQ(batched.middle.size(), single.middle.size());
    EXPECT_TRUE(batched.middle == single.middle);
    EXPECT_TRUE(batched.end == single.end);
    // The scene shows something besides the black background.
    int lit = 0;
    for (const RGBA &p : batched.end)
        lit += !(p == RGBA{0, 0, 0, 255});
    // Two frames that both stayed black would also compare equal. The bound is about 3% of the 640
    // * 480 = 307200 pixels.
    EXPECT_GT(lit, 10000);

    EXPECT_EQ(stats.primitives, unbatched.primitives);
    EXPECT_EQ(unbatched.drawCalls, unbatched.primitives);
    EXPECT_LT(stats.drawCalls, unbatched.drawCalls);
}

// The colour goes first because glVertex2i takes the colour current at that moment.
void ImmediateVertex(RGBA c, int x, int y) {
    glColor4ub(c.red, c.green, c.blue, c.alpha);
    glVertex2i(x, y);
}

// Gradient rectangles, masked images and lines over each other, queued or drawn the way
// primitives went to GL one by one before there was a queue.
std::vector<RGBA> GradientScene(bool immediate) {
    SwapFrame();
    std::vector<RGBA> texels;
    for (int i = 0; i < 256; ++i)
        texels.push_back(RGBA{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), uint8_t(i * 13)});
    TexturePtr texture(CreateTexture(16, 16, texels.data()));
    for (int a = 0; a < 256; ++a)
        for (int k = 0; k < 3; ++k) {
            // The 256 values of a fill 32 columns and 8 rows of 20-pixel cells, and k picks one of
            // three bands of 160 rows. The last cell starts at (620, 460), so its shapes still end
            // inside 640 x 480.
            const int x = (a % 32) * 20, y = (a / 32) * 20 + k * 160;
            // Both colours have alpha a, so every alpha value from 0 to 255 gets blended.
            const RGBA c{uint8_t(a * 3), uint8_t(a * 5 + k), uint8_t(255 - a), uint8_t(a)};
            const RGBA d{uint8_t(a * 11), uint8_t(a * 2 + k), uint8_t(a), uint8_t(a)};
            if (!immediate) {
                DrawRect(Rect{x, y, x + 17, y + 17}, c, d, c, d);
                DrawImage(*texture, {x + 2, y + 2}, d);
                DrawLine({x, y}, {x + 19, y + 11}, c, d);
                continue;
            }
            glBegin(GL_QUADS);
            ImmediateVertex(c, x, y);
            // The inclusive corner x + 17 of DrawRect is the edge x + 18 here: both cover 18 x 18
            // pixels. With c and d taking turns round the corners, the gradient also depends on
            // which diagonal splits the quad.
            ImmediateVertex(d, x + 18, y);
            ImmediateVertex(c, x + 18, y + 18);
            ImmediateVertex(d, x, y + 18);
            glEnd();
            glBindTexture(GL_TEXTURE_2D, texture->name);
            glEnable(GL_TEXTURE_2D);
            glBegin(GL_QUADS);
            glColor4ub(d.red, d.green, d.blue, d.alpha);
            const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto &corner : corners) {
                glTexCoord2f(float(corner[0]), float(corner[1]));
                // The 16 x 16 texture covers 16 x 16 pixels, one texel to each, and its
                // coordinates may run to 1 because a power-of-two size needs no padding.
                glVertex2i(x + 2 + 16 * corner[0], y + 2 + 16 * corner[1]);
            }
            glEnd();
            glDisable(GL_TEXTURE_2D);
            glBegin(GL_LINES);
            ImmediateVertex(c, x, y);
            ImmediateVertex(d, x + 19, y + 11);
            glEnd();
        }
    return Pixels(CloneFrameSection(nullptr));
}

TEST_F(FrameBatchTest, QueuedDrawingMatchesImmediateMode) {
    for (int mode : {BM_ALPHA, BM_ADD, BM_MULTIPLY, BM_SUBTRACT, BM_REPLACE}) {
        SCOPED_TRACE(mode);
        SetFrameBlendMode(mode);
        // The two calls may run in either order. Each begins with its own swap, so neither sees
        // the other's pixels.
        EXPECT_TRUE(GradientScene(false) == GradientScene(true));
    }
}

TEST_F(FrameBatchTest, StatisticsCountTheLastFrame) {
    TexturePtr a = MakeTexture(8, 8, 0), b = MakeTexture(8, 8, 1);
    SwapFrame();
    EXPECT_EQ(GetFrameStats().primitives, 0);

    for (int i = 0; i < 100; ++i)
        DrawImage(*a, {i, i}, RGBA{255, 255, 255, 255});
    SwapFrame();
    FrameStats same = GetFrameStats();
    EXPECT_EQ(same.primitives, 100);
    EXPECT_EQ(same.drawCalls, 1);
    EXPECT_EQ(same.textureSwitches, 1);

    // Each draw changes the texture, which makes 100 draw calls. The points before and after the
    // blend change add one call each, giving 102 calls for 100 + 10 + 10 = 120 primitives, and no
    // texture switch.
    for (int i = 0; i < 100; ++i)
        DrawImage(i % 2 ? *a : *b, {i, i}, RGBA{255, 255, 255, 255});
    for (int i = 0; i < 10; ++i)
        DrawPoint({i, 0}, RGBA{255, 0, 0, 255});
    SetFrameBlendMode(BM_ADD); // ends a batch
    for (int i = 0; i < 10; ++i)
        DrawPoint({i, 1}, RGBA{255, 0, 0, 255});
    SwapFrame();
    FrameStats alternating = GetFrameStats();
    EXPECT_EQ(alternating.primitives, 120);
    EXPECT_EQ(alternating.drawCalls, 102);
    EXPECT_EQ(alternating.textureSwitches, 100);

    SwapFrame();
    EXPECT_EQ(GetFrameStats().drawCalls, 0);
}

TEST_F(FrameBatchTest, AFullQueueDrawsAndGoesOn) {
    // More vertices than one queue holds: the frame still has every point.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            DrawPoint({x, y}, RGBA{uint8_t(x), uint8_t(y), 7, 255});
    CanvasPtr frame(CloneFrameSection(nullptr));
    ASSERT_TRUE(frame);
    // The clone holds 640 pixels a row, though only 400 are drawn. Red wraps, so x = 390 expects
    // 134.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 400; x += 13)
            ASSERT_EQ(frame->getPixels()[y * 640 + x], (RGBA{uint8_t(x), uint8_t(y), 7, 255}));
    SwapFrame();
    EXPECT_GT(GetFrameStats().drawCalls, 1);
}

TEST_F(FrameBatchTest, RestartForgetsWhatWasQueued) {
    DrawRect(Rect{0, 0, 9, 9}, RGBA{255, 0, 0, 255}, RGBA{255, 0, 0, 255}, RGBA{255, 0, 0, 255},
             RGBA{255, 0, 0, 255});
    DeinitVideo();
    ASSERT_TRUE(InitVideo(captured.log));
    SwapFrame();
    // Pixel (5, 5) lies inside the red rectangle, which would show here if the queue outlived the
    // restart.
    EXPECT_EQ(ReadFramePixel(5, 5), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(GetFrameStats().primitives, 0);
}

} // namespace
} // namespace tovrak::video::testing
