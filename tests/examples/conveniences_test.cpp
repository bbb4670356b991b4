// IsKeyPressed, IsMouseButtonPressed and the Math helpers, through the real engine; key and
// button input comes from a recorded session.
#include "game_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovrak::test {
namespace {

using Lines = std::vector<std::string>;

// SDL scancode 4 is the A key; SDL button 1 the left mouse button.
constexpr const char *kSession = "tovrak-recording 1\n"
                                 "seed 1\n"
                                 "frame 1\n"
                                 "event key 1 4 0 0\n"
                                 "event button 1 1\n"
                                 "frame 2\n"
                                 "event key 1 4 0 1\n" // an auto-repeat
                                 "frame 3\n"
                                 "event key 0 4 0 0\n"
                                 "event button 0 1\n"
                                 "frame 4\n"
                                 "event key 1 4 0 0\n" // a tap within one frame
                                 "event key 0 4 0 0\n"
                                 "event button 1 1\n"
                                 "event button 0 1\n"
                                 "frame 5\n"
                                 "end\n";

// Each row prints pressed and then down. In frame 1 both key and button go down: true true. Frame
// 2 has only a key repeat, so they are still down but not newly pressed: false true. Frame 3
// releases them: false false. In frame 4 press and release arrive together, so the press still
// counts although nothing is down any more: true false. Frame 5 has no input, and the press is
// gone.
TEST(Conveniences, PressesCountOnceInTheirFrame) {
    TempDir dir;
    dir.write("session.rec", kSession);
    dir.write("data/game.nut", R"(
function main() {
    SetWindowMode(64, 64, false);
    for (local i = 1; i <= 5; i++) {
        UpdateSystem();
        while (GetWindowEvent() != null) {}
        print(i + ": key " + IsKeyPressed(KEY_A) + " " + IsKeyDown(KEY_A) + ", button " +
              IsMouseButtonPressed(MOUSE_BUTTON_LEFT) + " " + IsMouseButtonDown(MOUSE_BUTTON_LEFT) +
              ", others " + IsKeyPressed(KEY_B) + " " + IsKeyPressed(-1) + " " +
              IsMouseButtonPressed(MOUSE_BUTTON_RIGHT) + " " + IsMouseButtonPressed(99));
    }
    try { IsKeyPressed("a"); } catch (e) { print(e); }
    try { IsMouseButtonPressed(); } catch (e) { print(e); }
}
)");
    // The loop has to call UpdateSystem as often as the session has frames, here 5. With fewer
    // calls the replay ends in an error; with more it stops at the end of the recording, before
    // the two argument checks print.
    const GameRun run = RunGame(dir, {"-data", "data", "-replay", "session.rec"});
    EXPECT_EQ(run.exitCode, 0);
    const Lines expected = {
        "1: key true true, button true true, others false false false false",
        "2: key false true, button false true, others false false false false",
        "3: key false false, button false false, others false false false false",
        "4: key true false, button true false, others false false false false",
        "5: key false false, button false false, others false false false false",
        "/data/game.nut(12), in function IsKeyPressed(): Invalid argument 1 'key', expected a "
        "integer",
        "/data/game.nut(13), in function IsMouseButtonPressed(): Invalid number of arguments (0), "
        "expected 1",
    };
    EXPECT_EQ(run.output, expected);
}

TEST(Conveniences, MathHelpers) {
    // 600 draws make it practically certain that each of 1, 2 and 3 turns up, and keys[2] needs
    // all three. The widest range holds 4294967296 values, one more than 32 bits can count, so a
    // span computed in 32 bits would wrap to 0. The functions in the last loop are wrapped in @()
    // so that each call happens inside the try, and one error does not keep the next from being
    // tested.
    const GameRun run = RunGameSource(R"(
function show(x) { return typeof x + " " + x; }
function main() {
    foreach (c in [[5, 0, 10], [-3, 0, 10], [12, 0, 10], [2.5, 0, 1], [0.5, 0, 1], [7, 0.0, 5]])
        print("clamp " + show(Math.clamp(c[0], c[1], c[2])));
    foreach (c in [[0, 10, 0.25], [10, 20, 0], [10, 20, 1], [0, 10, 1.5], [4, -4, 0.5]])
        print("lerp " + show(Math.lerp(c[0], c[1], c[2])));
    local seen = {};
    for (local i = 0; i < 600; i++) seen[Math.randRange(1, 3)] <- true;
    local keys = seen.keys(); keys.sort();
    print("range 1..3 gives " + keys.len() + ": " + keys[0] + " " + keys[1] + " " + keys[2]);
    print("range 5..5 gives " + Math.randRange(5, 5));
    local wide = Math.randRange(-2147483648, 2147483647);
    print("the whole range gives an " + typeof wide);
    local negative = true;
    for (local i = 0; i < 100; i++) negative = negative && Math.randRange(-10, -1) < 0;
    print("-10..-1 stays negative: " + negative);
    Math.srand(42);
    local first = [Math.randRange(1, 100), Math.randRange(1, 100), Math.randRange(1, 100)];
    Math.srand(42);
    local again = [Math.randRange(1, 100), Math.randRange(1, 100), Math.randRange(1, 100)];
    print("same seed, same numbers: " + (first[0] == again[0] && first[1] == again[1] &&
                                         first[2] == again[2]));
    foreach (f in [@() Math.clamp(1, 5, 0), @() Math.clamp(1.0, 2.5, 0.5), @() Math.randRange(3, 1),
                   @() Math.lerp("a", 1, 0), @() Math.clamp(1, 2), @() Math.randRange(1.5),
                   @() Math.sqrt("4")])
        try { f(); } catch (e) { print(e); }
}
)");
    // The script catches each error it provokes, so the run still ends normally.
    EXPECT_EQ(run.exitCode, 0);
    const Lines expected = {
        "clamp integer 5",
        "clamp integer 0",
        "clamp integer 10",
        "clamp float 1",
        "clamp float 0.5",
        "clamp float 5",
        "lerp float 2.5",
        "lerp float 10",
        "lerp float 20",
        "lerp float 15",
        "lerp float 0",
        "range 1..3 gives 3: 1 2 3",
        "range 5..5 gives 5",
        "the whole range gives an integer",
        "-10..-1 stays negative: true",
        "same seed, same numbers: true",
        "/data/game.nut(24), in function clamp(): Invalid range: 5 to 0",
        "/data/game.nut(24), in function clamp(): Invalid range: 2.5 to 0.5",
        "/data/game.nut(24), in function randRange(): Invalid range: 3 to 1",
        "/data/game.nut(25), in function lerp(): Invalid argument 1 'from', expected a float",
        "/data/game.nut(25), in function clamp(): Invalid number of arguments (2), expected 3",
        "/data/game.nut(25), in function randRange(): Invalid number of arguments (1), "
        "expected 2",
        // named as the other functions of the Math table are
        "/data/game.nut(26), in function sqrt(): Invalid argument 1 'x', expected a float",
    };
    EXPECT_EQ(run.output, expected);
}

} // namespace
} // namespace tovrak::test
