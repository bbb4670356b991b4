// Tracker modules (MOD, S3M, XM, IT, ...) through libopenmpt's stream callbacks, rendered at the
// mixer's rate. libopenmpt's own loop handling stays off: repeat is the mixer's.
#include "audio/decoder.h"
#include "audio/stream_adapter.h"

#include <libopenmpt/libopenmpt.h>

#include <climits>
#include <cmath>

namespace tovrak::audio {
namespace {

size_t StreamRead(void *user, void *buffer, size_t bytes) {
    const int64_t got =
        AdapterRead(buffer, bytes > INT_MAX ? INT_MAX : static_cast<int64_t>(bytes), user);
    return static_cast<size_t>(got);
}
int StreamSeek(void *user, int64_t offset, int whence) {
    return AdapterSeek(offset, whence, user) < 0 ? -1 : 0;
}
int64_t StreamTell(void *user) {
    return AdapterTell(user);
}

class ModuleDecoder : public Decoder {
  public:
    ModuleDecoder(openmpt_module *module, int rate) : module_(module) {
        rate_ = rate;
        const double frames = std::floor(openmpt_module_get_duration_seconds(module) * rate);
        length_ = frames > INT_MAX ? INT_MAX : frames < 0 ? 0 : static_cast<int>(frames);
        seekable_ = true;
    }
    ~ModuleDecoder() override { openmpt_module_destroy(module_); }

    int read(float *out, int frames) override {
        int done = 0;
        while (done < frames) {
            const size_t got = openmpt_module_read_interleaved_float_stereo(
                module_, rate_, frames - done, out + done * 2);
            if (got == 0) break;
            done += static_cast<int>(got);
        }
        return done;
    }

    bool seek(int frame) override {
        openmpt_module_set_position_seconds(module_, static_cast<double>(frame) / rate_);
        return true;
    }

  private:
    openmpt_module *module_;
};

} // namespace

std::unique_ptr<Decoder> OpenModuleDecoder(IStream *stream, int rate) {
    // The module is loaded whole while opening; the adapter is not needed afterwards.
    StreamAdapter adapter(stream);
    openmpt_stream_callbacks callbacks{StreamRead, StreamSeek, StreamTell};
    int error = 0;
    openmpt_module *module =
        openmpt_module_create2(callbacks, &adapter, openmpt_log_func_silent, nullptr,
                               openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
    if (!module) return nullptr;
    openmpt_module_set_repeat_count(module, 0);
    try {
        return std::make_unique<ModuleDecoder>(module, rate);
    } catch (...) { // out of memory before the decoder took the module
        openmpt_module_destroy(module);
        throw;
    }
}

} // namespace tovrak::audio
