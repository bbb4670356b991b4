// The sound decoders through the audio layer: OpenSound (loaded or streamed) and OpenSoundEffect
// over a blob of arbitrary bytes, with a device that never pulls; the harness mixes a few blocks
// itself, seeks and repeats, so decoding, resampling and the streamed buffer all run.
#include "fuzz_support.h"

#include "audio/audio.h"
#include "audio/backend.h"
#include "audio/mixer.h"
#include "audio/sound.h"
#include "core/log.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace tovrak;
using namespace tovrak::audio;

class QuietDevice : public OutputDevice {
  public:
    std::string name() const override { return "fuzz"; }
};

class QuietBackend : public AudioBackend {
  public:
    std::string deviceList() override { return "fuzz:no output"; }
    std::string formatList() override { return SupportedFormatList(); }
    std::unique_ptr<OutputDevice> openDefault(Mixer &) override {
        return std::make_unique<QuietDevice>();
    }
};

void Mix(int blocks) {
    std::vector<float> out(2 * 512);
    for (int i = 0; i < blocks; ++i)
        GetMixer().mix(out.data(), 512);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    Log log;
    if (!InitAudioWith(log, std::make_unique<QuietBackend>())) std::abort();
    std::atexit(DeinitAudio);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] % 3;
    Blob *in = fuzz::BlobOf(data + 1, size - 1);
    if (mode == 2) {
        ISoundEffect *effect = OpenSoundEffect(in);
        if (effect) {
            effect->play();
            effect->play();
            Mix(4);
            effect->stop();
            effect->drop();
        }
    } else {
        ISound *sound = OpenSound(in, mode == 1);
        if (sound) {
            if (mode == 1) static_cast<Sound *>(sound)->waitForBuffer(std::chrono::seconds(5));
            const int length = sound->getLength();
            sound->setRepeat(true);
            sound->play();
            Mix(4);
            if (sound->isSeekable() && length > 0) {
                sound->setPosition(length - 1);
                Mix(2);
                sound->setPosition(length / 2);
            }
            Mix(2);
            sound->getPosition();
            sound->stop();
            sound->drop();
        }
    }
    if (in->refCount() != 1) std::abort();
    in->drop();
    return 0;
}
