// Joysticks read through SDL virtual devices, attached in this process before start-up.
#include "input/input.h"

#include "log_capture.h"
#include "virtual_joysticks.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tovrak {
namespace {

using test::LogCapture;
using test::VirtualJoysticks;
using test::VirtualJoystickSpec;

// Tests attach their devices first and then call start(), because the joystick list is made at
// start-up. SetUp therefore only checks that virtual devices can be used at all.
class JoystickTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(devices.ok()) << SDL_GetError(); }
    // Runs before the members are destroyed, so input lets go of the joysticks while the virtual
    // devices still exist. Tests that have already called DeinitInput rely on a second call being
    // harmless.
    void TearDown() override { DeinitInput(); }

    void attach(const VirtualJoystickSpec &spec) {
        ASSERT_GE(devices.attach(spec), 0) << SDL_GetError();
    }
    void start() { ASSERT_TRUE(InitInput(capture.log)); }

    VirtualJoysticks devices;
    LogCapture capture;
};

TEST_F(JoystickTest, NoJoysticks) {
    start();
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Info   : No joysticks available"});
    EXPECT_EQ(GetJoystickCount(), 0);
}

// Numbers follow the order of attaching. The wheel is able to rumble but is still logged without
// force feedback, because that part of the line is about haptic devices.
TEST_F(JoystickTest, OneLogLinePerJoystick) {
    attach({4, 12, 1, "Pad A"});
    attach({6, 32, 4, "Wheel: racing", true});
    attach({0, 1, 0, ""});
    start();
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "Info   : Joystick 0 (Pad A): 12 buttons, 4 axes, 1 POV hats, does not support "
                  "force feedback",
                  "Info   : Joystick 1 (Wheel: racing): 32 buttons, 6 axes, 4 POV hats, does not "
                  "support force feedback",
                  "Info   : Joystick 2 (Virtual Joystick): 1 buttons, 0 axes, 0 POV hats, does not "
                  "support force feedback",
              }));
}

TEST_F(JoystickTest, NamesAndCounts) {
    attach({4, 12, 1, "Pad A"});
    attach({6, 32, 4, "Wheel"});
    start();
    ASSERT_EQ(GetJoystickCount(), 2);
    EXPECT_STREQ(GetJoystickName(0), "Pad A");
    EXPECT_STREQ(GetJoystickName(1), "Wheel");
    // Buttons come before axes here, the reverse of the order in a VirtualJoystickSpec: {4, 12, 1}
    // above is 4 axes and 12 buttons.
    const struct { int joy, buttons, axes, hats; } cases[] = {{0, 12, 4, 1}, {1, 32, 6, 4}};
    for (const auto &c : cases) {
        EXPECT_EQ(GetJoystickButtonCount(c.joy), c.buttons);
        EXPECT_EQ(GetJoystickAxisCount(c.joy), c.axes);
        EXPECT_EQ(GetJoystickHatCount(c.joy), c.hats);
        EXPECT_FALSE(IsJoystickHaptic(c.joy));
    }
}

// The raw value times 100 over 32768 is cut toward zero, so 328 gives 1 (1.0009) and 327 gives 0
// (0.998). Only -32768 reaches a full 100; 32767 stops at 99.
TEST_F(JoystickTest, AxesAreScaled) {
    const struct {
        int16_t raw;
        int scaled;
    } cases[] = {
        {-32768, -100}, {-32767, -99}, {-328, -1},  {-327, 0},   {0, 0},
        {328, 1},       {16384, 50},   {32766, 99}, {32767, 99},
    };
    attach({2, 0, 0, "Stick"});
    start();
    for (const auto &c : cases) {
        ASSERT_TRUE(devices.setAxis(0, JOY_AXIS_Y, c.raw));
        PollJoysticks();
        EXPECT_EQ(GetJoystickAxis(0, JOY_AXIS_Y), c.scaled) << c.raw;
        // X is never moved, so any value but 0 would mean that the axes are mixed up.
        EXPECT_EQ(GetJoystickAxis(0, JOY_AXIS_X), 0);
    }
}

// SDL gives a hat position as bits, up 1, right 2, down 4 and left 8. Neighbouring directions
// combine into diagonals, and opposite ones held together count as centred.
TEST_F(JoystickTest, EveryHatPosition) {
    const struct {
        uint8_t position;
        int hat;
    } cases[] = {
        {SDL_HAT_UP, JOY_HAT_UP},
        {SDL_HAT_RIGHT, JOY_HAT_RIGHT},
        {SDL_HAT_DOWN, JOY_HAT_DOWN},
        {SDL_HAT_LEFT, JOY_HAT_LEFT},
        {SDL_HAT_RIGHTUP, JOY_HAT_RIGHTUP},
        {SDL_HAT_RIGHTDOWN, JOY_HAT_RIGHTDOWN},
        {SDL_HAT_LEFTUP, JOY_HAT_LEFTUP},
        {SDL_HAT_LEFTDOWN, JOY_HAT_LEFTDOWN},
        {SDL_HAT_CENTERED, JOY_HAT_CENTERED},
        {SDL_HAT_UP | SDL_HAT_DOWN, JOY_HAT_CENTERED},
        {SDL_HAT_LEFT | SDL_HAT_RIGHT, JOY_HAT_CENTERED},
        {0x0F, JOY_HAT_CENTERED},
    };
    attach({0, 0, 2, "Hats"});
    start();
    for (const auto &c : cases) {
        // The second of two hats is moved, so the check on hat 0 catches a reading that ignores
        // the hat number.
        ASSERT_TRUE(devices.setHat(0, 1, c.position));
        PollJoysticks();
        EXPECT_EQ(GetJoystickHat(0, 1), c.hat) << int(c.position);
        EXPECT_EQ(GetJoystickHat(0, 0), JOY_HAT_CENTERED);
    }
}

// Buttons 0 and 31 are the two ends of the range; checking all 32 shows that neither press spills
// over to another button.
TEST_F(JoystickTest, Buttons) {
    attach({0, 32, 0, "Buttons"});
    start();
    ASSERT_TRUE(devices.setButton(0, 0, true));
    ASSERT_TRUE(devices.setButton(0, 31, true));
    PollJoysticks();
    for (int button = 0; button < 32; ++button)
        EXPECT_EQ(IsJoystickButtonDown(0, button), button == 0 || button == 31) << button;
    ASSERT_TRUE(devices.setButton(0, 0, false));
    PollJoysticks();
    EXPECT_FALSE(IsJoystickButtonDown(0, 0));
    EXPECT_TRUE(IsJoystickButtonDown(0, 31));
}

// Queries answer from a copy that PollJoysticks takes, so every query within a frame sees the same
// state. The test changes the device both before the first poll and between polls to show that
// nothing else refreshes the copy.
TEST_F(JoystickTest, SnapshotChangesOnlyWhenPolled) {
    attach({1, 1, 1, "Pad"});
    ASSERT_TRUE(devices.setAxis(0, 0, 32767));
    ASSERT_TRUE(devices.setButton(0, 0, true));
    ASSERT_TRUE(devices.setHat(0, 0, SDL_HAT_LEFTUP));
    // Makes SDL itself take in the new values before start-up. Without this the neutral readings
    // below could just mean that SDL had not seen them yet.
    SDL_JoystickUpdate();
    start();
    // Before the first poll the snapshot holds its start values whatever the device shows.
    EXPECT_EQ(GetJoystickAxis(0, 0), 0);
    EXPECT_FALSE(IsJoystickButtonDown(0, 0));
    EXPECT_EQ(GetJoystickHat(0, 0), JOY_HAT_CENTERED);
    PollJoysticks();
    EXPECT_EQ(GetJoystickAxis(0, 0), 99);
    EXPECT_TRUE(IsJoystickButtonDown(0, 0));
    EXPECT_EQ(GetJoystickHat(0, 0), JOY_HAT_LEFTUP);

    ASSERT_TRUE(devices.setAxis(0, 0, -32768));
    ASSERT_TRUE(devices.setButton(0, 0, false));
    ASSERT_TRUE(devices.setHat(0, 0, SDL_HAT_CENTERED));
    SDL_JoystickUpdate(); // someone else pumping SDL does not change the snapshot
    EXPECT_EQ(GetJoystickAxis(0, 0), 99);
    EXPECT_TRUE(IsJoystickButtonDown(0, 0));
    EXPECT_EQ(GetJoystickHat(0, 0), JOY_HAT_LEFTUP);
    PollJoysticks();
    EXPECT_EQ(GetJoystickAxis(0, 0), -100);
    EXPECT_FALSE(IsJoystickButtonDown(0, 0));
    EXPECT_EQ(GetJoystickHat(0, 0), JOY_HAT_CENTERED);
}

// Both buttons, axis 1 and the hat are set away from rest first, so a bad number that was wrongly
// led to a real control would show up as a value that is not neutral.
TEST_F(JoystickTest, NumbersOutOfRangeGetNeutralAnswers) {
    attach({2, 2, 1, "Pad"});
    start();
    for (int b = 0; b < 2; ++b)
        ASSERT_TRUE(devices.setButton(0, b, true));
    ASSERT_TRUE(devices.setAxis(0, 1, 32767));
    ASSERT_TRUE(devices.setHat(0, 0, SDL_HAT_UP));
    PollJoysticks();

    // With one joystick, 1 is the first number past the end. INT_MIN and INT_MAX would expose a
    // range check whose arithmetic overflows.
    for (int joy : {-1, 1, 2, INT_MIN, INT_MAX}) {
        EXPECT_EQ(GetJoystickName(joy), nullptr) << joy;
        EXPECT_EQ(GetJoystickButtonCount(joy), 0) << joy;
        EXPECT_EQ(GetJoystickAxisCount(joy), 0) << joy;
        EXPECT_EQ(GetJoystickHatCount(joy), 0) << joy;
        EXPECT_FALSE(IsJoystickButtonDown(joy, 0)) << joy;
        EXPECT_EQ(GetJoystickAxis(joy, 1), 0) << joy;
        EXPECT_EQ(GetJoystickHat(joy, 0), JOY_HAT_CENTERED) << joy;
        EXPECT_FALSE(IsJoystickHaptic(joy)) << joy;
    }
    // The pad has two buttons and two axes, so 2 is the first invalid index for both.
    for (int index : {-1, 2, 3, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(IsJoystickButtonDown(0, index)) << index;
        EXPECT_EQ(GetJoystickAxis(0, index), 0) << index;
    }
    // Hats need a list of their own: there is only one, so 1 is already out of range here.
    for (int index : {-1, 1, INT_MIN, INT_MAX})
        EXPECT_EQ(GetJoystickHat(0, index), JOY_HAT_CENTERED) << index;
    // The numbers in range still read the device.
    EXPECT_TRUE(IsJoystickButtonDown(0, 1));
    EXPECT_EQ(GetJoystickAxis(0, 1), 99);
    EXPECT_EQ(GetJoystickHat(0, 0), JOY_HAT_UP);
}

TEST_F(JoystickTest, NeutralAnswersWithoutJoysticks) {
    start();
    PollJoysticks();
    EXPECT_EQ(GetJoystickName(0), nullptr);
    EXPECT_EQ(GetJoystickButtonCount(0), 0);
    EXPECT_FALSE(IsJoystickButtonDown(0, 0));
    EXPECT_EQ(GetJoystickAxis(0, JOY_AXIS_X), 0);
    EXPECT_EQ(GetJoystickHat(0, 0), JOY_HAT_CENTERED);
    // Force numbers start at 0, so -1 is the answer for no force made.
    EXPECT_EQ(CreateJoystickForce(0, 100, 100), -1);
}

TEST_F(JoystickTest, MissingAxesAndHatsReadNeutral) {
    attach({1, 0, 0, "Paddle"});
    start();
    ASSERT_TRUE(devices.setAxis(0, 0, -32768));
    PollJoysticks();
    // The one axis that exists is at its extreme, so the zeros below belong to the missing axes
    // and are not the state of an idle device.
    EXPECT_EQ(GetJoystickAxis(0, JOY_AXIS_X), -100);
    for (int axis : {JOY_AXIS_Y, JOY_AXIS_Z, JOY_AXIS_R})
        EXPECT_EQ(GetJoystickAxis(0, axis), 0);
    EXPECT_EQ(GetJoystickHat(0, 0), JOY_HAT_CENTERED);
    EXPECT_FALSE(IsJoystickButtonDown(0, 0));
}

// Virtual devices have no haptic device, not even those that can rumble.
TEST_F(JoystickTest, ForceFeedbackOnDevicesWithout) {
    attach({2, 2, 0, "Plain"});
    attach({2, 2, 0, "Rumbler", true});
    start();
    // Joysticks 0 and 1 exist, while 2 and -1 do not. Callers get the same refusal in both cases
    // and need not check the number first.
    for (int joy : {0, 1, 2, -1}) {
        EXPECT_FALSE(IsJoystickHaptic(joy)) << joy;
        // The durations cover endless (any negative value), zero and a normal length; a negative
        // strength is as valid as a positive one, so the refusals are due to the device.
        for (int duration : {-1, 0, 1000})
            for (int strength : {100, 50, 0, -100})
                EXPECT_EQ(CreateJoystickForce(joy, duration, strength), -1) << joy;
        for (int force : {0, 1, -1}) {
            for (int times : {1, 0, -1})
                EXPECT_FALSE(RunJoystickForce(joy, force, times)) << joy;
            EXPECT_FALSE(StopJoystickForce(joy, force)) << joy;
            // There is no result to check: destroying a force that was never made only has to
            // return without harm.
            DestroyJoystickForce(joy, force);
        }
        EXPECT_FALSE(StopAllJoystickForces(joy)) << joy;
    }
}

// SDL counts the starts of each subsystem, and both the virtual devices and the engine hold a
// share. DeinitInput may give back only the engine's, or the devices would vanish under their
// owner.
TEST_F(JoystickTest, ShutdownReleasesOnlyItsOwnShare) {
    attach({1, 1, 1, "Pad"});
    start();
    ASSERT_EQ(GetJoystickCount(), 1);
    DeinitInput();
    EXPECT_EQ(GetJoystickCount(), 0);
    EXPECT_EQ(GetJoystickName(0), nullptr);
    DeinitInput(); // a second shutdown must not take the subsystem from its other users
    ASSERT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    EXPECT_EQ(SDL_NumJoysticks(), 1);
    EXPECT_TRUE(devices.setAxis(0, 0, 100));
}

TEST_F(JoystickTest, StartingAgainBeginsAfresh) {
    attach({1, 1, 1, "Pad"});
    start();
    // The second start must replace the first run's list and not add to it, so the count stays 1.
    // It must also give back the earlier share, leaving one for DeinitInput to release.
    start();
    EXPECT_EQ(GetJoystickCount(), 1);
    DeinitInput();
    EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
}

// The process-exit hook closes what a start-up left open, with or without a shutdown first.
TEST(JoystickExitTest, ExitAfterStartUp) {
    // The exit hook has open joysticks to close in the first round; in the second DeinitInput has
    // already closed them, and the hook must cope with finding nothing left.
    for (bool shutDown : {false, true}) {
        // EXPECT_EXIT runs the block in a child process, so neither the exit nor the statics touch
        // this one. A failed start leaves through std::_Exit with code 1, which skips the exit
        // hooks and cannot be taken for the expected code 0.
        EXPECT_EXIT(
            {
                // left to the exit path; held by statics so the leak checker sees them reachable
                static VirtualJoysticks *devices = new VirtualJoysticks;
                devices->attach({1, 1, 1, "Pad"});
                static LogCapture *capture = new LogCapture;
                if (!InitInput(capture->log)) std::_Exit(1);
                if (shutDown) DeinitInput();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << shutDown;
    }
}

} // namespace
} // namespace tovrak
