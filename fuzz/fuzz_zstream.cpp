// The ZStream inflater fed arbitrary bytes in pieces of fuzzer-chosen sizes and buffer sizes;
// then the same bytes compressed and inflated again must come back whole.
#include "core/blob.h"
#include "core/zstream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tovrak;
    if (size < 2) return 0;
    const int piece = 1 + data[0] * 37;
    const int bufferSize = 100 + data[1] * 8;
    data += 2;
    size -= 2;

    ZStream *z = new ZStream;
    z->setBufferSize(bufferSize);
    Blob *out = Blob::Create(0);
    size_t total = 0;
    for (size_t at = 0; at < size; at += size_t(piece)) {
        const int n = int(std::min(size - at, size_t(piece)));
        if (!z->decompress(out, data + at, n)) break;
        total += size_t(out->getSize());
        if (total > (64u << 20)) break; // a bomb is fine as long as it is bounded per call
    }
    z->finish(out);

    // Compress the raw bytes in the same pieces, then inflate the result in one go.
    std::vector<unsigned char> packed;
    for (size_t at = 0; at < size; at += size_t(piece)) {
        const int n = int(std::min(size - at, size_t(piece)));
        if (!z->compress(out, data + at, n)) std::abort();
        packed.insert(packed.end(), out->getBuffer(), out->getBuffer() + out->getSize());
    }
    if (size == 0) {
        if (!z->compress(out, nullptr, 0)) std::abort();
        packed.insert(packed.end(), out->getBuffer(), out->getBuffer() + out->getSize());
    }
    if (!z->finish(out)) std::abort();
    packed.insert(packed.end(), out->getBuffer(), out->getBuffer() + out->getSize());

    std::vector<unsigned char> unpacked;
    if (!z->decompress(out, packed.data(), int(packed.size()))) std::abort();
    unpacked.assign(out->getBuffer(), out->getBuffer() + out->getSize());
    if (!z->finish(out)) std::abort();
    unpacked.insert(unpacked.end(), out->getBuffer(), out->getBuffer() + out->getSize());
    if (unpacked.size() != size || (size && std::memcmp(unpacked.data(), data, size) != 0))
        std::abort();

    out->drop();
    z->drop();
    return 0;
}
