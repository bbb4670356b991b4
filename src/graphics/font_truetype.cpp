// TrueType and OpenType fonts through SDL2_ttf. Each glyph is rendered alone, anti-aliased,
// and its coverage (the rendered alpha) is cropped to the ink.
#include "graphics/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace tovrak {

namespace {

// A damaged font can claim glyphs and lines of any size; nothing a real design needs comes near
// this many ems, and allocations stay bounded by it.
constexpr int kMaxEms = 4;

bool WithinEms(int value, int size) {
    const int limit = kMaxEms * std::max(size, 8);
    return value >= -limit && value <= limit;
}

bool EnsureLibrary() {
    static const bool ready = TTF_WasInit() > 0 || TTF_Init() == 0;
    return ready;
}

class TrueTypeGlyphSource : public GlyphSource {
  public:
    TrueTypeGlyphSource(std::vector<uint8_t> bytes, TTF_Font *font, int size)
        : bytes_(std::move(bytes)), font_(font), size_(size) {}
    ~TrueTypeGlyphSource() override { TTF_CloseFont(font_); }

    bool render(char32_t c, Glyph &glyph) override {
        if (!TTF_GlyphIsProvided32(font_, Uint32(c))) return false;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(font_, Uint32(c), &minx, &maxx, &miny, &maxy, &advance) != 0)
            return false;
        // Outlandish glyphs are drawn as missing rather than rendered.
        for (int v : {minx, maxx, miny, maxy, advance})
            if (!WithinEms(v, size_)) return false;
        glyph.advance = advance;
        SDL_Surface *surface =
            TTF_RenderGlyph32_Blended(font_, Uint32(c), SDL_Color{255, 255, 255, 255});
        // Blank glyphs (a space) render to nothing or to no ink: both are just an advance.
        if (!surface) return true;
        // The renderer puts the pen origin at the surface's left edge on the line's top, shifted
        // right and down by whatever of the glyph sticks out left of the pen or above the font.
        const int originX = std::max(0, -minx);
        const int originY = std::max(0, maxy - TTF_FontAscent(font_));
        crop(surface, originX, originY, glyph);
        SDL_FreeSurface(surface);
        return true;
    }

    // An outlined box from the baseline to about the capital height of the size asked for.
    void renderBox(Glyph &glyph) override {
        const int ascent = TTF_FontAscent(font_);
        const int stroke = std::max(1, size_ / 16);
        const int h = std::max(3, size_ * 7 / 10);
        const int w = std::max(3, h * 6 / 10);
        glyph.left = stroke;
        glyph.top = ascent - h;
        glyph.width = w;
        glyph.height = h;
        glyph.advance = w + 2 * stroke;
        glyph.coverage.assign(size_t(w) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < stroke || y < stroke || x >= w - stroke || y >= h - stroke)
                    glyph.coverage[size_t(y) * w + x] = 255;
    }

    int kerning(char32_t previous, char32_t c) override {
        return TTF_GetFontKerningSizeGlyphs32(font_, Uint32(previous), Uint32(c));
    }

  private:
    static void crop(SDL_Surface *surface, int originX, int originY, Glyph &glyph) {
        SDL_Surface *argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!argb) return;
        auto alpha = [&](int x, int y) {
            const auto *row = static_cast<const uint8_t *>(argb->pixels) + y * argb->pitch;
            return uint8_t(reinterpret_cast<const Uint32 *>(row)[x] >> 24);
        };
        int x1 = argb->w, y1 = argb->h, x2 = -1, y2 = -1;
        for (int y = 0; y < argb->h; ++y)
            for (int x = 0; x < argb->w; ++x)
                if (alpha(x, y)) {
                    x1 = std::min(x1, x), x2 = std::max(x2, x);
                    y1 = std::min(y1, y), y2 = std::max(y2, y);
                }
        if (x2 >= 0) {
            glyph.left = x1 - originX;
            glyph.top = y1 - originY;
            glyph.width = x2 - x1 + 1;
            glyph.height = y2 - y1 + 1;
            glyph.coverage.resize(size_t(glyph.width) * glyph.height);
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    glyph.coverage[size_t(y) * glyph.width + x] = alpha(x1 + x, y1 + y);
        }
        SDL_FreeSurface(argb);
    }

    std::vector<uint8_t> bytes_; // the font reads from them for as long as it lives
    TTF_Font *font_;
    int size_;
};

} // namespace

std::unique_ptr<GlyphSource> MakeTrueTypeGlyphSource(std::vector<uint8_t> bytes, int size,
                                                     FontMetrics &metrics) {
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX) || !EnsureLibrary()) return nullptr;
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return nullptr;
    TTF_Font *font = TTF_OpenFontRW(rw, 1, size);
    if (!font) return nullptr;
    metrics.ascent = TTF_FontAscent(font);
    metrics.descent = -TTF_FontDescent(font);
    metrics.height = metrics.ascent + metrics.descent;
    metrics.lineSkip = TTF_FontLineSkip(font);
    if (metrics.height < 1 || metrics.lineSkip < 1 || !WithinEms(metrics.ascent, size) ||
        !WithinEms(metrics.descent, size) || !WithinEms(metrics.lineSkip, size)) {
        TTF_CloseFont(font);
        return nullptr;
    }
    return std::make_unique<TrueTypeGlyphSource>(std::move(bytes), font, size);
}

} // namespace tovrak
