// Pan and pitch in the mixer: where the energy goes, how fast a tone plays, and that the default
// settings leave every output sample as it was.
#include "mixer_fixture.h"

#include "audio/sound.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tovrak::test {
namespace {

constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// The caller's own reference to the blob goes away as soon as the sound is open, so the tests only
// have to drop the sound they get back.
ISound *SoundOf(const std::vector<unsigned char> &bytes, bool streaming = false) {
    Blob *blob = MakeBlob(bytes);
    ISound *sound = audio::OpenSound(blob, streaming);
    blob->drop();
    return sound;
}

ISoundEffect *EffectOf(const std::vector<unsigned char> &bytes) {
    Blob *blob = MakeBlob(bytes);
    ISoundEffect *effect = audio::OpenSoundEffect(blob);
    blob->drop();
    return effect;
}

// Hashes the raw bytes of the floats, not their values, so one changed bit in one sample gives
// another hash, and even 0.0 and -0.0 count as different. The start value and the multiplier are
// part of what the stored hash below depends on.
uint64_t Fnv(const std::vector<float> &out) {
    uint64_t h = 1469598103934665603ull;
    const auto *bytes = reinterpret_cast<const unsigned char *>(out.data());
    for (size_t i = 0; i < out.size() * sizeof(float); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

using PanPitchTest = MixerTest;

// The hash was taken from the mixer before pan and pitch existed.
TEST_F(PanPitchTest, DefaultOutputIsUnchanged) {
    // At half the usual rate, these 1000 frames have to be resampled to about 2000 output frames,
    // so the hash covers interpolated samples as well as plain copies.
    ISound *resampled = SoundOf(Encode(kWavFloat, 1000, 22050));
    ISound *looped = SoundOf(Encode(kWavFloat, 300));
    ISoundEffect *effect = EffectOf(Encode(kWavFloat, 700));
    looped->setRepeat(true);
    looped->setVolume(57);
    resampled->play();
    looped->play();
    effect->play();
    std::vector<float> out = Mix(500);
    // The second play starts at output frame 500, before the 700 frames of the first are over. The
    // looped sound wraps every 300 frames throughout.
    effect->play();
    const std::vector<float> more = Mix(2500);
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_EQ(Fnv(out), 11168591142282146048ull);
    resampled->drop();
    looped->drop();
    effect->drop();
}

// A sine tone of the given period in frames, the same on both sides, with no sample at zero.
std::vector<unsigned char> Tone(int frames, int period, int channels = 2) {
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    // The quarter-frame shift keeps the samples off the zeros of the sine. With a period of 100
    // the first zero falls at i = 49.75, between a positive frame 49 and a negative frame 50, so
    // each change of sign is seen as a clean step.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] =
                0.5f * static_cast<float>(std::sin(2.0 * M_PI * (i + 0.25) / period));
    return EncodeSamples(kWavFloat, samples, 44100, channels);
}

// Sign changes on the left side, and the frames up to the last sound (not silent) one.
struct Heard {
    int crossings = 0;
    int frames = 0;
};

// Reads only the left samples of interleaved stereo output, hence the halved count and the index i
// * 2.
Heard Listen(const std::vector<float> &out) {
    Heard h;
    float last = 0.0f;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        const float s = out[i * 2];
        // A silent sample leaves the last sign in place. A change that passes through zero still
        // counts once, and silence after the tone does not lengthen the frame count.
        if (s == 0.0f) continue;
        // A zero in last means that nothing has been heard yet, so the first sound after silence
        // is no crossing.
        if (last != 0.0f && (s > 0.0f) != (last > 0.0f)) ++h.crossings;
        last = s;
        h.frames = static_cast<int>(i) + 1;
    }
    return h;
}

TEST_F(PanPitchTest, PanMovesEnergyBetweenSides) {
    // The gains expected on each side for a pan value. The side the pan moves towards stays at 1
    // and the other fades in a straight line, so -0.25 leaves the right side at 1 - 0.25 = 0.75.
    struct Case {
        float pan, left, right;
    };
    // These gains and the signal's steps of 1/256 are exact in float, which is why the samples can
    // be compared for equality.
    const Case cases[] = {{-1.0f, 1.0f, 0.0f}, {-0.5f, 1.0f, 0.5f}, {-0.25f, 1.0f, 0.75f},
                          {0.0f, 1.0f, 1.0f},  {0.5f, 0.5f, 1.0f},  {1.0f, 0.0f, 1.0f}};
    for (const int channels : {1, 2}) {
        for (const Case c : cases) {
            ISound *sound = SoundOf(Encode(kWavFloat, 400, 44100, channels));
            ISoundEffect *effect = EffectOf(Encode(kWavFloat, 400, 44100, channels));
            sound->setPan(c.pan);
            effect->setPan(c.pan);
            EXPECT_EQ(sound->getPan(), c.pan);
            EXPECT_EQ(effect->getPan(), c.pan);
            // The sound and the effect play in turn, so each output holds one source only and can
            // be checked against the bare signal.
            for (int which = 0; which < 2; ++which) {
                if (which == 0)
                    sound->play();
                else
                    effect->play();
                const std::vector<float> out = Mix(300);
                for (int i = 0; i < 300; ++i) {
                    // A mono file holds just the left signal, and both output sides have to be
                    // made from it.
                    const float right = channels == 1 ? SignalLeft(i) : SignalRight(i);
                    ASSERT_EQ(out[i * 2], SignalLeft(i) * c.left) << c.pan << " frame " << i;
                    ASSERT_EQ(out[i * 2 + 1], right * c.right) << c.pan << " frame " << i;
                }
                // Both still have 100 of their 400 frames left. Without the stop, the sound's
                // remainder would be added to the effect's output in the next round.
                sound->stop();
                effect->stop();
            }
            sound->drop();
            effect->drop();
        }
    }
}

TEST_F(PanPitchTest, PitchScalesDurationAndFrequency) {
    constexpr int kFrames = 4400, kPeriod = 100;
    struct Case {
        float pitch;
        int frames;    // the output frames the tone lasts
        int crossings; // sign changes heard
    };
    // This gives 2 * 4400 / 100 = 88, which counts a crossing at the very end of the tone. At
    // pitch 1 the last sample lies just before it and 87 are heard, within the tolerance of 1
    // below.
    const int crossings = 2 * kFrames / kPeriod;
    // Pitch changes how long the tone lasts but not how many waves it has. At pitch 2 the same
    // crossings fit into 2200 frames, so the frequency has doubled.
    for (const Case c : {Case{1.0f, kFrames, crossings}, Case{2.0f, kFrames / 2, crossings},
                         Case{0.5f, kFrames * 2, crossings}, Case{4.0f, kFrames / 4, crossings},
                         Case{0.25f, kFrames * 4, crossings}}) {
        ISound *sound = SoundOf(Tone(kFrames, kPeriod));
        ISoundEffect *effect = EffectOf(Tone(kFrames, kPeriod));
        sound->setPitch(c.pitch);
        effect->setPitch(c.pitch);
        EXPECT_EQ(sound->getPitch(), c.pitch);
        sound->play();
        // 22000 frames outlast even the slowest case, 17600 frames at pitch 0.25, so the sound
        // ends within this mix and goes back to position 0.
        Heard h = Listen(Mix(kFrames * 5));
        EXPECT_NEAR(h.frames, c.frames, 1) << c.pitch;
        EXPECT_NEAR(h.crossings, c.crossings, 1) << c.pitch;
        EXPECT_FALSE(sound->isPlaying()) << c.pitch;
        EXPECT_EQ(sound->getPosition(), 0) << c.pitch;

        // The effect's play ends with its last frame, not later.
        effect->play();
        // Stops two frames short of the expected end, where the play must still be counted. The
        // three frames after it go one past the end, so the play has to finish inside that narrow
        // window.
        h = Listen(Mix(c.frames - 2));
        EXPECT_EQ(audio::GetMixer().effectPlays(), 1) << c.pitch;
        Mix(3);
        EXPECT_EQ(audio::GetMixer().effectPlays(), 0) << c.pitch;
        EXPECT_NEAR(h.crossings, c.crossings, 1) << c.pitch;
        sound->drop();
        effect->drop();
    }
}

TEST_F(PanPitchTest, PositionCountsSourceFrames) {
    ISound *sound = SoundOf(Encode(kWavFloat, 10000));
    sound->setPitch(2.0f);
    sound->play();
    // 600 output frames at pitch 2 use up 1200 source frames.
    Mix(600);
    EXPECT_EQ(sound->getPosition(), 1200);
    sound->setPitch(0.5f);
    // At half pitch the same 600 frames add only 300, counted on from 1200: the new pitch does not
    // rescale the position already reached.
    Mix(600);
    EXPECT_EQ(sound->getPosition(), 1500);
    sound->setPosition(9000);
    sound->setPitch(4.0f);
    sound->setRepeat(true);
    Mix(300); // past the end: wraps at the sound's length
    // 9000 + 300 * 4 = 10200, which is 200 past the length of 10000.
    EXPECT_EQ(sound->getPosition(), 200);
    EXPECT_TRUE(sound->isPlaying());
    sound->drop();
}

TEST_F(PanPitchTest, StreamedSoundsTakePanAndPitch) {
    Blob *blob = MakeBlob(Encode(kWavFloat, 30000));
    auto *sound = static_cast<audio::Sound *>(audio::OpenSound(blob, true));
    blob->drop();
    ASSERT_NE(sound, nullptr);
    sound->setPitch(2.0f);
    sound->setPan(0.5f);
    sound->play();
    // Decoding runs apart from the mixing, so mixing without this wait would make the samples
    // depend on timing.
    ASSERT_TRUE(sound->waitForBuffer(std::chrono::seconds(10)));
    // Pitch 2 steps over whole source frames, so output frame i is exactly source frame 2i with
    // nothing interpolated. The one wait above has to cover all 8000 source frames used here.
    const std::vector<float> out = Mix(4000);
    for (int i = 0; i < 4000; ++i) {
        ASSERT_EQ(out[i * 2], SignalLeft(i * 2) * 0.5f) << i;
        ASSERT_EQ(out[i * 2 + 1], SignalRight(i * 2)) << i;
    }
    EXPECT_EQ(sound->getPosition(), 8000);
    sound->drop();
}

TEST_F(PanPitchTest, ValuesOutsideTheRangesAreClamped) {
    // One value is set as both pan and pitch, and the two ranges differ: 0.1 is a valid pan but is
    // raised to 0.25 as a pitch. NaN lies in no range and gives the defaults.
    struct Case {
        float set, pan, pitch;
    };
    ISound *sound = SoundOf(Encode(kWavFloat, 10));
    ISoundEffect *effect = EffectOf(Encode(kWavFloat, 10));
    EXPECT_EQ(sound->getPan(), 0.0f);
    EXPECT_EQ(sound->getPitch(), 1.0f);
    EXPECT_EQ(effect->getPan(), 0.0f);
    EXPECT_EQ(effect->getPitch(), 1.0f);
    for (const Case c : {Case{-3.0f, -1.0f, 0.25f}, Case{9.0f, 1.0f, 4.0f}, Case{0.1f, 0.1f, 0.25f},
                         Case{NAN, 0.0f, 1.0f}}) {
        sound->setPan(c.set);
        sound->setPitch(c.set);
        effect->setPan(c.set);
        effect->setPitch(c.set);
        EXPECT_EQ(sound->getPan(), c.pan) << c.set;
        EXPECT_EQ(sound->getPitch(), c.pitch) << c.set;
        EXPECT_EQ(effect->getPan(), c.pan) << c.set;
        EXPECT_EQ(effect->getPitch(), c.pitch) << c.set;
    }
    sound->drop();
    effect->drop();
}

// Back at the defaults, a sound that was panned and pitched plays exactly as a fresh one.
TEST_F(PanPitchTest, DefaultsRestoreTheExactOutput) {
    ISound *sound = SoundOf(Encode(kWavFloat, 1000, 22050));
    sound->setPan(-0.7f);
    sound->setPitch(3.0f);
    sound->play();
    Mix(100);
    sound->setPan(0.0f);
    sound->setPitch(1.0f);
    // Rewinds without stopping: the next mix has sound in it although play() is not called again.
    sound->reset();
    const std::vector<float> used = Mix(1500);
    // Dropped before the fresh sound is mixed. At 1500 of about 2000 output frames it is still
    // playing and would otherwise be heard in the second output too.
    sound->drop();
    ISound *fresh = SoundOf(Encode(kWavFloat, 1000, 22050));
    fresh->play();
    EXPECT_EQ(Mix(1500), used);
    fresh->drop();
}

} // namespace
} // namespace tovrak::test
