// Little-endian numbers of serialized records and class payloads, and bounded reading of
// stored lengths.
#pragma once

#include "core/stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tovrak {

inline bool WriteBytes(IStream *stream, const void *data, int size) {
    return stream->write(data, size) == size;
}

inline bool WriteUint32(IStream *stream, uint32_t value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return WriteBytes(stream, bytes, 4);
}

inline bool ReadUint32(IStream *stream, uint32_t &value) {
    unsigned char bytes[4];
    if (stream->read(bytes, 4) != 4) return false;
    value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

inline bool WriteInt32(IStream *stream, int32_t value) {
    return WriteUint32(stream, static_cast<uint32_t>(value));
}

inline bool ReadInt32(IStream *stream, int32_t &value) {
    uint32_t raw = 0;
    if (!ReadUint32(stream, raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
}

inline bool WriteFloat32(IStream *stream, float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    return WriteInt32(stream, bits);
}

inline bool ReadFloat32(IStream *stream, float &value) {
    int32_t bits = 0;
    if (!ReadInt32(stream, bits)) return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

// The header a class's _dump writes before its payload: the name length and the name under
// which the class stands in the root table, what the object reader looks the class up by.
inline bool WriteClassName(IStream *stream, const char *name) {
    const int length = static_cast<int>(std::strlen(name));
    return WriteInt32(stream, length) && WriteBytes(stream, name, length);
}

// Reads exactly length bytes into storage that grow(size) enlarges to size and returns (null
// when it cannot). The storage grows only as fast as the stream delivers, so a corrupted
// length costs no more memory than the data really holds.
template <typename Grow> bool ReadGrowing(IStream *stream, int length, Grow grow) {
    constexpr int kChunk = 64 * 1024;
    int done = 0;
    while (done < length) {
        const int piece = std::min(kChunk, length - done);
        unsigned char *base = grow(done + piece);
        if (!base || stream->read(base + done, piece) != piece) return false;
        done += piece;
    }
    return true;
}

} // namespace tovrak
