// Throughput of the canvas hot paths at 1920 x 1080, in Mpixel/s and as a fraction of a
// memcpy of the same buffer measured in the same run (the "vs_memcpy" column).
#include "core/blob.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/span.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace tovrak {
namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int64_t kPixels = int64_t(kW) * kH;

// Looked up with the same benchmark argument, 0 to 4, that goes to setBlendMode, so the order here
// must follow the mode numbers.
const char *const kModeNames[] = {"replace", "alpha", "add", "subtract", "multiply"};

// Canvases are reference counted, so the smart pointer gives up its reference with drop() and does
// not delete.
struct Drop {
    void operator()(IRefCounted *o) const { o->drop(); }
};
using CanvasPtr = std::unique_ptr<Canvas, Drop>;

// Every channel wraps at 256 and alpha varies too, so blending meets the whole range of opacities.
// Pixel (300, 10) becomes red 44, green 10, blue 38, alpha 54.
CanvasPtr patterned(int w, int h) {
    CanvasPtr c(Canvas::create(w, h));
    RGBA *p = c->getPixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * w + x] = RGBA{uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(x + y)};
    return c;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Nobody reads the copied pixels, so the two benchmark calls keep the compiler from removing the
// copy. The target must be at least as large as the source.
void copyFrame(std::vector<RGBA> &to, const std::vector<RGBA> &from) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(RGBA));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
}

// Pixels per second of this run's memcpy benchmark, or of a quick measurement when that
// benchmark was filtered out.
double gMemcpyRate = 0;

double memcpyRate() {
    if (gMemcpyRate > 0) return gMemcpyRate;
    // Both buffers are written before the clock starts, which keeps the cost of first touching
    // their pages out of the rate. The result is cached, so this runs once at most unless the rate
    // is reset.
    std::vector<RGBA> a(kPixels, RGBA{1, 1, 1, 1}), b(kPixels, RGBA{2, 2, 2, 2});
    const int runs = 50;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        copyFrame(b, a);
    gMemcpyRate = double(kPixels) * runs / seconds(t0);
    return gMemcpyRate;
}

// Runs body once per iteration; reports Mpixel/s and the ratio to memcpy.
template <typename Body> double measure(benchmark::State &state, int64_t pixels, Body body) {
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    // 100 iterations over 2,073,600 pixels in 0.1 s give 2073.6 Mpixel/s. The rate is fixed before
    // memcpyRate is called, so a fallback measurement there does not count against the body. A
    // caller passing 0 pixels gets 0 in both columns.
    const double rate = double(pixels) * double(state.iterations()) / seconds(t0);
    state.counters["Mpix_per_s"] = rate / 1e6;
    state.counters["vs_memcpy"] = rate / memcpyRate();
    return rate;
}

void BM_Memcpy(benchmark::State &state) {
    std::vector<RGBA> a(kPixels, RGBA{1, 1, 1, 1}), b(kPixels, RGBA{2, 2, 2, 2});
    // With the rate cleared, measure takes the quick measurement for its ratio. Both are then
    // replaced, the rate by this run's own and the ratio by 1. The library may call this function
    // several times with growing iteration counts, and the last call's rate stays.
    gMemcpyRate = 0;
    gMemcpyRate = measure(state, kPixels, [&] { copyFrame(b, a); });
    state.counters["vs_memcpy"] = 1.0;
}
// Registered ahead of the others, so that its rate is there when they divide by it.
BENCHMARK(BM_Memcpy);

void BM_Fill(benchmark::State &state) {
    CanvasPtr c(Canvas::create(kW, kH));
    measure(state, kPixels, [&] { c->fill(RGBA{1, 2, 3, 4}); });
}
BENCHMARK(BM_Fill);

void BM_RectOneColour(benchmark::State &state) {
    CanvasPtr c = patterned(kW, kH);
    c->setBlendMode(int(state.range(0)));
    state.SetLabel(kModeNames[state.range(0)]);
    // The pixel count takes both corners as part of the rectangle, hence kW - 1 and kH - 1. The
    // canvas is not restored between iterations, so each one blends over the result of the last.
    measure(state, kPixels, [&] { c->drawRect({0, 0, kW - 1, kH - 1}, RGBA{200, 100, 50, 128}); });
}
BENCHMARK(BM_RectOneColour)->DenseRange(0, 4);

void BM_RectFourColours(benchmark::State &state) {
    CanvasPtr c = patterned(kW, kH);
    c->setBlendMode(BM_ALPHA);
    measure(state, kPixels, [&] {
        c->drawRect({0, 0, kW - 1, kH - 1}, RGBA{255, 0, 0, 255}, RGBA{0, 255, 0, 128},
                    RGBA{0, 0, 255, 0}, RGBA{9, 9, 9, 200});
    });
}
BENCHMARK(BM_RectFourColours);

void BM_ImageCopy(benchmark::State &state) {
    CanvasPtr c = patterned(kW, kH);
    CanvasPtr image = patterned(kW, kH);
    // Without the flip, source and target would hold the same pixels at the start.
    image->flipHorizontally();
    c->setBlendMode(int(state.range(0)));
    state.SetLabel(kModeNames[state.range(0)]);
    measure(state, kPixels, [&] { c->drawImage(*image, 0, 0); });
}
BENCHMARK(BM_ImageCopy)->DenseRange(0, 4);

void BM_Lines(benchmark::State &state) {
    CanvasPtr c = patterned(kW, kH);
    const bool twoColours = state.range(0) != 0;
    state.SetLabel(twoColours ? "two colours" : "one colour");
    struct Line {
        int x1, y1, x2, y2;
    };
    // The fixed seed gives the same thousand lines in every run, so results can be compared.
    std::mt19937 rng(1);
    std::vector<Line> lines(1000);
    int64_t pixels = 0;
    for (Line &l : lines) {
        l = Line{int(rng() % kW), int(rng() % kH), int(rng() % kW), int(rng() % kH)};
        // A line counts one pixel per step along its longer axis, both ends included: (0, 0) to
        // (10, 4) is 11.
        pixels += std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
    }
    const RGBA a{255, 0, 0, 200}, b = twoColours ? RGBA{0, 0, 255, 100} : a;
    measure(state, pixels, [&] {
        for (const Line &l : lines)
            c->drawLine(l.x1, l.y1, l.x2, l.y2, a, b);
    });
}
BENCHMARK(BM_Lines)->Arg(0)->Arg(1);

// Radius 500 in the middle of the canvas; pixel counts are the circle's area or rim.
void BM_Circle(benchmark::State &state) {
    CanvasPtr c = patterned(kW, kH);
    const int kind = int(state.range(0));
    const char *labels[] = {"filled", "outline", "gradient"};
    state.SetLabel(labels[kind]);
    const RGBA a{255, 0, 0, 200}, b = kind == 2 ? RGBA{0, 0, 255, 100} : a;
    const int r = 500;
    // The rim is eight arcs of r / sqrt(2) steps, 2828 pixels for r = 500, and the area is
    // 785,397. The circle spans rows 40 to 1040 or so and is not clipped, so these counts need no
    // correction.
    const int64_t pixels = kind == 1 ? int64_t(8 * r * 0.7071) : int64_t(3.14159 * r * r);
    measure(state, pixels, [&] { c->drawCircle(kW / 2, kH / 2, r, kind != 1, a, b); });
}
BENCHMARK(BM_Circle)->DenseRange(0, 2);

// Radius 2^30 with its rim across a 64 x 64 canvas, as a hostile script might ask: the cost
// follows the canvas rows, not the radius.
void BM_HugeCircleSmallCanvas(benchmark::State &state) {
    // The centre lies 2^30 below row 32, which puts the top of the rim in the middle of the
    // canvas. Centre and radius each fit an int, but their sum, 2^31 + 32, does not. Only time is
    // reported, as a pixel count would mean little here.
    CanvasPtr c = patterned(64, 64);
    const int kind = int(state.range(0));
    const char *labels[] = {"filled", "outline", "gradient"};
    state.SetLabel(labels[kind]);
    const RGBA a{255, 0, 0, 200}, b = kind == 2 ? RGBA{0, 0, 255, 100} : a;
    for (auto _ : state)
        c->drawCircle(32, 32 + (1 << 30), 1 << 30, kind != 1, a, b);
}
BENCHMARK(BM_HugeCircleSmallCanvas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A thousand translucent filled circles of mixed sizes, against pixman filling the same rows:
// pixman has no circle, so it gets the rows as boxes worked out before the clock starts.
struct Disc {
    int x, y, r;
};

// The fixed seed hands both circle benchmarks the same list. Radii run from 5 to 100 and centres
// lie on the canvas, so circles near an edge are partly cut off.
std::vector<Disc> discs() {
    std::mt19937 rng(5);
    std::vector<Disc> v;
    for (int i = 0; i < 1000; ++i)
        v.push_back({int(rng() % kW), int(rng() % kH), 5 + int(rng() % 96)});
    return v;
}

void BM_Circles1000(benchmark::State &state) {
    CanvasPtr c = patterned(kW, kH);
    const bool opaque = state.range(0) == 1;
    state.SetLabel(opaque ? "opaque" : "translucent");
    c->setBlendMode(opaque ? BM_REPLACE : BM_ALPHA);
    const std::vector<Disc> d = discs();
    const RGBA colour{255, 0, 0, uint8_t(opaque ? 255 : 200)};
    // A pixel count of 0 leaves the rate columns at 0; compare this benchmark with its pixman peer
    // by time.
    measure(state, 0, [&] {
        for (const Disc &e : d)
            c->drawCircle(e.x, e.y, e.r, true, colour, colour);
    });
}
BENCHMARK(BM_Circles1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Circles1000Pixman(benchmark::State &state) {
    CanvasPtr c = patterned(kW, kH);
    // The image borrows the canvas's pixels without copying them, so c has to outlive it. The last
    // argument is the row stride in bytes.
    pixman_image_t *dst = pixman_image_create_bits(
        PIXMAN_a8b8g8r8, kW, kH, reinterpret_cast<uint32_t *>(c->getPixels()), kW * 4);
    const bool opaque = state.range(0) == 1;
    state.SetLabel(opaque ? "opaque" : "translucent");
    // Multiplying by 257 widens 8 bits to 16, as 255 * 257 = 0xffff. Full red premultiplied by
    // alpha equals alpha, so both channels take the same value.
    const uint16_t a = opaque ? 0xffff : 200 * 257;
    const pixman_color_t colour{a, 0, 0, a}; // premultiplied
    pixman_image_t *solid = pixman_image_create_solid_fill(&colour);
    // each circle as a clip region of its rows, composited in one call
    std::vector<pixman_region32_t> regions;
    for (const Disc &e : discs()) {
        std::vector<pixman_box32_t> boxes;
        for (int64_t v = -e.r; v < e.r; ++v) {
            // the rows of the canvas's own circle, near enough for a peer's workload
            const double dy = double(v) + 0.5;
            // Sampled at the row's middle, so abs(dy) stays below the radius and the root is real.
            // For radius 5 the top row gives sqrt(4.75) + 0.5, cut to 2 and so 4 pixels wide; row
            // 0 gives 5, or 10 pixels.
            const int64_t half = int64_t(std::sqrt(double(e.r) * e.r - dy * dy) + 0.5);
            const int64_t y = e.y + v, x1 = std::max<int64_t>(e.x - half, 0),
                          x2 = std::min<int64_t>(e.x + half, kW);
            // x2 is exclusive. Rows off the canvas and rows left empty by the clamping are
            // dropped, so the boxes stay within the target.
            if (y < 0 || y >= kH || x1 >= x2) continue;
            boxes.push_back({int32_t(x1), int32_t(y), int32_t(x2), int32_t(y + 1)});
        }
        // When the vector grows it copies these structs as they are, box pointer included. That
        // works because the old copies are not finalised; each region is released once, after the
        // measurement.
        regions.emplace_back();
        pixman_region32_init_rects(&regions.back(), boxes.data(), int(boxes.size()));
    }
    measure(state, 0, [&] {
        for (pixman_region32_t &r : regions) {
            // The composite covers the region's bounding box, and the clip set on the target
            // narrows it to the circle's rows.
            const pixman_box32_t *extent = pixman_region32_extents(&r);
            pixman_image_set_clip_region32(dst, &r);
            pixman_image_composite32(opaque ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, solid, nullptr, dst,
                                     0, 0, 0, 0, extent->x1, extent->y1, extent->x2 - extent->x1,
                                     extent->y2 - extent->y1);
        }
    });
    for (pixman_region32_t &r : regions)
        pixman_region32_fini(&r);
    pixman_image_unref(solid);
    pixman_image_unref(dst);
}
BENCHMARK(BM_Circles1000Pixman)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PngSave(benchmark::State &state) {
    CanvasPtr c = patterned(2048, 2048);
    measure(state, 2048 * 2048, [&] {
        // A new blob for each iteration keeps the output from piling up; creating and dropping it
        // is part of the measured time.
        Blob *b = Blob::Create(0);
        benchmark::DoNotOptimize(SaveCanvas(b, c.get()));
        b->drop();
    });
}
BENCHMARK(BM_PngSave)->Unit(benchmark::kMillisecond);

void BM_PngLoad(benchmark::State &state) {
    CanvasPtr c = patterned(2048, 2048);
    Blob *b = Blob::Create(0);
    SaveCanvas(b, c.get());
    measure(state, 2048 * 2048, [&] {
        // Loading begins at the stream's current position, so each iteration has to go back to the
        // start.
        b->seek(0, SEEK_ORIGIN_BEGIN);
        Canvas *loaded = LoadCanvas(b);
        benchmark::DoNotOptimize(loaded);
        // A load can give null. Dropping the canvas inside the body keeps memory from growing with
        // the iteration count.
        if (loaded) loaded->drop();
    });
    b->drop();
}
BENCHMARK(BM_PngLoad)->Unit(benchmark::kMillisecond);

// The peer: the image library's own load from memory and its conversion to RGBA.
void BM_PngLoadLibrary(benchmark::State &state) {
    CanvasPtr c = patterned(2048, 2048);
    Blob *b = Blob::Create(0);
    SaveCanvas(b, c.get());
    measure(state, 2048 * 2048, [&] {
        // The stream reads straight from the blob's buffer, so b is dropped only after the loop.
        // The final 1 lets the library close the stream, and a new one each time needs no
        // rewinding.
        SDL_Surface *s = IMG_Load_RW(SDL_RWFromConstMem(b->getBuffer(), b->getSize()), 1);
        SDL_Surface *rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        benchmark::DoNotOptimize(rgba);
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
    });
    b->drop();
}
BENCHMARK(BM_PngLoadLibrary)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovrak

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // The context is printed when the run starts, so the kernel name must be added before that.
    benchmark::AddCustomContext("span kernels", tovrak::span::bestKernels().name);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
