#include "video/frame_limit.h"

#include "replay/tape.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

namespace tovrak::video {

namespace {

// Sleeping overshoots by up to a few tenths of a millisecond: the last stretch is spun.
constexpr double kSpinSeconds = 0.0004;

struct FrameLimit {
    int fps = 0;
    uint64_t planned = 0; // the next swap's place; 0 before the first capped swap
    double remainder = 0; // the fraction of a tick each step leaves, carried along
};

FrameLimit g_limit;

// One step of the timeline in whole ticks; the fractions add up so the average stays exact.
uint64_t NextStep(FrameLimit &limit) {
    const double exact =
        static_cast<double>(SDL_GetPerformanceFrequency()) / limit.fps + limit.remainder;
    const uint64_t whole = static_cast<uint64_t>(exact);
    limit.remainder = exact - static_cast<double>(whole);
    return whole;
}

void WaitUntil(uint64_t deadline) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const uint64_t spin = static_cast<uint64_t>(kSpinSeconds * frequency);
    for (uint64_t now = SDL_GetPerformanceCounter(); now + spin < deadline;
         now = SDL_GetPerformanceCounter())
        std::this_thread::sleep_for(
            std::chrono::duration<double>(static_cast<double>(deadline - now - spin) / frequency));
    while (SDL_GetPerformanceCounter() < deadline) {
    }
}

} // namespace

FrameSlot PlaceFrame(uint64_t planned, uint64_t now, uint64_t step) {
    if (planned == 0 || now > planned + step) return {now, now + step};
    return {planned, planned + step};
}

bool SetFrameRateLimit(int fps) {
    if (fps < 0) return false;
    if (fps != g_limit.fps) g_limit = FrameLimit{fps};
    return true;
}

int GetFrameRateLimit() {
    return g_limit.fps;
}

void WaitForFrameSlot() {
    if (g_limit.fps == 0 || replay::IsReplaying()) return;
    const uint64_t now = SDL_GetPerformanceCounter();
    const FrameSlot slot = PlaceFrame(g_limit.planned, now, NextStep(g_limit));
    if (slot.start > now) WaitUntil(slot.start);
    g_limit.planned = slot.next;
}

} // namespace tovrak::video
