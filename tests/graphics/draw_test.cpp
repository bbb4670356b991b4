// Drawing primitives as tables: each call with the exact pixels it must produce on an
// otherwise untouched canvas.
#include "canvas_fixture.h"

#include <functional>
#include <vector>

namespace tovrak::test {
namespace {

// Every case starts on this colour and changedPixels() reports differences from it, so a pixel
// painted with exactly this value would go unnoticed.
constexpr RGBA kBg{5, 6, 7, 8};
constexpr RGBA kWhite{255, 255, 255, 255};
constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};
// setScissor() refuses negative corners, so this marker cannot clash with a scissor that a case
// really wants.
constexpr Rect kFull{-1, -1, -1, -1}; // the canvas's own full scissor

// One table row: canvas size, scissor, the drawing call and the complete set of pixels it may
// change. The mode defaults to BM_REPLACE so that expected pixels are the drawn colours themselves
// and not a blend with the background.
struct DrawCase {
    const char *name;
    int w, h;
    Rect scissor;
    std::function<void(Canvas &)> draw;
    PixelMap expected;
    int mode = BM_REPLACE;
};

// Ramps vary in one channel only, so an expected gradient can be written as a list of numbers.
RGBA red(int v) {
    return RGBA{uint8_t(v), 0, 0, 255};
}

// Values go left to right from column x0: reds(4, {0, 100}, 3) puts 0 at (3, 4) and 100 at (4, 4).
PixelMap reds(int y, std::vector<int> values, int x0 = 0) {
    PixelMap m;
    for (size_t i = 0; i < values.size(); ++i)
        m[{x0 + int(i), y}] = red(values[i]);
    return m;
}

// Each entry is a row followed by its first and last column, both included: {5, {7, 8}} is the
// points (7, 5) and (8, 5).
PixelMap rowsOf(std::vector<std::pair<int, std::pair<int, int>>> rows, RGBA c) {
    PixelMap m;
    for (auto &[y, xs] : rows)
        for (int x = xs.first; x <= xs.second; ++x)
            m[{x, y}] = c;
    return m;
}

// Each case gets a fresh canvas, so cases cannot affect one another. A failed ASSERT leaves this
// function and skips the rest of the table, while a pixel mismatch is reported and the loop goes
// on.
void runCases(const std::vector<DrawCase> &cases) {
    for (const DrawCase &k : cases) {
        SCOPED_TRACE(k.name);
        CanvasPtr c = makeCanvas(k.w, k.h, kBg);
        ASSERT_TRUE(c);
        if (!(k.scissor == kFull)) {
            ASSERT_TRUE(c->setScissor(k.scissor));
        }
        c->setBlendMode(k.mode);
        k.draw(*c);
        // Comparing whole maps catches both missing pixels and stray ones, including writes
        // outside the scissor.
        EXPECT_EQ(changedPixels(*c, kBg), k.expected);
    }
}

// The line (-5, -3) to (30, 12) on a 24 x 24 canvas, in drawing order. It has direction (35, 15),
// so y reaches 0 at t = 3 / 15 = 0.2 and x reaches 23 at t = 28 / 35 = 0.8. The clipped ends are
// (2, 0) and (23, 9), 22 pixels apart in count. The ramp test uses the index as the step number,
// so the order matters.
const std::vector<Point> kClippedDiagonal = {{2, 0},  {3, 0},  {4, 1},  {5, 1},  {6, 2},  {7, 2},
                                             {8, 3},  {9, 3},  {10, 3}, {11, 4}, {12, 4}, {13, 5},
                                             {14, 5}, {15, 6}, {16, 6}, {17, 6}, {18, 7}, {19, 7},
                                             {20, 8}, {21, 8}, {22, 9}, {23, 9}};

// Both end points are drawn, and a line gives the same pixels in either direction in the
// horizontal and diagonal cases here. The extreme case spans 2^32 - 1 columns, more than an int
// can hold, so the length must not be computed before clamping in plain int.
TEST(DrawLine, Table) {
    runCases({
        {"single point", 24, 24, kFull, [](Canvas &c) { c.drawLine(2, 5, 2, 5, kWhite); },
         allOf(std::vector<Point>{{2, 5}}, kWhite)},
        {"horizontal clamped to both edges", 24, 24, kFull,
         [](Canvas &c) { c.drawLine(-10, 5, 40, 5, kWhite); }, block(0, 5, 23, 5, kWhite)},
        {"horizontal right to left", 24, 24, kFull,
         [](Canvas &c) { c.drawLine(7, 3, 4, 3, kWhite); }, block(4, 3, 7, 3, kWhite)},
        {"vertical clamped", 24, 24, kFull, [](Canvas &c) { c.drawLine(3, 30, 3, -5, kWhite); },
         block(3, 0, 3, 23, kWhite)},
        {"shallow Bresenham", 24, 24, kFull, [](Canvas &c) { c.drawLine(0, 0, 3, 1, kWhite); },
         allOf(std::vector<Point>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}, kWhite)},
        {"steep Bresenham", 24, 24, kFull, [](Canvas &c) { c.drawLine(0, 0, 1, 3, kWhite); },
         allOf(std::vector<Point>{{0, 0}, {0, 1}, {1, 2}, {1, 3}}, kWhite)},
        {"diagonal tie goes to x", 24, 24, kFull, [](Canvas &c) { c.drawLine(5, 5, 2, 2, kWhite); },
         allOf(std::vector<Point>{{2, 2}, {3, 3}, {4, 4}, {5, 5}}, kWhite)},
        {"Liang-Barsky clip t0 0.2 t1 0.8", 24, 24, kFull,
         [](Canvas &c) { c.drawLine(-5, -3, 30, 12, kWhite); }, allOf(kClippedDiagonal, kWhite)},
        {"clip to an inner scissor", 24, 24, Rect{4, 4, 8, 8},
         [](Canvas &c) { c.drawLine(0, 0, 12, 12, kWhite); },
         allOf(std::vector<Point>{{4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, kWhite)},
        {"rejected: both ends right of the scissor",
         24,
         24,
         Rect{0, 0, 9, 23},
         [](Canvas &c) { c.drawLine(10, 0, 20, 5, kWhite); },
         {}},
        {"rejected: both ends above",
         24,
         24,
         kFull,
         [](Canvas &c) { c.drawLine(0, -1, 5, -9, kWhite); },
         {}},
        {"rejected by the clip",
         24,
         24,
         Rect{10, 10, 20, 20},
         [](Canvas &c) { c.drawLine(0, 9, 9, 0, kWhite); },
         {}},
        {"horizontal outside the scissor rows",
         24,
         24,
         Rect{0, 6, 23, 23},
         [](Canvas &c) { c.drawLine(0, 5, 23, 5, kWhite); },
         {}},
        {"inverted scissor draws nothing",
         24,
         24,
         Rect{10, 0, 2, 23},
         [](Canvas &c) {
             // Horizontal, vertical and diagonal lines must each respect the inverted scissor. All
             // three cross columns 2 to 10, so swapping its corners into order would make them
             // visible.
             c.drawLine(0, 5, 23, 5, kWhite);
             c.drawLine(5, 0, 5, 23, kWhite);
             c.drawLine(0, 0, 23, 23, kWhite);
         },
         {}},
        {"extreme coordinates", 24, 24, kFull,
         [](Canvas &c) { c.drawLine(-2147483647 - 1, 4, 2147483647, 4, kWhite); },
         block(0, 4, 23, 4, kWhite)},
        {"unknown blend mode draws nothing",
         24,
         24,
         kFull,
         [](Canvas &c) { c.drawLine(0, 0, 23, 23, kWhite); },
         {},
         7},
    });
}

// The step is the colour difference divided by the number of pixels, not by one less, so the
// second colour is never reached: 255 / 4 is 63.75, giving 0, 63, 127, 191. When an end is
// clipped, its colour is first interpolated to the clip point. For the vertical ramp, y = 0 and y
// = 3 lie 4 / 11 and 7 / 11 along the line, so the colours become 40 and 70, and four pixels step
// by 7.5.
TEST(DrawLine, TwoColours) {
    runCases({
        {"ramp stops one step short", 8, 2, kFull,
         [](Canvas &c) { c.drawLine(0, 0, 3, 0, red(0), red(255)); }, reds(0, {0, 63, 127, 191})},
        {"ramp right to left", 8, 2, kFull,
         [](Canvas &c) { c.drawLine(3, 1, 0, 1, red(0), red(255)); }, reds(1, {191, 127, 63, 0})},
        // t0 = 0.5: col1' = 100, col2' = 200 over 11 pixels, inc = trunc(100 / 11 * 4096).
        {"clamped start is halfway", 24, 2, kFull,
         [](Canvas &c) { c.drawLine(-10, 0, 10, 0, red(0), red(200)); },
         reds(0, {100, 109, 118, 127, 136, 145, 154, 163, 172, 181, 190})},
        {"vertical ramp clamped at both ends", 2, 4, kFull,
         [](Canvas &c) { c.drawLine(1, -4, 1, 7, red(0), red(110)); },
         PixelMap{{{1, 0}, red(40)}, {{1, 1}, red(47)}, {{1, 2}, red(55)}, {{1, 3}, red(62)}}},
        {"clipped diagonal ramp", 24, 24, kFull,
         [](Canvas &c) { c.drawLine(-5, -3, 30, 12, red(0), red(250)); },
         [] {
             // A' = 50, B' = 200, 22 pixels: inc = trunc(150 / 22 * 4096) = 27927.
             PixelMap m;
             // Colours advance in fixed point with 12 fraction bits and are cut down on output.
             // For k = 1, (204800 + 27927) >> 12 is 56; for the last pixel, k = 21, it is 193,
             // short of the end colour 200.
             for (size_t k = 0; k < kClippedDiagonal.size(); ++k)
                 m[kClippedDiagonal[k]] = red(int((50 * 4096 + int64_t(k) * 27927) >> 12));
             return m;
         }()},
        {"replace writes interpolated alpha", 8, 1, kFull,
         [](Canvas &c) {
             // Alpha is interpolated like the other channels, in steps of 200 / 4 = 50, and
             // BM_REPLACE stores it.
             c.drawLine(0, 0, 3, 0, RGBA{9, 9, 9, 0}, RGBA{9, 9, 9, 200});
         },
         PixelMap{{{0, 0}, {9, 9, 9, 0}},
                  {{1, 0}, {9, 9, 9, 50}},
                  {{2, 0}, {9, 9, 9, 100}},
                  {{3, 0}, {9, 9, 9, 150}}}},
        {"alpha blending keeps destination alpha", 8, 1, kFull,
         [](Canvas &c) {
             // This pixel gets an alpha unlike the background's 8, so the check shows that each
             // pixel keeps its own alpha.
             c.getPixels()[0].alpha = 17;
             // Source alpha steps by (128 - 255) / 2, so the second pixel blends at 191.5 cut to
             // 191. Red then moves from 5 by 250 * 191 / 255, about 187, to 192.
             c.drawLine(0, 0, 1, 0, RGBA{255, 255, 255, 255}, RGBA{255, 255, 255, 128});
         },
         // The second pixel's source alpha is interpolated to 191.
         PixelMap{{{0, 0}, {255, 255, 255, 17}}, {{1, 0}, {192, 192, 193, 8}}}, BM_ALPHA},
    });
}

// Both corners of a rectangle are drawn, so equal corners still mean one column or row. Many cases
// put an edge exactly on the scissor's first or last line, where a strict comparison in place of
// an inclusive one would lose a visible column or row.
TEST(DrawRect, Table) {
    runCases({
        {"one colour", 10, 10, kFull,
         [](Canvas &c) {
             c.drawRect({2, 3, 4, 5}, kWhite);
         },
         block(2, 3, 4, 5, kWhite)},
        {"width 1 at the scissor's first column draws that column", 10, 10, kFull,
         [](Canvas &c) { c.drawRect(RectFromSize(0, 0, 1, 10), kWhite); },
         block(0, 0, 0, 9, kWhite)},
        {"1 x 1 at the scissor's first column", 8, 8, kFull,
         [](Canvas &c) { c.drawRect(RectFromSize(0, 3, 1, 1), kWhite); },
         block(0, 3, 0, 3, kWhite)},
        {"2 x 1 at the corner", 8, 8, kFull,
         [](Canvas &c) { c.drawRect(RectFromSize(0, 0, 2, 1), kWhite); },
         block(0, 0, 1, 0, kWhite)},
        {"a canvas one pixel wide", 1, 4, kFull,
         [](Canvas &c) {
             // Clamping brings both corners to column 0, and x1 == x2 must still count as one
             // column to draw.
             c.drawRect({-5, 1, 5, 2}, kWhite);
         },
         block(0, 1, 0, 2, kWhite)},
        {"last column on the scissor's first column", 8, 8, Rect{3, 0, 7, 7},
         [](Canvas &c) {
             // The right edge meets the scissor's first column, 3, so exactly that column is left.
             c.drawRect({0, 2, 3, 4}, kWhite);
         },
         block(3, 2, 3, 4, kWhite)},
        {"just left of the scissor draws nothing",
         8,
         8,
         Rect{3, 0, 7, 7},
         [](Canvas &c) {
             // One column less than the case above: the right edge, 2, stops before column 3.
             c.drawRect({0, 2, 2, 4}, kWhite);
         },
         {}},

        {"width 2 draws two columns", 10, 10, kFull,
         [](Canvas &c) { c.drawRect(RectFromSize(0, 0, 2, 10), kWhite); },
         block(0, 0, 1, 9, kWhite)},
        {"first row on the scissor's last row draws that row", 10, 10, kFull,
         [](Canvas &c) {
             // Only row 9 is inside; y2 = 12 is clamped to it.
             c.drawRect({0, 9, 9, 12}, kWhite);
         },
         block(0, 9, 9, 9, kWhite)},
        {"width 0 draws nothing",
         10,
         10,
         kFull,
         [](Canvas &c) { c.drawRect(RectFromSize(3, 3, 0, 4), kWhite); },
         {}},
        {"reversed draws nothing",
         10,
         10,
         kFull,
         [](Canvas &c) {
             // Reversed corners are not swapped: x2 = 2 lies before x1 = 5, so the rectangle is
             // empty.
             c.drawRect({5, 5, 2, 8}, kWhite);
         },
         {}},
        {"clipped to the scissor", 10, 10, Rect{2, 2, 6, 6},
         [](Canvas &c) {
             // Only the sides that stick out are moved: y1 = 4 is already inside and stays, while
             // the other three come from the scissor.
             c.drawRect({-100, 4, 100, 100}, kWhite);
         },
         block(2, 4, 6, 6, kWhite)},
        {"inverted scissor draws nothing",
         10,
         10,
         Rect{6, 2, 2, 6},
         [](Canvas &c) {
             // Both the one-colour and the four-colour call must find nothing to draw here.
             c.drawRect({0, 0, 9, 9}, kWhite);
             c.drawRect({0, 0, 9, 9}, kRed, kWhite, kBlue, kWhite);
         },
         {}},
        {"extreme corners", 10, 10, kFull,
         [](Canvas &c) {
             // The rectangle is 2^32 columns wide, too many for an int, so the corners have to be
             // clamped before a size is taken.
             c.drawRect({-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}, kWhite);
         },
         block(0, 0, 9, 9, kWhite)},
        {"four colours 2 x 1", 10, 10, kFull,
         [](Canvas &c) {
             // Colours go clockwise from the top-left corner. As with lines, the step divides by
             // the pixel count: 200 / 2 = 100, so the right-hand colour itself is not reached.
             c.drawRect({3, 4, 4, 4}, red(0), red(200), red(200), red(0));
         },
         reds(4, {0, 100}, 3)},
        {"four colours down the rows", 10, 10, kFull,
         [](Canvas &c) {
             // The same rule holds downwards: four rows step by 100 / 4 = 25 and stop at 75.
             c.drawRect({1, 1, 1, 4}, red(0), red(0), red(100), red(100));
         },
         PixelMap{{{1, 1}, red(0)}, {{1, 2}, red(25)}, {{1, 3}, red(50)}, {{1, 4}, red(75)}}},
        // Left clip t = 0.5: TL' = 100, then two pixels stepping (200 - 100) / 2.
        {"four colours left clip", 10, 10, kFull,
         [](Canvas &c) {
             c.drawRect({-2, 2, 1, 3}, red(0), red(200), red(200), red(0));
         },
         merged(reds(2, {100, 150}), reds(3, {100, 150}))},
        // Right clip t = 1 / 4: TR' = lerp(200, 0, 0.25) = 150 over three pixels.
        {"four colours right clip", 10, 10, Rect{0, 0, 9, 9},
         [](Canvas &c) {
             // Column 10 is the one column of four that is cut off, hence 1 / 4; the remaining
             // three step by 150 / 3 = 50.
             c.drawRect({7, 5, 10, 6}, red(0), red(200), red(200), red(0));
         },
         merged(reds(5, {0, 50, 100}, 7), reds(6, {0, 50, 100}, 7))},
        {"four colours top clip", 10, 10, Rect{0, 2, 9, 9},
         [](Canvas &c) {
             // Rows 0 and 1 of four are cut, so the top colour moves halfway to 100, and the two
             // visible rows step by (200 - 100) / 2 = 50.
             c.drawRect({4, 0, 4, 3}, red(0), red(0), red(200), red(200));
         },
         PixelMap{{{4, 2}, red(100)}, {{4, 3}, red(150)}}},
    });
}

TEST(DrawCircle, Table) {
    // The centre (8, 8) is the corner where four pixels meet, so a circle of radius r covers
    // columns 8 - r to 8 + r - 1: 5 to 10 here. That makes every row and the whole shape
    // symmetrical with an even width.
    const PixelMap filled3 = rowsOf(
        {{5, {7, 8}}, {6, {6, 9}}, {7, {5, 10}}, {8, {5, 10}}, {9, {6, 9}}, {10, {7, 8}}}, kWhite);
    // In the huge cases the top row is the centre's y minus the radius, 32 + 2^30 - 2^30 = 32.
    // Over the canvas width the rim drops by far less than a pixel, so the outline is one straight
    // row. With the centre on the canvas instead, the rim is about 2^30 pixels away: a filled
    // circle covers everything and an outline touches nothing.
    runCases({
        {"filled radius 3", 16, 16, kFull, [](Canvas &c) { c.drawCircle(8, 8, 3, true, kWhite); },
         filled3},
        {"filled radius 1 is a 2 x 2 block", 16, 16, kFull,
         [](Canvas &c) { c.drawCircle(8, 8, 1, true, kWhite); }, block(7, 7, 8, 8, kWhite)},
        {"outline radius 1 is a 2 x 2 block", 16, 16, kFull,
         [](Canvas &c) { c.drawCircle(8, 8, 1, false, kWhite); }, block(7, 7, 8, 8, kWhite)},
        {"outline radius 2", 16, 16, kFull, [](Canvas &c) { c.drawCircle(8, 8, 2, false, kWhite); },
         allOf(std::vector<Point>{{7, 6}, {8, 6}, {7, 9}, {8, 9}, {6, 7}, {9, 7}, {6, 8}, {9, 8}},
               kWhite)},
        {"filled and clipped by the scissor", 16, 16, Rect{0, 0, 7, 7},
         [](Canvas &c) { c.drawCircle(8, 8, 3, true, kWhite); },
         rowsOf({{5, {7, 7}}, {6, {6, 7}}, {7, {5, 7}}}, kWhite)},
        {"filled past the canvas corner", 16, 16, kFull,
         [](Canvas &c) { c.drawCircle(0, 0, 3, true, kWhite); },
         rowsOf({{0, {0, 2}}, {1, {0, 1}}, {2, {0, 0}}}, kWhite)},
        {"outline clipped", 16, 16, Rect{8, 0, 15, 15},
         [](Canvas &c) { c.drawCircle(8, 8, 2, false, kWhite); },
         allOf(std::vector<Point>{{8, 6}, {8, 9}, {9, 7}, {9, 8}}, kWhite)},
        // Radius 2^30: the rim crosses the canvas at row 32, nearly straight; only the steps
        // near the canvas rows are walked.
        {"huge filled circle whose top crosses the canvas", 64, 64, kFull,
         [](Canvas &c) { c.drawCircle(32, 32 + (1 << 30), 1 << 30, true, kWhite); },
         block(0, 32, 63, 63, kWhite)},
        {"huge outline whose top crosses the canvas", 64, 64, kFull,
         [](Canvas &c) { c.drawCircle(32, 32 + (1 << 30), 1 << 30, false, kWhite); },
         block(0, 32, 63, 32, kWhite)},
        {"huge filled circle over the whole canvas", 64, 64, kFull,
         [](Canvas &c) { c.drawCircle(10, 20, 1 << 30, true, kWhite); },
         block(0, 0, 63, 63, kWhite)},
        {"huge outline around the canvas draws nothing",
         64,
         64,
         kFull,
         [](Canvas &c) { c.drawCircle(10, 20, 1 << 30, false, kWhite); },
         {}},
        {"radius 0 and negative draw nothing",
         16,
         16,
         kFull,
         [](Canvas &c) {
             // A radius below 1 is empty for the filled, outline and two-colour forms alike.
             c.drawCircle(8, 8, 0, true, kWhite);
             c.drawCircle(8, 8, -4, false, kWhite);
             c.drawCircle(8, 8, -4, true, kRed, kBlue);
         },
         {}},
        {"outside the scissor draws nothing",
         16,
         16,
         Rect{0, 0, 4, 4},
         [](Canvas &c) {
             // This circle starts at column 10 - 5 = 5, just past the scissor's last column, 4.
             c.drawCircle(10, 10, 5, true, kWhite);
             // This one covers columns -2 and -1, ending just before column 0.
             c.drawCircle(-1, 2, 1, true, kRed, kBlue);
         },
         {}},
        {"inverted scissor draws nothing",
         16,
         16,
         Rect{9, 9, 3, 3},
         [](Canvas &c) {
             // The circle covers columns 3 to 12, so it would show up if the scissor's corners
             // were put in order instead of being taken as empty.
             c.drawCircle(8, 8, 5, true, kWhite);
             c.drawCircle(8, 8, 5, false, kWhite);
             c.drawCircle(8, 8, 5, true, kRed, kBlue);
         },
         {}},
        {"two colours fill even without the flag", 16, 16, kFull,
         [](Canvas &c) { c.drawCircle(8, 8, 1, false, kRed, kBlue); },
         // i = k = 1: dist = sqrt 2 is past the radius, so the rim colour.
         block(7, 7, 8, 8, kBlue)},
    });
}

// Pixels are measured from the centre as 1, 2, 3 outwards on each axis. Column 10 in row 8 has the
// distance sqrt(9 + 1) = 3.16, past the radius 3, so it gets the plain rim colour; the four middle
// pixels at sqrt 2 get a mix.
TEST(DrawCircle, GradientRadius3) {
    CanvasPtr c = makeCanvas(16, 16, kBg);
    c->setBlendMode(BM_REPLACE);
    c->drawCircle(8, 8, 3, false, kRed, kBlue);
    const RGBA inner{188, 0, 66, 255};
    for (Point p : std::vector<Point>{{7, 7}, {8, 7}, {7, 8}, {8, 8}})
        EXPECT_EQ(pixel(*c, p.first, p.second), inner) << p.first << "," << p.second;
    for (Point p : std::vector<Point>{{5, 7}, {10, 7}, {5, 8}, {10, 8}})
        EXPECT_EQ(pixel(*c, p.first, p.second), kBlue) << p.first << "," << p.second;
    CanvasPtr f = makeCanvas(16, 16, kBg);
    // This canvas keeps alpha blending, which is enough because only the positions of changed
    // pixels are compared below, not their colours.
    f->drawCircle(8, 8, 3, true, kWhite);
    std::vector<Point> gradient, filled;
    for (auto &[p, colour] : changedPixels(*c, kBg))
        gradient.push_back(p);
    for (auto &[p, colour] : changedPixels(*f, kBg))
        filled.push_back(p);
    // Both lists come from maps sorted by point, so they can be compared directly without sorting.
    EXPECT_EQ(gradient, filled);
}

// Painting with ADD of a colour whose red is 1 counts how often each pixel was painted.
PixelMap paintCounts(int radius, bool fill, RGBA col1, RGBA col2) {
    // The centre is at radius + 2 and the circle covers columns 2 to 2 * radius + 1, which leaves
    // a margin of two pixels on each side, so nothing is clipped.
    const int size = 2 * radius + 4;
    // Counting starts from zero in every channel, so a pixel painted once reads red 1 and one
    // painted twice reads red 2.
    CanvasPtr c = makeCanvas(size, size, RGBA{0, 0, 0, 0});
    c->setBlendMode(BM_ADD);
    c->drawCircle(size / 2, size / 2, radius, fill, col1, col2);
    return changedPixels(*c, RGBA{0, 0, 0, 0});
}

// Painting a pixel twice is invisible with BM_REPLACE but wrong for blending modes, where the
// colour would be applied twice. Each radius from 1 to 100 is checked because overlaps depend on
// how the rows and octants happen to meet.
TEST(DrawCircle, GradientCoversTheFilledCircleOncePerPixel) {
    const RGBA once{1, 0, 0, 0};
    for (int r = 1; r <= 100; ++r) {
        SCOPED_TRACE(testing::Message() << "radius " << r);
        const PixelMap filled = paintCounts(r, true, once, once);
        // The end colours differ only in alpha, so the interpolated red stays 1 and still works as
        // a counter. Equality with the filled result also requires BM_ADD to leave the destination
        // alpha at 0.
        const PixelMap gradient = paintCounts(r, true, once, RGBA{1, 0, 0, 255});
        for (const auto &[p, c] : filled)
            ASSERT_EQ(c, once);
        ASSERT_EQ(gradient, filled);
        // The outline is checked for double painting and for staying within the filled circle;
        // which of those pixels it takes is covered by the table above.
        const PixelMap outline = paintCounts(r, false, once, once);
        for (const auto &[p, c] : outline) {
            ASSERT_EQ(c, once);
            ASSERT_TRUE(filled.count(p));
        }
    }
}

TEST(DrawImage, Table) {
    // Image pixel (x, y) holds (x * 10 + 1, y * 10 + 1, 99, 255).
    static const CanvasPtr image = [] {
        // The image is static, so the drawing lambdas can use it without capturing it. Its pixels
        // encode their own position, which makes a wrong source offset visible.
        CanvasPtr i = makeCanvas(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                pixel(*i, x, y) = RGBA{uint8_t(x * 10 + 1), uint8_t(y * 10 + 1), 99, 255};
        return i;
    }();
    // Builds the expected result of copying a w x h block whose top-left source pixel is (sx, sy)
    // to (dx, dy). For clipped cases the arguments describe what remains: drawing at (-2, -1)
    // loses two columns and one row, so the source starts at (2, 1) and 2 x 3 pixels are left.
    auto imagePixels = [](int dx, int dy, int sx, int sy, int w, int h) {
        PixelMap m;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m[{dx + x, dy + y}] = pixel(*image, sx + x, sy + y);
        return m;
    };
    runCases({
        {"whole image", 16, 16, kFull, [](Canvas &c) { c.drawImage(*image, 3, 5); },
         imagePixels(3, 5, 0, 0, 4, 4)},
        {"far outside changes nothing",
         16,
         16,
         kFull,
         [](Canvas &c) { c.drawImage(*image, 100, 100); },
         {}},
        {"clipped at the top-left corner", 16, 16, kFull,
         [](Canvas &c) { c.drawImage(*image, -2, -1); }, imagePixels(0, 0, 2, 1, 2, 3)},
        {"clipped by the scissor", 16, 16, Rect{4, 4, 5, 15},
         [](Canvas &c) { c.drawImage(*image, 3, 3); }, imagePixels(4, 4, 1, 1, 2, 3)},
        {"sub image", 16, 16, kFull,
         [](Canvas &c) {
             // The section's corners are inclusive, so {1, 2, 2, 3} is a 2 x 2 block.
             c.drawSubImage(*image, {1, 2, 2, 3}, 0, 0);
         },
         imagePixels(0, 0, 1, 2, 2, 2)},
        {"sub image clipped", 16, 16, kFull,
         [](Canvas &c) {
             // The 3 x 3 section loses its top row, at y = -1, and its last column, at x = 16, so
             // the copy begins at source pixel (1, 2).
             c.drawSubImage(*image, {1, 1, 3, 3}, 14, -1);
         },
         imagePixels(14, 0, 1, 2, 2, 2)},
        {"sub image past the right edge draws nothing",
         16,
         16,
         kFull,
         [](Canvas &c) {
             // The image's last column is 3. A section reaching beyond it is refused as a whole,
             // unlike cloneSection(), which clips.
             c.drawSubImage(*image, {2, 0, 4, 1}, 0, 0);
         },
         {}},
        {"reversed or negative sections draw nothing",
         16,
         16,
         kFull,
         [](Canvas &c) {
             // Reversed in x, reversed in y, then negative in x and in y: each one alone is enough
             // to refuse the section.
             c.drawSubImage(*image, {2, 0, 1, 1}, 0, 0);
             c.drawSubImage(*image, {0, 2, 1, 1}, 0, 0);
             c.drawSubImage(*image, {-1, 0, 1, 1}, 0, 0);
             c.drawSubImage(*image, {0, -1, 1, 1}, 0, 0);
         },
         {}},
        {"inverted scissor draws nothing",
         16,
         16,
         Rect{10, 10, 0, 0},
         [](Canvas &c) {
             c.drawImage(*image, 0, 0);
             c.drawSubImage(*image, {0, 0, 1, 1}, 0, 0);
         },
         {}},
        {"extreme positions",
         16,
         16,
         kFull,
         [](Canvas &c) {
             // Adding the image width to these positions leaves the range of int. In the third
             // call the last column would be 2147483647 - 2 + 3, one past the maximum, and a sum
             // that wrapped to a negative number could pass the clipping test.
             c.drawImage(*image, 2147483647, 0);
             c.drawImage(*image, -2147483647 - 1, -2147483647 - 1);
             c.drawImage(*image, 2147483647 - 2, 2147483647 - 2);
         },
         {}},
    });
}

// An opaque source replaces the colour completely, yet the destination keeps its alpha of 77 under
// BM_ALPHA. The same image under BM_REPLACE does overwrite it with 255.
TEST(DrawImage, AlphaBlendingNeverChangesDestinationAlpha) {
    CanvasPtr c = makeCanvas(8, 1, RGBA{10, 20, 30, 77});
    CanvasPtr image = makeCanvas(8, 1, RGBA{250, 250, 250, 255});
    c->setBlendMode(BM_ALPHA);
    c->drawImage(*image, 0, 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(pixel(*c, x, 0), (RGBA{250, 250, 250, 77}));
    c->setBlendMode(BM_REPLACE);
    c->drawImage(*image, 0, 0);
    EXPECT_EQ(pixel(*c, 3, 0), (RGBA{250, 250, 250, 255}));
}

// The reference copy, pixel by pixel in row order, reading the source as it is at that moment.
void referenceSelfCopy(Canvas &c, int x, int y) {
    // The loop bounds are the overlap of the scissor and the shifted image, which also keeps dx -
    // x and dy - y inside the source. With x = -20, width 37 and columns 1 to 35 allowed, dx runs
    // from 1 to 16 and reads columns 21 to 36.
    const Rect sc = c.getScissor();
    for (int dy = std::max(y, sc.y1); dy <= std::min(y + c.getHeight() - 1, sc.y2); ++dy)
        for (int dx = std::max(x, sc.x1); dx <= std::min(x + c.getWidth() - 1, sc.x2); ++dx)
            Canvas::blendPixel(pixel(c, dx, dy), pixel(c, dx - x, dy - y), c.getBlendMode());
}

TEST(DrawImage, OntoItselfSeesPixelsAlreadyWritten) {
    CanvasPtr c = makeCanvas(6, 1);
    for (int x = 0; x < 6; ++x)
        pixel(*c, x, 0) = red(x + 1);
    c->setBlendMode(BM_REPLACE);
    c->drawImage(*c, 1, 0); // each pixel copies its freshly written left neighbour
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(pixel(*c, x, 0), red(1));
    // The first copy turned all six pixels into red(1), so the ramp has to be restored.
    for (int x = 0; x < 6; ++x)
        pixel(*c, x, 0) = red(x + 1);
    c->drawImage(*c, -1, 0); // reads ahead of the writes: a plain shift
    // Column 5 has no source pixel to its right and keeps its own 6. No pixel equals kBg, so the
    // map holds the complete row.
    EXPECT_EQ(changedPixels(*c, kBg), (reds(0, {2, 3, 4, 5, 6, 6})));
}

// When source and destination overlap, the result depends on the order of reads and writes. A
// faster path that handles several pixels at once must still give what the one-by-one reference
// gives, for shifts in both directions and in every blend mode.
TEST(DrawImage, OntoItselfMatchesThePixelOrderForEveryShiftAndMode) {
    for (int mode = 0; mode < kBlendModeCount; ++mode)
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -20; dx <= 20; ++dx) {
                CanvasPtr a = makeCanvas(37, 9), b = makeCanvas(37, 9);
                // Both canvases get the same pattern, with all four channels varying from pixel to
                // pixel, so a read from the wrong place is unlikely to match by chance.
                for (int i = 0; i < 37 * 9; ++i)
                    a->getPixels()[i] = b->getPixels()[i] =
                        RGBA{uint8_t(i * 7), uint8_t(i * 13 + 5), uint8_t(i * 3), uint8_t(i * 11)};
                for (Canvas *c : {a.get(), b.get()}) {
                    c->setBlendMode(mode);
                    // A one-pixel border stays outside the scissor, and the final comparison
                    // covers it too, so a write beyond the clipped area fails the test.
                    c->setScissor({1, 1, 35, 7});
                }
                a->drawImage(*a, dx, dy);
                referenceSelfCopy(*b, dx, dy);
                ASSERT_TRUE(std::equal(a->getPixels(), a->getPixels() + 37 * 9, b->getPixels()))
                    << "mode " << mode << " shift " << dx << "," << dy;
            }
}

} // namespace
} // namespace tovrak::test
