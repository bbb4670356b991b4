// Image files through SDL2_image (GIF through the engine's own reader): PNG, JPEG, BMP, GIF,
// TGA, PCX, QOI and WebP in, PNG out.
#include "graphics/image_file.h"

#include "graphics/canvas.h"
#include "graphics/gif_decode.h"
#include "graphics/png_read.h"
#include "graphics/rwops_adapter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tovrak {
namespace {

// The formats read through the library, each by the reader its signature names. Others the
// library knows (layered editor files, icons, TIFF, SVG, XPM, ...) are refused: games ship
// none of them, and their readers allocate whatever a damaged header claims or crash outright.
// GIF is read by the engine itself; TGA, which has no signature, is tried last.
const char *readableFormat(SDL_RWops *src) {
    if (IMG_isPNG(src)) return "PNG";
    if (IMG_isJPG(src)) return "JPG";
    if (IMG_isBMP(src)) return "BMP";
    if (IMG_isQOI(src)) return "QOI";
    if (IMG_isPCX(src)) return "PCX";
    if (IMG_isWEBP(src)) return "WEBP";
    return nullptr;
}

bool otherKnownFormat(SDL_RWops *src) {
    using Test = int(SDLCALL *)(SDL_RWops *);
    static const Test tests[] = {IMG_isAVIF, IMG_isICO, IMG_isCUR, IMG_isJXL, IMG_isLBM, IMG_isPNM,
                                 IMG_isSVG,  IMG_isTIF, IMG_isXCF, IMG_isXPM, IMG_isXV};
    for (Test t : tests)
        if (t(src)) return true;
    return false;
}

// Image files may describe at most this many pixels (8192 x 8192): the library allocates the
// whole image from the header before it reads any pixel data, so a damaged 30-byte file could
// otherwise ask for gigabytes.
constexpr int64_t kMaxImagePixels = int64_t(1) << 26;

uint32_t be32(const unsigned char *p) {
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
uint32_t le32(const unsigned char *p) {
    return uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}
uint32_t le16(const unsigned char *p) {
    return uint32_t(p[1]) << 8 | p[0];
}

// Every PNG chunk must lie inside the data: the library reads a damaged length as given and
// would inflate whatever its buffer held for hundreds of megabytes.
bool plausiblePngChunks(IStream *stream, int start) {
    if (!stream->seek(0, SEEK_ORIGIN_END)) return false;
    const int64_t size = int64_t(stream->tell()) - start;
    int64_t at = 8;
    unsigned char head[8];
    bool ok = true;
    while (at + 12 <= size) {
        if (!stream->seek(start + int(at), SEEK_ORIGIN_BEGIN) || stream->read(head, 8) != 8) break;
        const int64_t length = be32(head);
        if (at + 12 + length > size) {
            ok = false;
            break;
        }
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
        at += 12 + length;
    }
    return stream->seek(start, SEEK_ORIGIN_BEGIN) && ok;
}

// A run-length coded PCX byte pair gives at most 63 bytes, so the data after the 128-byte
// header must hold at least 1/32 of the bytes the image's lines need: the library decodes a
// declared image whole, seconds of work for a 128-byte file otherwise.
bool plausiblePcxData(IStream *stream, int start, int64_t ht) {
    unsigned char header[128];
    const bool whole = stream->read(header, 128) == 128;
    if (!whole || !stream->seek(0, SEEK_ORIGIN_END)) return false;
    const int64_t rest = int64_t(stream->tell()) - start - 128;
    if (!stream->seek(start, SEEK_ORIGIN_BEGIN)) return false;
    const int64_t lineBytes = int64_t(header[65]) * le16(header + 66);
    return ht <= 0 || lineBytes * ht <= rest * 32;
}

// A progressive JPEG may repeat its scans without end, and every scan walks all the image's
// blocks however little data it holds: the scans a file may have, and the pixels it may make
// the decoder visit in all, are bounded (an image at the pixel limit may have 16 scans, a
// 2048 x 2048 one 256, where encoders write about 10). About a second of decoding at most.
constexpr int kMaxJpegScans = 500;
constexpr int64_t kMaxJpegScanPixels = int64_t(1) << 30;

uint32_t be16(const unsigned char *p) {
    return uint32_t(p[0]) << 8 | p[1];
}

// Walks the JPEG's markers: the frame header's size must fit a canvas, and the scans must stay
// within the bounds above. The whole file is read to count the scans.
bool plausibleJpeg(IStream *stream, int start) {
    std::vector<unsigned char> data;
    unsigned char chunk[16384];
    for (int got; (got = stream->read(chunk, sizeof chunk)) > 0;)
        data.insert(data.end(), chunk, chunk + got);
    if (!stream->seek(start, SEEK_ORIGIN_BEGIN)) return false;
    const size_t n = data.size();
    int64_t pixels = -1;
    int scans = 0;
    size_t i = 2;
    while (i + 1 < n) {
        if (data[i] != 0xFF) { // stray bytes: the decoder looks for the next marker too
            ++i;
            continue;
        }
        const unsigned char m = data[i + 1];
        if (m == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (m == 0xD9) break; // end of image
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 4 > n) break;
        const size_t length = be16(&data[i + 2]);
        if (length < 2 || i + 2 + length > n) break; // cut short: the decoder stops there too
        const unsigned char *segment = &data[i + 4];
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame && pixels < 0) {
            if (length < 7) return false;
            pixels = int64_t(be16(segment + 1)) * be16(segment + 3);
            if (be16(segment + 1) > kMaxImagePixels || pixels > kMaxImagePixels) return false;
        }
        i += 2 + length;
        if (m != 0xDA) continue;
        if (++scans > kMaxJpegScans) return false;
        if (pixels > 0 && int64_t(scans) * pixels > kMaxJpegScanPixels) return false;
        // the coded data runs to the next marker that is neither a stuffed byte nor a restart
        while (i + 1 < n && !(data[i] == 0xFF && data[i + 1] != 0 &&
                              !(data[i + 1] >= 0xD0 && data[i + 1] <= 0xD7)))
            ++i;
    }
    return true;
}

// The size the header of a PNG, BMP, QOI or PCX file declares must be a plausible image;
// other formats pass (their readers allocate as they read).
bool plausibleSize(IStream *stream, int start) {
    unsigned char h[32] = {};
    const int n = stream->read(h, sizeof h);
    if (!stream->seek(start, SEEK_ORIGIN_BEGIN)) return false;
    int64_t w = -1, ht = -1;
    if (n >= 24 && std::memcmp(h, "\x89PNG", 4) == 0) {
        w = be32(h + 16);
        ht = be32(h + 20);
        if (!plausiblePngChunks(stream, start)) return false;
    } else if (n >= 26 && h[0] == 'B' && h[1] == 'M') {
        if (le32(h + 14) == 12) {
            w = le16(h + 18);
            ht = le16(h + 20);
        } else {
            w = int32_t(le32(h + 18));
            ht = int32_t(le32(h + 22));
            if (w < 0) w = -w;
            if (ht < 0) ht = -ht;
        }
    } else if (n >= 30 && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WEBP", 4) == 0) {
        // the first chunk gives the size: extended (24-bit sizes less one), lossless (14-bit
        // sizes less one) or lossy (14-bit sizes)
        if (std::memcmp(h + 12, "VP8X", 4) == 0) {
            w = int64_t(h[24] | h[25] << 8 | h[26] << 16) + 1;
            ht = int64_t(h[27] | h[28] << 8 | h[29] << 16) + 1;
        } else if (std::memcmp(h + 12, "VP8L", 4) == 0) {
            const uint32_t bits = le32(h + 21);
            w = int64_t(bits & 0x3FFF) + 1;
            ht = int64_t((bits >> 14) & 0x3FFF) + 1;
        } else if (std::memcmp(h + 12, "VP8 ", 4) == 0) {
            w = le16(h + 26) & 0x3FFF;
            ht = le16(h + 28) & 0x3FFF;
        }
    } else if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) {
        return plausibleJpeg(stream, start);
    } else if (n >= 12 && std::memcmp(h, "qoif", 4) == 0) {
        w = be32(h + 4);
        ht = be32(h + 8);
    } else if (n >= 12 && h[0] == 0x0A && h[1] <= 5 && h[2] == 1) {
        w = int64_t(le16(h + 8)) - le16(h + 4) + 1;
        ht = int64_t(le16(h + 10)) - le16(h + 6) + 1;
        if (!plausiblePcxData(stream, start, ht)) return false;
    } else {
        return true;
    }
    return w >= 0 && ht >= 0 && w <= kMaxImagePixels && ht <= kMaxImagePixels &&
           w * ht <= kMaxImagePixels;
}

// The TGA reader allocates whatever size the header claims, so an 18-byte file could ask for
// gigabytes: the pixels must fit a canvas and the data that follows must be able to hold them
// (a byte per pixel at least, or 128 pixels per byte when run-length coded).
bool plausibleTga(IStream *stream, int start) {
    unsigned char header[18];
    if (stream->read(header, 18) != 18 || !stream->seek(0, SEEK_ORIGIN_END)) return false;
    const int64_t rest = int64_t(stream->tell()) - start - 18;
    const int64_t pixels = int64_t(header[12] | header[13] << 8) * (header[14] | header[15] << 8);
    const bool runLength = header[2] >= 9 && header[2] <= 11;
    // only the image kinds and depths the format defines; the library's reader mishandles others
    const int kind = header[2] & ~8, depth = header[16];
    if (header[2] > 11 || kind < 1 || kind > 3) return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    if (header[1] > 1 || (kind == 1) != (header[1] == 1)) return false;
    return pixels <= kMaxImagePixels && pixels <= (runLength ? rest * 128 : rest);
}

// Detection by content skips TGA, which has no signature: it is tried when nothing else
// claims the data, so a damaged file of a known format is never read as TGA instead.
SDL_Surface *readSurface(IStream *stream, SDL_RWops *src) {
    const int start = stream->tell();
    if (start < 0) return nullptr;
    if (!plausibleSize(stream, start)) return nullptr;
    const char *type = readableFormat(src);
    if (!type && otherKnownFormat(src)) return nullptr;
    if (!stream->seek(start, SEEK_ORIGIN_BEGIN)) return nullptr;
    if (type) {
        SDL_Surface *surface = IMG_LoadTyped_RW(src, 0, type);
        if (!surface) stream->seek(start, SEEK_ORIGIN_BEGIN);
        return surface;
    }
    // data no format claims goes straight to the TGA check: the library's own detection
    // has been seen to free memory twice on such data
    if (!plausibleTga(stream, start) || !stream->seek(start, SEEK_ORIGIN_BEGIN)) return nullptr;
    return IMG_LoadTyped_RW(src, 0, "TGA");
}

// GIF data is decoded here from memory: the library's GIF reader keeps decoder state between
// calls and has freed memory it did not own on damaged files. Null when the data is no GIF
// (the stream back at start) or is refused (likewise); after a load the stream stands past
// the first image's data, where the library's reader left it.
Canvas *loadGif(IStream *stream, bool &isGif) {
    isGif = false;
    const int start = stream->tell();
    if (start < 0) return nullptr;
    unsigned char head[6];
    const int n = stream->read(head, sizeof head);
    if (!stream->seek(start, SEEK_ORIGIN_BEGIN) || n != int(sizeof head) ||
        !gif::HasSignature(head, sizeof head))
        return nullptr;
    isGif = true;
    std::vector<uint8_t> data;
    unsigned char chunk[16384];
    for (int got; (got = stream->read(chunk, sizeof chunk)) > 0;)
        data.insert(data.end(), chunk, chunk + got);
    size_t used = 0;
    Canvas *canvas = gif::DecodeFirstImage(data.data(), data.size(), kMaxImagePixels, &used);
    stream->seek(start + int(canvas ? used : 0), SEEK_ORIGIN_BEGIN);
    return canvas;
}

// PNG data is decoded straight into the canvas. Null when the data is no PNG (the stream back
// at start) or is refused (likewise).
Canvas *loadPng(IStream *stream, bool &isPng) {
    isPng = false;
    const int start = stream->tell();
    if (start < 0) return nullptr;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char head[8];
    const int n = stream->read(head, sizeof head);
    if (!stream->seek(start, SEEK_ORIGIN_BEGIN) || n != int(sizeof head) ||
        std::memcmp(head, kSignature, sizeof head) != 0)
        return nullptr;
    isPng = true;
    Canvas *canvas = plausibleSize(stream, start) ? png::Read(stream) : nullptr;
    if (!canvas) stream->seek(start, SEEK_ORIGIN_BEGIN);
    return canvas;
}

// Direct colour without a colour key converts straight into the canvas: no second image-sized
// buffer. Palettes and colour keys take the library's surface conversion, which turns keys
// into transparency.
Canvas *convertInto(SDL_Surface *surface) {
    const Uint32 format = surface->format->format;
    if (SDL_ISPIXELFORMAT_INDEXED(format) || SDL_HasColorKey(surface) ||
        format == SDL_PIXELFORMAT_UNKNOWN)
        return nullptr;
    Canvas *canvas = Canvas::createForWriting(surface->w, surface->h);
    if (!canvas) return nullptr;
    if (SDL_LockSurface(surface) == 0) {
        const int ok =
            SDL_ConvertPixels(surface->w, surface->h, format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_RGBA32, canvas->getPixels(), surface->w * 4);
        SDL_UnlockSurface(surface);
        if (ok == 0) return canvas;
    }
    canvas->drop();
    return nullptr;
}

Canvas *canvasFromSurface(SDL_Surface *surface) {
    if (surface->w <= INT_MAX / 4)
        if (Canvas *canvas = convertInto(surface)) return canvas;
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    Canvas *canvas = nullptr;
    if (SDL_LockSurface(rgba) == 0) {
        canvas = Canvas::create(rgba->w, rgba->h);
        if (canvas) {
            const size_t rowBytes = size_t(rgba->w) * 4;
            const auto *src = static_cast<const unsigned char *>(rgba->pixels);
            for (int y = 0; y < rgba->h; ++y)
                std::memcpy(canvas->getPixels() + size_t(y) * rgba->w,
                            src + size_t(y) * size_t(rgba->pitch), rowBytes);
        }
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return canvas;
}

} // namespace

Canvas *LoadCanvas(IStream *stream) {
    if (!stream) return nullptr;
    bool isGif;
    Canvas *gifCanvas = loadGif(stream, isGif);
    if (isGif) return gifCanvas;
    bool isPng;
    Canvas *pngCanvas = loadPng(stream, isPng);
    if (isPng) return pngCanvas;
    io::SDLRWopsAdapter adapter(stream);
    SDL_Surface *surface = readSurface(stream, adapter.rwops());
    if (!surface) return nullptr;
    Canvas *canvas = canvasFromSurface(surface);
    SDL_FreeSurface(surface);
    return canvas;
}

bool SaveCanvas(IStream *stream, const Canvas *canvas) {
    if (!stream || !canvas) return false;
    const int w = canvas->getWidth(), h = canvas->getHeight();
    if (w > INT_MAX / 4) return false;
    // The surface borrows the canvas pixels: the layouts are the same, so nothing is copied.
    SDL_Surface *image = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<RGBA *>(canvas->getPixels()), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!image) return false;
    io::SDLRWopsAdapter adapter(stream);
    const bool ok = IMG_SavePNG_RW(image, adapter.rwops(), 0) == 0 && !adapter.writeFailed();
    SDL_FreeSurface(image);
    return ok;
}

} // namespace tovrak
