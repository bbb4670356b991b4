// The GIF reader: blocks, colour tables, the graphic control extension and the LZW image
// data, all read from one memory buffer with every access checked against its end.
#include "graphics/gif_decode.h"

#include "graphics/canvas.h"

#include <algorithm>
#include <cstring>

namespace tovrak::gif {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kMaxCodes = 1 << kMaxCodeBits;

// A cursor over the file; reads past the end fail and leave it where it was.
struct Reader {
    const uint8_t *data;
    size_t size;
    size_t pos = 0;

    size_t left() const { return size - pos; }
    bool byte(uint8_t &out) {
        if (pos >= size) return false;
        out = data[pos++];
        return true;
    }
    const uint8_t *take(size_t n) {
        if (n > left()) return nullptr;
        const uint8_t *p = data + pos;
        pos += n;
        return p;
    }
    // Data sub-blocks up to and including the zero length that ends them.
    bool skipSubBlocks() {
        for (uint8_t n; byte(n);) {
            if (n == 0) return true;
            if (!take(n)) return false;
        }
        return false;
    }
};

uint16_t le16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Colour table entries beyond the table's end are white, as the image library had them.
struct Palette {
    RGBA colour[256];

    Palette() {
        for (RGBA &c : colour)
            c = RGBA{255, 255, 255, 255};
    }
    // A table of 2^(bits+1) entries; without data (no table in the file) they are black.
    bool read(Reader &in, int bits, bool present) {
        const int entries = 2 << bits;
        const uint8_t *p = present ? in.take(size_t(entries) * 3) : nullptr;
        if (present && !p) return false;
        for (int i = 0; i < entries; ++i)
            colour[i] = p ? RGBA{p[3 * i], p[3 * i + 1], p[3 * i + 2], 255} : RGBA{0, 0, 0, 255};
        return true;
    }
};

// The image's codes, bits packed low first across its data sub-blocks. A sub-block that the
// data cannot hold whole ends the codes, as does the zero length after the last one.
class CodeReader {
  public:
    explicit CodeReader(Reader &in) : in_(in) {}

    // The next code of the given width, or -1 when the data has ended.
    int next(int bits) {
        while (count_ < bits) {
            if (blockLeft_ == 0 && !nextBlock()) return -1;
            acc_ |= uint32_t(in_.data[in_.pos++]) << count_;
            count_ += 8;
            --blockLeft_;
        }
        const int code = int(acc_ & ((1u << bits) - 1));
        acc_ >>= bits;
        count_ -= bits;
        return code;
    }

    // Where the image library's reader left off: it read whole sub-blocks, fetching the next
    // one as soon as a code ended on a sub-block's last bit, and after an end code (or when
    // the data ran out) it read on through the zero length.
    void finish(bool imageFull) {
        if (ended_) return;
        if (imageFull) {
            const bool fetchedNext = blockLeft_ == 0 && count_ == 0;
            in_.pos += blockLeft_;
            blockLeft_ = 0;
            if (fetchedNext && nextBlock()) in_.pos += blockLeft_;
            return;
        }
        in_.pos += blockLeft_;
        if (!in_.skipSubBlocks()) in_.pos = in_.size;
        ended_ = true;
    }

  private:
    bool nextBlock() {
        if (ended_) return false;
        uint8_t n = 0;
        ended_ = true;
        if (!in_.byte(n) || n == 0) return false;
        if (n > in_.left()) {
            in_.pos = in_.size;
            return false;
        }
        ended_ = false;
        blockLeft_ = n;
        return true;
    }

    Reader &in_;
    uint32_t acc_ = 0;
    int count_ = 0;
    size_t blockLeft_ = 0;
    bool ended_ = false;
};

// The most pixels that the given bytes of codes can produce: the n-th code after a clear
// stands for at most n pixels, and no string is longer than the table. An image larger than
// this cannot be described by the file, so its pixels are never allocated.
int64_t mostPixels(size_t bytes, int minCodeSize) {
    if (bytes > (size_t(1) << 40)) return INT64_MAX;
    const int64_t codes = int64_t(bytes) * 8 / (minCodeSize + 1);
    if (codes <= kMaxCodes) return codes * (codes + 1) / 2;
    return int64_t(kMaxCodes) * (kMaxCodes + 1) / 2 + (codes - kMaxCodes) * kMaxCodes;
}

// Where the decoded pixels go: rows in file order, or the four passes of an interlaced image.
class PixelSink {
  public:
    PixelSink(RGBA *pixels, int width, int height, bool interlaced, const RGBA *colours)
        : pixels_(pixels), width_(width), height_(height), interlaced_(interlaced),
          colours_(colours) {}

    bool full() const { return y_ >= height_; }
    void put(uint8_t index) {
        pixels_[size_t(y_) * size_t(width_) + size_t(x_)] = colours_[index];
        if (++x_ < width_) return;
        x_ = 0;
        if (!interlaced_) {
            ++y_;
            return;
        }
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        y_ += step[pass_];
        while (y_ >= height_ && ++pass_ < 4)
            y_ = start[pass_];
        if (pass_ >= 4) y_ = height_;
    }

  private:
    RGBA *pixels_;
    int width_, height_;
    bool interlaced_;
    const RGBA *colours_;
    int x_ = 0, y_ = 0, pass_ = 0;
};

enum class Outcome { Full, Ended, Bad };

// The LZW decoder. Bad for a code that names no entry yet (or a pixel value beyond a byte);
// data that ends early, or an end code before the last pixel, leaves the rest as they were.
Outcome decodePixels(CodeReader &codes, int minCodeSize, PixelSink &sink) {
    const int clear = 1 << minCodeSize, end = clear + 1;
    uint16_t prefix[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    uint8_t first[kMaxCodes];
    uint8_t stack[kMaxCodes + 1];
    for (int i = 0; i < clear && i < 256; ++i) {
        suffix[i] = first[i] = uint8_t(i);
        prefix[i] = 0;
    }
    int size = minCodeSize + 1, next = end + 1, previous = -1;
    while (!sink.full()) {
        const int code = codes.next(size);
        if (code < 0 || code == end) return Outcome::Ended;
        if (code == clear) {
            size = minCodeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code >= clear || code > 255) return Outcome::Bad;
            sink.put(uint8_t(code));
            previous = code;
            continue;
        }
        if (code > next || (code < clear && code > 255)) return Outcome::Bad;
        // the string of the code (or, for the entry not yet made, of the previous code
        // followed by its own first pixel), gathered back to front
        int depth = 0;
        int walk = code;
        if (code == next) {
            stack[depth++] = first[previous];
            walk = previous;
        }
        while (walk > end) {
            stack[depth++] = suffix[walk];
            walk = prefix[walk];
        }
        stack[depth++] = uint8_t(walk);
        if (next < kMaxCodes) {
            prefix[next] = uint16_t(previous);
            suffix[next] = stack[depth - 1];
            first[next] = first[previous];
            ++next;
            if (next >= (1 << size) && size < kMaxCodeBits) ++size;
        }
        while (depth > 0 && !sink.full())
            sink.put(stack[--depth]);
        previous = code;
    }
    return Outcome::Full;
}

} // namespace

bool HasSignature(const uint8_t *data, size_t size) {
    return data && size >= 6 &&
           (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

Canvas *DecodeFirstImage(const uint8_t *data, size_t size, int64_t maxPixels, size_t *used) {
    if (!HasSignature(data, size)) return nullptr;
    Reader in{data, size, 6};
    const uint8_t *screen = in.take(7);
    if (!screen) return nullptr;
    if (int64_t(le16(screen)) * le16(screen + 2) > maxPixels) return nullptr;
    Palette global;
    if (!global.read(in, screen[4] & 7, screen[4] & 0x80)) return nullptr;
    int transparent = -1;
    for (uint8_t tag; in.byte(tag);) {
        if (tag == 0x3B) return nullptr; // the trailer before any image
        if (tag == 0x21) {
            uint8_t label;
            if (!in.byte(label)) return nullptr;
            const size_t start = in.pos;
            if (!in.skipSubBlocks()) return nullptr;
            // only the first sub-block of a graphic control extension counts; a later one
            // without the transparency flag keeps the index an earlier one gave
            if (label == 0xF9 && data[start] >= 4 && (data[start + 1] & 1))
                transparent = data[start + 4];
            continue;
        }
        if (tag != 0x2C) continue; // stray bytes between blocks are skipped
        const uint8_t *descriptor = in.take(9);
        if (!descriptor) return nullptr;
        const int width = le16(descriptor + 4), height = le16(descriptor + 6);
        const uint8_t flags = descriptor[8];
        if (width == 0 || height == 0 || int64_t(width) * height > maxPixels) return nullptr;
        Palette local;
        if ((flags & 0x80) && !local.read(in, flags & 7, true)) return nullptr;
        uint8_t minCodeSize;
        if (!in.byte(minCodeSize) || minCodeSize < 1 || minCodeSize > kMaxCodeBits - 1)
            return nullptr;
        if (int64_t(width) * height > mostPixels(in.left(), minCodeSize)) return nullptr;
        RGBA colours[256];
        std::memcpy(colours, (flags & 0x80 ? local : global).colour, sizeof colours);
        if (transparent >= 0) colours[transparent].alpha = 0;
        Canvas *canvas = Canvas::create(width, height);
        if (!canvas) return nullptr;
        // pixels the data never reaches keep colour index 0
        std::fill_n(canvas->getPixels(), size_t(width) * size_t(height), colours[0]);
        PixelSink sink(canvas->getPixels(), width, height, flags & 0x40, colours);
        CodeReader codes(in);
        const Outcome outcome = decodePixels(codes, minCodeSize, sink);
        if (outcome == Outcome::Bad) {
            canvas->drop();
            return nullptr;
        }
        codes.finish(outcome == Outcome::Full);
        if (used) *used = in.pos;
        return canvas;
    }
    return nullptr;
}

} // namespace tovrak::gif
