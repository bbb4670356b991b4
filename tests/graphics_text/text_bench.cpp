// Frame text throughput: 10,000 short strings a frame through DrawFrameText, in glyphs per
// second, for the built-in font and (when installed) DejaVu Sans. Measured, never asserted.
// Usage: text_bench [frames] (needs a display; scripts/bench runs it under Xvfb).
#include "graphics/font.h"
#include "graphics/font_layout.h"
#include "text_fixture.h"
#include "video/frame.h"
#include "video/text_draw.h"
#include "video/video.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tovrak;

namespace {

constexpr int kStrings = 10000;

void Run(const char *name, Font &font, int frames) {
    std::vector<std::string> texts;
    long long glyphs = 0;
    for (int i = 0; i < kStrings; ++i) {
        texts.push_back("Score " + std::to_string(i * 7919 % 100000));
        glyphs += static_cast<long long>(texts.back().size());
    }
    video::DrawFrameText(font, 0, 0, "Score 0123456789",
                         RGBA{255, 255, 255, 255}); // warm the atlas
    video::SwapFrame();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < kStrings; ++i)
            video::DrawFrameText(font, (i * 37) % 600, (i * 13) % 460, texts[size_t(i)],
                                 RGBA{255, 255, 255, 255});
        video::SwapFrame();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-16s %9.1f frames/s %12.0f glyphs/s\n", name, frames / seconds,
                double(glyphs) * frames / seconds);
}

} // namespace

int main(int argc, char **argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
    Log log;
    if (!video::InitVideo(log)) {
        std::fprintf(stderr, "text_bench: no video\n");
        return 1;
    }
    {
        text_test::FontPtr builtIn(Font::createDefault(1));
        Run("built-in x1", *builtIn, frames);
        text_test::FontPtr scaled(Font::createDefault(2));
        Run("built-in x2", *scaled, frames);
        if (text_test::FontPtr dejavu = text_test::DejaVu(16))
            Run("DejaVu Sans 16", *dejavu, frames);
    }
    video::DeinitVideo();
    return 0;
}
