#include "core/zstream.h"

#include "core/blob.h"

#include <cstring>
#include <functional>
#include <vector>

namespace tovrak {

namespace {

bool Append(Blob *out, const unsigned char *bytes, int count) {
    if (count <= 0) return true;
    const int size = out->getSize();
    if (size > Blob::kMaxCapacity - count || !out->resize(size + count)) return false;
    std::memcpy(out->getBuffer() + size, bytes, size_t(count));
    return true;
}

bool Overlaps(const Blob *blob, const void *bytes, int length) {
    const unsigned char *begin = blob->getBuffer();
    if (!begin || !bytes || length <= 0) return false;
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    return std::less<>()(p, begin + blob->getCapacity()) && std::less<>()(begin, p + length);
}

} // namespace

ZStream::ZStream() : buffer_(Blob::Create(kDefaultBufferSize)) {}

ZStream::~ZStream() {
    end();
    if (buffer_) buffer_->drop();
}

int ZStream::getBufferSize() const {
    return buffer_ ? buffer_->getSize() : 0;
}

bool ZStream::setBufferSize(int size) {
    if (size < kMinBufferSize) return true;
    return buffer_ && buffer_->resize(size);
}

void ZStream::end() {
    if (mode_ == MODE_COMPRESS)
        deflateEnd(&stream_);
    else if (mode_ == MODE_DECOMPRESS)
        inflateEnd(&stream_);
    mode_ = MODE_NONE;
}

bool ZStream::start(int mode) {
    if (mode_ == mode) return true;
    end();
    stream_ = z_stream{};
    stream_.zalloc = Z_NULL;
    stream_.zfree = Z_NULL;
    stream_.opaque = Z_NULL;
    const int result = mode == MODE_COMPRESS ? deflateInit(&stream_, Z_DEFAULT_COMPRESSION)
                                             : inflateInit(&stream_);
    if (result != Z_OK) return false;
    mode_ = mode;
    return true;
}

bool ZStream::compress(Blob *out, const void *input, int length) {
    return start(MODE_COMPRESS) && process(out, input, length);
}

bool ZStream::decompress(Blob *out, const void *input, int length) {
    return start(MODE_DECOMPRESS) && process(out, input, length);
}

bool ZStream::process(Blob *out, const void *input, int length) {
    if (!out || !buffer_ || length < 0 || (length > 0 && !input)) return false;
    // Emptying and refilling out must not pull the input from under zlib.
    std::vector<unsigned char> copy;
    if (Overlaps(out, input, length)) {
        const unsigned char *p = static_cast<const unsigned char *>(input);
        copy.assign(p, p + length);
        input = copy.data();
    }
    out->resize(0);
    unsigned char *window = buffer_->getBuffer();
    const int room = buffer_->getSize();
    stream_.next_in = static_cast<Bytef *>(const_cast<void *>(input));
    stream_.avail_in = uInt(length);
    stream_.next_out = window;
    stream_.avail_out = uInt(room);
    for (;;) {
        const uInt inBefore = stream_.avail_in, outBefore = stream_.avail_out;
        const int result =
            mode_ == MODE_COMPRESS ? deflate(&stream_, Z_NO_FLUSH) : inflate(&stream_, Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) return false;
        if (mode_ == MODE_DECOMPRESS) {
            if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR)
                return false;
            if (result == Z_STREAM_END) break; // what follows the compressed data is ignored
        }
        if (stream_.avail_in == 0) break;
        if (stream_.avail_out == 0) {
            if (!Append(out, window, room)) return false;
            stream_.next_out = window;
            stream_.avail_out = uInt(room);
        } else if (stream_.avail_in == inBefore && stream_.avail_out == outBefore) {
            return false; // zlib made no progress with input and room to spare
        }
    }
    return Append(out, window, room - int(stream_.avail_out));
}

bool ZStream::finish(Blob *out) {
    if (mode_ == MODE_NONE || !out || !buffer_) return false;
    out->resize(0);
    unsigned char *window = buffer_->getBuffer();
    const int room = buffer_->getSize();
    stream_.next_in = Z_NULL;
    stream_.avail_in = 0;
    stream_.next_out = window;
    stream_.avail_out = uInt(room);
    for (;;) {
        const int result =
            mode_ == MODE_COMPRESS ? deflate(&stream_, Z_FINISH) : inflate(&stream_, Z_FINISH);
        if (result == Z_STREAM_ERROR) return false;
        if (stream_.avail_out != 0) break;
        if (!Append(out, window, room)) return false;
        stream_.next_out = window;
        stream_.avail_out = uInt(room);
    }
    if (!Append(out, window, room - int(stream_.avail_out))) return false;
    end();
    return true;
}

} // namespace tovrak
