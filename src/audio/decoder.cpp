/*
 * Chooses a decoder for a stream by trying the formats in a fixed order, and can run a decoder to
 * its end to give one block of samples in memory.
 */
#include "audio/decoder.h"

#include <new>

namespace tovrak::audio {

std::unique_ptr<Decoder> OpenDecoder(IStream *stream, int moduleRate) {
    const int start = stream->tell();
    if (start < 0) return nullptr;
    if (IsOggVorbis(stream)) return OpenVorbisDecoder(stream);
    if (auto decoder = OpenSndfileDecoder(stream)) return decoder;
    // The libsndfile attempt may have moved the stream, so the module loader gets it back at the
    // starting position.
    if (!stream->seek(start, SEEK_ORIGIN_BEGIN)) return nullptr;
    return OpenModuleDecoder(stream, moduleRate);
}

std::shared_ptr<PcmData> DecodeAll(Decoder &decoder) {
    constexpr int kBlock = 16384;
    // About 25 minutes at 44.1 kHz (512 MB): longer sounds are for streaming, and a crafted
    // module claiming hours must not eat the memory.
    constexpr int kMaxFrames = 1 << 26;
    if (decoder.length() > kMaxFrames) return nullptr;
    try {
        auto pcm = std::make_shared<PcmData>();
        pcm->rate = decoder.rate();
        if (decoder.length() > 0) pcm->samples.reserve(static_cast<size_t>(decoder.length()) * 2);
        int frames = 0;
        for (;;) {
            // The length tested above may be an estimate, so the frames really decoded are tested
            // too.
            if (frames > kMaxFrames) return nullptr;
            // Each pass grows the buffer by a full block before reading; the resize after the loop
            // cuts off the unused tail.
            pcm->samples.resize(static_cast<size_t>(frames + kBlock) * 2);
            const int got =
                decoder.read(pcm->samples.data() + static_cast<size_t>(frames) * 2, kBlock);
            if (got <= 0) break;
            frames += got;
        }
        pcm->samples.resize(static_cast<size_t>(frames) * 2);
        pcm->samples.shrink_to_fit();
        pcm->frames = frames;
        return pcm;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

} // namespace tovrak::audio
