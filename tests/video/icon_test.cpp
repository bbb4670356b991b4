// Window icons: set from a canvas, and at start-up from /common/system/icon.png when present.
#include "video_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tovrak::video::testing {
namespace {

// _NET_WM_ICON as the window manager sees it: width, height, then 0xAARRGGBB per pixel
// (32-bit values stored in longs, sign-extended by some writers).
std::vector<unsigned long> WindowIconProperty() {
    SDL_SysWMinfo info;
    // SDL reads the caller's version from this field to know the layout of the struct, so it must
    // be filled in before the query.
    SDL_VERSION(&info.version);
    std::vector<unsigned long> values;
    if (!SDL_GetWindowWMInfo(GetVideoState().window, &info)) return values;
    Display *display = info.info.x11.display;
    XSync(display, False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char *data = nullptr;
    // A property that is not set still returns Success, but with no data, so the result is an
    // empty vector. The tests use that to mean "no icon".
    if (XGetWindowProperty(display, info.info.x11.window,
                           XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                           AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
        data) {
        // Xlib delivers 32-bit property items as an array of long, which is 8 bytes each on 64-bit
        // Linux. Reading them as 32-bit integers would give wrong values.
        auto *longs = reinterpret_cast<unsigned long *>(data);
        // The mask removes sign extension: 0xFFFFFFFFFFFF0000 becomes 0xFFFF0000 and compares
        // equal to the expected pixel.
        for (unsigned long i = 0; i < count; ++i)
            values.push_back(longs[i] & 0xFFFFFFFFul);
        XFree(data);
    }
    return values;
}

struct Deleter {
    void operator()(IRefCounted *object) const { object->drop(); }
};

// The caller owns the returned reference and must drop it; the tests do so through Deleter.
Canvas *TwoPixelCanvas() {
    Canvas *canvas = Canvas::create(2, 1);
    canvas->getPixels()[0] = RGBA{255, 0, 0, 255};
    canvas->getPixels()[1] = RGBA{0, 0, 255, 128};
    return canvas;
}

// Width, height, then the two pixels of TwoPixelCanvas with alpha moved to the top byte: {0, 0,
// 255, 128} becomes 0x800000FF. The half-transparent pixel shows that alpha is carried over.
const std::vector<unsigned long> kTwoPixelIcon = {2, 1, 0xFFFF0000, 0x800000FF};

TEST_F(VideoTest, CanvasBecomesTheWindowIcon) {
    EXPECT_TRUE(WindowIconProperty().empty()); // no icon file in this test's common root
    std::unique_ptr<Canvas, Deleter> canvas(TwoPixelCanvas());
    SetWindowIcon(*canvas);
    EXPECT_EQ(WindowIconProperty(), kTwoPixelIcon);
    // Setting the icon must leave no reference behind, so the caller's is the only one.
    EXPECT_EQ(canvas->refCount(), 1);
}

// Video is not started in SetUp, because the icon is looked for during start-up. Each test first
// puts its file in place, or leaves it out, and then calls Start().
class StartupIconTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so it needs a writable string. Every test gets its
        // own root and sees no icon left by another.
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrak-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "common" / "system");
        std::filesystem::create_directories(root_ / "data");
        ASSERT_TRUE(
            InitFileSystem(captured_.log, (root_ / "common").string(), (root_ / "data").string()));
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override {
        DeinitVideo();
        // With an error code, remove_all reports failure without throwing, so a leftover directory
        // cannot fail the test.
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    // Empty bytes stand for a valid icon, written from the two-pixel canvas; anything else is
    // written as it is.
    void WriteIcon(const std::string &bytes) {
        File *file = OpenScriptFile("/common/system/icon.png", FILE_MODE_WRITE);
        ASSERT_NE(file, nullptr);
        if (bytes.empty()) {
            std::unique_ptr<Canvas, Deleter> canvas(TwoPixelCanvas());
            ASSERT_TRUE(SaveCanvas(file, canvas.get()));
        } else {
            file->write(bytes.data(), static_cast<int>(bytes.size()));
        }
        file->drop();
    }
    bool Start() {
        bool started = InitVideo(captured_.log);
        KeepGraphicsDriversLoaded();
        return started;
    }

    std::filesystem::path root_;
    CapturedLog captured_;
};

TEST_F(StartupIconTest, IconFileGivesTheWindowItsIcon) {
    WriteIcon("");
    ASSERT_TRUE(Start());
    EXPECT_EQ(WindowIconProperty(), kTwoPixelIcon);
}

TEST_F(StartupIconTest, UnreadableIconIsNoError) {
    WriteIcon("this is not an image");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(WindowIconProperty().empty());
    // rfind with position 0 only matches at the start of the line, so this rejects lines beginning
    // with "Error" but allows the word further on.
    for (const std::string &line : captured_.lines())
        EXPECT_NE(line.rfind("Error", 0), 0u);
}

TEST_F(StartupIconTest, MissingIconIsNoError) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(WindowIconProperty().empty());
}

} // namespace
} // namespace tovrak::video::testing
