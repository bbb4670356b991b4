// A cap on the frame rate: each buffer swap waits for its place on a timeline of 1/fps steps,
// so a loop runs at most fps frames per second whether or not vertical sync holds it back.
#pragma once

#include <cstdint>

namespace tovrak::video {

// 0 (the default) removes the cap; false, with nothing changed, for a negative rate.
bool SetFrameRateLimit(int fps);
int GetFrameRateLimit();

// Waits until the next swap's place on the timeline; SwapFrame calls it before swapping. A
// replay does not wait: its frame times come from the recording.
void WaitForFrameSlot();

// The timeline in performance-counter ticks: where the swap at now may happen and where the
// one after it may. A swap later than a whole step starts the timeline anew from now, so a
// long frame is not made up by a burst of short ones.
struct FrameSlot {
    uint64_t start = 0; // wait until this
    uint64_t next = 0;  // the following swap's place
};
FrameSlot PlaceFrame(uint64_t planned, uint64_t now, uint64_t step);

} // namespace tovrak::video
