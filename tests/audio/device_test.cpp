// Start-up: the device and format lists in the log, the default device, the fallback to the
// null device, and the failures.
#include "mixer_fixture.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tovrak::test {
namespace {

// Matches whole lines only, including the level prefix; a line that merely contains the text does
// not count.
bool Contains(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Plays a long sound on the running device and waits until its position moves.
void ExpectPositionAdvances() {
    // 441000 frames last ten seconds at 44100 Hz, twice the longest wait below, so the sound
    // should still be playing when that is checked.
    Blob *blob = MakeBlob(Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 441000));
    ISound *sound = audio::OpenSound(blob, false);
    blob->drop();
    ASSERT_NE(sound, nullptr);
    sound->play();
    // Polls up to 500 times at 10 ms, about five seconds in all, and stops at the first movement.
    // A slow start of the device thus costs time but does not fail the test.
    for (int i = 0; i < 500 && sound->getPosition() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(sound->getPosition(), 0);
    EXPECT_TRUE(sound->isPlaying());
    sound->drop();
}

TEST(AudioDeviceTest, DummyDriverLogsDevicesFormatsAndTheOpenedDevice) {
    // Set before InitAudio because SDL looks at the variable when its audio starts; the final 1
    // replaces a value that is already there.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture capture;
    ASSERT_TRUE(InitAudio(capture.log));
    const std::vector<std::string> lines = capture.lines();
    // Guards the fixed indexes and back() below, which would be undefined on a log that is too
    // short.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "Info   : Available audio device: System audio output device (SDL dummy output)");
    EXPECT_EQ(lines[1], "Info   : Available audio device: null (no sound output)");
    EXPECT_TRUE(Contains(lines, "Info   : Supported file format: wav (WAV (Microsoft))"));
    EXPECT_TRUE(
        Contains(lines, "Info   : Supported file format: flac (FLAC (Free Lossless Audio Codec))"));
    // Only the start and end of the tracker line are compared, so the extensions in between may
    // differ with the module library installed.
    const auto modules = std::find_if(lines.begin(), lines.end(), [](const std::string &l) {
        return l.starts_with("Info   : Supported file format: mptm, mod, s3m, xm, it,") &&
               l.ends_with(" (Tracker modules)");
    });
    EXPECT_NE(modules, lines.end());
    // Opening the device must be the last thing logged, after both lists.
    EXPECT_EQ(lines.back(), "Info   : Opened default audio device: System audio output device");
    ExpectPositionAdvances();
    DeinitAudio();
}

TEST(AudioDeviceTest, NoUsableDriverFallsBackToTheNullDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture capture;
    const bool opened = InitAudio(capture.log);
    // The variable is put back before the assertion, because a failing ASSERT_TRUE returns at once
    // and would leave the unusable driver name to later tests.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(opened);
    const std::vector<std::string> lines = capture.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Info   : Available audio device: null (no sound output)");
    // The formats follow straight after the null device, which proves that no other device was
    // listed.
    EXPECT_TRUE(lines[1].starts_with("Info   : Supported file format: "));
    EXPECT_EQ(lines.back(), "Info   : Opened default audio device: null");
    ExpectPositionAdvances();
    DeinitAudio();
}

// The script thread works every kind of sound while the device thread mixes them and the worker
// decodes ahead, pausing after each change so that a mixed block falls between two of them: what
// ThreadSanitizer needs to see an unguarded access meet the device thread's.
TEST(AudioDeviceTest, SoundsChangeWhileTheDevicePlays) {
    // Three milliseconds gives the other threads a chance to run between two changes.
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
    const std::vector<unsigned char> wav = Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 20000);
    // The same work runs over SDL's dummy output and then over the null device that an unknown
    // driver name falls back to.
    for (const char *driver : {"dummy", "no-such-driver"}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        LogCapture capture;
        const bool opened = InitAudio(capture.log);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(opened) << driver;
        for (int round = 0; round < 12; ++round) {
            Blob *blob = MakeBlob(wav);
            ISound *streamed = audio::OpenSound(blob, true);
            ISound *loaded = audio::OpenSound(blob, false);
            ISoundEffect *effect = audio::OpenSoundEffect(blob);
            // Three objects were opened from this blob and go on playing after the caller's
            // reference is gone.
            blob->drop();
            ASSERT_TRUE(streamed && loaded && effect) << driver;
            effect->play();
            for (ISound *sound : {streamed, loaded}) {
                // Repeat starts on in even rounds and is flipped further down, so each round also
                // changes it while the sound may be playing.
                sound->setRepeat(round % 2 == 0);
                sound->play();
            }
            pause();
            for (ISound *sound : {streamed, loaded}) {
                sound->setVolume(10 + round);
                pause();
                // Over the twelve rounds the pitch climbs from 0.25 to 3.55, while the effect's
                // falls from 4.0 to 0.7, so both slow and fast playback are covered.
                sound->setPitch(0.25f + 0.3f * static_cast<float>(round));
                sound->setPan(round % 2 == 0 ? -0.5f : 1.0f);
                pause();
                // The last round seeks to 11 * 1500 = 16500, still inside the 20000 frames.
                sound->setPosition(round * 1500);
                pause();
                EXPECT_GE(sound->getPosition(), 0);
                // The length itself is allowed, since a position may stand just past the last
                // frame. No exact value can be expected while the device thread keeps moving it.
                EXPECT_LE(sound->getPosition(), 20000);
                sound->setRepeat(round % 2 != 0);
                pause();
                // Rounds 0, 3, 6 and 9 rewind and rounds 0, 4 and 8 stop, so round 0 does both and
                // most others drop the sounds without an explicit stop.
                if (round % 3 == 0) sound->reset();
                if (round % 4 == 0) sound->stop();
                pause();
            }
            effect->setVolume(20);
            pause();
            effect->setPitch(4.0f - 0.3f * static_cast<float>(round));
            effect->setPan(0.25f);
            pause();
            effect->play();
            pause();
            if (round % 2 == 0) effect->stop();
            // Dropped while still playing.
            streamed->drop();
            pause();
            loaded->drop();
            pause();
            effect->drop();
        }
        DeinitAudio();
    }
}

TEST(AudioDeviceTest, ListsAreLoggedItemByItem) {
    struct Case {
        const char *devices;
        const char *formats;
        std::vector<std::string> lines;
    };
    // Items are separated by semicolons and split at their first colon, so "x:with: colon" keeps
    // the second colon in its description. A trailing semicolon adds no item, and a missing colon
    // leaves the other half empty. Formats put the description first but are logged extensions
    // first, with "mp3,mp2" spaced out to "mp3, mp2".
    const Case cases[] = {
        {"a:First;b:Second;",
         "Ogg Vorbis:ogg",
         {"Info   : Available audio device: a (First)",
          "Info   : Available audio device: b (Second)",
          "Info   : Supported file format: ogg (Ogg Vorbis)",
          "Info   : Opened default audio device: manual"}},
        {"plain;x:with: colon",
         "MP3:mp3,mp2;Bare;",
         {"Info   : Available audio device: plain ()",
          "Info   : Available audio device: x (with: colon)",
          "Info   : Supported file format: mp3, mp2 (MP3)",
          "Info   : Supported file format:  (Bare)",
          "Info   : Opened default audio device: manual"}},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        EXPECT_TRUE(audio::InitAudioWith(capture.log,
                                         std::make_unique<ManualBackend>(c.devices, c.formats)));
        // Comparing the complete log also catches additional lines and a changed order.
        EXPECT_EQ(capture.lines(), c.lines) << c.devices;
        DeinitAudio();
    }
}

TEST(AudioDeviceTest, FailuresAreLoggedAndKeepNoDevice) {
    struct Case {
        const char *devices;
        const char *formats;
        bool opens;
        const char *error;
    };
    // The first two rows have a device that would open, so their error can come only from the
    // empty list; the third has both lists but refuses to open.
    const Case cases[] = {
        {"", "WAV:wav", true, "Error  : No available audio devices"},
        {"a:First", "", true, "Error  : No supported audio file formats"},
        {"a:First", "WAV:wav", false, "Error  : Could not open default audio device"},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        // No DeinitAudio follows in this loop, so each failed start has to leave a state from
        // which the next one can begin.
        EXPECT_FALSE(audio::InitAudioWith(
            capture.log, std::make_unique<ManualBackend>(c.devices, c.formats, c.opens)));
        const std::vector<std::string> lines = capture.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.error);
        // Exactly one error line: start-up must give up at the first problem and not report
        // further ones that result from it.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string &l) { return l.starts_with("Error"); }),
                  1);
        Blob *blob = MakeBlob(Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
        // Valid sound data is still refused, which shows that the failed start kept no device.
        EXPECT_EQ(audio::OpenSound(blob, false), nullptr) << c.error;
        blob->drop();
    }
}

} // namespace
} // namespace tovrak::test
