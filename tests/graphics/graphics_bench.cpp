// Throughput of the canvas hot paths at 1920 x 1080, in Mpixel/s and as a fraction of a
// memcpy of the same buffer measured in the same run (the "vs_memcpy" column).
#include "core/blob.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/span.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace tovrak {
namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int64_t kPixels = int64_t(kW) * kH;

const char *const kModeNames[] = {"replace", "alpha", "add", "subtract", "multiply"};

struct Drop {
    void operator()(IRefCounted *o) const { o->drop(); }
};
using CanvasPtr = std::unique_ptr<Canvas, Drop>;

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
    const double rate = double(pixels) * double(state.iterations()) / seconds(t0);
    state.counters["Mpix_per_s"] = rate / 1e6;
    state.counters["vs_memcpy"] = rate / memcpyRate();
    return rate;
}

void BM_Memcpy(benchmark::State &state) {
    std::vector<RGBA> a(kPixels, RGBA{1, 1, 1, 1}), b(kPixels, RGBA{2, 2, 2, 2});
    gMemcpyRate = 0;
    gMemcpyRate = measure(state, kPixels, [&] { copyFrame(b, a); });
    state.counters["vs_memcpy"] = 1.0;
}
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
    std::mt19937 rng(1);
    std::vector<Line> lines(1000);
    int64_t pixels = 0;
    for (Line &l : lines) {
        l = Line{int(rng() % kW), int(rng() % kH), int(rng() % kW), int(rng() % kH)};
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
    const int64_t pixels = kind == 1 ? int64_t(8 * r * 0.7071) : int64_t(3.14159 * r * r);
    measure(state, pixels, [&] { c->drawCircle(kW / 2, kH / 2, r, kind != 1, a, b); });
}
BENCHMARK(BM_Circle)->DenseRange(0, 2);

void BM_PngSave(benchmark::State &state) {
    CanvasPtr c = patterned(2048, 2048);
    measure(state, 2048 * 2048, [&] {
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
        b->seek(0, SEEK_ORIGIN_BEGIN);
        Canvas *loaded = LoadCanvas(b);
        benchmark::DoNotOptimize(loaded);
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
    benchmark::AddCustomContext("span kernels", tovrak::span::bestKernels().name);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
