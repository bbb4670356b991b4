/*
 * Mixes on the device's thread: mix clears the block, adds the playing sounds and then the effect
 * plays, clamps the sum and shows it to the capture hook. Loaded samples go through MixPcm, while
 * streamed sounds do their own mixing with the same step and gain. Positions and steps are 32.32
 * fixed point, with whole source frames in the high half. The voice and effect lists hold plain
 * pointers, so an owner must unlink its entry, under the lock, before freeing it.
 */
#include "audio/mixer.h"
#include "audio/streamed_source.h"

#include <algorithm>
#include <climits>

namespace tovrak::audio {
namespace {

constexpr uint64_t kUnit = uint64_t(1) << 32;

// Past the end: wrap for repeat, else stop at 0.
bool AtEnd(uint64_t &position, uint64_t end, bool repeat) {
    if (!repeat) {
        position = 0;
        return false;
    }
    // The remainder keeps the overshoot, so a 100-frame loop passing its end at 100.5 goes on from
    // 0.5. The end must not be zero, which MixPcm checks first.
    position %= end;
    return true;
}

} // namespace

// For example, 22050 into 44100 gives half of kUnit, so each source frame spans two output frames.
// Equal rates at pitch 1 give exactly kUnit, which selects the copy path in MixPcm.
uint64_t StepFor(int sourceRate, int outputRate, float pitch) {
    if (sourceRate <= 0 || outputRate <= 0) return kUnit;
    const uint64_t step =
        (static_cast<uint64_t>(sourceRate) << 32) / static_cast<uint64_t>(outputRate);
    if (pitch == 1.0f) return step;
    // At least one 32.32 unit, so a voice always moves on.
    return std::max<uint64_t>(static_cast<uint64_t>(static_cast<double>(step) * pitch), 1);
}

// A gain of 0.8 with pan 0.5 gives 0.4 on the left and 0.8 on the right.
StereoGain PanGain(float gain, float pan) {
    return {pan > 0.0f ? gain * (1.0f - pan) : gain, pan < 0.0f ? gain * (1.0f + pan) : gain};
}

bool MixPcm(const PcmData &pcm, uint64_t &position, uint64_t step, StereoGain gain, bool repeat,
            float *out, int frames) {
    const uint32_t n = static_cast<uint32_t>(pcm.frames);
    if (n == 0 || step == 0) {
        position = 0;
        return false;
    }
    const uint64_t end = static_cast<uint64_t>(n) << 32;
    const float *src = pcm.samples.data();
    // The position may already be past the end on entry, so it is wrapped or reset before any
    // sample is read.
    if (position >= end && !AtEnd(position, end, repeat)) return false;
    int k = 0;
    while (k < frames) {
        const uint32_t i = static_cast<uint32_t>(position >> 32);
        if (step == kUnit) {
            // Same rate: a straight scaled copy up to the end.
            const int run = static_cast<int>(std::min<uint64_t>(frames - k, n - i));
            const float *s = src + static_cast<size_t>(i) * 2;
            float *d = out + static_cast<size_t>(k) * 2;
            for (int r = 0; r < run * 2; r += 2) {
                d[r] += s[r] * gain.left;
                d[r + 1] += s[r + 1] * gain.right;
            }
            k += run;
            position += static_cast<uint64_t>(run) << 32;
        } else {
            // Steps left before the end, rounded up: with 4 frames left and a step of 1.5 there
            // are 3 reads, at 0, 1.5 and 3.
            const uint64_t left = (end - position + step - 1) / step;
            const int run = static_cast<int>(std::min<uint64_t>(frames - k, left));
            for (int r = 0; r < run; ++r, ++k, position += step) {
                const uint32_t a = static_cast<uint32_t>(position >> 32);
                // The last frame blends into the first when repeating, for a smooth loop, and
                // otherwise into itself, so nothing past the samples is read.
                const uint32_t b = a + 1 < n ? a + 1 : repeat ? 0 : a;
                // The cast keeps the low 32 bits, the fraction between the two frames.
                const float t =
                    static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
                const float *sa = src + static_cast<size_t>(a) * 2;
                const float *sb = src + static_cast<size_t>(b) * 2;
                out[k * 2] += (sa[0] + (sb[0] - sa[0]) * t) * gain.left;
                out[k * 2 + 1] += (sa[1] + (sb[1] - sa[1]) * t) * gain.right;
            }
        }
        // Reaching the end exactly as the block fills also counts, so the voice stops now and not
        // one block later.
        if (position >= end && !AtEnd(position, end, repeat)) return false;
    }
    return true;
}

float VolumeToGain(int volume) {
    return static_cast<float>(static_cast<double>(volume) / 100.0);
}

int GainToVolume(float gain) {
    const double volume = static_cast<double>(gain) * 100.0;
    // Converting a double outside int's range is undefined, so both ends are caught first. The
    // negated test also sends NaN to INT_MIN.
    if (!(volume > INT_MIN)) return INT_MIN;
    if (!(volume < INT_MAX)) return INT_MAX;
    return static_cast<int>(volume);
}

Mixer::Mixer() {
    // With room for the maximum reserved, playEffect never allocates while the lock is held.
    effectPlays_.reserve(kMaxEffectPlays);
}

void Mixer::addSound(SoundVoice *voice) {
    sounds_.push_back(voice);
}

void Mixer::removeSound(SoundVoice *voice) {
    sounds_.erase(std::remove(sounds_.begin(), sounds_.end(), voice), sounds_.end());
}

void Mixer::playEffect(const EffectSource *effect) {
    if (effectPlays_.size() < static_cast<size_t>(kMaxEffectPlays))
        effectPlays_.push_back({effect, 0});
}

void Mixer::stopEffect(const EffectSource *effect) {
    // Removes every play of this effect, however many overlap.
    effectPlays_.erase(std::remove_if(effectPlays_.begin(), effectPlays_.end(),
                                      [effect](const EffectPlay &p) { return p.effect == effect; }),
                       effectPlays_.end());
}

void Mixer::mix(float *out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    // Read once, so the whole block uses one rate even if setRate runs meanwhile.
    const int outRate = rate();
    for (SoundVoice *voice : sounds_) {
        if (!voice->playing) continue;
        // A negative volume is silent, but a loaded sound still moves on.
        const StereoGain gain = PanGain(std::max(voice->volume, 0.0f), voice->pan);
        if (voice->stream) {
            const uint64_t step = StepFor(voice->stream->rate(), outRate, voice->pitch);
            if (!voice->stream->mix(out, frames, step, gain)) voice->playing = false;
        } else if (voice->pcm) {
            const uint64_t step = StepFor(voice->pcm->rate, outRate, voice->pitch);
            if (!MixPcm(*voice->pcm, voice->position, step, gain, voice->repeat, out, frames))
                voice->playing = false;
        }
    }
    // Removal swaps the last play in, so this loop only moves forward when a play continues.
    for (size_t i = 0; i < effectPlays_.size();) {
        EffectPlay &play = effectPlays_[i];
        const PcmData &pcm = *play.effect->pcm;
        const EffectSource &effect = *play.effect;
        const StereoGain gain = PanGain(std::max(effect.volume, 0.0f), effect.pan);
        const uint64_t step = StepFor(pcm.rate, outRate, effect.pitch);
        if (MixPcm(pcm, play.position, step, gain, false, out, frames)) {
            ++i;
        } else {
            // When this play is already the last, it is assigned to itself and then removed.
            play = effectPlays_.back();
            effectPlays_.pop_back();
        }
    }
    // Clamped only after everything is added: two sounds at 0.8 sum to 1.6 and come out as 1.
    for (size_t i = 0; i < static_cast<size_t>(frames) * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    if (capture_) capture_(out, frames);
}

} // namespace tovrak::audio
