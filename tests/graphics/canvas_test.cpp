// Canvas storage, defaults, scissor and the whole-image operations.
#include "canvas_fixture.h"

#include <cstring>
#include <vector>

namespace tovrak::test {
namespace {

// Opaque black is what a new canvas holds and what resize() pads with. The four sample colours
// differ from each other in every channel, alpha included, so a swapped or dropped channel shows
// up in a comparison.
constexpr RGBA kBlack{0, 0, 0, 255};
const RGBA p1{10, 20, 30, 40}, p2{50, 60, 70, 80}, p3{90, 100, 110, 120}, p4{1, 2, 3, 4};

TEST(Canvas, NewCanvasIsOpaqueBlackWithFullScissorAndAlphaBlending) {
    CanvasPtr c = makeCanvas(2, 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getWidth(), 2);
    EXPECT_EQ(c->getHeight(), 1);
    EXPECT_EQ(RGBAToColor(pixel(*c, 0, 0)), 0x000000FFu);
    EXPECT_EQ(RGBAToColor(pixel(*c, 1, 0)), 0x000000FFu);
    // Rect corners are inclusive, so the full scissor of a 2 x 1 canvas ends at (1, 0), not (2,
    // 1).
    EXPECT_EQ(c->getScissor(), (Rect{0, 0, 1, 0}));
    EXPECT_EQ(c->getBlendMode(), BM_ALPHA);
    // The creator holds this one reference, and the fixture's deleter gives it up with drop().
    EXPECT_EQ(c->refCount(), 1);
}

TEST(Canvas, ColorIsStoredBigEndian) {
    CanvasPtr c = makeCanvas(1, 1);
    pixel(*c, 0, 0) = ColorToRGBA(0x0000FFFF);
    // Reading raw bytes pins the memory order red, green, blue, alpha whatever the host's byte
    // order; comparing RGBA values alone would not.
    const auto *bytes = reinterpret_cast<const unsigned char *>(c->getPixels());
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(RGBAToColor(pixel(*c, 0, 0)), 0x0000FFFFu);
    // Four distinct bytes expose a swap that the paired 00 00 FF FF above would hide.
    EXPECT_EQ(ColorToRGBA(0x11223344), (RGBA{0x11, 0x22, 0x33, 0x44}));
}

TEST(Canvas, CreateCopiesGivenPixelsRowMajor) {
    // Pixel (x, y) is element y * 3 + x, so (0, 1) is element 3, p4, and (2, 1) is element 5, p1.
    const RGBA src[6] = {p1, p2, p3, p4, kBlack, p1};
    CanvasPtr c(Canvas::create(3, 2, src));
    ASSERT_TRUE(c);
    EXPECT_EQ(pixel(*c, 0, 0), p1);
    EXPECT_EQ(pixel(*c, 2, 0), p3);
    EXPECT_EQ(pixel(*c, 0, 1), p4);
    EXPECT_EQ(pixel(*c, 2, 1), p1);
}

// The big sizes are ones where 32-bit arithmetic would mislead: 65536 x 65536 is 2^32 pixels,
// which wraps to 0, and 0x7FFFFFFF squared wraps to 1. 2^30 pixels of 4 bytes are 2^32 bytes,
// again 0 in 32 bits.
TEST(Canvas, SizesOutsideTheLimitsAreRefused) {
    struct Case {
        int w, h;
    } cases[] = {{0, 1},
                 {1, 0},
                 {-1, 5},
                 {1 << 15, 1 << 15},
                 {1 << 30, 1},
                 {65536, 65536},
                 {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << " x " << k.h);
        EXPECT_EQ(Canvas::create(k.w, k.h), nullptr);
    }
}

// Each corner is checked on its own against 0..9 and the order of the corners is not, so an
// inverted scissor such as {5, 0, 2, 0} is accepted. The drawing tests rely on this to set up
// scissors that let nothing through.
TEST(Canvas, ScissorAcceptsOnlyRectanglesInside) {
    struct Case {
        Rect r;
        bool ok;
    } cases[] = {
        {{0, 0, 9, 9}, true},   {{5, 0, 2, 0}, true},   {{9, 9, 0, 0}, true},
        {{0, 0, 10, 0}, false}, {{-1, 0, 5, 5}, false}, {{0, -1, 5, 5}, false},
        {{0, 0, 5, 10}, false}, {{10, 0, 5, 5}, false}, {{0, 0, -1, 5}, false},
        {{0, 10, 5, 5}, false},
    };
    for (const Case &k : cases) {
        CanvasPtr c = makeCanvas(10, 10);
        // A known starting scissor makes it visible that a refused call leaves the old one in
        // place.
        c->setScissor({1, 2, 3, 4});
        SCOPED_TRACE(testing::PrintToString(k.r));
        EXPECT_EQ(c->setScissor(k.r), k.ok);
        EXPECT_EQ(c->getScissor(), (k.ok ? k.r : Rect{1, 2, 3, 4}));
    }
}

TEST(Canvas, FillReplaceColorAndSetAlphaTouchEveryPixel) {
    CanvasPtr c = makeCanvas(3, 2);
    // A one-pixel scissor shows that fill, replaceColor and setAlpha ignore the scissor.
    c->setScissor({0, 0, 0, 0});
    c->fill(p1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixel(*c, x, y), p1);
    pixel(*c, 1, 1) = RGBA{10, 20, 30, 41}; // differs only in alpha
    c->replaceColor(p1, p2);
    EXPECT_EQ(pixel(*c, 0, 0), p2);
    EXPECT_EQ(pixel(*c, 2, 1), p2);
    EXPECT_EQ(pixel(*c, 1, 1), (RGBA{10, 20, 30, 41}));
    // 0x1FF & 0xFF is 255; the colour channels must stay as they were.
    c->setAlpha(0x1FF); // low 8 bits
    EXPECT_EQ(pixel(*c, 0, 0), (RGBA{50, 60, 70, 255}));
    EXPECT_EQ(pixel(*c, 1, 1), (RGBA{10, 20, 30, 255}));
}

TEST(Canvas, ResizeCropsOrPadsWithOpaqueBlack) {
    CanvasPtr c = makeCanvas(3, 2);
    const RGBA px[6] = {p1, p2, p3, p4, p1, p2};
    // One memcpy fills the image because rows lie back to back without padding.
    std::memcpy(c->getPixels(), px, sizeof px);
    ASSERT_TRUE(c->resize(2, 3));
    EXPECT_EQ(c->getWidth(), 2);
    EXPECT_EQ(c->getHeight(), 3);
    EXPECT_EQ(pixel(*c, 0, 0), p1);
    EXPECT_EQ(pixel(*c, 1, 0), p2);
    EXPECT_EQ(pixel(*c, 0, 1), p4);
    EXPECT_EQ(pixel(*c, 1, 1), p1);
    EXPECT_EQ(pixel(*c, 0, 2), kBlack);
    EXPECT_EQ(pixel(*c, 1, 2), kBlack);
    // The source is now the cropped 2 x 3 image, so p3, lost in the first resize, does not come
    // back: columns 2 and 3 are padding.
    ASSERT_TRUE(c->resize(4, 1));
    EXPECT_EQ(pixel(*c, 0, 0), p1);
    EXPECT_EQ(pixel(*c, 1, 0), p2);
    EXPECT_EQ(pixel(*c, 2, 0), kBlack);
    EXPECT_EQ(pixel(*c, 3, 0), kBlack);
}

// A refused resize must leave size, pixels and scissor alone, whether the size is too large or has
// a zero side.
TEST(Canvas, FailedResizeKeepsTheCanvas) {
    CanvasPtr c = makeCanvas(3, 2);
    c->fill(p3);
    c->setScissor({1, 1, 2, 1});
    EXPECT_FALSE(c->resize(1 << 15, 1 << 15));
    EXPECT_FALSE(c->resize(0, 5));
    EXPECT_EQ(c->getWidth(), 3);
    EXPECT_EQ(c->getHeight(), 2);
    EXPECT_EQ(pixel(*c, 2, 1), p3);
    EXPECT_EQ(c->getScissor(), (Rect{1, 1, 2, 1}));
}

// Each scissor corner is clamped separately to the new size. In the last case x1 = 8 and x2 = 4
// both become 2 at width 3, which turns an inverted scissor into a one-column one. Growing does
// not widen the scissor.
TEST(Canvas, ScissorFollowsAShrinkingCanvas) {
    struct Case {
        int w, h;
        Rect before, after;
    } cases[] = {
        {5, 5, {0, 0, 9, 9}, {0, 0, 4, 4}},
        {20, 20, {0, 0, 9, 9}, {0, 0, 9, 9}},
        {3, 20, {8, 2, 4, 6}, {2, 2, 2, 6}},
    };
    for (const Case &k : cases) {
        CanvasPtr c = makeCanvas(10, 10);
        c->setScissor(k.before);
        ASSERT_TRUE(c->resize(k.w, k.h));
        EXPECT_EQ(c->getScissor(), k.after);
    }
    // Rotating 10 x 4 gives 4 x 10. The scissor {0, 0, 9, 3} only has x2 clamped to 3, so rows 4
    // to 9 end up outside it.
    CanvasPtr c = makeCanvas(10, 4);
    ASSERT_TRUE(c->rotateCW());
    EXPECT_EQ(c->getScissor(), (Rect{0, 0, 3, 3}));
}

TEST(Canvas, RotationsAndFlips) {
    struct Case {
        const char *name;
        void (*op)(Canvas &);
        int w, h;
        std::vector<RGBA> pixels;
    };
    const Case cases[] = {
        {"cw", [](Canvas &c) { ASSERT_TRUE(c.rotateCW()); }, 1, 3, {p1, p2, p3}},
        {"ccw", [](Canvas &c) { ASSERT_TRUE(c.rotateCCW()); }, 1, 3, {p3, p2, p1}},
        {"flipH", [](Canvas &c) { c.flipHorizontally(); }, 3, 1, {p3, p2, p1}},
        {"flipV", [](Canvas &c) { c.flipVertically(); }, 3, 1, {p1, p2, p3}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        CanvasPtr c = makeCanvas(3, 1);
        const RGBA px[3] = {p1, p2, p3};
        std::memcpy(c->getPixels(), px, sizeof px);
        // An ASSERT inside the operation only returns from its lambda, so the size checks below
        // still run after a failed rotation.
        k.op(*c);
        ASSERT_EQ(c->getWidth(), k.w);
        ASSERT_EQ(c->getHeight(), k.h);
        EXPECT_EQ(std::vector<RGBA>(c->getPixels(), c->getPixels() + 3), k.pixels);
    }
}

TEST(Canvas, RotationsOfARectangleMapEveryPixel) {
    // 3 x 2:  p1 p2 p3 / p4 B p1
    const RGBA src[6] = {p1, p2, p3, p4, kBlack, p1};
    CanvasPtr cw(Canvas::create(3, 2, src));
    // Clockwise sends (x, y) to (1 - y, x): p4 at (0, 1) lands at (0, 0), and p3 at (2, 0) lands
    // at (1, 2).
    ASSERT_TRUE(cw->rotateCW());
    EXPECT_EQ(std::vector<RGBA>(cw->getPixels(), cw->getPixels() + 6),
              (std::vector<RGBA>{p4, p1, kBlack, p2, p1, p3}));
    CanvasPtr ccw(Canvas::create(3, 2, src));
    // Counter-clockwise sends (x, y) to (y, 2 - x), so p3 at (2, 0) comes first.
    ASSERT_TRUE(ccw->rotateCCW());
    EXPECT_EQ(std::vector<RGBA>(ccw->getPixels(), ccw->getPixels() + 6),
              (std::vector<RGBA>{p3, p1, p2, kBlack, p1, p4}));
}

TEST(Canvas, FlipsKeepTheMiddleAndSinglePixelLines) {
    CanvasPtr c = makeCanvas(1, 3);
    const RGBA px[3] = {p1, p2, p3};
    std::memcpy(c->getPixels(), px, sizeof px);
    c->flipHorizontally();
    EXPECT_EQ(std::vector<RGBA>(c->getPixels(), c->getPixels() + 3),
              (std::vector<RGBA>{p1, p2, p3}));
    c->flipVertically();
    EXPECT_EQ(std::vector<RGBA>(c->getPixels(), c->getPixels() + 3),
              (std::vector<RGBA>{p3, p2, p1}));
}

// Sections have inclusive corners and are clipped to the source: {-3, 9, 3, 12} keeps columns 0 to
// 3 of row 9, giving 4 x 1. A reversed section, or one wholly outside, gives null.
TEST(Canvas, CloneSection) {
    struct Case {
        Rect section;
        int w, h; // 0: null expected
        int srcX, srcY;
    } cases[] = {
        {{2, 3, 4, 4}, 3, 2, 2, 3},   {{8, 8, 20, 20}, 2, 2, 8, 8}, {{20, 20, 30, 30}, 0, 0, 0, 0},
        {{-5, -5, 0, 0}, 1, 1, 0, 0}, {{5, 5, 4, 6}, 0, 0, 0, 0},   {{-3, 9, 3, 12}, 4, 1, 0, 9},
        {{0, -1, 9, -1}, 0, 0, 0, 0},
    };
    CanvasPtr src = makeCanvas(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pixel(*src, x, y) = RGBA{uint8_t(x), uint8_t(y), 7, 9};
    // These settings differ from the defaults so that the checks below can tell that a clone
    // starts with its own full scissor and alpha blending.
    src->setBlendMode(BM_ADD);
    src->setScissor({1, 1, 2, 2});
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.section));
        CanvasPtr c(src->cloneSection(k.section));
        if (k.w == 0) {
            EXPECT_FALSE(c);
            continue;
        }
        ASSERT_TRUE(c);
        EXPECT_EQ(c->getWidth(), k.w);
        EXPECT_EQ(c->getHeight(), k.h);
        EXPECT_EQ(c->getScissor(), (Rect{0, 0, k.w - 1, k.h - 1}));
        EXPECT_EQ(c->getBlendMode(), BM_ALPHA);
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x)
                EXPECT_EQ(pixel(*c, x, y), pixel(*src, k.srcX + x, k.srcY + y));
    }
}

} // namespace
} // namespace tovrak::test
