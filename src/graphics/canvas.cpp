// Canvas storage, scissor and the whole-image operations.
#include "graphics/canvas.h"

#include "graphics/blend.h"
#include "graphics/span.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace tovrak {
namespace {

constexpr RGBA kOpaqueBlack{0, 0, 0, 255};

// Uninitialised pixels for a valid size, or null.
std::unique_ptr<RGBA[]> allocatePixels(int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    // Widened before multiplying: 65536 x 65536 is 2^32, which a 32-bit int cannot hold.
    const int64_t count = int64_t(width) * height;
    // The limit itself is refused: 32768 x 32768 is exactly 2^30 and fails, 32768 x 32767 passes.
    if (count >= Canvas::kMaxPixels) return nullptr;
    return std::unique_ptr<RGBA[]>(new (std::nothrow) RGBA[static_cast<size_t>(count)]);
}

int clampTo(int v, int hi) {
    return std::clamp(v, 0, hi);
}

} // namespace

// The corners are inclusive, so a new canvas starts with a scissor that covers all of it.
Canvas::Canvas(int width, int height, std::unique_ptr<RGBA[]> pixels)
    : width_(width), height_(height),
      pixels_(std::move(pixels)), scissor_{0, 0, width - 1, height - 1} {}

Canvas *Canvas::create(int width, int height, const void *pixels) {
    std::unique_ptr<RGBA[]> storage = allocatePixels(width, height);
    if (!storage) return nullptr;
    const size_t count = size_t(width) * size_t(height);
    if (pixels)
        std::memcpy(storage.get(), pixels, count * sizeof(RGBA));
    else
        span::bestKernels().fill[BM_REPLACE](storage.get(), count, kOpaqueBlack);
    // If the object itself cannot be allocated the result is null, and the pixels are still freed
    // by their unique_ptr.
    return new (std::nothrow) Canvas(width, height, std::move(storage));
}

Canvas *Canvas::createForWriting(int width, int height) {
    std::unique_ptr<RGBA[]> storage = allocatePixels(width, height);
    if (!storage) return nullptr;
    return new (std::nothrow) Canvas(width, height, std::move(storage));
}

// A refused rectangle leaves the old scissor in force.
bool Canvas::setScissor(const Rect &r) {
    if (r.x1 < 0 || r.x1 > width_ - 1) return false;
    if (r.x2 < 0 || r.x2 > width_ - 1) return false;
    if (r.y1 < 0 || r.y1 > height_ - 1) return false;
    if (r.y2 < 0 || r.y2 > height_ - 1) return false;
    scissor_ = r;
    return true;
}

// Must come last in an operation: row() reads pixels_ and width_, so the old picture has to be
// copied out first. A scissor spanning x 0 to 99 becomes 0 to 49 on a width of 50, but stays 0 to
// 99 when the canvas grows.
void Canvas::adopt(std::unique_ptr<RGBA[]> pixels, int width, int height) {
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    // Primitives trust the scissor to lie inside the pixels, so it follows the new size.
    scissor_ = Rect{clampTo(scissor_.x1, width - 1), clampTo(scissor_.y1, height - 1),
                    clampTo(scissor_.x2, width - 1), clampTo(scissor_.y2, height - 1)};
}

void Canvas::fill(RGBA colour) {
    span::bestKernels().fill[BM_REPLACE](pixels_.get(), size_t(width_) * size_t(height_), colour);
}

void Canvas::replaceColor(RGBA colour, RGBA newColor) {
    RGBA *p = pixels_.get();
    const size_t count = size_t(width_) * size_t(height_);
    for (size_t i = 0; i < count; ++i)
        if (p[i] == colour) p[i] = newColor;
}

void Canvas::setAlpha(int alpha) {
    RGBA *p = pixels_.get();
    const size_t count = size_t(width_) * size_t(height_);
    const auto a = static_cast<uint8_t>(alpha);
    for (size_t i = 0; i < count; ++i)
        p[i].alpha = a;
}

bool Canvas::resize(int newWidth, int newHeight) {
    if (newWidth == width_ && newHeight == height_) return true;
    std::unique_ptr<RGBA[]> storage = allocatePixels(newWidth, newHeight);
    if (!storage) return false;
    span::bestKernels().fill[BM_REPLACE](storage.get(), size_t(newWidth) * size_t(newHeight),
                                         kOpaqueBlack);
    // Only the overlap is copied, anchored at the top left. Going from 10 x 10 to 20 x 5 copies 5
    // rows of 10 pixels and leaves the right half black.
    const int rows = std::min(newHeight, height_);
    const size_t run = size_t(std::min(newWidth, width_));
    for (int i = 0; i < rows; ++i)
        std::memcpy(storage.get() + size_t(i) * newWidth, row(i), run * sizeof(RGBA));
    adopt(std::move(storage), newWidth, newHeight);
    return true;
}

void Canvas::flipHorizontally() {
    for (int y = 0; y < height_; ++y)
        std::reverse(row(y), row(y) + width_);
}

// Half the height is enough, as each step swaps a pair. With 5 rows, 0 and 4 then 1 and 3 trade
// places and row 2 stays.
void Canvas::flipVertically() {
    for (int y = 0; y < height_ / 2; ++y)
        std::swap_ranges(row(y), row(y) + width_, row(height_ - 1 - y));
}

// Source row y becomes the new column height_ - 1 - y (clockwise) or y, its pixels running
// down (clockwise) or up that column.
bool Canvas::rotateQuarter(bool clockwise) {
    // New size is height_ x width_; every new pixel is written, so no clearing.
    std::unique_ptr<RGBA[]> storage = allocatePixels(height_, width_);
    if (!storage) return false;
    // Signed, because the step is negative when turning counter-clockwise.
    const ptrdiff_t newWidth = height_;
    const ptrdiff_t step = clockwise ? newWidth : -newWidth;
    RGBA *const out = storage.get();
    for (int y = 0; y < height_; ++y) {
        const RGBA *src = row(y);
        // For a 3 x 2 canvas newWidth is 2. Source row 0 lands on indices 1, 3, 5 clockwise and on
        // 4, 2, 0 counter-clockwise.
        ptrdiff_t at = clockwise ? newWidth - 1 - y : ptrdiff_t(width_ - 1) * newWidth + y;
        for (int x = 0; x < width_; ++x, at += step)
            out[at] = src[x];
    }
    adopt(std::move(storage), height_, width_);
    return true;
}

bool Canvas::rotateCW() {
    return rotateQuarter(true);
}

bool Canvas::rotateCCW() {
    return rotateQuarter(false);
}

Canvas *Canvas::cloneSection(const Rect &section) const {
    const Rect bounds{0, 0, width_ - 1, height_ - 1};
    if (!isValid(section)) return nullptr;
    // A section wholly outside is turned away before the intersection, so w and h below are at
    // least 1. One that only sticks out is cut: x from -5 to 4 becomes 0 to 4, a width of 5.
    if (section.x1 > bounds.x2 || section.y1 > bounds.y2 || section.x2 < 0 || section.y2 < 0)
        return nullptr;
    const Rect c = getIntersection(section, bounds);
    const int w = c.x2 - c.x1 + 1, h = c.y2 - c.y1 + 1;
    Canvas *copy = create(w, h);
    if (!copy) return nullptr;
    for (int i = 0; i < h; ++i)
        std::memcpy(copy->row(i), row(c.y1 + i) + c.x1, size_t(w) * sizeof(RGBA));
    return copy;
}

void Canvas::blendPixel(RGBA &pixel, RGBA colour, int mode) {
    blend::blendPixel(pixel, colour, mode);
}

} // namespace tovrak
