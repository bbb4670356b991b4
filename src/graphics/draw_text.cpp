// Glyph bitmaps blended into a canvas, clipped to the scissor, one blend operator per call.
#include "graphics/draw_text.h"

#include "graphics/blend.h"
#include "graphics/canvas.h"
#include "graphics/font_layout.h"

#include <algorithm>

namespace tovrak {

namespace {

uint8_t Scale(uint8_t value, uint8_t coverage) {
    // Rounds to the nearest integer, and coverage 255 returns value unchanged. For value 200 at
    // coverage 128, (25600 + 127) / 255 gives 100.
    return uint8_t((unsigned(value) * coverage + 127) / 255);
}

template <typename Op>
void BlitGlyph(Canvas &canvas, const Glyph &g, int64_t x, int64_t y, RGBA colour,
               CoverageForm form) {
    const Rect sc = canvas.getScissor();
    const int64_t x1 = std::max<int64_t>(x, sc.x1), y1 = std::max<int64_t>(y, sc.y1);
    const int64_t x2 = std::min<int64_t>(x + g.width - 1, sc.x2);
    const int64_t y2 = std::min<int64_t>(y + g.height - 1, sc.y2);
    if (x1 > x2 || y1 > y2) return;
    RGBA *pixels = canvas.getPixels();
    const int width = canvas.getWidth();
    for (int64_t py = y1; py <= y2; ++py) {
        // Starts past the columns the scissor cuts off: a glyph at x = -3 with the scissor
        // starting at 0 begins at column 3 of its bitmap.
        const uint8_t *cov = &g.coverage[size_t(py - y) * g.width + size_t(x1 - x)];
        RGBA *p = pixels + size_t(py) * width + x1;
        for (int64_t px = x1; px <= x2; ++px, ++p, ++cov)
            Op::apply(*p, GlyphSourcePixel(colour, *cov, form));
    }
}

} // namespace

// Any other value, even one outside the blend modes, falls to Premultiplied.
CoverageForm CoverageFormOf(int blendMode) {
    return blendMode == BM_ALPHA || blendMode == BM_REPLACE ? CoverageForm::Straight
                                                            : CoverageForm::Premultiplied;
}

RGBA GlyphSourcePixel(RGBA colour, uint8_t coverage, CoverageForm form) {
    // Scaling by 255 would give the same pixel, so this only saves work.
    if (coverage == 255) return colour;
    if (form == CoverageForm::Straight)
        return RGBA{colour.red, colour.green, colour.blue, Scale(colour.alpha, coverage)};
    return RGBA{Scale(colour.red, coverage), Scale(colour.green, coverage),
                Scale(colour.blue, coverage), Scale(colour.alpha, coverage)};
}

void DrawCanvasText(Canvas &canvas, Font &font, int x, int y, std::string_view text, RGBA colour,
                    int maxWidth) {
    const Rect sc = canvas.getScissor();
    // Returning before the layout keeps an empty scissor from rendering glyphs into the font's
    // cache.
    if (sc.x1 > sc.x2 || sc.y1 > sc.y2) return;
    const int mode = canvas.getBlendMode();
    const CoverageForm form = CoverageFormOf(mode);
    blend::dispatch(mode, [&](auto op) {
        using Op = decltype(op);
        // Each glyph is drawn inside the callback and not kept, because the font's next glyph call
        // may evict it.
        LayoutText(font, text, maxWidth, [&](const Glyph &g, int penX, int lineTop) {
            if (g.width == 0) return;
            // The origin is widened before the offsets are added, so text placed near the int
            // limits cannot overflow.
            BlitGlyph<Op>(canvas, g, int64_t(x) + penX + g.left, int64_t(y) + lineTop + g.top,
                          colour, form);
        });
    });
}

} // namespace tovrak
