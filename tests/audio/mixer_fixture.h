// Tests that pull the mixer themselves on the manual device.
#pragma once

#include "manual_backend.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovrak::test {

// Audio started on the manual device for each test.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(audio::InitAudioWith(log_.log, std::make_unique<ManualBackend>()));
    }
    void TearDown() override { audio::DeinitAudio(); }

    // The next frames of output, interleaved stereo.
    static std::vector<float> Mix(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        audio::GetMixer().mix(out.data(), frames);
        return out;
    }

    LogCapture log_;
};

} // namespace tovrak::test
