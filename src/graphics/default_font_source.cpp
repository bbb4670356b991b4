// The built-in font as a glyph source: table bitmaps blown up by a whole factor.
#include "graphics/default_font.h"
#include "graphics/font.h"

#include <algorithm>

namespace tovrak {

namespace {

class DefaultGlyphSource : public GlyphSource {
  public:
    explicit DefaultGlyphSource(int scale) : scale_(scale) {}

    bool render(char32_t c, Glyph &glyph) override {
        const default_font::Table &table = default_font::GetTable();
        auto found = table.glyphs.find(c);
        if (found == table.glyphs.end()) return false;
        convert(found->second, glyph);
        return true;
    }
    void renderBox(Glyph &glyph) override { convert(default_font::GetTable().box, glyph); }
    int kerning(char32_t, char32_t) override { return 0; }

  private:
    // Cropped to the ink so that drawing touches only the glyph's own rectangle.
    void convert(const default_font::Bitmap &b, Glyph &glyph) const {
        const int s = scale_;
        glyph.advance = (b.width + 1) * s;
        int x1 = b.width, y1 = b.height, x2 = -1, y2 = -1;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.ink[size_t(y) * b.width + x]) {
                    x1 = std::min(x1, x), x2 = std::max(x2, x);
                    y1 = std::min(y1, y), y2 = std::max(y2, y);
                }
        if (x2 < 0) return; // blank: an advance and nothing to draw
        glyph.left = x1 * s;
        glyph.top = (b.top + y1) * s;
        glyph.width = (x2 - x1 + 1) * s;
        glyph.height = (y2 - y1 + 1) * s;
        glyph.coverage.assign(size_t(glyph.width) * glyph.height, 0);
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x)
                if (b.ink[size_t(y1 + y / s) * b.width + x1 + x / s])
                    glyph.coverage[size_t(y) * glyph.width + x] = 255;
    }

    int scale_;
};

} // namespace

std::unique_ptr<GlyphSource> MakeDefaultGlyphSource(int scale) {
    return std::make_unique<DefaultGlyphSource>(scale);
}

} // namespace tovrak
