// Gamepad presses through an SDL virtual gamepad: a button counts as pressed in the one poll
// that first sees it down.
#include "input/gamepad.h"
#include "input/gamepad_presses.h"
#include "input/input.h"
#include "video/events.h"

#include "log_capture.h"
#include "virtual_joysticks.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace tovrak {
namespace {

// Each test gets one mapped pad as gamepad 0. It is attached before InitInput and StartGamepads,
// so the first frame needs no connection handling.
class GamepadPressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(devices.ok()) << SDL_GetError();
        ASSERT_GE(devices.attach({6, 15, 0, "Pad One", false, true}), 0) << SDL_GetError();
        ASSERT_TRUE(InitInput(capture.log));
        ASSERT_TRUE(StartGamepads({}));
    }
    // Input stops here while devices and capture still exist, as members are destroyed after
    // TearDown. The event queue outlives the fixture, so it is emptied for the next test.
    void TearDown() override {
        DeinitInput();
        video::ClearWindowEventQueue();
    }
    // Sets button A (and B with it) and polls, as one frame does.
    void frame(bool a, bool b = false) {
        ASSERT_TRUE(devices.setButton(0, 0, a));
        ASSERT_TRUE(devices.setButton(0, 1, b));
        PollJoysticks();
    }

    test::VirtualJoysticks devices;
    test::LogCapture capture;
};

// The frames form one sequence, because each answer depends on the poll before. In frame 3 A is
// still held and B newly down, so only B counts; in frame 5 A counts again because frame 4 saw it
// up.
TEST_F(GamepadPressTest, APressCountsInTheFrameItStarts) {
    const int A = SDL_CONTROLLER_BUTTON_A, B = SDL_CONTROLLER_BUTTON_B;
    const struct {
        bool a, b;
        bool pressedA, pressedB;
    } frames[] = {
        {false, false, false, false}, {true, false, true, false},  {true, false, false, false},
        {true, true, false, true},    {false, true, false, false}, {true, false, true, false},
        {false, false, false, false},
    };
    int n = 0;
    for (const auto &f : frames) {
        frame(f.a, f.b);
        EXPECT_EQ(WasGamepadButtonPressed(0, A), f.pressedA) << "frame " << n;
        EXPECT_EQ(WasGamepadButtonPressed(0, B), f.pressedB) << "frame " << n;
        EXPECT_EQ(IsGamepadButtonDown(0, A), f.a) << "frame " << n;
        ++n;
    }
}

TEST_F(GamepadPressTest, NoGamepadOrButtonIsNeverPressed) {
    frame(true);
    // A real press comes first, so the false answers below are due to the numbers and not to an
    // idle pad.
    EXPECT_TRUE(WasGamepadButtonPressed(0, SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(WasGamepadButtonPressed(1, SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(WasGamepadButtonPressed(-1, SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(WasGamepadButtonPressed(0, -1));
    EXPECT_FALSE(WasGamepadButtonPressed(0, SDL_CONTROLLER_BUTTON_MAX));
}

TEST_F(GamepadPressTest, AHeldPadUnpluggedAndBackPressesAgain) {
    frame(true);
    frame(true);
    EXPECT_FALSE(WasGamepadButtonPressed(0, SDL_CONTROLLER_BUTTON_A));
    // A is not released before the unplugging. The poll after it must forget the held state, or
    // the press on the new device would pass for the old hold going on.
    ASSERT_TRUE(devices.detach(0));
    PollJoysticks();
    EXPECT_FALSE(WasGamepadButtonPressed(0, SDL_CONTROLLER_BUTTON_A));
    const int again = devices.attach({6, 15, 0, "Pad One", false, true});
    ASSERT_GE(again, 0);
    ASSERT_TRUE(devices.setButton(again, 0, true));
    PollJoysticks();
    EXPECT_TRUE(IsGamepad(0));
    EXPECT_TRUE(WasGamepadButtonPressed(0, SDL_CONTROLLER_BUTTON_A));
}

} // namespace
} // namespace tovrak
