// Copies of a canvas, or of a section of it, blended into the scissor. The source may be the
// destination itself.
#include "graphics/canvas.h"
#include "graphics/span.h"

#include <algorithm>

namespace tovrak {

void Canvas::drawImage(const Canvas &image, int x, int y) {
    copyBlock(image, Rect{0, 0, image.width_ - 1, image.height_ - 1}, x, y);
}

void Canvas::drawSubImage(const Canvas &image, const Rect &section, int x, int y) {
    const Rect &s = section;
    if (s.x1 > s.x2 || s.y1 > s.y2) return;
    if (s.x1 < 0 || s.x2 > image.width_ - 1 || s.y1 < 0 || s.y2 > image.height_ - 1) return;
    copyBlock(image, section, x, y);
}

// section lies inside image.
void Canvas::copyBlock(const Canvas &image, const Rect &section, int x, int y) {
    if (!hasDrawableScissor()) return;
    const int mode = blendMode_;
    if (mode < 0 || mode >= kBlendModeCount) return;
    const Rect sc = scissor_;
    // The destination's far corner may pass the int range; the part inside the scissor cannot.
    const int64_t dx2 = int64_t(x) + (section.x2 - section.x1);
    const int64_t dy2 = int64_t(y) + (section.y2 - section.y1);
    if (x > sc.x2 || y > sc.y2 || dx2 < sc.x1 || dy2 < sc.y1) return;
    const Rect c{std::max(x, sc.x1), std::max(y, sc.y1), int(std::min<int64_t>(dx2, sc.x2)),
                 int(std::min<int64_t>(dy2, sc.y2))};
    const int srcX = section.x1 + (c.x1 - x), srcY = section.y1 + (c.y1 - y);
    const size_t w = size_t(c.x2 - c.x1 + 1);

    const span::Kernels *k = &span::bestKernels();
    // A copy within the canvas onto pixels just ahead of the source must see each pixel the
    // moment it is written; the vector kernels read a few pixels ahead, so go pixel by pixel.
    if (&image == this && !span::copyIsOrderSafe(*k, row(c.y1) + c.x1, image.row(srcY) + srcX))
        k = &span::scalarKernels();
    const span::CopyFn copy = k->copy[mode];
    for (int r = 0; r <= c.y2 - c.y1; ++r)
        copy(row(c.y1 + r) + c.x1, image.row(srcY + r) + srcX, w);
}

} // namespace tovrak
