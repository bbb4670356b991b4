// -watch with a shown window: the error of a failed run stays on the error screen while the
// engine waits for a fix; a fixed script runs the game again, Esc ends the wait.
#include "engine_process.h"
#include "x_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tovrak::test {
namespace {

const char *const kFailingGame = R"(function main() {
    SetWindowMode(160, 120, false);
    DrawImgae(1);
}
)";

bool WaitForLog(const TempDir &dir, const std::string &text) {
    for (int i = 0; i < 500; ++i) {
        if (ReadWhole(dir.path() / "engine.log").find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class WatchScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server";
        dir_.write("data/game.nut", kFailingGame);
    }
    TempDir dir_;
};

TEST_F(WatchScreen, ShowsTheErrorUntilTheScriptIsFixed) {
    EngineProcess engine(dir_, {"-watch"}, {"CI="});
    ASSERT_TRUE(WaitForLog(dir_, "Showing the error in the window"));
    // the screen's background, once a frame reached the server
    WindowPixels shown;
    for (int i = 0; i < 300 && (shown.rgb.empty() || shown.rgb[0] != 0x400000u); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shown = GrabWindow(engine.pid());
    }
    ASSERT_EQ(shown.width, 160);
    EXPECT_EQ(shown.rgb[0], 0x400000u);
    EXPECT_EQ(engine.finish(0.3).status, -1); // it waits

    dir_.write("data/game.nut", "function main() { print(\"fixed\") }");
    const EngineExit run = engine.finish(10);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadWhole(dir_.path() / "data" / "output.txt"), "fixed\n");
}

TEST_F(WatchScreen, EscapeEndsTheWait) {
    EngineProcess engine(dir_, {"-watch"}, {"CI="});
    ASSERT_TRUE(WaitForLog(dir_, "Showing the error in the window"));
    ASSERT_TRUE(PressEscape(engine.pid()));
    EXPECT_EQ(engine.finish(5).status, 1);
}

} // namespace
} // namespace tovrak::test
