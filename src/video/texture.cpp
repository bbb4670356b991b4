/*
 * Moves images between canvases and GL textures. CreateTexture settles the storage size, uploads
 * the pixels and wraps the GL name in a Texture; UpdateTexturePixels and CreateCanvasFromTexture
 * then write to that storage and read it back. These two and the destructor flush the queued frame
 * primitives first, so that draws asked for earlier still find the texture as it was. The GL
 * context must be current, and no texture is left bound afterwards.
 */
#include "video/texture.h"

#include <cstring>
#include <limits>
#include <vector>

#include "graphics/canvas.h"
#include "video/frame_submit.h"
#include "video/gl.h"
#include "video/video_internal.h"

namespace tovrak::video {

Texture::Texture(unsigned name, int textureWidth, int textureHeight, int width, int height)
    : name(name), textureWidth(textureWidth), textureHeight(textureHeight), width(width),
      height(height), context_(CurrentContextGeneration()) {}

Texture::~Texture() {
    // A texture that outlives its context (or meets a newer one) has nothing left to delete.
    if (name != 0 && context_ != 0 && context_ == CurrentContextGeneration()) {
        FlushFramePrimitives();
        glDeleteTextures(1, &name);
    }
}

int RoundUpToPowerOfTwo(int n) {
    // Past 2^30 the shift below would overflow int before reaching n.
    if (n > (1 << 30)) return std::numeric_limits<int>::max();
    int power = 1;
    while (power < n)
        power <<= 1;
    return power;
}

Texture *CreateTexture(int width, int height, const void *pixels) {
    const VideoState &state = GetVideoState();
    if (width < 1 || height < 1) return nullptr;
    int textureWidth = width, textureHeight = height;
    if (!state.npotSupported) {
        textureWidth = RoundUpToPowerOfTwo(width);
        textureHeight = RoundUpToPowerOfTwo(height);
    }
    // The padded size is what counts: without support for arbitrary sizes, an image 1100 wide
    // needs 2048 and fails where the maximum is 1536.
    if (textureWidth > state.maxTextureSize || textureHeight > state.maxTextureSize) return nullptr;

    // Padded storage starts opaque black; the image rows go to the top-left corner.
    const void *data = pixels;
    std::vector<RGBA> padded;
    // Rows must be copied one by one since the strides differ: a 100 x 50 image goes into 128 x 64
    // storage, where row 1 starts at texel 128 instead of 100.
    if (pixels && (textureWidth != width || textureHeight != height)) {
        padded.assign(static_cast<size_t>(textureWidth) * textureHeight, RGBA{0, 0, 0, 255});
        const auto *source = static_cast<const RGBA *>(pixels);
        for (int y = 0; y < height; ++y)
            std::memcpy(&padded[static_cast<size_t>(y) * textureWidth],
                        source + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
        data = padded.data();
    }

    // The driver reports running out of memory only through its error flag: earlier errors
    // are cleared so that the one after the upload is the upload's.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Null data reserves the storage without filling it. RGBA rows are multiples of four bytes,
    // which suits GL's default row alignment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, data);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (name == 0 || glGetError() != GL_NO_ERROR) {
        // glDeleteTextures ignores the name 0, so both kinds of failure can share this path.
        glDeleteTextures(1, &name);
        return nullptr;
    }
    return new Texture(name, textureWidth, textureHeight, width, height);
}

bool UpdateTexturePixels(Texture &texture, const Canvas &canvas, const Rect *section) {
    int x = 0, y = 0;
    int width = canvas.getWidth(), height = canvas.getHeight();
    if (section) {
        // Rect corners are inclusive, so a 64 x 32 image spans (0, 0) to (63, 31). The padding
        // lies outside it and cannot be written.
        Rect image{0, 0, texture.width - 1, texture.height - 1};
        if (!isValid(*section) || !containsRect(image, *section)) return false;
        x = section->x1;
        y = section->y1;
        if (section->x2 - section->x1 + 1 != width || section->y2 - section->y1 + 1 != height)
            return false;
    } else if (width > texture.width || height > texture.height) {
        return false;
    }
    FlushFramePrimitives();
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    canvas.getPixels());
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

Canvas *CreateCanvasFromTexture(const Texture &texture) {
    // glGetTexImage writes the whole storage, padding included, so a canvas of just the image's
    // size would be overrun.
    Canvas *canvas = Canvas::create(texture.textureWidth, texture.textureHeight);
    if (!canvas) return nullptr;
    FlushFramePrimitives();
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, canvas->getPixels());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Cut the padding off: resize keeps the top-left part.
    if ((texture.width != texture.textureWidth || texture.height != texture.textureHeight) &&
        !canvas->resize(texture.width, texture.height)) {
        // The canvas is still owned here, so it has to be released before null is returned.
        canvas->drop();
        return nullptr;
    }
    return canvas;
}

} // namespace tovrak::video
