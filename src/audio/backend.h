// What InitAudio needs from the platform: the device and format lists as text, and a way to
// open the default output. The real one is SDL's; tests put in their own.
#pragma once

#include "audio/mixer.h"
#include "core/log.h"

#include <memory>
#include <string>

namespace tovrak::audio {

class OutputDevice {
  public:
    virtual ~OutputDevice() = default;
    virtual std::string name() const = 0;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // "name:description" items separated by ";".
    virtual std::string deviceList() = 0;
    // "description:ext,ext" items separated by ";".
    virtual std::string formatList() = 0;
    // The device pulls from the mixer from now until it is destroyed; null when none opens.
    virtual std::unique_ptr<OutputDevice> openDefault(Mixer &mixer) = 0;
};

// SDL's outputs, falling back to the null device.
std::unique_ptr<AudioBackend> CreateSdlBackend();

// Mixes and discards in real time, so positions advance without a sound card.
std::unique_ptr<OutputDevice> OpenNullDevice(Mixer &mixer);
constexpr const char *kNullDeviceItem = "null:no sound output";

// libsndfile's major formats and libopenmpt's module extensions.
std::string SupportedFormatList();

// InitAudio over the given backend, which the module keeps until DeinitAudio.
bool InitAudioWith(Log &log, std::unique_ptr<AudioBackend> backend);

Mixer &GetMixer();

} // namespace tovrak::audio
