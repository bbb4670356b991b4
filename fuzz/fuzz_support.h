// Shared by the harnesses: fuzz input as an engine stream.
#pragma once

#include "core/blob.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tovrak::fuzz {

// A new blob (count 1) holding the bytes, positioned at its start.
inline Blob *BlobOf(const uint8_t *data, size_t size) {
    Blob *blob = Blob::Create(0);
    if (size > 0) blob->write(data, int(size));
    blob->seek(0, SEEK_ORIGIN_BEGIN);
    return blob;
}

} // namespace tovrak::fuzz
