/*
 * Checks the plain functions that turn SDL's raw joystick values into the engine's small integers,
 * and the engine's force settings into SDL haptic values. They work on numbers alone, so no device
 * is attached and SDL is not started. Tables pin the results at limits and rounding points, and
 * one test sweeps the whole axis range. The joystick and hat constants are pinned as numbers too.
 */
#include "input/input.h"
#include "input/joystick_values.h"

#include <SDL_haptic.h>
#include <SDL_joystick.h>

#include <gtest/gtest.h>

#include <climits>

namespace tovrak {
namespace {

TEST(JoystickValues, AxisScaling) {
    const struct {
        int16_t raw;
        int scaled;
    } cases[] = {
        {-32768, -100}, {-32767, -99}, {-16384, -50}, {-328, -1},  {-327, 0},   {-1, 0},     {0, 0},
        {1, 0},         {327, 0},      {328, 1},      {16384, 50}, {32766, 99}, {32767, 99},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScaleJoystickAxis(c.raw), c.scaled) << c.raw;
}

// Goes through all 65536 raw values, so a jump or reversal between the table's points is caught as
// well.
TEST(JoystickValues, AxisScalingStaysInRangeAndNeverDecreases) {
    int previous = ScaleJoystickAxis(INT16_MIN);
    // The counter is an int because an int16_t could never go past INT16_MAX and the loop would
    // not end.
    for (int raw = INT16_MIN; raw <= INT16_MAX; ++raw) {
        const int scaled = ScaleJoystickAxis(static_cast<int16_t>(raw));
        ASSERT_GE(scaled, -100) << raw;
        ASSERT_LE(scaled, 99) << raw;
        ASSERT_GE(scaled, previous) << raw;
        previous = scaled;
    }
}

TEST(JoystickValues, HatTable) {
    // The index is SDL's bit mask of directions: 12 is down (4) plus left (8). Any mask with two
    // opposite bits is centred, such as 7, which has up, right and down.
    const int expected[16] = {
        JOY_HAT_CENTERED,  // 0 centred
        JOY_HAT_UP,        // 1
        JOY_HAT_RIGHT,     // 2
        JOY_HAT_RIGHTUP,   // 3
        JOY_HAT_DOWN,      // 4
        JOY_HAT_CENTERED,  // 5 up + down
        JOY_HAT_RIGHTDOWN, // 6
        JOY_HAT_CENTERED,  // 7
        JOY_HAT_LEFT,      // 8
        JOY_HAT_LEFTUP,    // 9
        JOY_HAT_CENTERED,  // 10 left + right
        JOY_HAT_CENTERED,  // 11
        JOY_HAT_LEFTDOWN,  // 12
        JOY_HAT_CENTERED,  // 13
        JOY_HAT_CENTERED,  // 14
        JOY_HAT_CENTERED,  // 15
    };
    for (int position = 0; position < 16; ++position)
        EXPECT_EQ(JoystickHatFromPosition(static_cast<uint8_t>(position)), expected[position])
            << position;
    // Has bits beyond the table's 16 entries, so it must be caught before it is used as an index.
    EXPECT_EQ(JoystickHatFromPosition(0xFF), JOY_HAT_CENTERED);
}

TEST(JoystickValues, HatConstants) {
    EXPECT_EQ(JOY_HAT_CENTERED, 4);
    EXPECT_EQ(JOY_HAT_UP, 5);
    EXPECT_EQ(JOY_HAT_RIGHT, 6);
    EXPECT_EQ(JOY_HAT_DOWN, 7);
    EXPECT_EQ(JOY_HAT_LEFT, 8);
    EXPECT_EQ(JOY_HAT_RIGHTUP, 9);
    EXPECT_EQ(JOY_HAT_RIGHTDOWN, 10);
    EXPECT_EQ(JOY_HAT_LEFTUP, 11);
    EXPECT_EQ(JOY_HAT_LEFTDOWN, 12);
    EXPECT_EQ(JOY_AXIS_X, 0);
    EXPECT_EQ(JOY_AXIS_Y, 1);
    EXPECT_EQ(JOY_AXIS_Z, 2);
    EXPECT_EQ(JOY_AXIS_R, 3);
}

// Strength is a percentage of 32767, cut toward zero: 50 gives 16383 from 16383.5. Beyond 100
// either way it stops at the int16_t limits, so -101 gives -32768 while -100 gives -32767. The int
// extremes would overflow if multiplied as a plain int.
TEST(JoystickValues, ForceLevel) {
    const struct {
        int strength;
        int16_t level;
    } cases[] = {
        {100, 32767},      {50, 16383},   {1, 327},         {0, 0},
        {-1, -327},        {-50, -16383}, {-100, -32767},   {-101, -32768},
        {INT_MIN, -32768}, {101, 32767},  {INT_MAX, 32767},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ForceLevelFromStrength(c.strength), c.level) << c.strength;
}

// Any negative value means without end; zero and positive values pass through unchanged up to
// INT_MAX.
TEST(JoystickValues, ForceLengthAndRepeats) {
    const struct {
        int value;
        uint32_t count;
    } cases[] = {
        {0, 0u},
        {1, 1u},
        {1000, 1000u},
        {INT_MAX, 2147483647u},
        {-1, SDL_HAPTIC_INFINITY},
        {-5, SDL_HAPTIC_INFINITY},
        {INT_MIN, SDL_HAPTIC_INFINITY},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ForceCountFromInt(c.value), c.count) << c.value;
}

} // namespace
} // namespace tovrak
