// The error screen under Xvfb: the report drawn with the built-in font into the shown window,
// kept until Esc, a close request or a signal; no wait without a window, with CI set, or when
// it is switched off.
#include "engine_process.h"
#include "x_client.h"

#include "engine/error_screen.h"
#include "graphics/canvas.h"
#include "graphics/draw_text.h"
#include "graphics/font.h"
#include "graphics/owned_ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace tovrak::test {
namespace {

using Strings = std::vector<std::string>;

const char *const kShownGame = R"nut(function main() {
  SetWindowMode(320, 240, false);
  print("shown");
  local missing = "x";
  DrawImgae(missing);
}
)nut";

const Strings kReport = {"Unhandled script exception: the index 'DrawImgae' does not exist",
                         "at /data/game.nut(5)",
                         "Did you mean 'DrawImage'?",
                         "Traceback, innermost call first:",
                         "  main() /data/game.nut(5)",
                         "Locals of main():",
                         "  this = the root table",
                         "  missing = \"x\""};

// Waits for the screen's log line, then a little for its first frames to reach the server.
bool WaitForScreen(const TempDir &dir) {
    // Gives up after about five seconds: 500 rounds of 10 ms, plus the time spent reading the log.
    for (int i = 0; i < 500; ++i) {
        for (const std::string &line : Lines(ReadWhole(dir.path() / "engine.log")))
            if (line.find("Showing the error in the window") != std::string::npos) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The window once the screen's background has reached it: under load the first frames can be
// late, and a grab before them shows black.
WindowPixels GrabDrawnWindow(pid_t pid) {
    WindowPixels shown = GrabWindow(pid);
    // Tries again while the grab is empty or its first pixel is not yet the background 0x400000,
    // for up to 100 rounds of 50 ms. After that the last grab is returned as it is, and the
    // caller's checks decide.
    for (int i = 0; i < 100 && (shown.rgb.empty() || shown.rgb[0] != 0x400000u); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown = GrabWindow(pid);
    }
    return shown;
}

// The screen as the canvas text drawing makes it, the reference for the window's pixels.
std::vector<uint32_t> ExpectedScreen(int width, int height, const Strings &lines) {
    // Scale and layout come from the functions in error_screen.h, so the reference follows a
    // change there; the comparison is about the drawing, not about fixed coordinates.
    OwnedRef<Font> font(Font::createDefault(ErrorScreenFontScale(width)));
    const ErrorScreenLayout layout = LayOutErrorScreen(*font, width, height, lines);
    OwnedRef<Canvas> canvas(Canvas::create(width, height));
    std::fill(canvas->getPixels(), canvas->getPixels() + width * height, layout.background);
    for (const ScreenText &text : layout.texts)
        DrawCanvasText(*canvas, *font, text.x, text.y, text.text, text.colour, text.maxWidth);
    std::vector<uint32_t> rgb;
    for (int i = 0; i < width * height; ++i) {
        const RGBA p = canvas->getPixels()[i];
        // Packs the pixel as 0xRRGGBB to match the grabbed window: red 0x40 with no green or blue
        // gives 0x400000.
        rgb.push_back(uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue);
    }
    return rgb;
}

// Gives the largest difference among the three colour channels: for 0x400000 and 0x410002 these
// are 1, 0 and 2, so the result is 2.
int ChannelDifference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return worst;
}

class ErrorScreen : public ::testing::Test {
  protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no engine is started
    // without a display.
    void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server"; }
};

TEST_F(ErrorScreen, ShowsTheReportUntilEscape) {
    TempDir dir;
    dir.write("data/game.nut", kShownGame);
    // The entry CI= removes the variable from the child; if the tests themselves run with CI set,
    // the screen would otherwise not wait.
    EngineProcess engine(dir, {}, {"CI="});
    ASSERT_TRUE(WaitForScreen(dir));
    const WindowPixels shown = GrabDrawnWindow(engine.pid());
    ASSERT_EQ(shown.width, 320);
    ASSERT_EQ(shown.height, 240);
    const std::vector<uint32_t> expected = ExpectedScreen(320, 240, kReport);
    int differing = 0, textPixels = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (ChannelDifference(shown.rgb[i], expected[i]) > 1) ++differing;
        if (expected[i] != 0x400000) ++textPixels;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(textPixels, 500); // the reference itself holds text
    EXPECT_EQ(shown.rgb[0], 0x400000u);

    // The half-second timeout leaves the child running and its pid kept, so the same object can be
    // asked again after the key press.
    EXPECT_EQ(engine.finish(0.5).status, -1); // it waits
    ASSERT_TRUE(PressEscape(engine.pid()));
    const EngineExit run = engine.finish(5);
    EXPECT_EQ(run.status, 1);
    ASSERT_GE(run.log.size(), 2u);
    // Exiting is second to last here, with one line behind it; in runs without the screen it is
    // the last line, as DoesNotWait checks.
    EXPECT_EQ(run.log[run.log.size() - 2], "Info   : Exiting");
}

struct EndCase {
    const char *name;
    int status;
    bool (*end)(EngineProcess &engine);
};

TEST_F(ErrorScreen, CloseRequestOrSignalEndsIt) {
    // 143 is 128 + 15, the number of SIGTERM. It must come from a normal exit: a child killed by
    // the signal itself would be reported as -1.
    const EndCase cases[] = {
        {"close request", 1, [](EngineProcess &e) { return SendCloseRequest(e.pid()); }},
        {"SIGTERM", 143,
         [](EngineProcess &e) {
             e.signal(SIGTERM);
             return true;
         }},
    };
    for (const EndCase &c : cases) {
        TempDir dir;
        dir.write("data/game.nut", kShownGame);
        EngineProcess engine(dir, {}, {"CI="});
        ASSERT_TRUE(WaitForScreen(dir)) << c.name;
        ASSERT_TRUE(c.end(engine)) << c.name;
        EXPECT_EQ(engine.finish(5).status, c.status) << c.name;
    }
}

struct NoWaitCase {
    const char *name;
    std::string source;
    Strings args;
    std::string config;
    Strings env;
};

TEST_F(ErrorScreen, DoesNotWait) {
    const NoWaitCase cases[] = {
        {"no window shown", "function main() { DrawImgae(1) }", {}, "", {"CI="}},
        {"CI set", kShownGame, {}, "", {"CI=true"}},
        {"-noerrorscreen", kShownGame, {"-noerrorscreen"}, "", {"CI="}},
        {"ErrorScreen=0", kShownGame, {}, "[Engine]\nErrorScreen=0\n", {"CI="}},
    };
    for (const NoWaitCase &c : cases) {
        TempDir dir;
        dir.write("data/game.nut", c.source);
        if (!c.config.empty()) dir.write("engine.cfg", c.config);
        // RunEngine waits up to 20 seconds; a run held open by the screen would not end by then
        // and would give -1 instead of 1.
        const EngineExit run = RunEngine(dir, c.args, c.env);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.log.back(), "Info   : Exiting") << c.name;
    }
}

} // namespace
} // namespace tovrak::test
