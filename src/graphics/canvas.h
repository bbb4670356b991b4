// Canvas: a software RGBA image with a scissor rectangle and a blend mode, and the drawing
// primitives that honour them.
#pragma once

#include "core/refcounted.h"
#include "graphics/color.h"
#include "core/rect.h"

#include <cstdint>
#include <memory>

namespace tovrak {

class Canvas : public RefImpl<IRefCounted> {
  public:
    // Pixel counts from here on are an allocation failure: byte sizes stay below 4 GiB.
    static constexpr int64_t kMaxPixels = int64_t(1) << 30;

    // A new canvas (count 1), opaque black unless pixels (4 * width * height bytes in the
    // canvas layout) are given; null when a size is below 1 or the pixels cannot be had.
    static Canvas *create(int width, int height, const void *pixels = nullptr);
    // Likewise with pixels left as the allocator gives them: for callers that write every one.
    static Canvas *createForWriting(int width, int height);

    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // Rows top first, 4 bytes per pixel, no padding; callers may write through it.
    RGBA *getPixels() { return pixels_.get(); }
    const RGBA *getPixels() const { return pixels_.get(); }

    Rect getScissor() const { return scissor_; }
    // Accepts any rectangle whose four coordinates lie inside the canvas, inverted ones too.
    bool setScissor(const Rect &r);
    int getBlendMode() const { return blendMode_; }
    void setBlendMode(int mode) { blendMode_ = mode; }

    // Whole-image operations: they ignore the scissor and the blend mode.
    void fill(RGBA colour);
    void replaceColor(RGBA colour, RGBA newColor);
    void setAlpha(int alpha);
    // These three return false and keep the canvas as it was when the pixels cannot be had.
    // A scissor the new size no longer holds is clamped into it.
    bool resize(int newWidth, int newHeight);
    bool rotateCW();
    bool rotateCCW();
    void flipHorizontally();
    void flipVertically();
    // The part of the canvas inside section as a new canvas, or null.
    Canvas *cloneSection(const Rect &section) const;

    static void blendPixel(RGBA &pixel, RGBA colour, int mode);

    // Drawing primitives: they change only pixels inside the scissor, through the blend mode,
    // and draw nothing for an inverted scissor or an unknown blend mode.
    void drawLine(int x1, int y1, int x2, int y2, RGBA col1, RGBA col2);
    void drawLine(int x1, int y1, int x2, int y2, RGBA colour) {
        drawLine(x1, y1, x2, y2, colour, colour);
    }
    // Corner colours top-left, top-right, bottom-right, bottom-left.
    void drawRect(const Rect &rect, RGBA col1, RGBA col2, RGBA col3, RGBA col4);
    void drawRect(const Rect &rect, RGBA colour) { drawRect(rect, colour, colour, colour, colour); }
    // col1 at the centre, col2 at the rim; two different colours always fill.
    void drawCircle(int x, int y, int radius, bool fill, RGBA col1, RGBA col2);
    void drawCircle(int x, int y, int radius, bool fill, RGBA colour) {
        drawCircle(x, y, radius, fill, colour, colour);
    }
    // The image may be this canvas; overlapping pixels are read after earlier ones were
    // written, exactly as a pixel-by-pixel copy in row order would.
    void drawImage(const Canvas &image, int x, int y);
    void drawSubImage(const Canvas &image, const Rect &section, int x, int y);

  protected:
    // Canvases live on the heap and die through drop().
    ~Canvas() override = default;

  private:
    Canvas(int width, int height, std::unique_ptr<RGBA[]> pixels);

    // Takes a freshly allocated array and its size, keeping the scissor inside it.
    void adopt(std::unique_ptr<RGBA[]> pixels, int width, int height);
    bool hasDrawableScissor() const {
        return scissor_.x1 <= scissor_.x2 && scissor_.y1 <= scissor_.y2;
    }
    RGBA *row(int y) { return pixels_.get() + static_cast<size_t>(y) * width_; }
    const RGBA *row(int y) const { return pixels_.get() + static_cast<size_t>(y) * width_; }

    void copyBlock(const Canvas &image, const Rect &section, int x, int y);
    bool rotateQuarter(bool clockwise);

    int width_;
    int height_;
    std::unique_ptr<RGBA[]> pixels_;
    Rect scissor_;
    int blendMode_ = BM_ALPHA;
};

} // namespace tovrak
