// A backend whose device never pulls: tests pull the mixer themselves, block by block.
#pragma once

#include "audio/backend.h"
#include "audio/sound.h"
#include "sound_data.h"

#include <string>
#include <vector>

namespace tovrak::test {

// Does nothing but answer with the name that start-up logs for the opened device.
class ManualDevice : public audio::OutputDevice {
  public:
    std::string name() const override { return "manual"; }
};

// Hands its two lists over unchanged, so a test can feed start-up any text, and with opens set to
// false stands in for a device that fails.
class ManualBackend : public audio::AudioBackend {
  public:
    ManualBackend(std::string devices = "manual:test output",
                  std::string formats = audio::SupportedFormatList(), bool opens = true)
        : devices_(std::move(devices)), formats_(std::move(formats)), opens_(opens) {}

    std::string deviceList() override { return devices_; }
    std::string formatList() override { return formats_; }
    // The mixer is ignored, so no thread competes with the test's own calls to mix.
    std::unique_ptr<audio::OutputDevice> openDefault(audio::Mixer &) override {
        return opens_ ? std::make_unique<ManualDevice>() : nullptr;
    }

  private:
    std::string devices_;
    std::string formats_;
    bool opens_;
};

} // namespace tovrak::test
