/*
 * Builds audio files in memory, so that tests can work out each expected sample by formula. Encode
 * fills a buffer from the two signal functions and passes it to EncodeSamples, where libsndfile
 * writes through callbacks into a byte vector that lives for that one call. MakeModule sets the
 * bytes of a module by hand at fixed offsets instead. Either result goes through MakeBlob to
 * become a stream the engine can open.
 */
#include "sound_data.h"

#include <sndfile.h>

#include <cstring>

namespace tovrak::test {
namespace {

// The file that the callbacks share through their user pointer. A seek may leave the position past
// the end: a read there gives 0 bytes, and a write first fills the gap with zeros.
struct Memory {
    std::vector<unsigned char> bytes;
    sf_count_t position = 0;
};

sf_count_t MemLength(void *user) {
    return static_cast<Memory *>(user)->bytes.size();
}
sf_count_t MemSeek(sf_count_t offset, int whence, void *user) {
    auto *m = static_cast<Memory *>(user);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? m->position
                                                 : m->bytes.size();
    // A target before the start is refused and the position stays where it was.
    if (base + offset < 0) return -1;
    m->position = base + offset;
    return m->position;
}
sf_count_t MemRead(void *buffer, sf_count_t count, void *user) {
    auto *m = static_cast<Memory *>(user);
    const sf_count_t size = m->bytes.size();
    const sf_count_t n = m->position >= size ? 0 : std::min(count, size - m->position);
    std::memcpy(buffer, m->bytes.data() + m->position, n);
    m->position += n;
    return n;
}
sf_count_t MemWrite(const void *buffer, sf_count_t count, void *user) {
    auto *m = static_cast<Memory *>(user);
    // Only a write that passes the end grows the file. One further back, such as a header updated
    // on closing, overwrites in place.
    if (m->position + count > static_cast<sf_count_t>(m->bytes.size()))
        m->bytes.resize(m->position + count);
    std::memcpy(m->bytes.data() + m->position, buffer, count);
    m->position += count;
    return count;
}
sf_count_t MemTell(void *user) {
    return static_cast<Memory *>(user)->position;
}

// Stores the high byte first, as the module format wants: 128 becomes 0x00, 0x80.
void Put16(std::vector<unsigned char> &b, size_t at, int v) {
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

} // namespace

// Repeats every 64 frames and stays within -32/256 and 31/256. Frame 5 gives (35 - 32) / 256 =
// 3/256.
float SignalLeft(int i) {
    return static_cast<float>((i * 7) % 64 - 32) / 256.0f;
}
float SignalRight(int i) {
    return static_cast<float>((i * 3) % 64 - 32) / 256.0f;
}

std::vector<float> Signal(int frames) {
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        s[i * 2] = SignalLeft(i);
        s[i * 2 + 1] = SignalRight(i);
    }
    return s;
}

std::vector<unsigned char> Encode(int format, int frames, int rate, int channels) {
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = c == 0 ? SignalLeft(i) : SignalRight(i);
    return EncodeSamples(format, samples, rate, channels);
}

std::vector<unsigned char> EncodeSamples(int format, const std::vector<float> &samples, int rate,
                                         int channels) {
    Memory memory;
    SF_VIRTUAL_IO io = {MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file) return {};
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    // Closing completes the header and writes out what is left, so the bytes are taken only
    // afterwards.
    sf_close(file);
    return memory.bytes;
}

std::vector<unsigned char> MakeModule() {
    constexpr int kSampleBytes = 256;
    // The header takes 1084 bytes and the one pattern 1024: 64 rows of 4 channels with 4 bytes
    // each.
    std::vector<unsigned char> b(1084 + 1024 + kSampleBytes, 0);
    std::memcpy(b.data(), "test module", 11);
    // Sample 1: 128 words, full volume, looped whole.
    const size_t s = 20;
    std::memcpy(b.data() + s, "square", 6);
    // Lengths are counted in 16-bit words, so 256 bytes are stored as 128.
    Put16(b, s + 22, kSampleBytes / 2);
    b[s + 25] = 64;
    Put16(b, s + 26, 0);
    Put16(b, s + 28, kSampleBytes / 2);
    for (int i = 1; i < 31; ++i)
        Put16(b, 20 + i * 30 + 28, 1);
    b[950] = 1;   // song length
    b[951] = 127; // restart
    b[952] = 0;   // order 0: pattern 0
    std::memcpy(b.data() + 1080, "M.K.", 4);
    auto cell = [&](int row, int channel) { return b.data() + 1084 + row * 16 + channel * 4; };
    // Row 0: sample 1 at C-2 on channel 0, speed 1 on channel 1; row 15 breaks the pattern.
    unsigned char *note = cell(0, 0);
    // The period 428 is 0x1AC: its 1 goes into this byte and 0xAC into the next. The sample number
    // is split too, with its low half in the upper bits of the third byte.
    note[0] = (1 & 0xF0) | (428 >> 8);
    note[1] = 428 & 0xFF;
    note[2] = (1 & 0x0F) << 4;
    unsigned char *speed = cell(0, 1);
    speed[2] = 0x0F;
    speed[3] = 1;
    unsigned char *pattern_break = cell(15, 1);
    pattern_break[2] = 0x0D;
    for (int i = 0; i < kSampleBytes; ++i)
        b[1084 + 1024 + i] = static_cast<unsigned char>(i < kSampleBytes / 2 ? 100 : -100);
    return b;
}

Blob *MakeBlob(const std::vector<unsigned char> &bytes) {
    Blob *blob = Blob::Create();
    blob->write(bytes.data(), static_cast<int>(bytes.size()));
    // Writing leaves the position at the end, where a reader would find nothing.
    blob->seek(0, SEEK_ORIGIN_BEGIN);
    return blob;
}

Blob *MakeBlob(const std::string &text) {
    return MakeBlob(std::vector<unsigned char>(text.begin(), text.end()));
}

} // namespace tovrak::test
