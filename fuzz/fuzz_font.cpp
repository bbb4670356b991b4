// The TrueType reader over arbitrary bytes (the first byte picks the pixel size): a font that
// opens must measure and draw text, missing glyphs and all, within its metrics' bounds.
#include "fuzz_support.h"

#include "graphics/canvas.h"
#include "graphics/draw_text.h"
#include "graphics/font.h"
#include "graphics/font_layout.h"

#include <SDL.h>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SDL_SetMainReady();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tovrak;
    if (size < 1) return 0;
    const int pixels = 1 + data[0] % 64 + (data[0] >= 192 ? 200 : 0);
    Blob *in = fuzz::BlobOf(data + 1, size - 1);
    Font *font = LoadTrueTypeFont(in, pixels);
    if (in->refCount() != 1) std::abort();
    in->drop();
    if (!font) return 0;
    const FontMetrics &m = font->metrics();
    if (m.height != m.ascent + m.descent || m.lineSkip < 1) std::abort();
    const char *text = "AB\xC3\xA9 g\n\x01W\xE2\x82\xAC\xFF";
    const TextSize box = MeasureText(*font, text, 40);
    if (box.width < 0 || box.height < m.height) std::abort();
    Canvas *canvas = Canvas::create(64, 64);
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        canvas->setBlendMode(mode);
        DrawCanvasText(*canvas, *font, -5, -3, text, RGBA{255, 200, 100, 180}, 40);
    }
    canvas->drop();
    font->drop();
    return 0;
}
