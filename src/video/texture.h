// Textures: images held by the GL context for drawing into the frame. Without support for
// arbitrary sizes the storage is padded right and bottom to powers of two; drawing then maps
// only the image part.
#pragma once

#include "core/refcounted.h"

namespace tovrak {

class Canvas;
struct Rect;

namespace video {

struct TextureSize {
    int width = 0;
    int height = 0;
};

class ITexture : public IRefCounted {
  public:
    virtual TextureSize getTextureSize() = 0; // storage
    virtual TextureSize getImageSize() = 0;   // the image as created
};

// The only ITexture: the drawing functions and the script class reach its fields directly.
struct Texture : public RefImpl<ITexture> {
    Texture(unsigned name, int textureWidth, int textureHeight, int width, int height);
    ~Texture() override;

    TextureSize getTextureSize() override { return {textureWidth, textureHeight}; }
    TextureSize getImageSize() override { return {width, height}; }

    unsigned name;
    int textureWidth;
    int textureHeight;
    int width;
    int height;

  private:
    unsigned
        context_; // the context that owns the name; the name is not ours to delete in any other
};

// The smallest power of two >= n for n >= 1; values past 2^30 saturate to the largest int so
// that the size checks refuse them.
int RoundUpToPowerOfTwo(int n);

// A new texture (count 1) or null when the storage would exceed maxTextureSize. pixels, when
// given, are width x height pixels in the canvas layout; without them the texels are undefined.
Texture *CreateTexture(int width, int height, const void *pixels);

// Writes the whole canvas at the section's top-left corner (at (0, 0) without a section).
// False when the section leaves the image, its size differs from the canvas, or (without a
// section) the canvas is larger than the image.
bool UpdateTexturePixels(Texture &texture, const Canvas &canvas, const Rect *section);

// The texture's image read back into a new canvas (count 1), or null when memory runs out.
Canvas *CreateCanvasFromTexture(const Texture &texture);

} // namespace video
} // namespace tovrak
