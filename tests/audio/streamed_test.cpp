// Streamed sounds: decoded ahead on the worker from their own copy of the data.
#include "mixer_fixture.h"

#include <sndfile.h>

#include <climits>

namespace tovrak::test {
namespace {

constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
// A limit for a worker that never delivers, not a fixed delay.
constexpr auto kWait = std::chrono::seconds(10);

audio::Sound *StreamSound(int frames) {
    Blob *blob = MakeBlob(Encode(kWavFloat, frames));
    auto *sound = static_cast<audio::Sound *>(audio::OpenSound(blob, true));
    blob->drop();
    return sound;
}

using StreamedTest = MixerTest;

// Mixes in blocks that the buffer always holds, checking each frame against expected(i).
template <typename F> void MixAndCheck(audio::Sound *sound, int frames, F expected) {
    // The function expected is given the frame counted from the start of this call, not from the
    // start of the sound. It returns the source frame that should be heard, or a negative number
    // for silence.
    constexpr int kBlock = 4000;
    for (int done = 0; done < frames; done += kBlock) {
        // Each block needs its own wait, since mixing uses up what was decoded and the worker has
        // to catch up. Without it a slow worker would show as a wrong sample.
        ASSERT_TRUE(sound->waitForBuffer(kWait));
        const int n = std::min(kBlock, frames - done);
        std::vector<float> out(static_cast<size_t>(n) * 2);
        audio::GetMixer().mix(out.data(), n);
        for (int i = 0; i < n; ++i) {
            const int s = expected(done + i);
            ASSERT_EQ(out[i * 2], s < 0 ? 0.0f : SignalLeft(s)) << "frame " << done + i;
            ASSERT_EQ(out[i * 2 + 1], s < 0 ? 0.0f : SignalRight(s)) << "frame " << done + i;
        }
    }
}

TEST_F(StreamedTest, KeepsPlayingAfterTheBlobIsDropped) {
    Blob *blob = MakeBlob(Encode(kWavFloat, 100000));
    auto *sound = static_cast<audio::Sound *>(audio::OpenSound(blob, true));
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isStreamed());
    // The sound reads its own copy: the script may use or drop the blob at once.
    EXPECT_EQ(blob->refCount(), 1);
    blob->seek(0, SEEK_ORIGIN_BEGIN);
    blob->write("garbage garbage garbage", 23);
    blob->drop();
    EXPECT_EQ(sound->getLength(), 100000);
    sound->play();
    MixAndCheck(sound, 60000, [](int i) { return i; });
    EXPECT_EQ(sound->getPosition(), 60000);
    sound->drop();
}

TEST_F(StreamedTest, EndsAtTheEndOrRepeats) {
    audio::Sound *sound = StreamSound(5000);
    sound->play();
    // 5000 frames of sound and 3000 of silence: the end falls inside the second block, so the rest
    // of that block must be filled with zeros.
    MixAndCheck(sound, 8000, [](int i) { return i < 5000 ? i : -1; });
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(sound->getPosition(), 0);

    sound->setRepeat(true);
    sound->play();
    // The sound ended by itself, so this play starts from frame 0. After 16000 frames it is in its
    // fourth round, at 16000 - 3 * 5000 = 1000.
    MixAndCheck(sound, 16000, [](int i) { return i % 5000; });
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(sound->getPosition(), 1000);
    sound->drop();
}

TEST_F(StreamedTest, RepeatSwitchedOnAfterTheEndWasDecoded) {
    audio::Sound *sound = StreamSound(3000);
    ASSERT_TRUE(sound->waitForBuffer(kWait)); // all 3000 frames decoded, worker stopped
    sound->setRepeat(true);
    sound->play();
    MixAndCheck(sound, 7000, [](int i) { return i % 3000; });
    // 7000 frames have left the sound at frame 1000 of its third round. With repeat off, the 2000
    // frames up to the end are still due, but nothing decoded ahead from a further round may be
    // heard.
    sound->setRepeat(false);
    MixAndCheck(sound, 4000, [](int i) { return i < 2000 ? 1000 + i : -1; });
    EXPECT_FALSE(sound->isPlaying());
    sound->drop();
}

TEST_F(StreamedTest, StopPositionAndReset) {
    audio::Sound *sound = StreamSound(50000);
    EXPECT_TRUE(sound->isSeekable());
    sound->play();
    MixAndCheck(sound, 1000, [](int i) { return i; });
    sound->stop();
    // Mixing while stopped gives silence and must not move the position, so the next play goes on
    // at frame 1000.
    MixAndCheck(sound, 500, [](int) { return -1; });
    EXPECT_EQ(sound->getPosition(), 1000);
    sound->play();
    MixAndCheck(sound, 500, [](int i) { return 1000 + i; });

    // The sound is playing with later frames already decoded. The first frame mixed after the jump
    // must be 30000, with none of the old ones before it.
    sound->setPosition(30000);
    EXPECT_EQ(sound->getPosition(), 30000);
    MixAndCheck(sound, 9000, [](int i) { return 30000 + i; });
    // A position past the end is cut to the length, 50000. The reset then rewinds a sound that is
    // still playing, so frame 0 is heard without another play().
    sound->setPosition(60000);
    EXPECT_EQ(sound->getPosition(), 50000);
    sound->reset();
    EXPECT_EQ(sound->getPosition(), 0);
    MixAndCheck(sound, 100, [](int i) { return i; });
    sound->drop();
}

TEST_F(StreamedTest, RepeatFromTheVeryEnd) {
    audio::Sound *sound = StreamSound(5000);
    sound->setRepeat(true);
    // The length itself is a valid position though no frame lies there. With repeat on, the first
    // frame heard must be frame 0, with no silence before it.
    sound->setPosition(5000);
    sound->play();
    MixAndCheck(sound, 6000, [](int i) { return i % 5000; });
    sound->drop();
}

TEST_F(StreamedTest, SoundsOutliveTheDevice) {
    audio::Sound *sound = StreamSound(50000);
    sound->play();
    MixAndCheck(sound, 100, [](int i) { return i; });
    audio::DeinitAudio();
    // The position can be set while there is no device. It must still hold after the restart,
    // where the sound plays on without a new play().
    sound->setPosition(10);
    EXPECT_EQ(sound->getPosition(), 10);
    // Started again, the worker takes the sound up where it was.
    ASSERT_TRUE(audio::InitAudioWith(log_.log, std::make_unique<ManualBackend>()));
    MixAndCheck(sound, 100, [](int i) { return 10 + i; });
    sound->drop();
}

TEST_F(StreamedTest, ManyStreamsAtOnce) {
    std::vector<audio::Sound *> sounds;
    for (int i = 0; i < 8; ++i) {
        sounds.push_back(StreamSound(20000));
        sounds.back()->setVolume(i % 2 ? 100 : 0);
        sounds.back()->play();
    }
    // Four at full volume and four silent: four times the signal.
    for (int done = 0; done < 20000; done += 4000) {
        // All eight streams must be ready before the shared mix, because one late stream would
        // lower the sum.
        for (audio::Sound *s : sounds)
            ASSERT_TRUE(s->waitForBuffer(kWait));
        std::vector<float> out(4000 * 2);
        audio::GetMixer().mix(out.data(), 4000);
        // The signal peaks at 0.125, so four of them reach 0.5 at most and stay within full scale.
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ(out[i * 2], SignalLeft(done + i) * 4) << done + i;
    }
    for (audio::Sound *s : sounds)
        s->drop();
}

// A module that plays for about a day: 128 orders of a pattern whose every row is delayed 15
// times at speed 31 and tempo 32. Its length is capped at 2^31 - 1 frames, and positions near
// that end must neither wrap negative nor pass the length.
std::vector<unsigned char> HugeModule() {
    // At tempo 32 a tick lasts 2.5 / 32 seconds, and a row takes 31 * 16 = 496 ticks, or 38.75
    // seconds. 16 rows in 128 orders make 79360 seconds, about 3.5 billion frames at 44100 per
    // second and so well above the cap.
    std::vector<unsigned char> m = MakeModule();
    m[950] = 128;
    for (int order = 0; order < 128; ++order)
        m[952 + order] = 0;
    // Only rows 0 to 15 are ever played, as row 15 breaks the pattern. Channel 2 is free for the
    // delay.
    for (int row = 0; row < 16; ++row) {
        unsigned char *cell = m.data() + 1084 + row * 16 + 2 * 4;
        cell[2] = 0x0E; // pattern delay
        cell[3] = 0xEF;
    }
    // The cell already holds the speed effect from MakeModule, so only its value changes. The same
    // effect sets the speed below 32 and the tempo from 32 up, which makes 31 the slowest speed
    // and 32 the slowest tempo.
    unsigned char *speed = m.data() + 1084 + 1 * 4;
    speed[3] = 31;
    unsigned char *tempo = m.data() + 1084 + 3 * 4;
    tempo[2] = 0x0F;
    tempo[3] = 32;
    return m;
}

TEST_F(StreamedTest, PositionsNearTheEndOfAHugeModuleStayWithinItsLength) {
    Blob *blob = MakeBlob(HugeModule());
    auto *sound = static_cast<audio::Sound *>(audio::OpenSound(blob, true));
    blob->drop();
    ASSERT_NE(sound, nullptr);
    const int length = sound->getLength();
    ASSERT_EQ(length, INT_MAX);
    // Four rounds mix 16000 frames, so starts 1 and 1000 frames back run over the end, 100000 back
    // stays before it, and 0 starts right on it.
    for (int back : {1, 1000, 100000, 0}) {
        sound->setPosition(length - back);
        sound->play();
        for (int round = 0; round < 4; ++round) {
            sound->waitForBuffer(kWait);
            std::vector<float> out(4000 * 2);
            audio::GetMixer().mix(out.data(), 4000);
            const int at = sound->getPosition();
            EXPECT_GE(at, 0) << back;
            EXPECT_LE(at, length) << back;
        }
    }
    sound->drop();
}

} // namespace
} // namespace tovrak::test
