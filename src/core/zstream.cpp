/*
 * Runs zlib over input that arrives in pieces and puts the output of each call into a Blob.
 * compress and decompress first call start, which keeps or opens the zlib stream for that
 * direction, then process, which sets the input and enters run; finish enters run without input
 * and closes the stream. mode_ records which kind of stream is open, so end knows what to release.
 * No data passes through buffer_: it only carries the reported buffer size, though process and
 * finish fail without it.
 */
#include "core/zstream.h"

#include "core/blob.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace tovrak {

namespace {

bool Overlaps(const Blob *blob, const void *bytes, int length) {
    const unsigned char *begin = blob->getBuffer();
    if (!begin || !bytes || length <= 0) return false;
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    // Measured against the capacity, not the size, because refilling can write past the current
    // end. std::less orders pointers into unrelated blocks, which a plain < does not guarantee.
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
    // Staying in the same mode keeps zlib's state, so successive pieces continue one stream.
    if (mode_ == mode) return true;
    end();
    stream_ = z_stream{};
    stream_.zalloc = Z_NULL;
    stream_.zfree = Z_NULL;
    stream_.opaque = Z_NULL;
    const int result = mode == MODE_COMPRESS ? deflateInit(&stream_, Z_DEFAULT_COMPRESSION)
                                             : inflateInit(&stream_);
    // mode_ is still MODE_NONE here, so end will not release a stream that was never set up.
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

// zlib writes straight into out, which grows geometrically: no window copy, no per-KiB calls.
bool ZStream::run(Blob *out, int flush) {
    for (;;) {
        const int size = out->getSize();
        if (out->getCapacity() - size < kMinRoom) {
            // At least doubles what is in use: size 0 asks for 65536 bytes, size 100000 for
            // 200000.
            const int want = size + std::max(kMinRoom, size);
            if (size > Blob::kMaxCapacity - kMinRoom ||
                !out->reserve(std::min(want, Blob::kMaxCapacity)))
                return false;
        }
        const int room = out->getCapacity() - size;
        // Set again on every pass, since reserve may have moved the buffer.
        stream_.next_out = out->getBuffer() + size;
        stream_.avail_out = uInt(room);
        const uInt inBefore = stream_.avail_in;
        const int result =
            mode_ == MODE_COMPRESS ? deflate(&stream_, flush) : inflate(&stream_, flush);
        const int produced = room - int(stream_.avail_out);
        // Comes before the error checks, so output made before a failure stays in out.
        out->resize(size + produced);
        if (result == Z_STREAM_ERROR) return false;
        if (mode_ == MODE_DECOMPRESS &&
            (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR))
            return false;
        if (result == Z_STREAM_END) return true; // what follows the compressed data is ignored
        // Spare room means zlib is not waiting for space; a full buffer may hide more output, so
        // the loop goes round again.
        if (stream_.avail_out != 0) {
            if (flush == Z_FINISH) return true;
            if (stream_.avail_in == 0) return true;
            if (stream_.avail_in == inBefore && produced == 0)
                return false; // zlib made no progress with input and room to spare
        }
    }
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
    stream_.next_in = static_cast<Bytef *>(const_cast<void *>(input));
    stream_.avail_in = uInt(length);
    // An empty piece succeeds with out emptied and without calling zlib.
    if (length == 0) return true;
    return run(out, Z_NO_FLUSH);
}

bool ZStream::finish(Blob *out) {
    if (mode_ == MODE_NONE || !out || !buffer_) return false;
    out->resize(0);
    stream_.next_in = Z_NULL;
    stream_.avail_in = 0;
    // On failure the stream stays open and mode_ unchanged.
    if (!run(out, Z_FINISH)) return false;
    end();
    return true;
}

} // namespace tovrak
