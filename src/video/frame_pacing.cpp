// Frame pacing: vertical sync, the time between swaps and the frame rate.

#include <SDL2/SDL.h>

#include "video/frame.h"
#include "video/native_window.h"
#include "video/video_internal.h"
#include "replay/tape.h"

namespace tovrak::video {

namespace {

// Past this many swaps in a second the rate is taken over the most recent ones only.
constexpr int kKept = 1024;

// Performance-counter times of the swaps within the last second, oldest first, in a ring.
struct Pacing {
    Uint64 swaps[kKept];
    int first = 0;
    int count = 0;
    float frameTime = 0;

    Uint64 at(int i) const { return swaps[(first + i) % kKept]; }
    Uint64 newest() const { return at(count - 1); }
};

Pacing g_pacing;

} // namespace

bool ApplySwapInterval() {
    VideoState &state = MutableVideoState();
    if (!state.glContext) return false;
    state.swapInterval = SetSwapInterval(state.vsync);
    return state.swapInterval != kNoSwapControl;
}

bool SetVSync(bool on) {
    VideoState &state = MutableVideoState();
    state.vsync = on;
    return ApplySwapInterval();
}

void NoteFrameSwap() {
    Pacing &p = g_pacing;
    const Uint64 now = SDL_GetPerformanceCounter();
    const Uint64 second = SDL_GetPerformanceFrequency();
    if (p.count > 0)
        p.frameTime =
            static_cast<float>(static_cast<double>(now - p.newest()) / static_cast<double>(second));
    if (p.count == kKept) {
        p.first = (p.first + 1) % kKept;
        --p.count;
    }
    p.swaps[(p.first + p.count) % kKept] = now;
    ++p.count;
    while (now - p.at(0) > second) {
        p.first = (p.first + 1) % kKept;
        --p.count;
    }
}

void ResetFramePacing() {
    g_pacing.first = 0;
    g_pacing.count = 0;
    g_pacing.frameTime = 0;
}

float GetFrameTime() {
    return static_cast<float>(replay::TapeFloat("frame-time", g_pacing.frameTime));
}

static float MeasureFPS() {
    const Pacing &p = g_pacing;
    if (p.count < 2) return p.frameTime > 0 ? 1.0f / p.frameTime : 0.0f;
    const double span = static_cast<double>(p.newest() - p.at(0)) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    return span > 0 ? static_cast<float>(static_cast<double>(p.count - 1) / span) : 0.0f;
}

float GetFPS() {
    return static_cast<float>(replay::TapeFloat("fps", MeasureFPS()));
}

} // namespace tovrak::video
