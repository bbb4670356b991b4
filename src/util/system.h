// Native cores of the system script functions: platform, ticks, sleep and time. The version
// numbers are in "core/version.h", the start tick count in "core/ticks.h".
#pragma once

#include <cstdint>
#include <optional>

namespace tovrak {

// The platform the engine was built for.
const char *GetPlatformName();

// Milliseconds from one 32-bit tick count to a later one, in unsigned arithmetic (so it runs
// on across the wrap) read as signed.
int32_t TicksBetween(uint32_t start, uint32_t now);

// Blocks the calling thread; a negative count returns at once instead of waiting for ever.
void SleepMilliseconds(int32_t ms);

// Seconds since 1970-01-01 00:00:00 UTC, low 32 bits.
int32_t GetTime();

struct TimeInfo {
    int second;  // 0..60
    int minute;  // 0..59
    int hour;    // 0..23
    int day;     // 1..31
    int month;   // 1..12
    int year;    // full year
    int weekday; // 1..7, Monday = 1, Sunday = 7
    int yearday; // 1..366
};

// Breaks a time down as UTC or as local time; empty when the platform cannot convert it.
std::optional<TimeInfo> BreakDownTime(int32_t time, bool utc);

} // namespace tovrak
