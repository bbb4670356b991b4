// Test sounds made in memory: a known stereo signal encoded by libsndfile, and a tiny
// ProTracker module, handed to the engine as Blob streams.
#pragma once

#include "core/blob.h"
#include "core/log.h"
#include "log_capture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tovrak::test {

// Frame i of the test signal: exact in float and in 16-bit PCM.
float SignalLeft(int i);
float SignalRight(int i);
std::vector<float> Signal(int frames); // interleaved stereo

// Encoded by libsndfile with the given SF_FORMAT_* value; empty when it cannot write it.
std::vector<unsigned char> Encode(int format, int frames, int rate = 44100, int channels = 2);
// Any interleaved samples, encoded the same way.
std::vector<unsigned char> EncodeSamples(int format, const std::vector<float> &samples, int rate,
                                         int channels);
// A ProTracker module of one short pattern playing one looped square-wave sample.
std::vector<unsigned char> MakeModule();

// A new blob (count 1) holding the bytes, positioned at its start.
Blob *MakeBlob(const std::vector<unsigned char> &bytes);
Blob *MakeBlob(const std::string &text);

} // namespace tovrak::test
