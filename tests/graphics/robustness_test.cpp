// Random drawing calls with random scissors (inverted ones included), absurd coordinates and
// canvases resized or rotated under their scissor. Under AddressSanitizer this proves that no
// primitive reads or writes outside a pixel array; here it also checks that nothing outside
// the scissor changes.
#include "canvas_fixture.h"

#include <climits>
#include <random>
#include <vector>

namespace tovrak::test {
namespace {

class Fuzzer {
  public:
    explicit Fuzzer(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Mostly near the canvas, sometimes far away or at the ends of the int range.
    int coord(int size) {
        switch (below(10)) {
        case 0: return INT_MIN + below(3);
        case 1: return INT_MAX - below(3);
        case 2: return between(-1000000000, 1000000000);
        case 3: return between(-3 * size, 4 * size);
        default: return between(-2, size + 2);
        }
    }

    int radius(int size) {
        switch (below(8)) {
        case 0: return between(-5, 0);
        case 1: return between(size, 20000);
        default: return between(1, size + 3);
        }
    }

    RGBA colour() {
        const uint32_t v = rng_();
        return RGBA{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }

    Rect scissorFor(const Canvas &c) {
        const int w = c.getWidth(), h = c.getHeight();
        return Rect{below(w), below(h), below(w), below(h)};
    }

  private:
    std::mt19937 rng_;
};

// True when every pixel outside the scissor (all of them, for an inverted one) is unchanged.
bool onlyScissorChanged(const Canvas &c, const std::vector<RGBA> &before) {
    const Rect s = c.getScissor();
    for (int y = 0; y < c.getHeight(); ++y)
        for (int x = 0; x < c.getWidth(); ++x)
            if (!containsPoint(s, x, y) &&
                !(pixel(c, x, y) == before[size_t(y) * c.getWidth() + x]))
                return false;
    return true;
}

void randomPrimitive(Fuzzer &f, Canvas &c, const Canvas &other) {
    const int w = c.getWidth(), h = c.getHeight(), size = std::max(w, h);
    const RGBA a = f.colour(), b = f.below(2) ? a : f.colour();
    switch (f.below(9)) {
    case 0: c.drawLine(f.coord(w), f.coord(h), f.coord(w), f.coord(h), a, b); break;
    case 1: { // axis-aligned lines take their own path
        const int x = f.coord(w), y = f.coord(h);
        if (f.below(2))
            c.drawLine(x, y, f.coord(w), y, a, b);
        else
            c.drawLine(x, y, x, f.coord(h), a, b);
        break;
    }
    case 2: c.drawRect({f.coord(w), f.coord(h), f.coord(w), f.coord(h)}, a); break;
    case 3:
        c.drawRect({f.coord(w), f.coord(h), f.coord(w), f.coord(h)}, a, b, f.colour(), f.colour());
        break;
    case 4: c.drawCircle(f.coord(w), f.coord(h), f.radius(size), f.below(2), a, b); break;
    case 5: c.drawImage(other, f.coord(w), f.coord(h)); break;
    case 6: c.drawImage(c, f.between(-w - 2, w + 2), f.between(-h - 2, h + 2)); break;
    case 7: {
        const Canvas &src = f.below(2) ? c : other;
        const int sw = src.getWidth(), sh = src.getHeight();
        c.drawSubImage(src,
                       {f.between(-2, sw + 1), f.between(-2, sh + 1), f.between(-2, sw + 1),
                        f.between(-2, sh + 1)},
                       f.coord(w), f.coord(h));
        break;
    }
    default:
        c.drawCircle(f.between(-2, w + 2), f.between(-2, h + 2), f.between(1, size), f.below(2), a,
                     b);
        break;
    }
}

void reshape(Fuzzer &f, Canvas &c) {
    switch (f.below(5)) {
    case 0: ASSERT_TRUE(c.resize(f.between(1, 40), f.between(1, 40))); break;
    case 1: ASSERT_TRUE(c.rotateCW()); break;
    case 2: ASSERT_TRUE(c.rotateCCW()); break;
    case 3: c.flipHorizontally(); break;
    default: c.flipVertically(); break;
    }
}

TEST(Robustness, RandomDrawingStaysInsideTheScissorAndThePixels) {
    Fuzzer f(20240601);
    for (int round = 0; round < 300; ++round) {
        CanvasPtr c = makeCanvas(f.between(1, 33), f.between(1, 33));
        CanvasPtr other = makeCanvas(f.between(1, 12), f.between(1, 12), f.colour());
        for (int step = 0; step < 60; ++step) {
            switch (f.below(8)) {
            case 0: reshape(f, *c); break; // the scissor may now be clamped
            case 1: c->setBlendMode(f.between(-1, 5)); break;
            case 2: ASSERT_TRUE(c->setScissor(f.scissorFor(*c))); break;
            default: {
                const std::vector<RGBA> before(
                    c->getPixels(), c->getPixels() + size_t(c->getWidth()) * c->getHeight());
                randomPrimitive(f, *c, *other);
                ASSERT_TRUE(onlyScissorChanged(*c, before))
                    << "round " << round << " step " << step;
            }
            }
            const Rect s = c->getScissor();
            ASSERT_TRUE(s.x1 >= 0 && s.x2 >= 0 && s.y1 >= 0 && s.y2 >= 0);
            ASSERT_TRUE(s.x1 < c->getWidth() && s.x2 < c->getWidth() && s.y1 < c->getHeight() &&
                        s.y2 < c->getHeight());
        }
    }
}

// The largest radius a script can ask for must not stall on a small canvas far from the rim.
TEST(Robustness, HugeGradientCircleFinishesWithinTheScissor) {
    CanvasPtr c = makeCanvas(16, 16, RGBA{0, 0, 0, 0});
    c->setBlendMode(BM_ADD);
    c->drawCircle(8, 8, 3000, true, RGBA{1, 0, 0, 0}, RGBA{1, 0, 0, 9});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(pixel(*c, x, y).red, 1) << x << "," << y;
}

} // namespace
} // namespace tovrak::test
