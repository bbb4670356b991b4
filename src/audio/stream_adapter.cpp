/*
 * Keeps an engine stream referenced while a decoder uses it, and bridges the decoders' 64-bit
 * callbacks to the stream's int-sized calls.
 */
#include "audio/stream_adapter.h"

#include <climits>

namespace tovrak::audio {

StreamAdapter::StreamAdapter(IStream *stream) : stream_(stream) {
    stream_->grab();
}

StreamAdapter::~StreamAdapter() {
    stream_->drop();
}

int StreamAdapter::read(void *buffer, int size) {
    return stream_->read(buffer, size);
}

bool StreamAdapter::seek(int position, int mode) {
    // BEGIN, CURRENT and END are 0, 1 and 2, the usual values of SEEK_SET, SEEK_CUR and SEEK_END,
    // so a C whence passes through unchanged.
    switch (mode) {
    case BEGIN: return stream_->seek(position, SEEK_ORIGIN_BEGIN);
    case CURRENT: return stream_->seek(position, SEEK_ORIGIN_CURRENT);
    case END: return stream_->seek(position, SEEK_ORIGIN_END);
    default: return false;
    }
}

int StreamAdapter::tell() {
    return stream_->tell();
}

int StreamAdapter::length() {
    const int here = stream_->tell();
    if (here < 0 || !stream_->seek(0, SEEK_ORIGIN_END)) return -1;
    const int size = stream_->tell();
    stream_->seek(here, SEEK_ORIGIN_BEGIN);
    return size;
}

int64_t AdapterLength(void *adapter) {
    return static_cast<StreamAdapter *>(adapter)->length();
}

int64_t AdapterSeek(int64_t offset, int whence, void *adapter) {
    auto *self = static_cast<StreamAdapter *>(adapter);
    // Tested before narrowing: an offset of 3,000,000,000 is refused instead of wrapping to a
    // negative position.
    if (offset < INT_MIN || offset > INT_MAX) return -1;
    if (!self->seek(static_cast<int>(offset), whence)) return -1;
    return self->tell();
}

int64_t AdapterRead(void *buffer, int64_t count, void *adapter) {
    if (count <= 0) return 0;
    if (count > INT_MAX) count = INT_MAX;
    const int got = static_cast<StreamAdapter *>(adapter)->read(buffer, static_cast<int>(count));
    // A read error is reported as zero bytes, which the decoder sees as the end of the data.
    return got < 0 ? 0 : got;
}

int64_t AdapterTell(void *adapter) {
    return static_cast<StreamAdapter *>(adapter)->tell();
}

} // namespace tovrak::audio
