// Sampled formats (WAV, AIFF, FLAC, Ogg Vorbis and Opus, MP3, ...) through libsndfile's virtual
// I/O over the stream adapter.
#include "audio/decoder.h"
#include "audio/stream_adapter.h"

#include <sndfile.h>

#include <climits>
#include <vector>

namespace tovrak::audio {
namespace {

// The four working callbacks only forward to the adapter functions, which do the range checks and
// cast the user pointer back to a StreamAdapter.
sf_count_t VioLength(void *user) {
    return AdapterLength(user);
}
sf_count_t VioSeek(sf_count_t offset, int whence, void *user) {
    return AdapterSeek(offset, whence, user);
}
sf_count_t VioRead(void *buffer, sf_count_t count, void *user) {
    return AdapterRead(buffer, count, user);
}
// Files are opened with SFM_READ only, so this entry just fills its slot in the table and reports
// zero bytes written.
sf_count_t VioWrite(const void *, sf_count_t, void *) {
    return 0;
}
sf_count_t VioTell(void *user) {
    return AdapterTell(user);
}

SF_VIRTUAL_IO kVirtualIo = {VioLength, VioSeek, VioRead, VioWrite, VioTell};

class SndfileDecoder : public Decoder {
  public:
    SndfileDecoder(std::unique_ptr<StreamAdapter> adapter, SNDFILE *file, const SF_INFO &info)
        : adapter_(std::move(adapter)), file_(file), channels_(info.channels) {
        rate_ = info.samplerate;
        // Frame counts are 64-bit in libsndfile but int here, so a file of 3,000,000,000 frames
        // reports 2,147,483,647.
        length_ = info.frames > INT_MAX ? INT_MAX : static_cast<int>(info.frames);
        seekable_ = info.seekable != 0;
    }
    // The destructor body runs before the members are destroyed, so adapter_ is still alive if
    // sf_close calls back into it.
    ~SndfileDecoder() override { sf_close(file_); }

    // Fills out with interleaved stereo and returns the frames written, fewer than asked only when
    // libsndfile delivers no more. Stereo files decode straight into out; other layouts pass
    // through buffer_.
    int read(float *out, int frames) override {
        if (channels_ == 2) return readSome(out, frames);
        int done = 0;
        while (done < frames) {
            const int want = frames - done < kBlock ? frames - done : kBlock;
            // Sized for a full block each time, so only the first pass allocates. A request for
            // 10,000 mono frames runs as 4096, 4096 and 1808.
            buffer_.resize(static_cast<size_t>(kBlock) * channels_);
            const sf_count_t got = sf_readf_float(file_, buffer_.data(), want);
            if (got <= 0) break;
            for (sf_count_t i = 0; i < got; ++i) {
                const float *frame = buffer_.data() + i * channels_;
                float *dst = out + (done + i) * 2;
                // Mono goes to both sides; beyond two channels only the front pair is heard.
                dst[0] = frame[0];
                dst[1] = channels_ == 1 ? frame[0] : frame[1];
            }
            done += static_cast<int>(got);
        }
        return done;
    }

    bool seek(int frame) override { return sf_seek(file_, frame, SEEK_SET) >= 0; }

  private:
    static constexpr int kBlock = 4096;

    int readSome(float *out, int frames) {
        int done = 0;
        while (done < frames) {
            const sf_count_t got = sf_readf_float(file_, out + done * 2, frames - done);
            if (got <= 0) break;
            done += static_cast<int>(got);
        }
        return done;
    }

    std::unique_ptr<StreamAdapter> adapter_;
    SNDFILE *file_;
    int channels_;
    std::vector<float> buffer_;
};

} // namespace

std::unique_ptr<Decoder> OpenSndfileDecoder(IStream *stream) {
    auto adapter = std::make_unique<StreamAdapter>(stream);
    SF_INFO info{};
    SNDFILE *file = sf_open_virtual(&kVirtualIo, SFM_READ, &info, adapter.get());
    if (!file) return nullptr;
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(file);
        return nullptr;
    }
    try {
        return std::make_unique<SndfileDecoder>(std::move(adapter), file, info);
    } catch (...) { // out of memory before the decoder took the file
        // A failed allocation happens before the constructor moves from adapter, so the callbacks
        // still have their object while the file closes.
        sf_close(file);
        throw;
    }
}

} // namespace tovrak::audio
