// Native cores of the system script functions: version, platform, ticks, sleep and time.
#pragma once

#include <cstdint>
#include <optional>

namespace tovrak {

inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionPatch = 0;
inline constexpr const char *kVersionAffix = "Beta 3";

// The platform the engine was built for.
const char *GetPlatformName();

// The system's monotonic millisecond count, cut to 32 bits (wraps after about 49.7 days).
uint32_t GetSystemTickCount();
// Stores the start tick count that GetTicks counts from.
void InitSystemTimer();
uint32_t GetStartTickCount();
// Milliseconds since InitSystemTimer, in 32-bit unsigned arithmetic read as signed.
int32_t GetTicks();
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
