/*
 * Builds a complete WAV in a string: the samples are made first, because both size fields in the
 * header depend on their byte count.
 */
#include "wav_fixture.h"

#include <cstdint>

namespace tovrak::test {
namespace {

void PutLE(std::string &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string SquareWav(int frames) {
    std::string data;
    // The sign flips every 50 frames, starting low, so a full wave takes 100 frames, about 220 Hz.
    for (int i = 0; i < frames; ++i)
        PutLE(data, static_cast<uint16_t>((i / 50) % 2 ? 8000 : -8000), 2);
    std::string wav = "RIFF";
    // 36 is the header after this field: 4 for WAVE, 24 for the format chunk and 8 for the head of
    // the data chunk.
    PutLE(wav, static_cast<uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2);         // PCM
    PutLE(wav, 1, 2);         // mono
    PutLE(wav, 22050, 4);     // rate
    PutLE(wav, 22050 * 2, 4); // bytes per second
    PutLE(wav, 2, 2);         // block
    PutLE(wav, 16, 2);        // bits
    wav += "data";
    PutLE(wav, static_cast<uint32_t>(data.size()), 4);
    return wav + data;
}

} // namespace tovrak::test
