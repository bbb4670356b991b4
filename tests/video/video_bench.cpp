// Frame drawing throughput at 640 x 480 under the running GL: 32 x 32 sprites and rectangles,
// the numbers later batching work is measured against. Run on an X server:
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1024x768x24" video_bench
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "graphics/canvas.h"
#include "video/frame.h"
#include "video/gl.h"
#include "video/texture.h"
#include "video/video.h"

namespace tovrak::video {
namespace {

constexpr int kPerFrame = 1000;
constexpr RGBA kWhite{255, 255, 255, 255};

// Draws a frame of kPerFrame primitives per iteration and waits for GL to finish it, so the
// rate counts rasterisation and not only submission.
template <typename Draw> void RunFrames(benchmark::State &state, Draw draw) {
    for (auto _ : state) {
        for (int i = 0; i < kPerFrame; ++i)
            draw(i);
        glFinish();
        SwapFrame();
    }
    state.SetItemsProcessed(state.iterations() * kPerFrame);
}

void BM_Sprites(benchmark::State &state) {
    std::vector<RGBA> pixels(32 * 32, RGBA{200, 100, 50, 255});
    for (int i = 0; i < 32 * 32; i += 3)
        pixels[i].alpha = 128;
    Texture *sprite = CreateTexture(32, 32, pixels.data());
    RunFrames(state, [&](int i) { DrawImage(*sprite, {(i * 37) % 608, (i * 53) % 448}, kWhite); });
    sprite->drop();
}
BENCHMARK(BM_Sprites)->Unit(benchmark::kMillisecond);

void BM_Rectangles(benchmark::State &state) {
    RGBA colour{20, 200, 120, 160};
    RunFrames(state, [&](int i) {
        int x = (i * 37) % 608, y = (i * 53) % 448;
        DrawRect(Rect{x, y, x + 31, y + 31}, colour, colour, colour, colour);
    });
}
BENCHMARK(BM_Rectangles)->Unit(benchmark::kMillisecond);

void BM_Points(benchmark::State &state) {
    RunFrames(state, [&](int i) { DrawPoint({(i * 37) % 640, (i * 53) % 480}, kWhite); });
}
BENCHMARK(BM_Points)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovrak::video

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "x11", 0);
    tovrak::Log log; // start-up lines are not part of the measurement
    if (!tovrak::video::InitVideo(log) || !tovrak::video::SetWindowMode(640, 480, false)) {
        std::fprintf(stderr, "video_bench: no X display with OpenGL\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tovrak::video::DeinitVideo();
    return 0;
}
