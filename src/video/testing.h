// Test-only switch: makes the running context look less capable than it is, so that the
// power-of-two, missing-subtract and texture-size paths can be exercised on any machine.
// Not a user setting; nothing outside tests calls it.
#pragma once

#include <climits>

namespace tovrak::video {

struct VideoCapabilities {
    bool npotSupported = true;
    bool subtractSupported = true;
    int maxTextureSize = INT_MAX;
};

// Each capability can only be lowered below what the context offers; the defaults restore it.
void ForceVideoCapabilities(const VideoCapabilities &capabilities);

} // namespace tovrak::video

namespace tovrak::video {

// False sends every primitive to GL on its own draw call; the frames must come out the same.
void SetFrameBatching(bool enabled);

} // namespace tovrak::video
