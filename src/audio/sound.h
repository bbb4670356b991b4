// Sound and SoundEffect: the engine's reference-counted objects over the mixer's voices.
#pragma once

#include "audio/audio.h"
#include "audio/mixer.h"

#include <chrono>
#include <memory>

namespace tovrak::audio {

class StreamedSource;

// Pan and pitch as the mixer keeps them: inside their ranges, NaN as the default.
float ClampPan(float pan);
float ClampPitch(float pitch);

class Sound : public RefImpl<ISound> {
  public:
    Sound(Mixer &mixer, std::shared_ptr<const PcmData> pcm);
    Sound(Mixer &mixer, std::shared_ptr<StreamedSource> stream);
    Sound(const Sound &) = delete;
    Sound &operator=(const Sound &) = delete;

    void play() override;
    void stop() override;
    void reset() override;
    bool isPlaying() override;
    bool isSeekable() override;
    int getLength() override;
    bool getRepeat() override;
    void setRepeat(bool repeat) override;
    int getVolume() override;
    void setVolume(int volume) override;
    float getPan() override;
    void setPan(float pan) override;
    float getPitch() override;
    void setPitch(float pitch) override;
    int getPosition() override;
    void setPosition(int position) override;

    bool isStreamed() const { return stream_ != nullptr; }
    // Streamed sounds: waits until the decode-ahead buffer is full, so the next second or so
    // plays without a gap. True at once for loaded sounds.
    bool waitForBuffer(std::chrono::milliseconds timeout);

  protected:
    ~Sound() override;

  private:
    Mixer &mixer_;
    SoundVoice voice_;
    std::shared_ptr<StreamedSource> stream_;
};

class SoundEffect : public RefImpl<ISoundEffect> {
  public:
    SoundEffect(Mixer &mixer, std::shared_ptr<const PcmData> pcm);
    SoundEffect(const SoundEffect &) = delete;
    SoundEffect &operator=(const SoundEffect &) = delete;

    void play() override;
    void stop() override;
    int getVolume() override;
    void setVolume(int volume) override;
    float getPan() override;
    void setPan(float pan) override;
    float getPitch() override;
    void setPitch(float pitch) override;

    int getLength() const { return source_.pcm->frames; }

  protected:
    ~SoundEffect() override;

  private:
    Mixer &mixer_;
    EffectSource source_;
};

} // namespace tovrak::audio
