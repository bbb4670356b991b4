// The mixer: adds every playing sound and effect into stereo float output on the device's
// thread. The script thread changes voices only with the mixer's lock held, and only for a few
// field writes, so the device thread never waits long.
#pragma once

#include "audio/pcm.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tovrak::audio {

class StreamedSource;

// A sound's playback state, owned by its Sound and linked into the mixer while the Sound lives.
// Every field is guarded by the mixer's lock.
struct SoundVoice {
    bool playing = false;
    bool repeat = false;
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
    uint64_t position = 0;              // loaded sounds: source frames, 32.32 fixed point
    std::shared_ptr<const PcmData> pcm; // loaded sounds
    StreamedSource *stream = nullptr;   // streamed sounds; kept alive by the Sound
};

// The shared data of a sound effect; owned by the SoundEffect. volume, pan and pitch are
// guarded by the lock and apply to every play at once.
struct EffectSource {
    std::shared_ptr<const PcmData> pcm;
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
};

// The gain of each output side.
struct StereoGain {
    float left;
    float right;
};

// Sees every mixed block (device thread, lock held).
using CaptureHook = std::function<void(const float *samples, int frames)>;

class Mixer {
  public:
    // Plays of effects at once; a play beyond this is dropped.
    static constexpr int kMaxEffectPlays = 256;

    Mixer();

    int rate() const { return rate_.load(std::memory_order_relaxed); }
    void setRate(int rate) { rate_.store(rate, std::memory_order_relaxed); }

    std::mutex &mutex() { return mutex_; }

    // All of these with the lock held.
    void addSound(SoundVoice *voice);
    void removeSound(SoundVoice *voice);
    void playEffect(const EffectSource *effect);
    void stopEffect(const EffectSource *effect);
    int effectPlays() const { return static_cast<int>(effectPlays_.size()); }
    void setCaptureHook(CaptureHook hook) { capture_ = std::move(hook); }

    // Fills out with frames of interleaved stereo (device thread; takes the lock).
    void mix(float *out, int frames);

  private:
    struct EffectPlay {
        const EffectSource *effect;
        uint64_t position;
    };

    std::atomic<int> rate_{44100};
    std::mutex mutex_;
    std::vector<SoundVoice *> sounds_;
    std::vector<EffectPlay> effectPlays_;
    CaptureHook capture_;
};

// The 32.32 step through a source of sourceRate per output frame at outputRate, played
// pitch times as fast.
uint64_t StepFor(int sourceRate, int outputRate, float pitch = 1.0f);

// Pan as balance: the side panned away from fades linearly to silence, the other keeps the
// volume's gain, so the centre is the plain gain on both sides.
StereoGain PanGain(float gain, float pan);

// Adds pcm from position (32.32 source frames) into out, scaled by gain, advancing position.
// Returns false when the end was reached without repeat (position is then 0).
bool MixPcm(const PcmData &pcm, uint64_t &position, uint64_t step, StereoGain gain, bool repeat,
            float *out, int frames);

// The gain a 0-100 volume stands for, and back: 57 is kept as 0.57f and reads back as 56.
float VolumeToGain(int volume);
int GainToVolume(float gain);

} // namespace tovrak::audio
