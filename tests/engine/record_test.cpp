// A game driven by real X input (xdotool) is recorded, then replayed twice without any input:
// the three runs print the same events, clocks, random numbers and frame hashes (CloneFrame).
// Runs on an X server of its own, since it moves the pointer and types into the window.
#include "engine_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tovrak::test {
namespace {

const char *const kGame = R"(
function Hash() {
    local c = CloneFrame();
    local h = 0;
    for (local y = 0; y < c.height; y += 2)
        for (local x = 0; x < c.width; x += 2)
            h = (h * 31 + c.getPixel(x, y)) & 0x7fffffff;
    return h;
}
function main() {
    SetWindowMode(64, 48, false);
    SetWindowTitle("RecordTest");
    local frame = 0, mx = 0, my = 0;
    while (true) {
        UpdateSystem();
        for (local e = GetWindowEvent(); e != null; e = GetWindowEvent()) {
            local line = "event";
            foreach (key, value in e) line += " " + key + "=" + value;
            print(line);
            if (e.type == WE_MOUSE_MOTION) { mx = e.x; my = e.y; }
            if (e.type == WE_KEY_PRESS && e.key == KEY_Q) return;
        }
        DrawRect(mx, my, 5, 5, CreateColor(Math.rand() % 256, IsKeyDown(KEY_A) ? 255 : 0, 200));
        print("frame " + frame + " ticks " + GetTicks() + " hash " + Hash());
        SwapWindowBuffers();
        if (frame == 3) print("ready");
        ++frame;
        Sleep(10);
    }
}
)";

int Shell(const std::string &command) {
    return std::system(command.c_str());
}

TEST(RecordTest, RecordedInputReplaysToTheSameFrames) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server";
    TempDir dir;
    dir.write("data/game.nut", kGame);
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=x11"};
    EngineProcess recording(dir, {"-record", "input.rec"}, env);
    ASSERT_TRUE(recording.waitForOutput("ready"));
    // bounded: a window that never appears must fail the test, not hang it
    ASSERT_EQ(Shell("timeout 20 sh -c 'w=$(xdotool search --sync --name RecordTest | head -1) && "
                    "xdotool windowfocus --sync $w mousemove --window $w 10 20 click 1 "
                    "sleep 0.1 keydown a sleep 0.1 keyup a mousemove --window $w 30 12 "
                    "sleep 0.1 key q'"),
              0);
    const EngineExit recorded = recording.finish(10);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string output = ReadWhole(dir.path() / "data" / "output.txt");
    EXPECT_NE(output.find("event type=0 key=16"), std::string::npos) << output;
    EXPECT_NE(output.find("event button=0 type=2"), std::string::npos) << output;

    for (int run = 0; run < 2; ++run) {
        const EngineExit replay = RunEngine(dir, {"-replay", "input.rec"}, env);
        EXPECT_EQ(replay.status, 0) << replay.err;
        EXPECT_EQ(ReadWhole(dir.path() / "data" / "output.txt"), output);
    }
}

} // namespace
} // namespace tovrak::test
