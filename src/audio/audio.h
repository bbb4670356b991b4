// Audio: the output device, sounds (music, long sounds, optionally streamed) and sound effects
// (short sounds whose plays overlap). Positions and lengths are in sample frames of the sound's
// own rate; volumes are 0-100 integers over a 0.0-1.0 gain. Pan runs from -1 (left) to 1
// (right); pitch is the playing speed, which moves the tone along with it.
#pragma once

#include "core/refcounted.h"
#include "core/stream.h"
#include "core/log.h"

namespace tovrak {

// The ranges scripts may set; C++ callers' values are clamped into them.
constexpr float kMinPan = -1.0f;
constexpr float kMaxPan = 1.0f;
constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.0f;

class ISound : public IRefCounted {
  public:
    virtual void play() = 0;
    // Stopping keeps the position; play continues from there.
    virtual void stop() = 0;
    virtual void reset() = 0;
    virtual bool isPlaying() = 0;
    virtual bool isSeekable() = 0;
    virtual int getLength() = 0;
    virtual bool getRepeat() = 0;
    virtual void setRepeat(bool repeat) = 0;
    virtual int getVolume() = 0;
    virtual void setVolume(int volume) = 0;
    virtual float getPan() = 0;
    virtual void setPan(float pan) = 0;
    virtual float getPitch() = 0;
    virtual void setPitch(float pitch) = 0;
    virtual int getPosition() = 0;
    virtual void setPosition(int position) = 0;
};

class ISoundEffect : public IRefCounted {
  public:
    // Each play starts a new voice; earlier plays go on underneath.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual int getVolume() = 0;
    virtual void setVolume(int volume) = 0;
    // Like the volume, these apply to every play at once.
    virtual float getPan() = 0;
    virtual void setPan(float pan) = 0;
    virtual float getPitch() = 0;
    virtual void setPitch(float pitch) = 0;
};

namespace audio {

// Opens the default output (the null device when no real output opens) and logs the devices and
// formats. False, with an Error line, when there is nothing to open.
bool InitAudio(Log &log);
void DeinitAudio();

// A new sound (count 1) read from the stream, or null when the data is not a sound this engine
// reads or no device is open. A streamed sound decodes while it plays, from its own copy of the
// stream's bytes; otherwise the whole sound is decoded now. The caller keeps its reference.
ISound *OpenSound(IStream *stream, bool streaming);
ISoundEffect *OpenSoundEffect(IStream *stream);

} // namespace audio

using audio::DeinitAudio;
using audio::InitAudio;
using audio::OpenSound;
using audio::OpenSoundEffect;

} // namespace tovrak
