/*
 * Copies a stream into memory and serves seeks and reads from that copy, with its own position and
 * end flag.
 */
#include "audio/memory_stream.h"

#include <climits>
#include <cstring>
#include <new>

namespace tovrak::audio {

MemoryStream *MemoryStream::CopyOf(IStream *stream) {
    const int start = stream->tell();
    const bool rewound = start >= 0 && stream->seek(0, SEEK_ORIGIN_BEGIN);
    std::vector<unsigned char> bytes;
    bool failed = false;
    try {
        constexpr int kBlock = 64 * 1024;
        for (;;) {
            const size_t used = bytes.size();
            // Positions are int, so the copy stops growing before its size could pass INT_MAX.
            if (used > static_cast<size_t>(INT_MAX - kBlock)) break;
            bytes.resize(used + kBlock);
            const int got = stream->read(bytes.data() + used, kBlock);
            bytes.resize(used + (got > 0 ? got : 0));
            if (got <= 0) break;
        }
        bytes.shrink_to_fit();
    } catch (const std::bad_alloc &) {
        failed = true;
    }
    // Done after a failed copy too, so the caller's stream is back in place either way.
    if (rewound) stream->seek(start, SEEK_ORIGIN_BEGIN);
    if (failed) return nullptr;
    return new (std::nothrow) MemoryStream(std::move(bytes));
}

bool MemoryStream::seek(int offset, int origin) {
    long long base;
    switch (origin) {
    case SEEK_ORIGIN_BEGIN: base = 0; break;
    case SEEK_ORIGIN_CURRENT: base = position_; break;
    case SEEK_ORIGIN_END: base = static_cast<long long>(bytes_.size()); break;
    default: return false;
    }
    // Computed in 64 bits so the sum cannot overflow. A target equal to the size is valid, and a
    // refused seek changes nothing.
    const long long target = base + offset;
    if (target < 0 || target > static_cast<long long>(bytes_.size())) return false;
    position_ = static_cast<int>(target);
    eof_ = false;
    return true;
}

int MemoryStream::read(void *buffer, int size) {
    if (size < 0) return -1;
    const int left = static_cast<int>(bytes_.size()) - position_;
    const int count = size < left ? size : left;
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    // Set only when a read asks for more than is left: with 10 bytes left, reading 10 keeps it
    // false and the next read sets it.
    if (count < size) eof_ = true;
    return count;
}

} // namespace tovrak::audio
