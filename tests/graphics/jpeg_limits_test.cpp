// JPEG files that make the decoder allocate or work far past what they hold: a frame header
// claiming more pixels than a canvas may have, and a progressive file repeating its scans.
#include "canvas_fixture.h"
#include "core/blob.h"
#include "graphics/image_file.h"
#include "image_fixtures.h"
#include "jpeg_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrak::test {
namespace {

CanvasPtr load(const Bytes &bytes) {
    Blob *b = Blob::Create(0);
    b->write(bytes.data(), int(bytes.size()));
    b->seek(0, SEEK_ORIGIN_BEGIN);
    CanvasPtr canvas(LoadCanvas(b));
    b->drop();
    return canvas;
}

// Where marker m first starts (its 0xFF byte), or npos; the last one with last set.
size_t markerAt(const Bytes &jpeg, uint8_t m, bool last = false) {
    size_t found = std::string::npos;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == m) {
            found = i;
            if (!last) break;
        }
    return found;
}

Bytes withSize(const Bytes &jpeg, int width, int height) {
    Bytes sized = jpeg;
    const size_t frame = markerAt(jpeg, 0xC2);
    sized[frame + 5] = uint8_t(height >> 8);
    sized[frame + 6] = uint8_t(height);
    sized[frame + 7] = uint8_t(width >> 8);
    sized[frame + 8] = uint8_t(width);
    return sized;
}

// The file's last scan repeated until it has the given count of extra scans: the decoder
// takes such a file (a warning about the progression) and walks every block once per scan.
Bytes withExtraScans(const Bytes &jpeg, int extra) {
    const size_t scan = markerAt(jpeg, 0xDA, true), end = jpeg.size() - 2;
    Bytes repeated(jpeg.begin(), jpeg.begin() + long(end));
    for (int i = 0; i < extra; ++i)
        repeated.insert(repeated.end(), jpeg.begin() + long(scan), jpeg.begin() + long(end));
    repeated.insert(repeated.end(), jpeg.begin() + long(end), jpeg.end());
    return repeated;
}

TEST(JpegLimits, TheFixtureLoads) {
    ASSERT_NE(markerAt(kProgressive, 0xC2), std::string::npos);
    CanvasPtr c = load(kProgressive);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getWidth(), 32);
    EXPECT_EQ(c->getHeight(), 32);
}

// A few bytes claiming 16384 x 16384 would become a canvas of 2^28 pixels, the decoder filling
// in what the file lacks: the frame header is checked against the limit before decoding.
TEST(JpegLimits, FramePastThePixelLimitIsRefused) {
    struct Case {
        int width, height;
    } cases[] = {{16384, 16384}, {8193, 8192}, {65535, 1025}, {1025, 65535}};
    for (const Case &k : cases)
        EXPECT_FALSE(load(withSize(kProgressive, k.width, k.height)))
            << k.width << " x " << k.height;
    CanvasPtr wide = load(withSize(kProgressive, 2048, 16)); // within the limit: loads
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->getWidth(), 2048);
}

// Each scan costs a walk over the whole image however few bytes it holds: the count of scans
// is bounded, and so is scans times pixels.
TEST(JpegLimits, RepeatedScansAreBounded) {
    struct Case {
        int width, height, extra;
        bool loads;
    } cases[] = {
        {32, 32, 400, true},      // many scans of a small image
        {32, 32, 500, false},     // past 500 scans in all
        {2048, 2048, 200, true},  // 2^22 pixels, 210 scans: within 2^30 scanned pixels
        {2048, 2048, 300, false}, // 310 scans: past it
        {8192, 8192, 10, false},  // 20 scans of the largest image
    };
    for (const Case &k : cases) {
        const Bytes file = withExtraScans(withSize(kProgressive, k.width, k.height), k.extra);
        EXPECT_EQ(bool(load(file)), k.loads) << k.width << " x " << k.height << ", " << k.extra;
    }
}

} // namespace
} // namespace tovrak::test
