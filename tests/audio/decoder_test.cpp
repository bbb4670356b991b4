// Every supported kind of data opens and plays; anything else fails cleanly.
#include "audio/stream_adapter.h"
#include "mixer_fixture.h"

#include <sndfile.h>

#include <malloc.h>

#include <cmath>
#include <functional>

namespace tovrak::test {
namespace {

// One row of the table that EachFormatOpensAndPlays walks. make encodes the data only when the
// test reaches the row, exact asks for sample-for-sample equality with the generated signal, and
// frames gives the length the opened sound must report.
struct Format {
    const char *name;
    std::function<std::vector<unsigned char>()> make;
    bool exact; // lossless: decodes to the signal itself
    // Zero switches off the exact length check and leaves only the lower bound of 1000 frames; the
    // mp3 row relies on this as well.
    int frames; // expected length, 0 for modules
};

// Must stay above the 8192 frames mixed per sound, or the exact comparison would run past the end
// of the signal.
constexpr int kFrames = 20000;

// The mono row is lossless too but cannot be marked exact: its right output repeats the left
// signal, while the exact check expects SignalRight there.
const Format kFormats[] = {
    {"wav-pcm16", [] { return Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kFrames); }, true, kFrames},
    {"wav-float", [] { return Encode(SF_FORMAT_WAV | SF_FORMAT_FLOAT, kFrames); }, true, kFrames},
    {"wav-mono", [] { return Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, kFrames, 44100, 1); }, false,
     kFrames},
    {"aiff", [] { return Encode(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kFrames); }, true, kFrames},
    {"flac", [] { return Encode(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kFrames); }, true, kFrames},
    {"ogg-vorbis", [] { return Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, kFrames); }, false,
     kFrames},
    {"mp3", [] { return Encode(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kFrames); }, false, 0},
    {"module", [] { return MakeModule(); }, false, 0},
};

// Largest absolute sample over both channels, 0 for an empty buffer. The tests use it to tell
// audible output from silence where lossy data rules out comparing samples.
float Peak(const std::vector<float> &out) {
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

using DecoderTest = MixerTest;

TEST_F(DecoderTest, EachFormatOpensAndPlays) {
    for (const Format &format : kFormats) {
        SCOPED_TRACE(format.name);
        const std::vector<unsigned char> bytes = format.make();
        ASSERT_FALSE(bytes.empty());
        Blob *blob = MakeBlob(bytes);
        // Both ways of opening, and the effect below, read the same blob in turn, so each opening
        // must leave it usable for the next.
        for (bool streaming : {false, true}) {
            SCOPED_TRACE(streaming ? "streamed" : "loaded");
            auto *sound = static_cast<audio::Sound *>(audio::OpenSound(blob, streaming));
            ASSERT_NE(sound, nullptr);
            if (format.frames > 0) {
                EXPECT_EQ(sound->getLength(), format.frames);
            }
            EXPECT_GT(sound->getLength(), 1000);
            sound->play();
            // A streamed sound is decoded ahead on another thread. Mixing before its buffer is
            // ready could give silence and fail the checks below for reasons of timing alone.
            ASSERT_TRUE(sound->waitForBuffer(std::chrono::seconds(10)));
            const std::vector<float> out = Mix(8192);
            EXPECT_GT(Peak(out), 0.05f);
            if (format.exact) {
                for (int i = 0; i < 8192; ++i) {
                    // Output is interleaved stereo, so frame i sits at 2i and 2i + 1: frame 3 is
                    // samples 6 and 7.
                    ASSERT_EQ(out[i * 2], SignalLeft(i)) << i;
                    ASSERT_EQ(out[i * 2 + 1], SignalRight(i)) << i;
                }
            }
            EXPECT_EQ(sound->getPosition(), 8192);
            sound->drop();
        }
        ISoundEffect *effect = audio::OpenSoundEffect(blob);
        ASSERT_NE(effect, nullptr);
        effect->play();
        EXPECT_GT(Peak(Mix(4096)), 0.05f);
        effect->drop();
        blob->drop();
    }
}

TEST_F(DecoderTest, MonoIsHeardOnBothSides) {
    Blob *blob = MakeBlob(Encode(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 100, 44100, 1));
    ISound *sound = audio::OpenSound(blob, false);
    // The caller's reference goes before anything is played, so the sound has to manage without
    // it.
    blob->drop();
    sound->play();
    const std::vector<float> out = Mix(100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(out[i * 2], SignalLeft(i));
        ASSERT_EQ(out[i * 2 + 1], SignalLeft(i));
    }
    sound->drop();
}

TEST_F(DecoderTest, DataThatIsNoSoundFailsCleanly) {
    std::vector<unsigned char> truncatedHeader = Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100);
    // Twenty bytes is less than the 44 that a plain PCM WAV header takes, so the data starts like
    // a WAV file but never gets as far as any samples.
    truncatedHeader.resize(20);
    std::vector<unsigned char> noise(5000);
    // The bytes are computed rather than random, so every run tries the same noise and a failure
    // can be repeated.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    const struct {
        const char *name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"text",
         {std::begin("This is a text file, not a sound.\n"),
          std::end("This is a text file, not a sound.\n")}},
        {"empty", {}},
        {"noise", noise},
        {"truncated header", truncatedHeader},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Blob *blob = MakeBlob(c.bytes);
        EXPECT_EQ(audio::OpenSound(blob, false), nullptr);
        EXPECT_EQ(audio::OpenSound(blob, true), nullptr);
        EXPECT_EQ(audio::OpenSoundEffect(blob), nullptr);
        // Only the reference from MakeBlob may remain: each of the three failed openings has to
        // give back whatever it took.
        EXPECT_EQ(blob->refCount(), 1);
        blob->drop();
    }
}

TEST_F(DecoderTest, TruncatedDataPlaysWhatIsThere) {
    std::vector<unsigned char> bytes = Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000);
    // A 16-bit stereo frame takes 4 bytes, so this removes the last 400 of 1000 frames while the
    // header still announces them all. The length must follow the 600 that are left.
    bytes.resize(bytes.size() - 400 * 4);
    Blob *blob = MakeBlob(bytes);
    ISound *sound = audio::OpenSound(blob, false);
    blob->drop();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getLength(), 600);
    sound->drop();
}

TEST_F(DecoderTest, OpeningLeavesTheStreamWhereItWas) {
    Blob *blob = MakeBlob(Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    // An offset other than 0 is needed here, since a stream merely rewound after probing would
    // pass a test that began at the start.
    blob->seek(17, SEEK_ORIGIN_BEGIN);
    ISound *sound = audio::OpenSound(blob, true);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(blob->tell(), 17);
    sound->drop();
    blob->drop();
}

TEST_F(DecoderTest, NothingOpensWithoutADevice) {
    Blob *blob = MakeBlob(Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    // TearDown calls DeinitAudio once more after this test, so a second call in a row has to be
    // harmless.
    audio::DeinitAudio();
    EXPECT_EQ(audio::OpenSound(blob, false), nullptr);
    EXPECT_EQ(audio::OpenSound(blob, true), nullptr);
    EXPECT_EQ(audio::OpenSoundEffect(blob), nullptr);
    blob->drop();
}

// Every cut of an Ogg Vorbis file either loads or fails, and a failed load keeps nothing: the
// decoder library once lost a few kilobytes each time (RSS grew by hundreds of megabytes over
// a game's retries). The leak check of the sanitizer build sees any loss; here the heap in use
// must not grow with the count of failed loads.
TEST_F(DecoderTest, CutOggVorbisLeavesNothingBehind) {
    const std::vector<unsigned char> ogg = Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 600);
    // More than 200 bytes at steps of 7 means at least 29 cuts a pass, which keeps the heap check
    // below meaningful.
    ASSERT_GT(ogg.size(), 200u);
    auto loadAllCuts = [&] {
        // The first cut is 0, so entirely empty data is among the cases.
        for (size_t cut = 0; cut < ogg.size(); cut += 7) {
            Blob *blob = MakeBlob(std::vector<unsigned char>(ogg.begin(), ogg.begin() + long(cut)));
            if (ISound *sound = audio::OpenSound(blob, false)) sound->drop();
            blob->drop();
        }
    };
    loadAllCuts(); // the libraries' one-time setup
    // uordblks counts bytes in allocated blocks, so free memory that the allocator holds on to
    // does not show up as growth.
    const size_t before = mallinfo2().uordblks;
    for (int round = 0; round < 4; ++round)
        loadAllCuts();
    // Four passes make at least 116 loads, so an average loss of about 565 bytes a load already
    // uses up the 64 KB of slack.
    EXPECT_LT(mallinfo2().uordblks, before + 64 * 1024);
}

TEST(StreamAdapterTest, SeekModesMapToStreamOrigins) {
    struct Case {
        int start, offset, mode;
        bool ok;
        int position;
    };
    // With 10 bytes and a start at 5, mode 0 counts from the beginning (3), mode 1 from the
    // current position (5 + 3 = 8) and mode 2 from the end (10 - 2 = 8). Other modes must fail and
    // leave the position at 5.
    const Case cases[] = {
        {5, 3, 0, true, 3},  {5, 3, 1, true, 8},   {5, -2, 2, true, 8},
        {5, 1, 3, false, 5}, {5, 0, -1, false, 5}, {5, 0, 99, false, 5},
    };
    for (const Case &c : cases) {
        Blob *blob = MakeBlob(std::string(10, 'x'));
        blob->seek(c.start, SEEK_ORIGIN_BEGIN);
        {
            // The adapter holds its own reference to the blob. The inner block destroys it before
            // the count is checked again, which shows that the reference is given back.
            audio::StreamAdapter adapter(blob);
            EXPECT_EQ(blob->refCount(), 2);
            EXPECT_EQ(adapter.seek(c.offset, c.mode), c.ok) << c.mode;
            EXPECT_EQ(blob->tell(), c.position) << c.mode;
            EXPECT_EQ(adapter.tell(), c.position) << c.mode;
            EXPECT_EQ(adapter.length(), 10);
            // Asked again because finding the length may not move the stream.
            EXPECT_EQ(blob->tell(), c.position) << c.mode;
        }
        EXPECT_EQ(blob->refCount(), 1);
        blob->drop();
    }
}

} // namespace
} // namespace tovrak::test
