// The five blend operators: exact arithmetic at the boundaries, the same bytes through every
// path that applies them (single pixel, span kernels of each instruction set, primitives).
#include "canvas_fixture.h"
#include "graphics/blend.h"
#include "graphics/span.h"

#include <random>
#include <vector>

namespace tovrak::test {
namespace {

// One pixel blended onto another: src is drawn over dst in the given mode and must give expected,
// alpha byte included.
struct BlendCase {
    int mode;
    RGBA src, dst, expected;
};

// For alpha 128 the weights are 129 and 128: 200 over 0 gives (200 * 129) >> 8 = 100. The two
// weights add up to 257, so white over white reaches at most 255 * 257 = 65535, which still shifts
// down to 255. At alpha 0 the source keeps weight 1, yet 200 over 7 gives (200 + 7 * 256) >> 8 =
// 7, the old value. Multiplying by 255 also changes nothing, as 200 * 256 >> 8 is 200.
const BlendCase kBlendCases[] = {
    // Replace writes all four bytes.
    {BM_REPLACE, {1, 2, 3, 4}, {200, 201, 202, 203}, {1, 2, 3, 4}},
    {BM_REPLACE, {0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}},
    // Alpha: weights a + 1 and 256 - a, shift by 8; destination alpha kept.
    {BM_ALPHA, {200, 100, 0, 128}, {0, 0, 0, 255}, {100, 50, 0, 255}},
    {BM_ALPHA, {200, 100, 50, 255}, {7, 8, 9, 10}, {200, 100, 50, 10}},
    {BM_ALPHA, {200, 100, 50, 0}, {7, 8, 9, 10}, {7, 8, 9, 10}},
    {BM_ALPHA, {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 0, 0}},
    {BM_ALPHA, {255, 255, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 0}},
    {BM_ALPHA, {0, 255, 0, 255}, {255, 0, 255, 77}, {0, 255, 0, 77}},
    {BM_ALPHA, {255, 0, 128, 1}, {0, 255, 128, 3}, {1, 254, 128, 3}},
    {BM_ALPHA, {255, 0, 1, 254}, {0, 255, 255, 3}, {254, 1, 2, 3}},
    {BM_ALPHA, {255, 255, 255, 127}, {255, 255, 255, 3}, {255, 255, 255, 3}},
    // Add saturates at 255; alpha kept.
    {BM_ADD, {200, 10, 0, 0}, {100, 10, 5, 7}, {255, 20, 5, 7}},
    {BM_ADD, {255, 255, 255, 255}, {255, 0, 1, 0}, {255, 255, 255, 0}},
    {BM_ADD, {0, 0, 0, 200}, {1, 2, 3, 100}, {1, 2, 3, 100}},
    // Subtract is destination minus source, clamped at 0.
    {BM_SUBTRACT, {200, 10, 0, 0}, {100, 10, 5, 7}, {0, 0, 5, 7}},
    {BM_SUBTRACT, {1, 254, 255, 255}, {255, 255, 255, 1}, {254, 1, 0, 1}},
    // Multiply: (d * (s + 1)) >> 8.
    {BM_MULTIPLY, {255, 128, 0, 0}, {200, 200, 200, 9}, {200, 100, 0, 9}},
    {BM_MULTIPLY, {255, 255, 0, 255}, {255, 0, 255, 0}, {255, 0, 0, 0}},
    {BM_MULTIPLY, {1, 127, 254, 0}, {255, 255, 255, 255}, {1, 127, 254, 255}},
    // Unknown modes change nothing.
    {5, {1, 2, 3, 4}, {9, 9, 9, 9}, {9, 9, 9, 9}},
    {-1, {1, 2, 3, 4}, {9, 9, 9, 9}, {9, 9, 9, 9}},
};

class BlendArithmetic : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendArithmetic, BlendPixel) {
    const BlendCase &k = GetParam();
    // A copy, because blendPixel writes its result into its first argument and the parameter is
    // const.
    RGBA d = k.dst;
    Canvas::blendPixel(d, k.src, k.mode);
    EXPECT_EQ(d, k.expected);
}

// A one-colour horizontal line runs through the fill kernels, an image copy through the
// copy kernels; both must agree with the single-pixel operator.
TEST_P(BlendArithmetic, ThroughPrimitives) {
    const BlendCase &k = GetParam();
    CanvasPtr line = makeCanvas(40, 1, k.dst);
    line->setBlendMode(k.mode);
    // Both end points are drawn, so 0 to 39 covers all 40 pixels of the canvas.
    line->drawLine(0, 0, 39, 0, k.src);
    CanvasPtr copy = makeCanvas(40, 1, k.dst);
    // The image is filled with the source colour, so each copied pixel meets the same src and dst
    // pair as the line.
    CanvasPtr image = makeCanvas(40, 1, k.src);
    copy->setBlendMode(k.mode);
    copy->drawImage(*image, 0, 0);
    CanvasPtr rect = makeCanvas(40, 3, k.dst);
    rect->setBlendMode(k.mode);
    // The corners are inclusive too. The check below reads row 1, the middle of three, which an
    // outline alone would leave unchanged between its sides.
    rect->drawRect({0, 0, 39, 2}, k.src);
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(pixel(*line, x, 0), k.expected) << "line x " << x;
        EXPECT_EQ(pixel(*copy, x, 0), k.expected) << "copy x " << x;
        EXPECT_EQ(pixel(*rect, x, 1), k.expected) << "rect x " << x;
    }
}

// Each row of the table becomes a parameter of both TEST_P bodies above.
INSTANTIATE_TEST_SUITE_P(Modes, BlendArithmetic, testing::ValuesIn(kBlendCases));

TEST(BlendArithmetic, AlphaWeightsAreExactForEveryAlpha) {
    // Every alpha is tried; the steps of 5 and 3 both divide 255, so source and destination still
    // include 0 and 255.
    for (int a = 0; a < 256; ++a)
        for (int s = 0; s < 256; s += 5)
            for (int d = 0; d < 256; d += 3) {
                RGBA px{uint8_t(d), uint8_t(d), uint8_t(d), 42};
                // The three channels take different sources in one call: red varies, green is 0
                // and leaves only the destination's share, blue is 255 and gives the largest sums.
                // The 42 shows that the destination's alpha is kept and not blended.
                Canvas::blendPixel(px, RGBA{uint8_t(s), 0, 255, uint8_t(a)}, BM_ALPHA);
                ASSERT_EQ(px.red, (s * (a + 1) + d * (256 - a)) >> 8);
                ASSERT_EQ(px.green, (d * (256 - a)) >> 8);
                ASSERT_EQ(px.blue, (255 * (a + 1) + d * (256 - a)) >> 8);
                ASSERT_EQ(px.alpha, 42);
            }
}

// About three values in ten come from the edges list, since rounding and saturation errors show at
// the ends and around 128, which evenly spread bytes would seldom combine.
std::vector<RGBA> randomPixels(std::mt19937 &rng, size_t n) {
    std::vector<RGBA> v(n);
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 9);
    const uint8_t edges[] = {0, 1, 127, 128, 254, 255};
    auto value = [&]() { return pick(rng) < 3 ? edges[byte(rng) % 6] : uint8_t(byte(rng)); };
    for (RGBA &p : v)
        p = RGBA{value(), value(), value(), value()};
    return v;
}

// The SSE2 set is returned by reference and is used in every run; the AVX2 set is a pointer that
// may be null, and is then left out.
std::vector<const span::Kernels *> vectorKernels() {
    std::vector<const span::Kernels *> v{&span::sse2Kernels()};
    if (span::avx2Kernels()) v.push_back(span::avx2Kernels());
    return v;
}

// Lengths around every vector width, at every alignment, in every mode.
TEST(SpanKernels, VectorFillsMatchTheScalarReference) {
    std::mt19937 rng(1);
    // The scalar kernels define the right answer here; the tests above tie the operators
    // themselves to fixed numbers.
    const span::Kernels &ref = span::scalarKernels();
    for (const span::Kernels *k : vectorKernels())
        for (int mode = 0; mode < kBlendModeCount; ++mode)
            for (size_t n = 0; n <= 40; ++n)
                for (size_t offset = 0; offset < 8; ++offset) {
                    // Eight spare pixels leave room for the largest offset, 7. The whole buffers
                    // are compared afterwards, so a write before or after the span fails as well,
                    // and for n = 0 any write does.
                    const std::vector<RGBA> dst = randomPixels(rng, n + 8);
                    const RGBA colour = randomPixels(rng, 1)[0];
                    std::vector<RGBA> a = dst, b = dst;
                    ref.fill[mode](a.data() + offset, n, colour);
                    k->fill[mode](b.data() + offset, n, colour);
                    ASSERT_EQ(a, b) << k->name << " mode " << mode << " n " << n;
                }
}

TEST(SpanKernels, VectorCopiesMatchTheScalarReference) {
    std::mt19937 rng(2);
    const span::Kernels &ref = span::scalarKernels();
    for (const span::Kernels *k : vectorKernels())
        for (int mode = 0; mode < kBlendModeCount; ++mode)
            for (size_t n = 0; n <= 40; ++n)
                for (size_t offset = 0; offset < 8; ++offset) {
                    const std::vector<RGBA> dst = randomPixels(rng, n + 8);
                    const std::vector<RGBA> src = randomPixels(rng, n + 8);
                    std::vector<RGBA> a = dst, b = dst;
                    // The source starts at 7 - offset, so the two alignments run in opposite
                    // directions: 0 with 7, 1 with 6. As 7 is odd they never match, and a kernel
                    // cannot rely on both pointers being aligned together.
                    ref.copy[mode](a.data() + offset, src.data() + 7 - offset, n);
                    k->copy[mode](b.data() + offset, src.data() + 7 - offset, n);
                    ASSERT_EQ(a, b) << k->name << " mode " << mode << " n " << n;
                }
}

TEST(SpanKernels, VectorCopiesMatchOverManyRandomPixels) {
    std::mt19937 rng(3);
    // 65536 pixels for each mode and kernel set, to meet combinations of source and destination
    // bytes that the short spans miss.
    const size_t n = 1 << 16;
    const std::vector<RGBA> dst = randomPixels(rng, n), src = randomPixels(rng, n);
    for (const span::Kernels *k : vectorKernels())
        for (int mode = 0; mode < kBlendModeCount; ++mode) {
            std::vector<RGBA> a = dst, b = dst;
            span::scalarKernels().copy[mode](a.data(), src.data(), n);
            k->copy[mode](b.data(), src.data(), n);
            ASSERT_EQ(a, b) << k->name << " mode " << mode;
        }
}

// Within one buffer the vector kernels are only used where they cannot see a difference.
TEST(SpanKernels, OrderSafeCopiesWithinOneBufferMatchTheScalarReference) {
    std::mt19937 rng(4);
    for (const span::Kernels *k : vectorKernels())
        for (int mode = 0; mode < kBlendModeCount; ++mode)
            for (int shift = -20; shift <= 20; ++shift) {
                const std::vector<RGBA> start = randomPixels(rng, 100);
                std::vector<RGBA> a = start, b = start;
                // The 40 pixels written are 30 to 69, and a shift of up to 20 either way reads
                // from within 10 to 89, so everything stays inside the 100.
                RGBA *dstA = a.data() + 30, *dstB = b.data() + 30;
                // With a shift of -1, a forward copy one pixel at a time reads the pixel it has
                // just written, while a vector load takes several old ones at once. Shifts that
                // copyIsOrderSafe turns down are skipped, and those it allows must give equal
                // bytes.
                if (!span::copyIsOrderSafe(*k, dstB, dstB + shift)) continue;
                span::scalarKernels().copy[mode](dstA, dstA + shift, 40);
                k->copy[mode](dstB, dstB + shift, 40);
                ASSERT_EQ(a, b) << k->name << " mode " << mode << " shift " << shift;
            }
}

} // namespace
} // namespace tovrak::test
