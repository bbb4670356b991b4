// The window and context: start-up report, hidden start, modes, title, failure paths.
#include <SDL2/SDL.h>

#include <gmock/gmock.h>

#include "video/gl.h"
#include "video_test_support.h"

namespace tovrak::video::testing {
namespace {

using ::testing::ElementsAreArray;

// Adds the prefix that information messages carry in the captured log, so that expected lines can
// be compared whole.
std::string Line(const char *text) {
    return std::string("Info   : ") + text;
}

// The report is compared line for line and in order, so a new, missing or moved start-up message
// fails here. The vendor, renderer and version strings are read from the current context, which
// therefore has to exist before the test body runs.
TEST_F(VideoTest, StartupReportFollowsTheModesAndTheContext) {
    const VideoState &state = GetVideoState();
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    std::string size = std::to_string(desktop.w) + " x " + std::to_string(desktop.h);

    std::vector<std::string> expected = {
        Line(("Default display mode: 32 Bpp, " + size).c_str()),
        Line(("Supported display mode: 32 Bpp, " + size).c_str()),
        Line(("GL Vendor: " + std::string((const char *)glGetString(GL_VENDOR))).c_str()),
        Line(("GL Renderer: " + std::string((const char *)glGetString(GL_RENDERER))).c_str()),
        Line(("GL Version: " + std::string((const char *)glGetString(GL_VERSION))).c_str()),
        Line("NPOT textures supported"),
        Line("Subtractive blending supported"),
        Line(("Maximum texture size: " + std::to_string(state.maxTextureSize)).c_str()),
    };
    EXPECT_THAT(captured.lines(), ElementsAreArray(expected));
    EXPECT_GT(state.maxTextureSize, 0);
    EXPECT_TRUE(state.npotSupported);
    EXPECT_NE(state.blendEquation, nullptr);
    // The test display is expected to offer a single mode, the desktop's own. The one "Supported
    // display mode" line above rests on the same assumption.
    ASSERT_EQ(state.displayModes.size(), 1u);
    EXPECT_EQ(state.displayModes[0].width, desktop.w);
    EXPECT_EQ(state.defaultMode.height, desktop.h);
}

TEST_F(VideoTest, WindowStartsHiddenCentredAt640x480) {
    const VideoState &state = GetVideoState();
    EXPECT_EQ(state.width, 640);
    EXPECT_EQ(state.height, 480);
    EXPECT_FALSE(state.fullScreen);
    EXPECT_FALSE(state.windowShown);
    EXPECT_EQ(state.title, "Tovrak 2.0 Beta 3");
    EXPECT_STREQ(SDL_GetWindowTitle(state.window), "Tovrak 2.0 Beta 3");
    EXPECT_EQ(state.blendMode, 1);
    EXPECT_EQ(state.captureTexture.name, 0u);

    // The stored state was checked above; the window itself is queried here, so a size that is
    // recorded but never applied is noticed. Centring halves the space left over: a desktop 1280
    // wide would give x = (1280 - 640) / 2 = 320.
    WindowGeometry geometry = QueryWindowGeometry();
    EXPECT_FALSE(geometry.mapped);
    EXPECT_EQ(geometry.width, 640);
    EXPECT_EQ(geometry.height, 480);
    EXPECT_EQ(geometry.x, (state.defaultMode.width - 640) / 2);
    EXPECT_EQ(geometry.y, (state.defaultMode.height - 480) / 2);
}

TEST_F(VideoTest, ContextHasNoAlphaDepthOrStencilAndIsDoubleBuffered) {
    GLint bits[6];
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_DEPTH_BITS, &bits[3]);
    glGetIntegerv(GL_STENCIL_BITS, &bits[4]);
    // Starts as false because a failed query leaves the variable untouched, and that must not pass
    // for a double-buffered context.
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_EQ(bits[3], 0);
    EXPECT_EQ(bits[4], 0);
    EXPECT_EQ(doubleBuffered, GL_TRUE);
}

TEST_F(VideoTest, InitialDrawingStateIsScissoredAlphaBlending) {
    EXPECT_EQ(GlScissorBox(), (std::array<int, 4>{0, 0, 640, 480}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint source, destination;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
}

// The requested size equals the start-up size, so the visible change is the mapping of the window;
// its size and centred position must stay as they were.
TEST_F(VideoTest, FirstSetWindowModeOfTheSameSizeOnlyShowsTheWindow) {
    ASSERT_TRUE(SetWindowMode(640, 480, false));
    const VideoState &state = GetVideoState();
    EXPECT_TRUE(state.windowShown);
    WindowGeometry geometry = QueryWindowGeometry();
    EXPECT_TRUE(geometry.mapped);
    EXPECT_EQ(geometry.width, 640);
    EXPECT_EQ(geometry.x, (state.defaultMode.width - 640) / 2);
}

TEST_F(VideoTest, SizeChangeRecentresAndResetsProjectionAndScissor) {
    // A small scissor box is set on purpose. If the resize left it in place, the box check and the
    // corner pixels below would both fail.
    glScissor(5, 5, 10, 10);
    ASSERT_TRUE(SetWindowMode(800, 600, false));
    const VideoState &state = GetVideoState();
    EXPECT_EQ(state.width, 800);
    EXPECT_EQ(state.height, 600);
    WindowGeometry geometry = QueryWindowGeometry();
    EXPECT_EQ(geometry.width, 800);
    EXPECT_EQ(geometry.height, 600);
    EXPECT_EQ(geometry.x, (state.defaultMode.width - 800) / 2);
    EXPECT_EQ(geometry.y, (state.defaultMode.height - 600) / 2);

    // Elements 2 and 3 of the scissor box are its width and height.
    EXPECT_EQ(GlScissorBox()[2], 800);
    EXPECT_EQ(GlScissorBox()[3], 600);

    // Drawing and reading work at the new size straight away, corners included.
    glColor4ub(255, 0, 0, 255);
    // The two points sit in opposite corners of the new size. With a projection left at 640 x 480,
    // the point at (799, 599) would fall outside and be clipped. The black neighbour at (1, 0)
    // shows that a point covers one pixel and has not been stretched.
    glBegin(GL_POINTS);
    glVertex2i(0, 0);
    glVertex2i(799, 599);
    glEnd();
    EXPECT_EQ(ReadFramePixel(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(ReadFramePixel(1, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(ReadFramePixel(799, 599), (Pixel{255, 0, 0, 255}));
}

// A refused full-screen request still has an effect: SetWindowMode returns false, yet the window
// has taken the new size and been centred again, while remaining windowed and hidden. A caller
// must not read false as "nothing changed".
TEST_F(VideoTest, FullScreenNeedsAListedModeButKeepsTheResize) {
    const VideoState &state = GetVideoState();
    // 800 x 600 is not a mode of the test display.
    EXPECT_FALSE(SetWindowMode(800, 600, true));
    EXPECT_EQ(state.width, 800);
    EXPECT_FALSE(state.fullScreen);
    EXPECT_FALSE(state.windowShown);
    WindowGeometry geometry = QueryWindowGeometry();
    EXPECT_EQ(geometry.width, 800);
    EXPECT_EQ(geometry.x, (state.defaultMode.width - 800) / 2);
}

TEST_F(VideoTest, FullScreenCoversTheScreenAndLeavingRestoresTheWindow) {
    // The state is held by reference, so the checks after each SetWindowMode call see the new
    // values without fetching it again.
    const VideoState &state = GetVideoState();
    int w = state.defaultMode.width, h = state.defaultMode.height;
    ASSERT_TRUE(SetWindowMode(w, h, true));
    EXPECT_TRUE(state.fullScreen);
    EXPECT_TRUE(state.windowShown);
    WindowGeometry geometry = QueryWindowGeometry();
    EXPECT_EQ(geometry.x, 0);
    EXPECT_EQ(geometry.y, 0);
    EXPECT_EQ(geometry.width, w);
    EXPECT_EQ(geometry.height, h);

    // The whole screen is drawable and readable at once.
    glColor4ub(0, 255, 0, 255);
    glBegin(GL_POINTS);
    glVertex2i(w - 1, h - 1);
    glEnd();
    EXPECT_EQ(ReadFramePixel(w - 1, h - 1), (Pixel{0, 255, 0, 255}));

    // Already full screen at that size: nothing to do.
    EXPECT_TRUE(SetWindowMode(w, h, true));

    // Going back to a window must restore both size and centring, as the full-screen window sat at
    // (0, 0).
    ASSERT_TRUE(SetWindowMode(640, 480, false));
    EXPECT_FALSE(state.fullScreen);
    geometry = QueryWindowGeometry();
    EXPECT_EQ(geometry.width, 640);
    EXPECT_EQ(geometry.height, 480);
    EXPECT_EQ(geometry.x, (w - 640) / 2);
    EXPECT_EQ(geometry.y, (h - 480) / 2);
    // SDL keeps its own idea of the window size, which has to agree with the queried geometry
    // after the switch.
    int sdlWidth, sdlHeight;
    SDL_GetWindowSize(state.window, &sdlWidth, &sdlHeight);
    EXPECT_EQ(sdlWidth, 640);
    EXPECT_EQ(sdlHeight, 480);
}

// Width and height are the same in both calls and just the full-screen flag differs. A check for
// "nothing to do" that compared sizes alone would leave the window full screen.
TEST_F(VideoTest, LeavingFullScreenAtTheSameSizeSizesThePlainWindowAgain) {
    const VideoState &state = GetVideoState();
    int w = state.defaultMode.width, h = state.defaultMode.height;
    ASSERT_TRUE(SetWindowMode(w, h, true));
    ASSERT_TRUE(SetWindowMode(w, h, false));
    EXPECT_FALSE(state.fullScreen);
    EXPECT_FALSE(SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN);
    WindowGeometry geometry = QueryWindowGeometry();
    EXPECT_EQ(geometry.width, w);
    EXPECT_EQ(geometry.height, h);
}

TEST_F(VideoTest, DeinitWhileFullScreenRestoresTheDesktop) {
    const VideoState &state = GetVideoState();
    int w = state.defaultMode.width, h = state.defaultMode.height;
    ASSERT_TRUE(SetWindowMode(w, h, true));
    DeinitVideo();
    EXPECT_EQ(GetVideoState().window, nullptr);
    // SDL can report the current display mode only while its video subsystem is running, so the
    // device is started again before the desktop is checked.
    ASSERT_TRUE(InitVideo(captured.log));
    SDL_DisplayMode current;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &current), 0);
    EXPECT_EQ(current.w, w);
    EXPECT_EQ(current.h, h);
}

TEST_F(VideoTest, TitleChangesOnlyForANewText) {
    SetWindowTitle("Another");
    EXPECT_EQ(GetVideoState().title, "Another");
    EXPECT_STREQ(SDL_GetWindowTitle(GetVideoState().window), "Another");
    // The same text again leaves the window alone.
    SDL_SetWindowTitle(GetVideoState().window, "changed behind our back");
    // The direct SDL call above bypassed the stored title, which is still "Another".
    // SetWindowTitle compares against that stored text and so skips the window; the foreign title
    // surviving proves it.
    SetWindowTitle("Another");
    EXPECT_STREQ(SDL_GetWindowTitle(GetVideoState().window), "changed behind our back");
}

TEST_F(VideoTest, ShownWindowWithoutWindowManagerIsActive) {
    EXPECT_FALSE(IsWindowActive());
    ASSERT_TRUE(SetWindowMode(640, 480, false));
    // Tests running beside this one share the X server, and without a window manager the
    // focus goes to the window on top: a window shown meanwhile by another test takes it, so
    // ours is raised again now and then.
    for (int i = 0; i < 1000 && !IsWindowActive(); ++i) {
        // SDL learns about focus changes while events are pumped, so waiting without this call
        // would not help.
        ProcessWindowMessages();
        SDL_Delay(5);
        // True at i = 99, 199 and so on, which with a 5 ms delay means about every half second.
        // The loop as a whole waits at least 5 seconds before giving up.
        if (i % 100 == 99) SDL_RaiseWindow(GetVideoState().window);
    }
    EXPECT_TRUE(IsWindowActive());
}

// A second DeinitVideo must be harmless, and SetWindowMode without a device must report failure
// instead of touching a missing window. Starting again afterwards gives the default width of 640.
TEST_F(VideoTest, DeinitTwiceAndReinitWork) {
    DeinitVideo();
    DeinitVideo();
    EXPECT_EQ(GetVideoState().window, nullptr);
    EXPECT_FALSE(SetWindowMode(640, 480, false));
    ASSERT_TRUE(InitVideo(captured.log));
    EXPECT_EQ(GetVideoState().width, 640);
}

// Failure paths need their own start-up, without the fixture's device.
TEST(VideoFailure, WindowCreationFailureIsReportedWithTheReason) {
    setenv("SDL_VIDEODRIVER", "dummy", 1); // has no OpenGL
    CapturedLog captured;
    EXPECT_FALSE(InitVideo(captured.log));
    std::vector<std::string> lines = captured.lines();
    // Other start-up lines may come before the error, so the last two are addressed from the end.
    // The final line holds the reason, whose wording is not fixed; rfind with position 0 tests
    // just its prefix.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "Error  : Could not create window");
    EXPECT_EQ(lines.back().rfind("Error  : ", 0), 0u);
    EXPECT_EQ(GetVideoState().window, nullptr);
    // A failed start must also shut down SDL's video subsystem, otherwise the start with another
    // driver below would not begin afresh.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    DeinitVideo();

    // Choosing the real driver again shows that a failed start does not block a later one, and
    // leaves the environment usable for other tests in this process.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    CapturedLog again;
    EXPECT_TRUE(InitVideo(again.log));
    KeepGraphicsDriversLoaded();
    DeinitVideo();
}

TEST(VideoFailure, MissingDisplayFailsAtTheDisplayMode) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Copied into a string before setenv, because changing the variable may invalidate the pointer
    // that getenv returned.
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("DISPLAY", ":987", 1);
    CapturedLog captured;
    EXPECT_FALSE(InitVideo(captured.log));
    std::vector<std::string> lines = captured.lines();
    // Exactly two lines, the failed step and its reason, show that start-up stops at the display
    // mode and does not go on to try creating a window.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Error  : Could not get default display mode");
    EXPECT_EQ(lines[1].rfind("Error  : ", 0), 0u);
    DeinitVideo();
    setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
} // namespace tovrak::video::testing
