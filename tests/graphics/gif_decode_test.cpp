// The engine's GIF reader: for valid files it gives exactly what the image library's reader
// gave after conversion to RGBA, and damaged files are refused or decoded within bounds.
#include "canvas_fixture.h"
#include "core/blob.h"
#include "gif_writer.h"
#include "image_fixtures.h"
#include "graphics/gif_decode.h"
#include "graphics/image_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>

namespace tovrak::test {
namespace {

constexpr int64_t kLimit = int64_t(1) << 26;

struct DropBlob {
    void operator()(Blob *b) const { b->drop(); }
};
using BlobPtr = std::unique_ptr<Blob, DropBlob>;

BlobPtr blobOf(const Bytes &prefix, const Bytes &bytes) {
    BlobPtr b(Blob::Create(0));
    if (!prefix.empty()) b->write(prefix.data(), int(prefix.size()));
    if (!bytes.empty()) b->write(bytes.data(), int(bytes.size()));
    b->seek(int(prefix.size()), SEEK_ORIGIN_BEGIN);
    return b;
}

// What a load gives: the size and pixels, or nothing; and where the stream was left.
struct Decoded {
    bool loaded = false;
    int width = 0, height = 0;
    std::vector<RGBA> pixels;
    long position = -1;

    friend bool operator==(const Decoded &, const Decoded &) = default;
};

void PrintTo(const Decoded &d, std::ostream *os) {
    *os << (d.loaded ? std::to_string(d.width) + "x" + std::to_string(d.height) : "nothing")
        << " at " << d.position;
}

// Through the engine, from a stream that starts a few bytes into a blob.
Decoded engineLoad(const Bytes &file) {
    const Bytes prefix{'x', 'y', 'z'};
    BlobPtr b = blobOf(prefix, file);
    CanvasPtr c(LoadCanvas(b.get()));
    Decoded d;
    d.position = b->tell() - long(prefix.size());
    if (!c) return d;
    d.loaded = true;
    d.width = c->getWidth();
    d.height = c->getHeight();
    d.pixels.assign(c->getPixels(), c->getPixels() + size_t(d.width) * d.height);
    return d;
}

// Through the image library's GIF reader and the conversion the engine used to apply.
Decoded libraryLoad(const Bytes &file) {
    SDL_RWops *rw = SDL_RWFromConstMem(file.data(), int(file.size()));
    Decoded d;
    if (!rw) return d;
    SDL_Surface *s = IMG_LoadGIF_RW(rw);
    d.position = long(SDL_RWtell(rw));
    SDL_RWclose(rw);
    if (!s) return d;
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return d;
    d.loaded = true;
    d.width = rgba->w;
    d.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto *row = reinterpret_cast<const RGBA *>(
            static_cast<const uint8_t *>(rgba->pixels) + size_t(y) * size_t(rgba->pitch));
        d.pixels.insert(d.pixels.end(), row, row + rgba->w);
    }
    SDL_FreeSurface(rgba);
    return d;
}

std::vector<uint8_t> noise(int n, int values, uint32_t seed) {
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v.push_back(uint8_t((seed >> 16) % uint32_t(values)));
    }
    return v;
}

// Runs of one value, so that long strings and the growing code table are exercised too.
std::vector<uint8_t> runs(int n, int values, uint32_t seed) {
    std::vector<uint8_t> v = noise(n, values, seed);
    for (int i = 1; i < n; ++i)
        if (v[size_t(i)] % 3 != 0) v[size_t(i)] = v[size_t(i) - 1];
    return v;
}

std::vector<RGBA> table(int n, int salt) {
    std::vector<RGBA> t;
    for (int i = 0; i < n; ++i)
        t.push_back(RGBA{uint8_t(i * 37 + salt), uint8_t(i * 11), uint8_t(255 - i * 3), 255});
    return t;
}

GifFrame frame(int w, int h, std::vector<uint8_t> indices) {
    GifFrame f;
    f.width = w;
    f.height = h;
    f.indices = std::move(indices);
    return f;
}

GifFile file(int w, int h, std::vector<RGBA> global, std::vector<GifFrame> frames) {
    GifFile f;
    f.width = w;
    f.height = h;
    f.globalTable = std::move(global);
    f.frames = std::move(frames);
    return f;
}

struct Case {
    std::string name;
    Bytes bytes;
};

std::vector<Case> validFiles() {
    std::vector<Case> cases;
    auto add = [&cases](const char *name, const GifFile &f) {
        cases.push_back({name, encodeGifFile(f)});
    };
    add("1x1", file(1, 1, table(2, 0), {frame(1, 1, {1})}));
    add("4x3 four colours", file(4, 3, table(4, 1), {frame(4, 3, noise(12, 4, 1))}));
    add("odd 37x29 sixteen colours",
        file(37, 29, table(16, 2), {frame(37, 29, noise(1073, 16, 2))}));
    add("300x200 256 colours noise",
        file(300, 200, table(256, 3), {frame(300, 200, noise(60000, 256, 3))}));
    add("300x200 long runs", file(300, 200, table(256, 4), {frame(300, 200, runs(60000, 256, 4))}));
    add("2000x1 row", file(2000, 1, table(8, 5), {frame(2000, 1, runs(2000, 8, 5))}));
    add("1x700 column", file(1, 700, table(8, 6), {frame(1, 700, noise(700, 8, 6))}));
    {
        GifFile f = file(300, 200, table(256, 7), {frame(300, 200, noise(60000, 256, 7))});
        f.frames[0].clearAtFull = false; // the table stays full, codes stay 12 bits
        add("full table without clear", f);
    }
    for (int h : {5, 8, 9, 17, 30}) {
        GifFile f = file(7, h, table(16, h), {frame(7, h, noise(7 * h, 16, uint32_t(h)))});
        f.frames[0].interlaced = true;
        cases.push_back({"interlaced 7x" + std::to_string(h), encodeGifFile(f)});
    }
    {
        GifFile f = file(10, 10, table(4, 8), {frame(10, 10, noise(100, 16, 8))});
        f.frames[0].localTable = table(16, 90);
        add("local table over global", f);
        f.globalTable.clear();
        add("local table only", f);
    }
    {
        GifFile f = file(6, 4, table(4, 9), {frame(6, 4, noise(24, 4, 9))});
        f.frames[0].transparent = 2;
        add("transparent index", f);
        f.frames[0].transparent = 200;
        add("transparent index beyond the table", f);
        f.frames[0].transparent = 0;
        f.frames[0].disposal = 2;
        add("transparent index 0, disposal 2", f);
    }
    {
        GifFile f = file(20, 15, table(4, 10), {frame(5, 4, noise(20, 4, 10))});
        f.frames[0].left = 7;
        f.frames[0].top = 3;
        f.background = 2;
        add("small frame at an offset", f);
        f.frames[0].transparent = 1;
        add("small transparent frame at an offset", f);
        f.width = f.height = 2;
        add("frame larger than the screen", f);
        f.width = f.height = 0;
        add("screen of size 0", f);
    }
    {
        GifFrame first = frame(6, 5, noise(30, 4, 11)), second = frame(3, 2, noise(6, 4, 12));
        second.left = 1;
        second.transparent = 0;
        add("two frames", file(6, 5, table(4, 11), {first, second}));
        first.transparent = 3;
        first.disposal = 1;
        GifFile f = file(6, 5, table(4, 12), {first, second, first});
        f.application = true;
        f.comment = true;
        add("three frames with extensions", f);
    }
    {
        GifFile f = file(5, 5, table(4, 13), {frame(5, 5, noise(25, 4, 13))});
        f.gif87 = true;
        add("GIF87a", f);
        f.frames[0].transparent = 1;
        add("GIF87a with a control extension", f);
        f.trailer = false;
        add("no trailer", f);
    }
    {
        GifFile f = file(4, 3, {}, {frame(4, 3, noise(12, 4, 14))});
        add("no colour table at all", f);
        Bytes b = encodeGifFile(f);
        b[10] = 0x77; // no table, but a declared size of 256 entries
        cases.push_back({"no colour table, size field 7", b});
    }
    add("indices beyond the table", file(6, 4, table(2, 15), {frame(6, 4, noise(24, 8, 15))}));
    {
        GifFile f = file(5, 7, table(2, 16), {frame(5, 7, noise(35, 2, 16))});
        f.frames[0].minCodeSize = 1;
        add("minimum code size 1", f);
        f.frames[0].minCodeSize = 8;
        add("minimum code size 8 for 2 colours", f);
        f.frames[0].minCodeSize = 11;
        add("minimum code size 11", f);
    }
    {
        // two control extensions: a later one without the flag keeps the earlier index
        GifFile f = file(5, 7, table(4, 17), {frame(5, 7, noise(35, 4, 17))});
        Bytes b = encodeGifFile(f);
        const Bytes flagged{0x21, 0xF9, 4, 1, 0, 0, 1, 0}, plain{0x21, 0xF9, 4, 0, 0, 0, 0, 0};
        const long at = 13 + 12;
        Bytes twice = b;
        twice.insert(twice.begin() + at, plain.begin(), plain.end());
        twice.insert(twice.begin() + at, flagged.begin(), flagged.end());
        cases.push_back({"flagged then plain control extension", twice});
        Bytes stray = b;
        stray.insert(stray.begin() + at, {0x55, 0x00, 0x12});
        cases.push_back({"stray bytes between blocks", stray});
        // an application extension with several sub-blocks
        Bytes app = b;
        app.insert(app.begin() + at, {0x21, 0xFF, 3, 'a', 'b', 'c', 2, 1, 2, 0});
        cases.push_back({"unknown extension", app});
    }
    {
        // the pixel data stops early (an end code after 5 of 12 pixels), or goes on too long
        GifFile f = file(4, 3, table(4, 18), {frame(4, 3, noise(12, 4, 18))});
        const Bytes whole = encodeGifFile(f);
        const long dataAt = 13 + 12 + 10 + 1;
        for (int count : {5, 40}) {
            Bytes b(whole.begin(), whole.begin() + dataAt);
            const Bytes blocks = subBlocks(lzwEncode(noise(count, 4, 19), 2));
            b.insert(b.end(), blocks.begin(), blocks.end());
            b.push_back(0x3B);
            cases.push_back({std::to_string(count) + " pixels in the data for 12", b});
        }
        Bytes empty(whole.begin(), whole.begin() + dataAt);
        empty.insert(empty.end(), {0, 0x3B});
        cases.push_back({"empty image data", empty});
    }
    return cases;
}

TEST(GifDecode, ValidFilesDecodeExactlyAsTheLibraryDid) {
    for (const Case &k : validFiles()) {
        SCOPED_TRACE(k.name);
        const Decoded want = libraryLoad(k.bytes);
        ASSERT_TRUE(want.loaded) << SDL_GetError();
        const Decoded got = engineLoad(k.bytes);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.pixels, want.pixels);
        EXPECT_EQ(got.position, want.position);
    }
}

// Known by their pixels, not only by agreement with the library.
TEST(GifDecode, TransparencyTablesAndFrameSize) {
    GifFile f = file(9, 9, {{10, 20, 30, 255}, {40, 50, 60, 255}}, {frame(3, 1, {0, 1, 3})});
    f.frames[0].left = 4;
    f.frames[0].top = 5;
    f.frames[0].transparent = 1;
    const Decoded d = engineLoad(encodeGifFile(f));
    ASSERT_TRUE(d.loaded);
    EXPECT_EQ(d.width, 3);
    EXPECT_EQ(d.height, 1);
    const std::vector<RGBA> want{{10, 20, 30, 255}, {40, 50, 60, 0}, {255, 255, 255, 255}};
    EXPECT_EQ(d.pixels, want);
}

// The library's reader stopped after the first pass for interlaced images 2 to 4 rows tall,
// leaving the other rows at colour 0; every row is decoded here.
TEST(GifDecode, ShortInterlacedImagesKeepEveryRow) {
    const std::vector<RGBA> colours = table(4, 20);
    for (int h = 1; h <= 4; ++h) {
        SCOPED_TRACE(h);
        std::vector<uint8_t> rows;
        std::vector<RGBA> want;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3; ++x) {
                rows.push_back(uint8_t(y + 1 < 4 ? y + 1 : 0));
                want.push_back(colours[rows.back()]);
            }
        GifFile f = file(3, h, colours, {frame(3, h, rows)});
        f.frames[0].interlaced = true;
        const Decoded d = engineLoad(encodeGifFile(f));
        ASSERT_TRUE(d.loaded);
        EXPECT_EQ(d.pixels, want);
    }
}

// Data of a clear and an end code holds no pixels: every pixel is colour 0. (The library's
// reader took the end code for a pixel value and showed white or some table colour there.)
TEST(GifDecode, AnEndCodeAfterAClearEndsTheData) {
    const Bytes whole = encodeGifFile(file(4, 3, table(4, 60), {frame(4, 3, noise(12, 4, 60))}));
    Bytes b(whole.begin(), whole.begin() + 13 + 12 + 10 + 1);
    const Bytes blocks = subBlocks(lzwEncode({}, 2));
    b.insert(b.end(), blocks.begin(), blocks.end());
    b.push_back(0x3B);
    const Decoded d = engineLoad(b);
    ASSERT_TRUE(d.loaded);
    EXPECT_EQ(d.pixels, std::vector<RGBA>(12, table(4, 60)[0]));
}

// The engine decides what is a GIF exactly as the library's detection did, so no data the
// library would take for a GIF can reach it.
TEST(GifDecode, SignatureAgreesWithTheLibrary) {
    const char *heads[] = {"GIF89a", "GIF87a", "GIF88a", "GIF8",  "gif89a", "GIF89b",
                           "GIF9a",  "GIF",    "XGIF89", "GIF87", "GIF89A"};
    for (const char *h : heads) {
        SCOPED_TRACE(h);
        Bytes b(h, h + std::strlen(h));
        b.resize(16, 0);
        SDL_RWops *rw = SDL_RWFromConstMem(b.data(), int(b.size()));
        const bool library = IMG_isGIF(rw) != 0;
        SDL_RWclose(rw);
        EXPECT_EQ(gif::HasSignature(b.data(), std::strlen(h)), library);
    }
}

CanvasPtr decode(const Bytes &b, int64_t limit = kLimit) {
    return CanvasPtr(gif::DecodeFirstImage(b.data(), b.size(), limit));
}

std::vector<RGBA> pixelsOf(const Canvas &c) {
    return std::vector<RGBA>(c.getPixels(), c.getPixels() + size_t(c.getWidth()) * c.getHeight());
}

// Cut anywhere, a file is refused or gives an image of its declared size whose pixels are
// those of the whole file or, where the data had not reached, colour 0. Cut after the
// image data it decodes completely.
TEST(GifDecode, TruncatedFilesKeepWhatWasDecoded) {
    GifFile interlaced = file(37, 29, {}, {frame(37, 29, noise(37 * 29, 16, 21))});
    interlaced.frames[0].interlaced = true;
    interlaced.frames[0].localTable = table(16, 21);
    interlaced.frames[0].transparent = 5;
    interlaced.comment = interlaced.application = true;
    const GifFile files[] = {
        file(4, 3, table(4, 22), {frame(4, 3, noise(12, 4, 22))}),
        interlaced,
        file(120, 90, table(256, 23), {frame(120, 90, runs(120 * 90, 256, 23))}),
    };
    for (const GifFile &f : files) {
        const Bytes whole = encodeGifFile(f);
        CanvasPtr full = decode(whole);
        ASSERT_TRUE(full);
        const std::vector<RGBA> fullPixels = pixelsOf(*full);
        const RGBA colour0 =
            f.frames[0].localTable.empty() ? f.globalTable[0] : f.frames[0].localTable[0];
        int decoded = 0;
        for (size_t n = 0; n < whole.size(); ++n) {
            const Bytes cut(whole.begin(), whole.begin() + long(n));
            CanvasPtr c = decode(cut);
            if (n + 1 == whole.size()) {
                ASSERT_TRUE(c) << "only the trailer missing";
                EXPECT_EQ(pixelsOf(*c), fullPixels);
            }
            if (!c) continue;
            ASSERT_EQ(c->getWidth(), f.frames[0].width) << "cut at " << n;
            ASSERT_EQ(c->getHeight(), f.frames[0].height) << "cut at " << n;
            const std::vector<RGBA> px = pixelsOf(*c);
            for (size_t i = 0; i < px.size(); ++i) {
                const RGBA blank{colour0.red, colour0.green, colour0.blue,
                                 uint8_t(f.frames[0].transparent == 0 ? 0 : 255)};
                ASSERT_TRUE(px[i] == fullPixels[i] || px[i] == blank)
                    << "cut at " << n << ", pixel " << i;
            }
            ++decoded;
        }
        EXPECT_GT(decoded, 0);
    }
}

Bytes withData(const Bytes &head, const Bytes &codes) {
    Bytes b = head;
    const Bytes blocks = subBlocks(codes);
    b.insert(b.end(), blocks.begin(), blocks.end());
    b.push_back(0x3B);
    return b;
}

Bytes codes3(std::initializer_list<int> codes) {
    return packGifCodes3(codes);
}

TEST(GifDecode, DamagedFilesAreRefused) {
    const GifFile base = file(4, 3, table(4, 30), {frame(4, 3, noise(12, 4, 30))});
    const Bytes whole = encodeGifFile(base);
    const long descriptorAt = 13 + 12, codeSizeAt = descriptorAt + 10;
    const Bytes head(whole.begin(), whole.begin() + codeSizeAt + 1);
    auto patched = [&whole](long at, std::initializer_list<uint8_t> bytes) {
        Bytes b = whole;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    std::vector<Case> cases = {
        {"header only", Bytes(whole.begin(), whole.begin() + 6)},
        {"screen descriptor cut", Bytes(whole.begin(), whole.begin() + 12)},
        {"global table cut", Bytes(whole.begin(), whole.begin() + 20)},
        {"no image block", Bytes(whole.begin(), whole.begin() + descriptorAt)},
        {"trailer before any image",
         [&] {
             Bytes b(whole.begin(), whole.begin() + descriptorAt);
             b.push_back(0x3B);
             return b;
         }()},
        {"only extensions",
         [&] {
             Bytes b(whole.begin(), whole.begin() + descriptorAt);
             b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, 1, 0, 0x21, 0xFE, 1, 'x', 0, 0x3B});
             return b;
         }()},
        {"extension cut",
         [&] {
             Bytes b(whole.begin(), whole.begin() + descriptorAt);
             b.insert(b.end(), {0x21, 0xFE, 9, 'x'});
             return b;
         }()},
        {"image descriptor cut", Bytes(whole.begin(), whole.begin() + descriptorAt + 6)},
        {"local table cut",
         [&] {
             Bytes b(whole.begin(), whole.begin() + codeSizeAt);
             b.back() = 0x87; // a local table of 256 entries that is not there
             b.insert(b.end(), {1, 2, 3});
             return b;
         }()},
        {"no code size", Bytes(whole.begin(), whole.begin() + codeSizeAt)},
        {"width 0", patched(descriptorAt + 5, {0, 0})},
        {"height 0", patched(descriptorAt + 7, {0, 0})},
        {"frame of 65535 x 65535", patched(descriptorAt + 5, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"frame of 8193 x 8192", patched(descriptorAt + 5, {0x01, 0x20, 0x00, 0x20})},
        {"screen of 65535 x 65535", patched(6, {0xFF, 0xFF, 0xFF, 0xFF})},
        // more pixels than the data could ever describe, though within the size limit
        {"frame of 4096 x 4096 over a few bytes", patched(descriptorAt + 5, {0, 0x10, 0, 0x10})},
        {"code size 0", patched(codeSizeAt, {0})},
        {"code size 12", patched(codeSizeAt, {12})},
        {"code size 13", patched(codeSizeAt, {13})},
        {"code size 255", patched(codeSizeAt, {255})},
        // a code two beyond the next free entry (6 after one literal)
        {"code beyond the table", withData(head, codes3({4, 1, 7, 5}))},
        // the first code after a clear can only be a pixel value
        {"table code first", withData(head, codes3({4, 6, 1, 5}))},
        {"table code after a clear", withData(head, codes3({4, 1, 2, 4, 6, 5}))},
    };
    {
        // minimum code size 9 allows literals past a byte: no colour index can be one
        Bytes b = head;
        b.back() = 9;
        const uint32_t literal = 300 | uint32_t(513) << 10; // 300, then the end code
        Bytes codes{uint8_t(literal), uint8_t(literal >> 8), uint8_t(literal >> 16)};
        codes.resize(16, 0); // enough data for 12 pixels
        cases.push_back({"literal beyond a byte", withData(b, codes)});
    }
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(decode(k.bytes));
        const Decoded d = engineLoad(k.bytes);
        EXPECT_FALSE(d.loaded);
        EXPECT_EQ(d.position, 0) << "the stream goes back to where the load began";
    }
}

// Regression: on these files, found by fuzzing, the image library's GIF reader freed memory
// it had not allocated, even as the first load of a fresh process. Their codes name table
// entries that do not exist yet, so the engine refuses them.
TEST(GifDecode, FilesTheLibraryFreedMemoryOnAreRefused) {
    const Bytes files[] = {
        {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x10, 0x07, 0x40, 0x06, 0x0E, 0x60, 0x09, 0x15,
         0x0F, 0x23, 0xC0, 0x12, 0x2A, 0xE0, 0x15, 0x31, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x10,
         0x00, 0x0C, 0x00, 0x00, 0x03, 0x3B, 0x48, 0x2A, 0xDC, 0xF1, 0x26, 0xB6, 0x68, 0x86,
         0x2D, 0xF8, 0x05, 0x5C, 0x9A, 0x1D, 0x4A, 0x48, 0x50, 0xCD, 0x61, 0x6A, 0x1F, 0x07,
         0xAC, 0xEC, 0xC7, 0x6A, 0xA1, 0xC6, 0xB2, 0x94, 0x26, 0xAF, 0xF5, 0x23, 0xEE, 0x4D,
         0x68, 0x1E, 0x94, 0x4F, 0x88, 0xF3, 0xF3, 0x58, 0x7E, 0x21, 0xE3, 0xA0, 0xC1, 0x12,
         0x28, 0x11, 0x1C, 0x2A, 0xA3, 0x2F, 0x3C, 0x73, 0x72, 0x76},
        {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x10, 0x00, 0x0C, 0x2B, 0x00, 0xF2, 0x40, 0xA0, 0x00,
         0x31, 0x2C, 0x00, 0x00, 0xB2, 0x00, 0x10, 0x00, 0x0C, 0x00, 0x00, 0x03, 0x3B, 0x48, 0x2A,
         0x77, 0x57, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77,
         0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x38, 0x37, 0x61, 0x10, 0x00,
         0x5D, 0x5D, 0x5D, 0x5D, 0x5D, 0x5D, 0x5D, 0x5D, 0x5D, 0x5D, 0x15, 0x34, 0x2C, 0x00, 0x00,
         0x00, 0x00, 0x10, 0x0C, 0x00, 0x00, 0x03, 0x3B, 0x48, 0x2A, 0x47, 0x3B},
    };
    for (const Bytes &f : files) {
        const Decoded d = engineLoad(f);
        EXPECT_FALSE(d.loaded);
        EXPECT_EQ(d.position, 0);
    }
}

// The caller's size limit counts the frame's pixels; the codes that follow a finished image
// are never looked at.
TEST(GifDecode, LimitsAndDataAfterTheImage) {
    const Bytes b = encodeGifFile(file(4, 3, table(4, 40), {frame(4, 3, noise(12, 4, 40))}));
    EXPECT_TRUE(decode(b, 12));
    EXPECT_FALSE(decode(b, 11));
    const long dataAt = 13 + 12 + 10 + 1;
    Bytes head(b.begin(), b.begin() + dataAt);
    // 12 pixels (two codes after each clear keep the codes 3 bits wide), then a table code
    // straight after a clear, which no data could name
    EXPECT_TRUE(decode(
        withData(head, codes3({4, 0, 1, 4, 2, 3, 4, 0, 1, 4, 2, 3, 4, 0, 1, 4, 2, 3, 4, 6, 5}))));
    EXPECT_FALSE(decode(withData(head, codes3({4, 0, 1, 4, 2, 3, 4, 0, 1, 4, 2, 3, 4, 6, 5}))));
}

// Nothing carries over from one file to the next: a damaged file between two loads of the
// same file changes nothing, and a file without colour table is black after one with a table.
TEST(GifDecode, NoStateBetweenCalls) {
    const Bytes good = encodeGifFile(file(6, 4, table(4, 50), {frame(6, 4, noise(24, 4, 50))}));
    GifFile keyed = file(6, 4, table(4, 51), {frame(6, 4, noise(24, 4, 51))});
    keyed.frames[0].transparent = 1;
    const Bytes transparent = encodeGifFile(keyed);
    const Bytes untabled = encodeGifFile(file(2, 1, {}, {frame(2, 1, {0, 1})}));
    const Bytes damaged(transparent.begin(), transparent.begin() + 40);
    const Decoded first = engineLoad(good);
    ASSERT_TRUE(first.loaded);
    for (const Bytes *other : {&transparent, &damaged, &untabled}) {
        engineLoad(*other);
        EXPECT_EQ(engineLoad(good), first);
    }
    engineLoad(good);
    const Decoded black = engineLoad(untabled);
    ASSERT_TRUE(black.loaded);
    EXPECT_EQ(black.pixels, (std::vector<RGBA>{{0, 0, 0, 255}, {0, 0, 0, 255}}));
}

} // namespace
} // namespace tovrak::test
