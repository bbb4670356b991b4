/*
 * Connects the script-facing sound objects to the mixer, which works on plain voice records they
 * own. A Sound registers its voice for its whole life, while a SoundEffect hands its source over
 * at each play. Changeable voice and source fields are read and written under the mixer's mutex,
 * which the mixer's callers share. A Sound has either loaded samples or a stream; with a stream,
 * position and seeking belong to the stream, not to the voice.
 */
#include "audio/sound.h"
#include "audio/streamed_source.h"

#include <algorithm>

namespace tovrak::audio {

using Lock = std::lock_guard<std::mutex>;

// NaN is the one value that differs from itself; it is caught first because std::clamp would let
// it through. ClampPitch does the same with 1 as its default.
float ClampPan(float pan) {
    return pan == pan ? std::clamp(pan, kMinPan, kMaxPan) : 0.0f;
}

float ClampPitch(float pitch) {
    return pitch == pitch ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
}

Sound::Sound(Mixer &mixer, std::shared_ptr<const PcmData> pcm) : mixer_(mixer) {
    voice_.pcm = std::move(pcm);
    // The voice is filled in before it is registered; from addSound on, the mixer holds its
    // address.
    Lock lock(mixer_.mutex());
    mixer_.addSound(&voice_);
}

Sound::Sound(Mixer &mixer, std::shared_ptr<StreamedSource> stream)
    : mixer_(mixer), stream_(std::move(stream)) {
    voice_.stream = stream_.get();
    Lock lock(mixer_.mutex());
    mixer_.addSound(&voice_);
}

Sound::~Sound() {
    {
        // The voice must leave the mixer before the members die. The lock ends with this block, so
        // the stream is closed without holding it.
        Lock lock(mixer_.mutex());
        mixer_.removeSound(&voice_);
    }
    // The worker drops its share at its next pass and the decoder goes with it there.
    if (stream_) stream_->close();
}

void Sound::play() {
    Lock lock(mixer_.mutex());
    voice_.playing = true;
}

void Sound::stop() {
    Lock lock(mixer_.mutex());
    voice_.playing = false;
}

// Rewinds without touching the playing flag: a playing sound carries on from the start, a stopped
// one stays stopped.
void Sound::reset() {
    if (stream_) {
        stream_->seek(0);
        return;
    }
    Lock lock(mixer_.mutex());
    voice_.position = 0;
}

bool Sound::isPlaying() {
    Lock lock(mixer_.mutex());
    return voice_.playing;
}

bool Sound::isSeekable() {
    return stream_ ? stream_->seekable() : true;
}

int Sound::getLength() {
    return stream_ ? stream_->length() : voice_.pcm->frames;
}

bool Sound::getRepeat() {
    Lock lock(mixer_.mutex());
    return voice_.repeat;
}

void Sound::setRepeat(bool repeat) {
    Lock lock(mixer_.mutex());
    voice_.repeat = repeat;
    // A stream gets its own copy of the flag, set while the mixer's lock is still held.
    if (stream_) stream_->setRepeat(repeat);
}

int Sound::getVolume() {
    Lock lock(mixer_.mutex());
    return GainToVolume(voice_.volume);
}

void Sound::setVolume(int volume) {
    Lock lock(mixer_.mutex());
    voice_.volume = VolumeToGain(volume);
}

float Sound::getPan() {
    Lock lock(mixer_.mutex());
    return voice_.pan;
}

void Sound::setPan(float pan) {
    Lock lock(mixer_.mutex());
    voice_.pan = ClampPan(pan);
}

float Sound::getPitch() {
    Lock lock(mixer_.mutex());
    return voice_.pitch;
}

void Sound::setPitch(float pitch) {
    Lock lock(mixer_.mutex());
    voice_.pitch = ClampPitch(pitch);
}

int Sound::getPosition() {
    if (stream_) return stream_->position();
    Lock lock(mixer_.mutex());
    // The position is fixed point, with whole frames in the upper 32 bits and the fraction below.
    // Frame 10.5 reads as 10.
    return static_cast<int>(voice_.position >> 32);
}

void Sound::setPosition(int position) {
    if (stream_) {
        if (stream_->seekable()) stream_->seek(position);
        return;
    }
    Lock lock(mixer_.mutex());
    // Clamping comes before the unsigned cast, so -5 becomes 0 instead of a huge value. The end
    // itself, position == frames, is allowed.
    voice_.position = static_cast<uint64_t>(std::clamp(position, 0, voice_.pcm->frames)) << 32;
}

bool Sound::waitForBuffer(std::chrono::milliseconds timeout) {
    return stream_ ? stream_->waitForBuffer(timeout) : true;
}

SoundEffect::SoundEffect(Mixer &mixer, std::shared_ptr<const PcmData> pcm) : mixer_(mixer) {
    source_.pcm = std::move(pcm);
}

SoundEffect::~SoundEffect() {
    // The mixer was given the address of source_ in play(), so it must let go before the member is
    // destroyed.
    Lock lock(mixer_.mutex());
    mixer_.stopEffect(&source_);
}

void SoundEffect::play() {
    Lock lock(mixer_.mutex());
    mixer_.playEffect(&source_);
}

void SoundEffect::stop() {
    Lock lock(mixer_.mutex());
    mixer_.stopEffect(&source_);
}

int SoundEffect::getVolume() {
    Lock lock(mixer_.mutex());
    return GainToVolume(source_.volume);
}

void SoundEffect::setVolume(int volume) {
    Lock lock(mixer_.mutex());
    source_.volume = VolumeToGain(volume);
}

float SoundEffect::getPan() {
    Lock lock(mixer_.mutex());
    return source_.pan;
}

void SoundEffect::setPan(float pan) {
    Lock lock(mixer_.mutex());
    source_.pan = ClampPan(pan);
}

float SoundEffect::getPitch() {
    Lock lock(mixer_.mutex());
    return source_.pitch;
}

void SoundEffect::setPitch(float pitch) {
    Lock lock(mixer_.mutex());
    source_.pitch = ClampPitch(pitch);
}

} // namespace tovrak::audio
