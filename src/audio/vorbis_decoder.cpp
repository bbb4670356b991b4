// Ogg Vorbis through libvorbisfile. libsndfile reads Vorbis too, but every file it fails to open
// (a cut or damaged header) loses the codec setup it allocated, some kilobytes each time;
// libvorbisfile frees everything on failure.
#include "audio/decoder.h"
#include "audio/stream_adapter.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstring>

namespace tovrak::audio {
namespace {

size_t OvRead(void *buffer, size_t size, size_t count, void *user) {
    if (size == 0) return 0;
    const int64_t bytes = int64_t(size) * int64_t(count > INT_MAX ? INT_MAX : count);
    const int64_t got = AdapterRead(buffer, bytes > INT_MAX ? INT_MAX : bytes, user);
    return got <= 0 ? 0 : size_t(got) / size;
}
int OvSeek(void *user, ogg_int64_t offset, int whence) {
    return AdapterSeek(offset, whence, user) < 0 ? -1 : 0;
}
long OvTell(void *user) {
    return long(AdapterTell(user));
}

const ov_callbacks kCallbacks = {OvRead, OvSeek, nullptr, OvTell};

class VorbisDecoder : public Decoder {
  public:
    VorbisDecoder(std::unique_ptr<StreamAdapter> adapter, OggVorbis_File *file, int channels)
        : adapter_(std::move(adapter)), file_(file), channels_(channels) {
        rate_ = int(ov_info(file_, -1)->rate);
        const ogg_int64_t total = ov_pcm_total(file_, -1);
        length_ = total > INT_MAX ? INT_MAX : total < 0 ? 0 : int(total);
        seekable_ = ov_seekable(file_) != 0;
    }
    ~VorbisDecoder() override {
        ov_clear(file_);
        delete file_;
    }

    int read(float *out, int frames) override {
        int done = 0;
        while (done < frames) {
            float **planes = nullptr;
            int section = 0;
            const long got = ov_read_float(file_, &planes, frames - done, &section);
            if (got == OV_HOLE) continue; // a gap in the data: go on after it
            if (got <= 0) break;
            // Mono goes to both sides; beyond two channels only the front pair is heard.
            const float *right = channels_ > 1 ? planes[1] : planes[0];
            for (long i = 0; i < got; ++i) {
                out[(done + i) * 2] = planes[0][i];
                out[(done + i) * 2 + 1] = right[i];
            }
            done += int(got);
        }
        return done;
    }

    bool seek(int frame) override { return ov_pcm_seek(file_, frame) == 0; }

  private:
    std::unique_ptr<StreamAdapter> adapter_;
    OggVorbis_File *file_;
    int channels_;
};

} // namespace

bool IsOggVorbis(IStream *stream) {
    // Any Ogg stream but Opus and FLAC, which libsndfile reads without that loss: whatever
    // else it finds in Ogg, it treats as Vorbis. An ID3 tag before the data is skipped, as
    // libsndfile skips it.
    const int start = stream->tell();
    unsigned char head[300] = {};
    int n = stream->read(head, 10);
    int at = 0;
    if (n == 10 && std::memcmp(head, "ID3", 3) == 0)
        at = 10 + (head[6] << 21 | head[7] << 14 | head[8] << 7 | head[9]);
    bool vorbis = false;
    if (stream->seek(start + at, SEEK_ORIGIN_BEGIN)) {
        n = stream->read(head, sizeof head);
        if (n >= 27 && std::memcmp(head, "OggS", 4) == 0) {
            const int packet = 27 + head[26];
            auto starts = [&](const char *magic, int length) {
                return packet + length <= n && std::memcmp(head + packet, magic, length) == 0;
            };
            vorbis = !starts("OpusHead", 8) && !starts("\x7f"
                                                       "FLAC",
                                                       5);
        }
    }
    stream->seek(start, SEEK_ORIGIN_BEGIN);
    return vorbis;
}

std::unique_ptr<Decoder> OpenVorbisDecoder(IStream *stream) {
    auto adapter = std::make_unique<StreamAdapter>(stream);
    auto *file = new OggVorbis_File;
    if (ov_open_callbacks(adapter.get(), file, nullptr, 0, kCallbacks) != 0) {
        delete file; // ov_open_callbacks has released what it took
        return nullptr;
    }
    const vorbis_info *info = ov_info(file, -1);
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > INT_MAX) {
        ov_clear(file);
        delete file;
        return nullptr;
    }
    try {
        return std::make_unique<VorbisDecoder>(std::move(adapter), file, info->channels);
    } catch (...) { // out of memory before the decoder took the file
        ov_clear(file);
        delete file;
        throw;
    }
}

} // namespace tovrak::audio
