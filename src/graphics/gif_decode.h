// GIF files read by the engine itself: the first image of a GIF87a or GIF89a file, with no
// state kept between calls. The image library's own GIF reader is never used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrak {

class Canvas;

namespace gif {

// True when the data begins with "GIF87a" or "GIF89a".
bool HasSignature(const uint8_t *data, size_t size);

// The first image as a new canvas (count 1), or null when the data is refused. The canvas
// has the image's own size (its offset on the logical screen is ignored); the transparent
// index has alpha 0. Data that ends early keeps the pixels decoded so far. Images of more than
// maxPixels pixels are refused. When used is given it receives the bytes read up to the end of
// the image's data.
Canvas *DecodeFirstImage(const uint8_t *data, size_t size, int64_t maxPixels,
                         size_t *used = nullptr);

} // namespace gif
} // namespace tovrak
