// SDL's audio outputs. The mixer's float stereo goes to the device as it is; SDL converts to
// whatever the hardware takes.
#include "audio/backend.h"

#include <SDL.h>

namespace tovrak::audio {
namespace {

constexpr int kRate = 44100;
constexpr int kBlockFrames = 1024;

// The lists use ":" and ";" as separators; device names must not.
std::string Clean(const char *text) {
    std::string s = text ? text : "";
    for (char &c : s)
        if (c == ':' || c == ';') c = '-';
    return s;
}

void Callback(void *mixer, Uint8 *stream, int bytes) {
    static_cast<Mixer *>(mixer)->mix(reinterpret_cast<float *>(stream),
                                     bytes / static_cast<int>(2 * sizeof(float)));
}

class SdlDevice : public OutputDevice {
  public:
    SdlDevice(SDL_AudioDeviceID id, std::string name) : id_(id), name_(std::move(name)) {}
    // Closing waits for a callback under way, so the mixer is left alone afterwards.
    ~SdlDevice() override { SDL_CloseAudioDevice(id_); }
    std::string name() const override { return name_; }

  private:
    SDL_AudioDeviceID id_;
    std::string name_;
};

class SdlBackend : public AudioBackend {
  public:
    SdlBackend() : started_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
    ~SdlBackend() override {
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string deviceList() override {
        std::string list;
        if (started_) {
            const std::string description =
                std::string("SDL ") + Clean(SDL_GetCurrentAudioDriver()) + " output";
            const int count = SDL_GetNumAudioDevices(0);
            for (int i = 0; i < count; ++i)
                list += Clean(SDL_GetAudioDeviceName(i, 0)) + ":" + description + ";";
            if (count <= 0) list += defaultName() + ":" + description + ";";
        }
        return list + kNullDeviceItem;
    }

    std::string formatList() override { return SupportedFormatList(); }

    std::unique_ptr<OutputDevice> openDefault(Mixer &mixer) override {
        mixer.setRate(kRate);
        if (started_) {
            SDL_AudioSpec want{};
            want.freq = kRate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = kBlockFrames;
            want.callback = Callback;
            want.userdata = &mixer;
            SDL_AudioSpec have{};
            const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (id > 0) {
                SDL_PauseAudioDevice(id, 0);
                return std::make_unique<SdlDevice>(id, defaultName());
            }
        }
        // No sound card: the game still runs, silently.
        return OpenNullDevice(mixer);
    }

  private:
    // SDL opens "the default" without naming it; name what it most likely is.
    std::string defaultName() {
        char *name = nullptr;
        SDL_AudioSpec spec;
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name) {
            std::string result = Clean(name);
            SDL_free(name);
            return result;
        }
        if (SDL_GetNumAudioDevices(0) > 0) return Clean(SDL_GetAudioDeviceName(0, 0));
        return "default";
    }

    bool started_;
};

} // namespace

std::unique_ptr<AudioBackend> CreateSdlBackend() {
    return std::make_unique<SdlBackend>();
}

} // namespace tovrak::audio
