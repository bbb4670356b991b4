#include "util/math_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace tovrak {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(MathTable, ConstantsHaveTheirExactBits) {
    const struct {
        const char *name;
        uint32_t bits;
    } cases[] = {
        {"PI", 0x40490FD0},       {"PI_2", 0x3FC90FD0},     {"PI_4", 0x3F490FD0},
        {"M_1_PI", 0x3EA2F98C},   {"M_2_PI", 0x3F22F98C},   {"E", 0x402DF84D},
        {"DEGTORAD", 0x3C8EFA2E}, {"RADTODEG", 0x42652EED}, {"SQRT1_2", 0x3F350529},
        {"SQRT_2", 0x3FB504D5},   {"LN2", 0x3F317247},
    };
    ASSERT_EQ(std::size(kMathConstants), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(kMathConstants[i].name, cases[i].name);
        EXPECT_EQ(std::bit_cast<uint32_t>(kMathConstants[i].value), cases[i].bits) << cases[i].name;
    }
    EXPECT_EQ(kRandMax, 32767);
    EXPECT_NE(kPi, static_cast<float>(M_PI)); // the engine's own value, not the nearest to pi
}

// The expected results are the floats nearest to the exact values (worked out with python3
// from the double results, as bit patterns), so every bit is checked.
TEST(MathTable, FunctionsRoundADoubleResult) {
    const struct {
        const char *name;
        float x;
        uint32_t bits;
    } cases[] = {
        {"cos", 0.5f, 0x3F60A940},     // 0.87758255
        {"sin", 0.5f, 0x3EF57744},     // 0.47942555
        {"tan", 0.5f, 0x3F0BDA7B},     // 0.546302497
        {"acos", 0.5f, 0x3F860A92},    // 1.04719758
        {"asin", 0.5f, 0x3F060A92},    // 0.52359879
        {"atan", 0.5f, 0x3EED6338},    // 0.463647604
        {"cosh", 0.5f, 0x3F90560C},    // 1.12762594
        {"sinh", 0.5f, 0x3F056680},    // 0.521095276
        {"tanh", 0.5f, 0x3EEC9A9F},    // 0.462117165
        {"exp", 0.5f, 0x3FD3094C},     // 1.64872122
        {"log", 0.5f, 0xBF317218},     // -0.693147182
        {"log10", 100.0f, 0x40000000}, // 2
        {"sqrt", 2.0f, 0x3FB504F3},    // 1.41421354
        {"ceil", 1.2f, 0x40000000},    // 2
        {"floor", -1.2f, 0xC0000000},  // -2
    };
    ASSERT_EQ(std::size(kMathFunctions), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(kMathFunctions[i].name, cases[i].name);
        EXPECT_EQ(
            std::bit_cast<uint32_t>(ApplyMathFunction(kMathFunctions[i].function, cases[i].x)),
            cases[i].bits)
            << cases[i].name;
    }
}

TEST(MathTable, TwoArgumentFunctions) {
    EXPECT_EQ(std::bit_cast<uint32_t>(MathAtan2(1.0f, -1.0f)), 0x4016CBE4u); // 3 pi / 4
    EXPECT_EQ(MathPow(2.0f, 10.0f), 1024.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(MathPow(2.0f, 0.5f)), 0x3FB504F3u); // the root of 2
}

TEST(MathTable, Log2) {
    const struct {
        float x, expected;
    } cases[] = {{8.0f, 3.0f}, {1.0f, 0.0f}, {1024.0f, 10.0f}, {0.5f, -1.0f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(MathLog2(c.x), c.expected) << c.x;
    EXPECT_EQ(MathLog2(0.0f), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(MathLog2(-1.0f)));
}

TEST(MathTable, RoundHalvesAwayFromZero) {
    const struct {
        float x, expected;
    } cases[] = {
        {2.5f, 3.0f},
        {-2.5f, -3.0f},
        {0.49f, 0.0f},
        {-0.49f, -0.0f},
        {1.5f, 2.0f},
        {-1.5f, -2.0f},
        {2.4f, 2.0f},
        {-2.6f, -3.0f},
        {7.0f, 7.0f},
        {-7.0f, -7.0f},
        // the sum is rounded to float before the floor
        {0.49999997f, 1.0f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MathRound(c.x), c.expected) << c.x;
    EXPECT_TRUE(std::signbit(MathRound(0.0f)));
    EXPECT_EQ(MathRound(0.0f), 0.0f);
    EXPECT_FALSE(std::signbit(MathRound(0.49f)));
    EXPECT_TRUE(std::isnan(MathRound(kNaN)));
}

TEST(MathTable, Abs) {
    const struct {
        int32_t x, expected;
    } ints[] = {{-5, 5},
                {5, 5},
                {0, 0},
                {INT32_MAX, INT32_MAX},
                {-INT32_MAX, INT32_MAX},
                {INT32_MIN, INT32_MIN}};
    for (const auto &c : ints)
        EXPECT_EQ(MathAbs(c.x), c.expected) << c.x;
    EXPECT_EQ(MathAbs(-5.5f), 5.5f);
    EXPECT_EQ(MathAbs(5.5f), 5.5f);
    EXPECT_FALSE(std::signbit(MathAbs(-0.0f)));
}

TEST(MathTable, MinAndMax) {
    EXPECT_EQ(MathMin(3, 2), 2);
    EXPECT_EQ(MathMax(3, 2), 3);
    EXPECT_EQ(MathMin(INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(MathMin(3.0f, 2.5f), 2.5f);
    EXPECT_EQ(MathMax(1.0f, 1.0f), 1.0f);
    // Equal values give the first argument, visible on zeros of different signs.
    EXPECT_TRUE(std::signbit(MathMin(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(MathMin(0.0f, -0.0f)));
    EXPECT_TRUE(std::signbit(MathMax(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(MathMax(0.0f, -0.0f)));
    // A comparison with NaN keeps the first argument for both.
    EXPECT_TRUE(std::isnan(MathMin(kNaN, 1.0f)));
    EXPECT_TRUE(std::isnan(MathMax(kNaN, 1.0f)));
    EXPECT_EQ(MathMin(1.0f, kNaN), 1.0f);
    EXPECT_EQ(MathMax(1.0f, kNaN), 1.0f);
}

TEST(MathTable, RandomSequenceForASeed) {
    const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    SeedMathRandom(1);
    for (int value : expected)
        EXPECT_EQ(MathRand(), value);
    SeedMathRandom(1);
    EXPECT_EQ(MathRand(), expected[0]); // seeding again restarts the sequence
}

TEST(MathTable, RandomStaysInRange) {
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
        SeedMathRandom(seed);
        for (int i = 0; i < 10000; ++i) {
            const int value = MathRand();
            ASSERT_GE(value, 0);
            ASSERT_LE(value, kRandMax);
        }
    }
    SeedMathRandomFromTime();
    for (int i = 0; i < 1000; ++i) {
        const float unit = MathRandf();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
}

TEST(MathTable, RandToUnit) {
    EXPECT_EQ(MathRandToUnit(0), 0.0f);
    EXPECT_EQ(MathRandToUnit(kRandMax), 1.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(MathRandToUnit(16383)), 0x3EFFFE00u); // 0.49998474
}

TEST(MathTable, Easing) {
    const struct {
        float (*ease)(float, float, float);
        const char *name;
        float s, e, c, expected;
    } cases[] = {
        {MathEaseIn, "easeIn", 0, 100, 50, 29.2893f},
        {MathEaseOut, "easeOut", 0, 100, 50, 70.7107f},
        {MathEaseInOut, "easeInOut", 0, 100, 50, 50.0f},
        {MathEaseIn, "easeIn", 0, 100, 0, 0.0f},
        {MathEaseOut, "easeOut", 0, 100, 0, 0.0f},
        {MathEaseInOut, "easeInOut", 0, 100, 0, 0.0f},
        {MathEaseIn, "easeIn", 0, 100, 100, 100.0f},
        {MathEaseOut, "easeOut", 0, 100, 100, 100.0f},
        {MathEaseInOut, "easeInOut", 0, 100, 100, 100.0f},
        {MathEaseIn, "easeIn", 10, -10, 0, 4.14214f},
        {MathEaseInOut, "easeInOut", 20, 40, 25, 22.92893f},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(c.ease(c.s, c.e, c.c), c.expected, 1e-3) << c.name << " " << c.c;
    // The curve runs on past the end: easeIn at twice the range has turned back to the middle.
    EXPECT_NEAR(MathEaseIn(0, 100, 200), 200.0f, 1e-2);
    for (auto ease : {MathEaseIn, MathEaseOut, MathEaseInOut})
        EXPECT_TRUE(std::isnan(ease(10, 10, 5)));
}

// Each step is rounded to float, and the constants are the engine's own pi values: 100 - cos(50 /
// 100 * 1.570795) * 100 with every step rounded to float is 0x41EA5070 (python3); the same in
// double steps rounds to the float below, and with pi itself it would be 29.289322.
TEST(MathTable, EasingRoundsEveryStep) {
    EXPECT_EQ(std::bit_cast<uint32_t>(MathEaseIn(0, 100, 50)), 0x41EA5070u);
}

} // namespace
} // namespace tovrak
