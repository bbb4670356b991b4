// Fonts: the built-in pixel font at whole scales and TrueType/OpenType fonts, their line
// metrics and their glyphs as coverage bitmaps, cached per font. Text is UTF-8; drawing is in
// draw_text.h (canvases) and video/text_draw.h (the frame), layout in font_layout.h.
//
// In C++ (the error screen, say):
//   Font *font = Font::sharedDefault(2);                  // or createDefault for one's own
//   TextSize size = MeasureText(*font, "Hello");         // font_layout.h
//   DrawCanvasText(canvas, *font, 4, 4, "Hello", white); // draw_text.h
//   video::DrawFrameText(*font, 4, 4, "Hello", white);   // video/text_draw.h
#pragma once

#include "core/refcounted.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tovrak {

// A glyph ready to draw. The bitmap's top-left corner lies left, top from the pen position on
// the top edge of the line; coverage 0-255, width * height bytes, rows top first.
struct Glyph {
    // Dense per font, from 0 up to Font::kMaxCachedGlyphs (the replacement box): an index for
    // caches. An evicted glyph's id goes to a later one, which has a new serial.
    int id = 0;
    unsigned serial = 0; // unique per font
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

// Where a font's glyphs come from.
class GlyphSource {
  public:
    virtual ~GlyphSource() = default;
    // False when the font has no glyph for the character.
    virtual bool render(char32_t c, Glyph &glyph) = 0;
    // The replacement box, for characters the font lacks.
    virtual void renderBox(Glyph &glyph) = 0;
    virtual int kerning(char32_t previous, char32_t c) = 0;
};

// What another subsystem keeps with a font (the frame's glyph atlas); dies with the font.
class FontAttachment {
  public:
    virtual ~FontAttachment() = default;
};

struct FontMetrics {
    int ascent = 0;  // pixels above the baseline
    int descent = 0; // pixels below it, so height = ascent + descent
    int height = 0;
    int lineSkip = 0; // from one line's top to the next
};

class Font : public RefImpl<IRefCounted> {
  public:
    // Pixel sizes of TrueType fonts, and the largest height of the built-in font.
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 512;
    // Each font keeps at most this many rendered glyphs and this many bytes of their coverage
    // (besides the one just rendered and the replacement box); past either, the least recently
    // used quarter goes, to be rendered again when next needed.
    static constexpr int kMaxCachedGlyphs = 2048;
    static constexpr size_t kMaxCachedBytes = size_t(4) << 20;

    // The built-in font, scale 1 up to maxDefaultScale(); null outside that range.
    static Font *createDefault(int scale);
    // The process keeps one built-in font per scale, made on first use, so that its glyph
    // atlas is made once however often a game asks; the caller does not own it (grab to keep).
    // Null outside the range.
    static Font *sharedDefault(int scale);
    static int maxDefaultScale();
    // A TrueType or OpenType font of size pixels from the file's bytes; null when the bytes are
    // not a font or the size lies outside kMinSize..kMaxSize.
    static Font *createTrueType(std::vector<uint8_t> bytes, int size);

    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    const FontMetrics &metrics() const { return metrics_; }
    bool isDefault() const { return isDefault_; }

    // The glyph of c, or the replacement box: never null. Valid until the next call, which may
    // evict it.
    const Glyph &glyph(char32_t c);
    // Pixels added between two neighbours.
    int kerning(char32_t previous, char32_t c) { return source_->kerning(previous, c); }
    // Glyphs cached now, and their coverage bytes (the box left out of both).
    int glyphCount() const { return cached_; }
    size_t cachedBytes() const { return cachedBytes_; }

    FontAttachment *attachment() const { return attachment_.get(); }
    void setAttachment(std::unique_ptr<FontAttachment> a) { attachment_ = std::move(a); }

  protected:
    ~Font() override;

  private:
    struct Slot {
        Glyph glyph;
        char32_t character = 0;
        uint64_t lastUse = 0;
    };

    Font(std::unique_ptr<GlyphSource> source, const FontMetrics &metrics, bool isDefault);
    const Glyph &add(char32_t c, Glyph glyph);
    void evictFor(size_t bytes);

    std::unique_ptr<GlyphSource> source_;
    FontMetrics metrics_;
    bool isDefault_;
    std::deque<Slot> slots_; // by glyph id; a deque keeps the others in place as it grows
    std::vector<int> freeSlots_;
    std::unordered_map<char32_t, int> byCharacter_;
    std::unique_ptr<Glyph> box_;
    int cached_ = 0;
    size_t cachedBytes_ = 0;
    uint64_t clock_ = 0;
    unsigned nextSerial_ = 1;
    std::unique_ptr<FontAttachment> attachment_;
};

// The two sources; font.cpp builds fonts over them.
std::unique_ptr<GlyphSource> MakeDefaultGlyphSource(int scale);
// Null when the bytes do not open as a font; fills metrics.
std::unique_ptr<GlyphSource> MakeTrueTypeGlyphSource(std::vector<uint8_t> bytes, int size,
                                                     FontMetrics &metrics);

} // namespace tovrak

namespace tovrak {

class IStream;

// Font files are read whole into memory: larger ones are refused.
constexpr size_t kMaxFontFileBytes = size_t(1) << 26;

// A TrueType font read from the stream's position to its end; null when the stream cannot be
// read, holds more than kMaxFontFileBytes or is not a font.
Font *LoadTrueTypeFont(IStream *stream, int size);

} // namespace tovrak
