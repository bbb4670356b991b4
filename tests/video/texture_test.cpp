// Textures: sizes and padding, uploads, section updates, reading back into canvases.
#include <vector>

#include "graphics/canvas.h"
#include "video/gl.h"
#include "video/testing.h"
#include "video/texture.h"
#include "video_test_support.h"

namespace tovrak::video::testing {
namespace {

// Checks texture creation, update, read-back and release against a live GL context. Most tests
// first force the capabilities, which decide whether storage is padded to powers of two and how
// large it may be, then create a texture from a known pattern. Results are compared either through
// a canvas or by reading the raw GL storage, padding included. References are counted by hand, so
// each created object must be dropped, directly or through the smart pointers here.
TEST(RoundUpToPowerOfTwo, GivesTheNextPowerOfTwo) {
    const int cases[][2] = {{1, 1},
                            {2, 2},
                            {3, 4},
                            {5, 8},
                            {640, 1024},
                            {1024, 1024},
                            {1025, 2048},
                            {1 << 30, 1 << 30},
                            {(1 << 30) + 1, INT_MAX}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundUpToPowerOfTwo(c[0]), c[1]) << c[0];
}

// A w x h image whose pixel (x, y) is (x, y, x + y, 255 - x) so every pixel differs.
std::vector<RGBA> Pattern(int w, int h) {
    std::vector<RGBA> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(RGBA{uint8_t(x), uint8_t(y), uint8_t(x + y), uint8_t(255 - x)});
    return pixels;
}

// Reads back the whole of level 0, padding included, so rows are textureWidth texels apart, not
// the image width. It needs a current GL context and leaves no 2D texture bound.
std::vector<RGBA> Storage(const Texture &texture) {
    std::vector<RGBA> texels(static_cast<size_t>(texture.textureWidth) * texture.textureHeight);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// Lets unique_ptr own one reference: it calls drop rather than delete, so an object someone else
// has grabbed survives.
struct Deleter {
    void operator()(IRefCounted *object) const { object->drop(); }
};
using TexturePtr = std::unique_ptr<Texture, Deleter>;
using CanvasPtr = std::unique_ptr<Canvas, Deleter>;

class TextureTest : public VideoTest {
  protected:
    // Runs even after a failed ASSERT, so capabilities forced by one test do not carry over into
    // the next.
    void TearDown() override {
        ForceVideoCapabilities({});
        VideoTest::TearDown();
    }
};

struct SizeCase {
    bool npot;
    int width, height;
    int textureWidth, textureHeight;
};

TEST_F(TextureTest, StorageIsPaddedOnlyWithoutNpotSupport) {
    // Without NPOT support each side is rounded up on its own: 100 x 50 becomes 128 x 64, and 3 x
    // 5 becomes 4 x 8. Sizes that are already powers of two gain no padding.
    const SizeCase cases[] = {{false, 100, 50, 128, 64}, {true, 100, 50, 100, 50},
                              {false, 3, 5, 4, 8},       {false, 1, 1, 1, 1},
                              {false, 64, 64, 64, 64},   {true, 3, 5, 3, 5}};
    for (const SizeCase &c : cases) {
        ForceVideoCapabilities({c.npot, true, INT_MAX});
        std::vector<RGBA> pixels = Pattern(c.width, c.height);
        TexturePtr texture(CreateTexture(c.width, c.height, pixels.data()));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->refCount(), 1);
        TextureSize image = texture->getImageSize(), storage = texture->getTextureSize();
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(storage.width, c.textureWidth);
        EXPECT_EQ(storage.height, c.textureHeight);

        // The image sits top-left; the padding is opaque black.
        std::vector<RGBA> texels = Storage(*texture);
        for (int y = 0; y < c.textureHeight; ++y)
            for (int x = 0; x < c.textureWidth; ++x) {
                RGBA expected =
                    x < c.width && y < c.height ? pixels[y * c.width + x] : RGBA{0, 0, 0, 255};
                // The two buffers have different strides: at (0, 1) in the first case the texel
                // index is 128 but the pixel index is 100.
                ASSERT_EQ(texels[y * c.textureWidth + x], expected) << x << "," << y;
            }
    }
}

TEST_F(TextureTest, TooLargeForTheContextGivesNull) {
    // The limit applies to the padded size: 1025 would round up to 2048, while 1024 stays as it is
    // and just fits.
    ForceVideoCapabilities({false, true, 1024});
    EXPECT_EQ(CreateTexture(1025, 1, nullptr), nullptr);
    EXPECT_EQ(CreateTexture(1, 1025, nullptr), nullptr);
    TexturePtr fits(CreateTexture(1024, 1, nullptr));
    EXPECT_TRUE(fits);
    // With NPOT support nothing is rounded, yet 1025 itself still exceeds 1024.
    ForceVideoCapabilities({true, true, 1024});
    EXPECT_EQ(CreateTexture(1025, 1, nullptr), nullptr);
}

// Without NPOT support the 100 x 50 image lies in 128 x 64 storage, so the read-back has to skip
// 28 padding texels per row to match the tightly packed pattern.
TEST_F(TextureTest, ReadBackGivesTheImageWhateverTheStorage) {
    for (bool npot : {false, true}) {
        ForceVideoCapabilities({npot, true, INT_MAX});
        std::vector<RGBA> pixels = Pattern(100, 50);
        TexturePtr texture(CreateTexture(100, 50, pixels.data()));
        ASSERT_TRUE(texture);
        CanvasPtr canvas(CreateCanvasFromTexture(*texture));
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->getWidth(), 100);
        EXPECT_EQ(canvas->getHeight(), 50);
        EXPECT_EQ(canvas->refCount(), 1);
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), canvas->getPixels()));
    }
}

// Section corners are inclusive: 90 to 99 spans 10 columns, which is why it matches a canvas 10
// wide.
struct UpdateCase {
    Rect section;
    bool hasSection;
    int canvasWidth, canvasHeight;
    bool succeeds;
};

TEST_F(TextureTest, UpdateWritesTheCanvasAtTheSectionCorner) {
    const UpdateCase cases[] = {
        {{90, 40, 99, 49}, true, 10, 10, true},   // bottom-right corner
        {{0, 0, 0, 0}, false, 10, 10, true},      // top-left without a section
        {{91, 40, 100, 49}, true, 10, 10, false}, // leaves the image
        {{0, 0, 9, 8}, true, 10, 10, false},      // size differs from the canvas
        {{5, 5, 4, 9}, true, 0, 5, false},        // inverted
        {{-1, 0, 8, 9}, true, 10, 10, false},
        {{0, 0, 0, 0}, false, 101, 10, false}, // larger than the image, even if padding fits
        {{0, 0, 0, 0}, false, 100, 50, true},
    };
    ForceVideoCapabilities({false, true, INT_MAX});
    for (const UpdateCase &c : cases) {
        std::vector<RGBA> pixels = Pattern(100, 50);
        TexturePtr texture(CreateTexture(100, 50, pixels.data()));
        // The inverted section spans 4 - 5 + 1 = 0 columns, and its case lists width 0 to match;
        // the canvas is still created at least one pixel wide.
        int canvasWidth = c.canvasWidth < 1 ? 1 : c.canvasWidth;
        CanvasPtr canvas(Canvas::create(canvasWidth, c.canvasHeight));
        canvas->fill(RGBA{255, 0, 255, 128});
        EXPECT_EQ(UpdateTexturePixels(*texture, *canvas, c.hasSection ? &c.section : nullptr),
                  c.succeeds)
            << c.section.x1 << "," << c.section.y1 << "," << c.section.x2 << "," << c.section.y2;

        int left = c.hasSection ? c.section.x1 : 0, top = c.hasSection ? c.section.y1 : 0;
        std::vector<RGBA> texels = Storage(*texture);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                // A refused update must leave the image untouched, so with succeeds false every
                // pixel is expected to keep its pattern value.
                bool written = c.succeeds && x >= left && x < left + canvasWidth && y >= top &&
                               y < top + c.canvasHeight;
                RGBA expected = written ? RGBA{255, 0, 255, 128} : pixels[y * 100 + x];
                // NPOT support is forced off here, so storage rows are 128 texels wide although
                // the image has 100 columns.
                ASSERT_EQ(texels[y * 128 + x], expected) << x << "," << y;
            }
    }
}

TEST_F(TextureTest, TextureDeletesItsNameWhenDropped) {
    Texture *texture = CreateTexture(4, 4, nullptr);
    unsigned name = texture->name;
    EXPECT_TRUE(glIsTexture(name));
    // The count goes from 1 to 2, so the first drop leaves the GL name alive and the second one
    // deletes it.
    texture->grab();
    texture->drop();
    EXPECT_TRUE(glIsTexture(name));
    texture->drop();
    EXPECT_FALSE(glIsTexture(name));
}

// GL names are unique only within a context, so the old texture's number may now belong to the new
// one. Dropping the old texture after the restart must not delete that name, which the glIsTexture
// check confirms.
TEST_F(TextureTest, TextureOutlivingTheContextIsReleasedSafely) {
    Texture *texture = CreateTexture(4, 4, nullptr);
    DeinitVideo();
    ASSERT_TRUE(InitVideo(captured.log));
    Texture *other = CreateTexture(4, 4, nullptr); // may well reuse the same name
    unsigned name = other->name;
    texture->drop();
    EXPECT_TRUE(glIsTexture(name));
    other->drop();
}

} // namespace
} // namespace tovrak::video::testing
