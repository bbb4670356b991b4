/*
 * Checks the platform name, tick arithmetic, sleeping and calendar functions, with tables of
 * inputs and expected results where the answer is fixed. Where a result depends on the running
 * clock, the tests take readings before and after the call and check bounds instead of exact
 * values. The time zone test changes TZ for the whole process and puts it back before its first
 * assertion.
 */
#include "util/system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tovrak {
namespace {

TEST(System, Platform) {
    EXPECT_STREQ(GetPlatformName(), "Linux");
}

TEST(System, TicksBetweenWraps) {
    // The difference is taken modulo 2^32 and read as signed: 0x100 - 0xFFFFFF00 is 0x200, and
    // 0x80000000 becomes INT32_MIN.
    const struct {
        uint32_t start, now;
        int32_t expected;
    } cases[] = {
        {0, 0, 0},
        {1000, 1500, 500},
        {0xFFFFFF00u, 0x100u, 0x200}, // across the 32-bit wrap
        {0, 0x7FFFFFFFu, INT32_MAX},
        {0, 0x80000000u, INT32_MIN}, // past 24.8 days the count reads negative
        {0, 0xFFFFFFFFu, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TicksBetween(c.start, c.now), c.expected) << c.now;
}

// A positive count waits at least that long; zero and negative counts return at once, where
// waiting for the size of any of them would take a second or more.
TEST(System, SleepWaitsThePositiveCountOnly) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    SleepMilliseconds(30);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    const auto before = Clock::now();
    for (int32_t ms : {0, -1, -1000, INT32_MIN})
        SleepMilliseconds(ms);
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(1000));
}

TEST(System, TimeIsTheCalendarTime) {
    // Keeps the clock's low 32 bits; readings on both sides bracket GetTime even if a second ticks
    // over in between.
    const int32_t before = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
    const int32_t now = GetTime();
    const int32_t after = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(System, BreakDownUtc) {
    // Months and days of the year count from 1 and weekdays run from Monday as 1 to Sunday as 7,
    // so 29 February 2000 is day 31 + 29 = 60.
    const struct {
        int32_t time;
        TimeInfo expected;
    } cases[] = {
        {0, {0, 0, 0, 1, 1, 1970, 4, 1}},             // Thursday
        {3 * 86400, {0, 0, 0, 4, 1, 1970, 7, 4}},     // Sunday
        {4 * 86400, {0, 0, 0, 5, 1, 1970, 1, 5}},     // Monday
        {951782400, {0, 0, 0, 29, 2, 2000, 2, 60}},   // leap day
        {978220800, {0, 0, 0, 31, 12, 2000, 7, 366}}, // last day of a leap year
        {1300000000, {40, 6, 7, 13, 3, 2011, 7, 72}},
        {INT32_MAX, {7, 14, 3, 19, 1, 2038, 2, 19}},
        {-1, {59, 59, 23, 31, 12, 1969, 3, 365}}, // before 1970
        {INT32_MIN, {52, 45, 20, 13, 12, 1901, 5, 347}},
    };
    for (const auto &c : cases) {
        const auto info = BreakDownTime(c.time, true);
        ASSERT_TRUE(info) << c.time;
        const TimeInfo &e = c.expected;
        EXPECT_EQ(info->second, e.second) << c.time;
        EXPECT_EQ(info->minute, e.minute) << c.time;
        EXPECT_EQ(info->hour, e.hour) << c.time;
        EXPECT_EQ(info->day, e.day) << c.time;
        EXPECT_EQ(info->month, e.month) << c.time;
        EXPECT_EQ(info->year, e.year) << c.time;
        EXPECT_EQ(info->weekday, e.weekday) << c.time;
        EXPECT_EQ(info->yearday, e.yearday) << c.time;
    }
}

TEST(System, BreakDownLocalFollowsTheTimeZone) {
    const char *saved = std::getenv("TZ");
    // A copy, because setenv may invalidate the string that getenv returned.
    const std::string previous = saved ? saved : "";
    setenv("TZ", "EST5", 1); // five hours behind UTC, no daylight saving
    const auto info = BreakDownTime(0, false);
    setenv("TZ", "UTC0", 1);
    const auto utcLocal = BreakDownTime(86400, false);
    // Restored before the assertions, since a failing ASSERT_TRUE returns at once and would leave
    // later tests in the wrong zone. A TZ that was unset is unset again rather than made empty.
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    ASSERT_TRUE(info);
    // Second 0 is midnight UTC on Thursday 1 January 1970; five hours earlier it is 19:00 on
    // Wednesday 31 December.
    EXPECT_EQ(info->hour, 19);
    EXPECT_EQ(info->day, 31);
    EXPECT_EQ(info->month, 12);
    EXPECT_EQ(info->year, 1969);
    EXPECT_EQ(info->weekday, 3);
    EXPECT_EQ(info->yearday, 365);
    ASSERT_TRUE(utcLocal);
    // 86400 is one full day, so midnight on 2 January shows that UTC0 took effect; under EST5 it
    // would be 19:00 on the 1st.
    EXPECT_EQ(utcLocal->day, 2);
    EXPECT_EQ(utcLocal->hour, 0);
}

} // namespace
} // namespace tovrak
