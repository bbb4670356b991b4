// Decoded sound data held whole in memory.
#pragma once

#include <vector>

namespace tovrak::audio {

struct PcmData {
    std::vector<float> samples; // stereo, interleaved
    int frames = 0;
    int rate = 44100;
};

} // namespace tovrak::audio
