/*
 * Makes the same 300000-byte text on every call, and packs or unpacks strings with zlib through
 * buffers sized up front and then cut to the length zlib reports.
 */
#include "zlib_data.h"

#include <zlib.h>

#include <cstdint>

namespace tovrak::test {

std::string ZlibPlain() {
    std::string text;
    uint32_t x = 1;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1664525u + 1013904223u;
        // Four bytes in five are a counter that steps every 11 positions and wraps at 256; the
        // fifth is the generator's top byte.
        text.push_back(i % 5 ? char(i / 11) : char(x >> 24));
    }
    return text;
}

std::string Deflate(const std::string &plain) {
    uLongf size = compressBound(uLong(plain.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
              reinterpret_cast<const Bytef *>(plain.data()), uLong(plain.size()), 9);
    packed.resize(size);
    return packed;
}

std::string Inflate(const std::string &packed) {
    // One MiB is the ceiling: the output of ZlibPlain fits, while longer plain data also comes
    // back as "corrupt".
    std::string plain(1 << 20, '\0');
    uLongf size = uLongf(plain.size());
    if (packed.empty() ||
        uncompress(reinterpret_cast<Bytef *>(plain.data()), &size,
                   reinterpret_cast<const Bytef *>(packed.data()), uLong(packed.size())) != Z_OK)
        return "corrupt";
    plain.resize(size);
    return plain;
}

} // namespace tovrak::test
