// The mixer pulled directly: loaded sounds and effects land in the output at their volume.
#include "mixer_fixture.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace tovrak::test {
namespace {

// Float samples are stored without rounding to 16 bits, which lets the tests compare output and
// signal for equality.
constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// Loads the sound whole instead of streaming it, so tests can mix at once without waiting for a
// buffer. The caller owns the result and must drop it.
ISound *LoadSound(int frames, int rate = 44100) {
    Blob *blob = MakeBlob(Encode(kWavFloat, frames, rate));
    ISound *sound = audio::OpenSound(blob, false);
    blob->drop();
    return sound;
}

ISoundEffect *LoadEffect(int frames) {
    Blob *blob = MakeBlob(Encode(kWavFloat, frames));
    ISoundEffect *effect = audio::OpenSoundEffect(blob);
    // Gives up only the local reference; the effect is used after the blob's creator has let go.
    blob->drop();
    return effect;
}

// Frame i of the output must be the signal's frame source(i) scaled by gain, or silence for -1.
template <typename F> void ExpectFrames(const std::vector<float> &out, float gain, F source) {
    const int frames = static_cast<int>(out.size() / 2);
    for (int i = 0; i < frames; ++i) {
        // source maps output frames to signal frames: with i < 100 ? i : -1, output frame 99 must
        // be signal frame 99 and frame 100 must be silent.
        const int s = source(i);
        const float left = s < 0 ? 0.0f : SignalLeft(s) * gain;
        const float right = s < 0 ? 0.0f : SignalRight(s) * gain;
        ASSERT_EQ(out[i * 2], left) << "frame " << i;
        ASSERT_EQ(out[i * 2 + 1], right) << "frame " << i;
    }
}

using SoundMixerTest = MixerTest;

TEST_F(SoundMixerTest, PlayedSoundAppearsAtItsVolume) {
    struct Case {
        int volume;
        float gain;
    };
    // The gain is the volume divided by 100. Samples are compared for equality, so the mixer must
    // scale by that same single-precision value.
    for (const Case c : {Case{100, 1.0f}, Case{50, 0.5f}, Case{57, 0.57f}, Case{0, 0.0f}}) {
        ISound *sound = LoadSound(1000);
        ASSERT_NE(sound, nullptr);
        sound->setVolume(c.volume);
        sound->play();
        ExpectFrames(Mix(600), c.gain, [](int i) { return i; });
        EXPECT_EQ(sound->getPosition(), 600) << c.volume;
        sound->drop();
    }
}

TEST_F(SoundMixerTest, VolumeReadsBackThroughSinglePrecision) {
    struct Case {
        int written, read;
    };
    ISound *sound = LoadSound(10);
    ISoundEffect *effect = LoadEffect(10);
    EXPECT_EQ(sound->getVolume(), 100);
    EXPECT_EQ(effect->getVolume(), 100);
    // The volume is held as a fraction and cut to a whole number when read. 0.57f lies just under
    // 0.57, so 57 comes back as 56.9999993 and reads 56, and 1 reads 0 in the same way. 50 and 150
    // are exact as 0.5 and 1.5, and -0.2f lies slightly beyond -0.2, so -20 survives.
    for (const Case c : {Case{57, 56}, Case{1, 0}, Case{50, 50}, Case{100, 100}, Case{150, 150},
                         Case{0, 0}, Case{-20, -20}}) {
        sound->setVolume(c.written);
        effect->setVolume(c.written);
        EXPECT_EQ(sound->getVolume(), c.read) << c.written;
        EXPECT_EQ(effect->getVolume(), c.read) << c.written;
    }
    sound->drop();
    effect->drop();
}

TEST_F(SoundMixerTest, SoundEndsOrRepeats) {
    ISound *sound = LoadSound(100);
    sound->play();
    ExpectFrames(Mix(250), 1.0f, [](int i) { return i < 100 ? i : -1; });
    EXPECT_FALSE(sound->isPlaying());
    // A sound that reaches its end rewinds itself, so the next play starts from the first frame.
    EXPECT_EQ(sound->getPosition(), 0);

    sound->setRepeat(true);
    EXPECT_TRUE(sound->getRepeat());
    sound->play();
    ExpectFrames(Mix(250), 1.0f, [](int i) { return i % 100; });
    EXPECT_TRUE(sound->isPlaying());
    // 250 frames are two full passes of 100 and 50 frames of the third.
    EXPECT_EQ(sound->getPosition(), 50);
    sound->drop();
}

TEST_F(SoundMixerTest, StopKeepsPositionAndResetRewinds) {
    ISound *sound = LoadSound(1000);
    EXPECT_FALSE(sound->isPlaying());
    ExpectFrames(Mix(50), 1.0f, [](int) { return -1; }); // not yet playing
    sound->play();
    Mix(40);
    sound->stop();
    ExpectFrames(Mix(40), 1.0f, [](int) { return -1; });
    EXPECT_EQ(sound->getPosition(), 40);
    sound->play();
    // Playing again resumes at frame 40, because the frames mixed while it was stopped did not
    // advance the position.
    ExpectFrames(Mix(30), 1.0f, [](int i) { return 40 + i; });
    sound->reset();
    EXPECT_EQ(sound->getPosition(), 0);
    // reset moves only the position; a playing sound carries on from the start.
    EXPECT_TRUE(sound->isPlaying());
    ExpectFrames(Mix(30), 1.0f, [](int i) { return i; });
    sound->drop();
}

TEST_F(SoundMixerTest, PositionIsSetWithinTheSound) {
    struct Case {
        int set, read;
    };
    ISound *sound = LoadSound(1000);
    EXPECT_EQ(sound->getLength(), 1000);
    EXPECT_TRUE(sound->isSeekable());
    // Values outside the sound are clamped: -5 becomes 0, and 5000 becomes the length of 1000, one
    // past the last frame.
    for (const Case c : {Case{300, 300}, Case{-5, 0}, Case{999, 999}, Case{5000, 1000}}) {
        sound->setPosition(c.set);
        EXPECT_EQ(sound->getPosition(), c.read) << c.set;
    }
    sound->setPosition(700);
    sound->play();
    // From frame 700 only 300 frames remain, so the other 100 of the 400 must be silent.
    ExpectFrames(Mix(400), 1.0f, [](int i) { return i < 300 ? 700 + i : -1; });
    sound->drop();
}

TEST_F(SoundMixerTest, OtherRatesAreResampled) {
    // A sound at half the output rate: every other output frame is a source frame, the ones
    // between lie halfway.
    ISound *sound = LoadSound(1000, 22050);
    EXPECT_EQ(sound->getLength(), 1000);
    sound->play();
    const std::vector<float> out = Mix(400);
    // The position counts source frames, not output frames: 400 at 44100 Hz use up 200 at 22050
    // Hz.
    EXPECT_EQ(sound->getPosition(), 200);
    for (int i = 0; i < 200; ++i) {
        // Source frame i falls on output frame 2i, which starts at sample 4i; samples 4i + 2 and
        // 4i + 3 are the frame in between. The last of these needs source frame 200, which the
        // 1000-frame sound has.
        ASSERT_EQ(out[i * 4], SignalLeft(i));
        ASSERT_NEAR(out[i * 4 + 2], (SignalLeft(i) + SignalLeft(i + 1)) / 2, 1e-6);
        ASSERT_NEAR(out[i * 4 + 3], (SignalRight(i) + SignalRight(i + 1)) / 2, 1e-6);
    }
    sound->drop();
}

TEST_F(SoundMixerTest, OverlappingEffectsAdd) {
    ISoundEffect *effect = LoadEffect(100);
    ASSERT_NE(effect, nullptr);
    effect->play();
    Mix(30);
    effect->play();
    const std::vector<float> out = Mix(100);
    for (int i = 0; i < 100; ++i) {
        // The first play is 30 frames ahead, so both overlap for 70 frames and the second is heard
        // alone for the last 30.
        const float first = i + 30 < 100 ? SignalLeft(i + 30) : 0.0f;
        ASSERT_FLOAT_EQ(out[i * 2], first + SignalLeft(i)) << i;
    }
    // Finished plays must leave the mixer by themselves, without a call to stop.
    EXPECT_EQ(audio::GetMixer().effectPlays(), 0);

    effect->setVolume(50);
    effect->play();
    effect->play();
    // Two plays in step at gain 0.5 add up to exactly the original signal, so equality can be
    // asked for.
    ExpectFrames(Mix(10), 1.0f, [](int i) { return i; }); // two halves
    // One call ends both running plays of the effect.
    effect->stop();
    EXPECT_EQ(audio::GetMixer().effectPlays(), 0);
    ExpectFrames(Mix(10), 1.0f, [](int) { return -1; });
    effect->drop();
}

TEST_F(SoundMixerTest, DroppingPlayingObjectsSilencesThem) {
    ISound *sound = LoadSound(1000);
    ISoundEffect *effect = LoadEffect(1000);
    sound->play();
    effect->play();
    Mix(10);
    // Dropping has to take the object out of the mixer first, or the next Mix would read freed
    // memory.
    sound->drop();
    effect->drop();
    EXPECT_EQ(audio::GetMixer().effectPlays(), 0);
    ExpectFrames(Mix(10), 1.0f, [](int) { return -1; });
}

TEST_F(SoundMixerTest, OutputIsClampedAndSeenByTheCaptureHook) {
    ISound *sound = LoadSound(100);
    // 5000 is a gain of 50, enough to push all but very quiet samples beyond the output range.
    sound->setVolume(5000);
    sound->play();
    std::vector<float> captured;
    {
        // The hook is changed under the mixer's mutex, and the block ends the lock before Mix is
        // called.
        std::lock_guard<std::mutex> lock(audio::GetMixer().mutex());
        audio::GetMixer().setCaptureHook([&](const float *samples, int frames) {
            captured.assign(samples, samples + frames * 2);
        });
    }
    const std::vector<float> out = Mix(64);
    {
        std::lock_guard<std::mutex> lock(audio::GetMixer().mutex());
        // The hook refers to the local vector captured, so it must be removed before the test
        // returns.
        audio::GetMixer().setCaptureHook(nullptr);
    }
    // Equality with the clamped output shows that the hook sees the samples after clamping.
    EXPECT_EQ(captured, out);
    for (int i = 0; i < 64; ++i) {
        const float expected = std::clamp(SignalLeft(i) * 50.0f, -1.0f, 1.0f);
        ASSERT_EQ(out[i * 2], expected) << i;
    }
    sound->drop();
}

} // namespace
} // namespace tovrak::test
