// Image files through engine streams: PNG round trips, every loadable format from files made
// here, and clean failure on damaged or foreign data.
#include "canvas_fixture.h"
#include "core/blob.h"
#include "graphics/image_file.h"
#include "graphics/rwops_adapter.h"
#include "image_fixtures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace tovrak::test {
namespace {

// Saves and loads canvases through in-memory blobs and compares pixels, sizes, state and stream
// reference counts. Input bytes pass through blobOf into a stream and load decodes them into a
// canvas that pixelsOf flattens for comparison; savePng goes the other way. Blobs are reference
// counted, so BlobPtr gives its reference back with drop instead of deleting. Where a test talks
// to SDL directly, an adapter wraps the blob and holds a reference of its own until its scope
// ends. Expected pixels come from the fixture encoders, or from SDL's own conversion where that is
// the yardstick.
struct DropBlob {
    void operator()(Blob *b) const { b->drop(); }
};
using BlobPtr = std::unique_ptr<Blob, DropBlob>;

// Writing leaves the position at the end, so the blob is rewound; loading starts at the current
// position and would otherwise find nothing. Empty input skips the write, because data() of an
// empty vector may be null.
BlobPtr blobOf(const Bytes &bytes) {
    BlobPtr b(Blob::Create(0));
    if (!bytes.empty()) b->write(bytes.data(), int(bytes.size()));
    b->seek(0, SEEK_ORIGIN_BEGIN);
    return b;
}

// Copies the whole buffer whatever the stream position is, so the result stays usable after the
// blob is dropped.
Bytes bytesOf(Blob &b) {
    return Bytes(b.getBuffer(), b.getBuffer() + b.getSize());
}

std::vector<RGBA> pixelsOf(const Canvas &c) {
    return std::vector<RGBA>(c.getPixels(), c.getPixels() + size_t(c.getWidth()) * c.getHeight());
}

// The blob is dropped on return, so the canvas has to stand on its own. A null result means that
// LoadCanvas refused the data.
CanvasPtr load(const Bytes &bytes) {
    BlobPtr b = blobOf(bytes);
    return CanvasPtr(LoadCanvas(b.get()));
}

// EXPECT rather than ASSERT: the fatal macros return without a value, which does not compile in a
// function that returns one.
Bytes savePng(const Canvas &c) {
    BlobPtr b(Blob::Create(0));
    EXPECT_TRUE(SaveCanvas(b.get(), &c));
    return bytesOf(*b);
}

// One 32-bit draw fills a pixel, lowest byte first into red; opaque replaces the top byte with
// 255. The standard fixes the mt19937 sequence, so a seed gives the same pixels on each platform
// and a failure can be repeated.
std::vector<RGBA> randomPixels(int n, unsigned seed, bool opaque) {
    std::mt19937 rng(seed);
    std::vector<RGBA> v(static_cast<size_t>(n));
    for (RGBA &p : v) {
        const uint32_t r = rng();
        p = RGBA{uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16),
                 opaque ? uint8_t(255) : uint8_t(r >> 24)};
    }
    return v;
}

const Bytes kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Scissor and blend mode are moved off their defaults to show that neither leaks into the file:
// the loaded canvas has the full rectangle, with inclusive corners 0..36 and 0..22, and BM_ALPHA.
// With random alpha, colours under nearly transparent pixels must survive too, so premultiplying
// anywhere on the way would show.
TEST(ImageFile, PngRoundTripIsExactIncludingAlpha) {
    const std::vector<RGBA> px = randomPixels(37 * 23, 1, false);
    CanvasPtr c(Canvas::create(37, 23, px.data()));
    c->setScissor({1, 1, 2, 2});
    c->setBlendMode(BM_ADD);
    const Bytes png = savePng(*c);
    // Fatal, because the comparison below reads eight bytes from the start of png.
    ASSERT_GE(png.size(), kPngSignature.size());
    EXPECT_TRUE(std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin()));
    CanvasPtr back = load(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getWidth(), 37);
    EXPECT_EQ(back->getHeight(), 23);
    EXPECT_EQ(pixelsOf(*back), px);
    EXPECT_EQ(back->getScissor(), (Rect{0, 0, 36, 22}));
    EXPECT_EQ(back->getBlendMode(), BM_ALPHA);
}

TEST(ImageFile, OnePixelAndOneRowImagesRoundTrip) {
    // The seed differs per size (8, 47 and 2101). Height needs no check of its own: equal width
    // and an equal pixel count imply it.
    for (auto [w, h] : {std::pair{1, 1}, {1, 40}, {300, 1}}) {
        const std::vector<RGBA> px = randomPixels(w * h, unsigned(w * 7 + h), false);
        CanvasPtr c(Canvas::create(w, h, px.data()));
        CanvasPtr back = load(savePng(*c));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getWidth(), w);
        EXPECT_EQ(pixelsOf(*back), px);
    }
}

// A reference kept by the save or load path would show here as a count of 2. The text blob repeats
// the check on the path where loading fails, which must release as much as the successful one.
TEST(ImageFile, StreamReferenceCountIsUnchanged) {
    CanvasPtr c = makeCanvas(4, 4);
    BlobPtr out(Blob::Create(0));
    ASSERT_TRUE(SaveCanvas(out.get(), c.get()));
    EXPECT_EQ(out->refCount(), 1);
    // Saving left the position behind the PNG, so rewind before loading from the same stream.
    out->seek(0, SEEK_ORIGIN_BEGIN);
    CanvasPtr back(LoadCanvas(out.get()));
    EXPECT_TRUE(back);
    EXPECT_EQ(out->refCount(), 1);
    BlobPtr text = blobOf(Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    EXPECT_EQ(LoadCanvas(text.get()), nullptr);
    EXPECT_EQ(text->refCount(), 1);
}

TEST(ImageFile, SavingAppendsAtTheStreamPosition) {
    CanvasPtr c = makeCanvas(3, 2, RGBA{1, 2, 3, 4});
    BlobPtr b = blobOf(Bytes{'x', 'y', 'z'});
    // blobOf rewinds to 0; without this seek the PNG would overwrite the three bytes.
    b->seek(0, SEEK_ORIGIN_END);
    ASSERT_TRUE(SaveCanvas(b.get(), c.get()));
    const Bytes all = bytesOf(*b);
    // 11 is the 3-byte prefix plus the 8-byte signature, so both comparisons below stay inside the
    // buffer.
    ASSERT_GT(all.size(), 11u);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 3), (Bytes{'x', 'y', 'z'}));
    EXPECT_TRUE(std::equal(kPngSignature.begin(), kPngSignature.end(), all.begin() + 3));
    // Loading starts at the current position, too.
    b->seek(3, SEEK_ORIGIN_BEGIN);
    CanvasPtr back(LoadCanvas(b.get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(pixelsOf(*back), pixelsOf(*c));
}

// A stream that takes only the first `limit` bytes written to it, or refuses writing.
class LimitedStream : public RefImpl<IStream> {
  public:
    // A negative limit makes each write return -1, an error; 0 makes each write succeed with no
    // bytes taken. A saver has to notice both.
    explicit LimitedStream(int limit) : limit_(limit) {}
    bool isOpen() override { return true; }
    bool isReadable() override { return false; }
    bool isWriteable() override { return true; }
    bool close() override { return true; }
    int tell() override { return written_; }
    // No seeking, so a saver can do nothing but append, and tell() equals the bytes accepted so
    // far.
    bool seek(int, int) override { return false; }
    int read(void *, int) override { return -1; }
    // With a limit of 10, two writes of 8 bytes return 8 and then 2, and further ones return 0.
    // Once the limit is reached the stream reports short counts, not -1, so a caller that tests
    // for negative results alone would miss the cut.
    int write(const void *, int size) override {
        if (limit_ < 0) return -1;
        const int n = std::min(size, limit_ - written_);
        written_ += n;
        return n;
    }
    bool flush() override { return true; }
    bool eof() override { return false; }

  private:
    int limit_;
    int written_ = 0;
};

TEST(ImageFile, SaveReportsAStreamThatRefusesOrCutsShort) {
    // 256 random pixels are 1024 bytes that hardly compress, so the PNG is longer than the largest
    // limit and each limit really cuts it. Signature and IHDR chunk take 8 + 25 = 33 bytes: 10
    // stops inside the header, 100 after it.
    CanvasPtr c(Canvas::create(16, 16, randomPixels(256, 5, false).data()));
    for (int limit : {-1, 0, 10, 100}) {
        SCOPED_TRACE(limit);
        // Held by a raw pointer because BlobPtr takes Blob alone. The checks in this loop are
        // non-fatal, so drop() is reached even when one fails.
        auto *s = new LimitedStream(limit);
        EXPECT_FALSE(SaveCanvas(s, c.get()));
        EXPECT_EQ(s->refCount(), 1);
        s->drop();
    }
}

TEST(ImageFile, AdapterRefusesUnknownSeekModesWithoutTouchingTheStream) {
    BlobPtr b = blobOf(Bytes(10, 7));
    // A position other than 0 or the end, so that an unwanted move in either direction shows up in
    // tell().
    b->seek(4, SEEK_ORIGIN_BEGIN);
    {
        io::SDLRWopsAdapter adapter(b.get());
        // The adapter adds its own reference; the check after the block shows that its destructor
        // gives it back.
        EXPECT_EQ(b->refCount(), 2);
        SDL_RWops *rw = adapter.rwops();
        // SDL's modes are 0, 1 and 2, so 3 and 7 must be refused before the stream's seek is
        // called.
        EXPECT_EQ(SDL_RWseek(rw, 0, 3), -1);
        EXPECT_EQ(SDL_RWseek(rw, -1, 7), -1);
        EXPECT_EQ(b->tell(), 4);
        // Asking for the size must leave the position at 4, even if the size is found by seeking
        // to the end and back.
        EXPECT_EQ(SDL_RWsize(rw), 10);
        EXPECT_EQ(b->tell(), 4);
        EXPECT_EQ(SDL_RWseek(rw, 2, RW_SEEK_CUR), 6);
        EXPECT_EQ(SDL_RWseek(rw, -1, RW_SEEK_END), 9);
        EXPECT_EQ(SDL_RWseek(rw, 1, RW_SEEK_SET), 1);
        // The stream's seek takes int. Cut down to 32 bits, 2^40 becomes 0, and the seek would
        // seem to work while landing at the start; it has to fail instead.
        EXPECT_EQ(SDL_RWseek(rw, int64_t(1) << 40, RW_SEEK_SET), -1);
        uint8_t buf[4];
        // SDL_RWread returns whole objects, not bytes. From position 1, two objects of 2 bytes
        // lead to 5 and one of 4 bytes leads to 9, which leaves one of the ten bytes.
        EXPECT_EQ(SDL_RWread(rw, buf, 2, 2), 2u);
        EXPECT_EQ(SDL_RWread(rw, buf, 4, 1), 1u);
        EXPECT_EQ(SDL_RWread(rw, buf, 4, 1), 0u); // only one byte left
    }
    EXPECT_EQ(b->refCount(), 1);
}

// One row of the format table: name labels failures, and expected holds the pixels row by row from
// the top, whatever order the file stores them in.
struct FormatCase {
    const char *name;
    Bytes file;
    std::vector<RGBA> expected;
};

// The odd width brings padding into play: a 24-bit BMP row of 15 bytes grows to 16, and a PCX line
// of 5 bytes grows to 6.
const int kW = 5, kH = 3;

// Channels stay in byte range: red reaches 200, green 207, and blue runs from 200 down to 158.
// Values of 192 and above matter for PCX, where such a byte needs a count in front even when it
// stands alone.
std::vector<RGBA> opaqueSample() {
    std::vector<RGBA> v;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            v.push_back(
                RGBA{uint8_t(x * 50), uint8_t(y * 100 + 7), uint8_t(200 - x * 10 - y), 255});
    v[3] = v[4] = v[2]; // a run for the run-length encoders
    return v;
}

TEST(ImageFile, LoadsEveryLosslessFormat) {
    const std::vector<RGBA> opaque = opaqueSample();
    // Alpha rises by 17 per pixel, from 0 to 238, so a channel mix-up or a dropped alpha cannot go
    // unnoticed.
    std::vector<RGBA> translucent = opaque;
    for (size_t i = 0; i < translucent.size(); ++i)
        translucent[i].alpha = uint8_t(i * 17);
    // Four entries, the number encodeGif writes. The last has alpha 0, so the encoder marks index
    // 3 as transparent, and its colour 9, 9, 9 is expected back with alpha 0.
    const std::vector<RGBA> palette{
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 0}};
    std::vector<uint8_t> indices;
    std::vector<RGBA> gifPixels;
    for (int i = 0; i < kW * kH; ++i) {
        indices.push_back(uint8_t(i % 4));
        const RGBA p = palette[size_t(i % 4)];
        gifPixels.push_back(p.alpha == 0 ? RGBA{9, 9, 9, 0} : p);
    }
    const FormatCase cases[] = {
        {"bmp", encodeBmp24(kW, kH, opaque), opaque},
        {"tga 32-bit", encodeTga32(kW, kH, translucent), translucent},
        {"tga rle", encodeTgaRle24(kW, kH, opaque), opaque},
        {"pcx", encodePcx24(kW, kH, opaque), opaque},
        {"gif", encodeGif(kW, kH, palette, indices), gifPixels},
    };
    for (const FormatCase &k : cases) {
        SCOPED_TRACE(k.name);
        CanvasPtr c = load(k.file);
        ASSERT_TRUE(c) << SDL_GetError();
        EXPECT_EQ(c->getWidth(), kW);
        EXPECT_EQ(c->getHeight(), kH);
        EXPECT_EQ(pixelsOf(*c), k.expected);
    }
}

// The files the library itself writes from surfaces of every layout, keyed or not, load as
// the library's own reading and conversion gives them.
TEST(ImageFile, EveryPngLayoutLoadsAsTheLibraryConvertsIt) {
    const Uint32 formats[] = {SDL_PIXELFORMAT_RGB24,  SDL_PIXELFORMAT_BGR24,
                              SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
                              SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_INDEX8};
    for (const Uint32 format : formats) {
        for (const bool keyed : {false, true}) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + (keyed ? " keyed" : ""));
            // At width 13, SDL pads rows to a multiple of four bytes: 39 become 40 in the 24-bit
            // layouts and 13 become 16 in the indexed one.
            SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, 13, 7, 32, format);
            ASSERT_TRUE(s) << SDL_GetError();
            // Just the first 16 colours are set, which is why the pixel bytes below are reduced
            // modulo 16 and why the key, index 3, is among those in use.
            if (s->format->palette) {
                SDL_Color colors[16];
                for (int i = 0; i < 16; ++i)
                    colors[i] = SDL_Color{Uint8(i * 16), Uint8(255 - i * 9), Uint8(i * 5), 255};
                SDL_SetPaletteColors(s->format->palette, colors, 0, 16);
            }
            // Seeded by format, so the keyed and unkeyed variants of one layout start from
            // identical pixel bytes and differ in the key alone.
            std::mt19937 rng(format);
            auto *bytes = static_cast<Uint8 *>(s->pixels);
            for (int i = 0; i < s->pitch * s->h; ++i)
                bytes[i] = s->format->palette ? Uint8(rng() % 16) : Uint8(rng());
            if (keyed)
                SDL_SetColorKey(s, SDL_TRUE,
                                s->format->palette ? 3 : SDL_MapRGB(s->format, 0, 0, 0));
            BlobPtr file(Blob::Create(0));
            {
                // The inner scope ends the adapter before the blob is read back. The final 0 tells
                // SDL_image not to close the stream, which belongs to the adapter.
                io::SDLRWopsAdapter adapter(file.get());
                ASSERT_EQ(IMG_SavePNG_RW(s, adapter.rwops(), 0), 0) << SDL_GetError();
            }
            SDL_FreeSurface(s);
            const Bytes png = bytesOf(*file);
            // The final 1 makes the library close this stream itself, on failure as well, so
            // nothing is left to free but the surface.
            SDL_Surface *read = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
            ASSERT_TRUE(read) << SDL_GetError();
            // RGBA32 means the byte order red, green, blue, alpha on any endianness, which lets
            // the rows be compared with memcmp.
            SDL_Surface *want = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(read);
            ASSERT_TRUE(want);
            CanvasPtr got = load(png);
            ASSERT_TRUE(got);
            ASSERT_EQ(got->getWidth(), want->w);
            ASSERT_EQ(got->getHeight(), want->h);
            // Row by row, since surface rows lie pitch bytes apart while canvas rows follow each
            // other directly.
            for (int y = 0; y < want->h; ++y)
                EXPECT_EQ(std::memcmp(got->getPixels() + size_t(y) * got->getWidth(),
                                      static_cast<Uint8 *>(want->pixels) + y * want->pitch,
                                      size_t(want->w) * 4),
                          0)
                    << "row " << y;
            SDL_FreeSurface(want);
        }
    }
}

Bytes encodeJpeg(const Canvas &c) {
    // The surface borrows the canvas pixels without copying, so the canvas must outlive it, and
    // freeing the surface leaves them alone. The const_cast is there because SDL takes a mutable
    // pointer; the surface is just read from here.
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<RGBA *>(c.getPixels()),
                                                        c.getWidth(), c.getHeight(), 32,
                                                        c.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    BlobPtr b(Blob::Create(0));
    {
        io::SDLRWopsAdapter adapter(b.get());
        EXPECT_EQ(IMG_SaveJPG_RW(s, adapter.rwops(), 0, 95), 0) << SDL_GetError();
    }
    SDL_FreeSurface(s);
    return bytesOf(*b);
}

TEST(ImageFile, LoadsJpegOpaqueAndClose) {
    CanvasPtr c = makeCanvas(32, 16, RGBA{200, 40, 90, 255});
    c->setBlendMode(BM_REPLACE);
    // Corners are inclusive, so this fills columns 16 to 31, the right half.
    c->drawRect({16, 0, 31, 15}, RGBA{20, 180, 60, 255});
    const Bytes jpeg = encodeJpeg(*c);
    ASSERT_GT(jpeg.size(), 2u);
    CanvasPtr back = load(jpeg);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->getWidth(), 32);
    ASSERT_EQ(back->getHeight(), 16);
    // Both points lie in 8 x 8 blocks that do not touch the colour edge at column 16, where lossy
    // coding strays most. Colours may be off by 6, but alpha must be exact because JPEG stores
    // none.
    for (auto [x, y] : {std::pair{4, 8}, {27, 8}}) {
        const RGBA want = pixel(*c, x, y), got = pixel(*back, x, y);
        EXPECT_NEAR(got.red, want.red, 6);
        EXPECT_NEAR(got.green, want.green, 6);
        EXPECT_NEAR(got.blue, want.blue, 6);
        EXPECT_EQ(got.alpha, 255);
    }
}

// The last three inputs carry a valid magic and stop there: the format is recognised, yet there is
// no image behind it.
TEST(ImageFile, ForeignOrEmptyDataLoadsNothing) {
    const Bytes cases[] = {
        {},
        {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
        Bytes(100, 0),
        kPngSignature,
        {'G', 'I', 'F', '8', '9', 'a'},
        {'B', 'M'},
    };
    for (const Bytes &k : cases)
        EXPECT_FALSE(load(k)) << k.size() << " bytes";
}

// Every cut of a PNG fails; so does any damaged byte that its checksums cover.
TEST(ImageFile, TruncatedOrCorruptPngFails) {
    CanvasPtr c(Canvas::create(9, 7, randomPixels(63, 9, false).data()));
    const Bytes png = savePng(*c);
    // Written as n + 12 < size because size - 12 would wrap around for a shorter file. The longest
    // cut tried lacks one byte of the chunk before IEND.
    for (size_t n = 0; n + 12 < png.size(); ++n) // the last 12 bytes are the IEND chunk
        ASSERT_FALSE(load(Bytes(png.begin(), png.begin() + long(n)))) << "cut at " << n;
    // Starts behind the 8-byte signature, which no checksum covers. XOR with a nonzero value
    // changes the byte for certain, and the fresh copy in each round keeps damage from adding up.
    for (size_t i = 8; i + 12 < png.size(); i += 3) {
        Bytes damaged = png;
        damaged[i] ^= 0x5A;
        ASSERT_FALSE(load(damaged)) << "byte " << i;
    }
}

// Other formats may still decode a damaged file; they must do so within its bounds.
TEST(ImageFile, TruncatedFilesOfEveryFormatLoadSafely) {
    const std::vector<RGBA> px = opaqueSample();
    CanvasPtr big(Canvas::create(kW, kH, px.data()));
    // The GIF gets a single colour, which the encoder fills up to four, and 15 zero indices, one
    // for each of the 5 x 3 pixels.
    const Bytes files[] = {encodeBmp24(kW, kH, px),
                           encodeTga32(kW, kH, px),
                           encodeTgaRle24(kW, kH, px),
                           encodePcx24(kW, kH, px),
                           encodeGif(kW, kH, {{1, 2, 3, 255}}, Bytes(15, 0)),
                           encodeJpeg(*big)};
    for (const Bytes &f : files)
        for (size_t n = 0; n < f.size(); ++n) {
            CanvasPtr c = load(Bytes(f.begin(), f.begin() + long(n)));
            // Null and a partly decoded canvas are both acceptable; reaching the end of the loop
            // is the main check.
            if (c) {
                EXPECT_GE(c->getWidth(), 1);
                EXPECT_GE(c->getHeight(), 1);
            }
        }
}

// Files the image library reads unsafely: a damaged XPM crashed its reader, a TGA header
// claiming 65535 x 65535 pixels over a few bytes made it allocate gigabytes, and a 28-byte
// layered editor (XCF) file asked it for 12 GB; formats games do not ship are refused whole.
TEST(ImageFile, FilesTheLibraryReadsUnsafelyAreRefused) {
    // The header line promises two colours, but the second entry is a single byte with no colour
    // definition.
    const std::string xpm =
        "/* XPM */\n\"2 2 2 1\",\n\"a c #FF0000\",\n\"\x9e\",\n\"ab\",\n\"ba\"};";
    // An uncompressed 32-bit image, type 2, of 65535 x 65535 pixels would need about 17 GB. The 64
    // filler bytes added below hold 16 pixels.
    Bytes hugeTga{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 0x28};
    hugeTga.resize(hugeTga.size() + 64, 0x11);
    Bytes hugeRle = hugeTga;
    // Type 10 is the run-length form; the rest of the header stays the same.
    hugeRle[2] = 10;
    // headers declaring images far beyond 8192 x 8192 in a few bytes
    Bytes hugePng{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                  1,    0,   0,   0,   1,    0,    0,    8,    6, 0, 0, 0,  0,   0,   0,   0};
    // A 40-byte info header starts at offset 14, with width at 18 and height at 22, both 65535,
    // then one plane and 32 bits per pixel.
    Bytes hugeBmp(64, 0);
    hugeBmp[0] = 'B', hugeBmp[1] = 'M', hugeBmp[14] = 40, hugeBmp[18] = 0xFF, hugeBmp[19] = 0xFF;
    hugeBmp[22] = 0xFF, hugeBmp[23] = 0xFF, hugeBmp[26] = 1, hugeBmp[28] = 32;
    Bytes hugeGif{'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    // a PNG whose data chunk claims hundreds of megabytes the file does not hold
    Bytes longChunk{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0,    13,
                    'I',  'H', 'D', 'R', 0,    0,    0,    3,    0,    0,    0,    2,
                    8,    6,   0,   0,   0,    0x9D, 0x74, 0x66, 0x1A, 0x1A, 0x3C, 0x73,
                    0x76, 'I', 'D', 'A', 'T',  0x08, 0x99, 0x05, 0xC1};
    // a small screen with one frame declaring itself huge
    Bytes hugeGifFrame{'G', 'I', 'F', '8',  '9',  'a',  3,    0, 1, 0, 0,    0,    0, 0x2C, 0,
                       0,   0,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    // QOI stores its sizes big-endian, so 0, 1, 0, 0 reads as 65536 on each side.
    Bytes hugeQoi{'q', 'o', 'i', 'f', 0, 1, 0, 0, 0, 1, 0, 0, 4, 0};
    Bytes xcf{0x67, 0x69, 0x6d, 0x70, 0x20, 0x78, 0x63, 0x66, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00,
              0x00, 0x00, 0x3f, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x18, 0x00, 0x00, 0xff, 0x0c};
    // Complete and valid: 2 x 2 pixels of 3 bytes are the 12 bytes supplied. Refusal must
    // therefore rest on the format, not on damage.
    const std::string pnm = "P6\n2 2\n255\n" + std::string(12, 'x');
    Bytes tiff{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0};
    // The single directory entry puts its image at offset 22, which is exactly where the file ends
    // (6 + 16 bytes).
    Bytes ico{0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    // WebP headers declaring 16M x 16M (extended) and 16K x 16K (lossless) pixels
    Bytes hugeWebp{'R', 'I', 'F', 'F', 64, 0, 0, 0, 'W',  'E',  'B',  'P',  'V',  'P',  '8', 'X',
                   10,  0,   0,   0,   0,  0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,   0};
    Bytes hugeLossless{'R',  'I',  'F',  'F',  64,   0,   0,  0, 'W', 'E',
                       'B',  'P',  'V',  'P',  '8',  'L', 10, 0, 0,   0,
                       0x2F, 0xFF, 0xFF, 0xFF, 0x0F, 0,   0,  0, 0,   0};
    // a bare PCX header declaring 5000 x 5000 pixels: seconds of decoding for 128 bytes
    Bytes bigPcx(130, 0);
    bigPcx[0] = 0x0A, bigPcx[1] = 5, bigPcx[2] = 1, bigPcx[3] = 8;
    // These are inclusive maximum coordinates, so 4999 means 5000 pixels. Both sides are below
    // 8192, so a check against that size alone would let this file through.
    bigPcx[8] = bigPcx[10] = 0x87, bigPcx[9] = bigPcx[11] = 0x13; // 4999
    bigPcx[65] = 1, bigPcx[66] = 0x88, bigPcx[67] = 0x13;         // one plane of 5000 bytes
    const Bytes cases[] = {xcf,
                           bigPcx,
                           Bytes(pnm.begin(), pnm.end()),
                           tiff,
                           ico,
                           hugeWebp,
                           hugeLossless,
                           Bytes(xpm.begin(), xpm.end()),
                           hugeTga,
                           hugeRle,
                           hugePng,
                           longChunk,
                           hugeBmp,
                           hugeGif,
                           hugeGifFrame,
                           hugeQoi};
    for (const Bytes &k : cases)
        EXPECT_FALSE(load(k)) << k.size() << " bytes";
}

} // namespace
} // namespace tovrak::test
