/*
 * Wraps the platform differences and integer conversions behind the system script functions,
 * keeping no state of its own.
 */
#include "util/system.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace tovrak {

const char *GetPlatformName() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Linux";
#endif
}

int32_t TicksBetween(uint32_t start, uint32_t now) {
    // A start of 0xFFFFFFF0 and a now of 0x10 give 32, although the counter wrapped in between.
    return static_cast<int32_t>(now - start);
}

void SleepMilliseconds(int32_t ms) {
    if (ms <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int32_t GetTime() {
    return static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
}

std::optional<TimeInfo> BreakDownTime(int32_t time, bool utc) {
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm parts{};
#if defined(_WIN32)
    // The Windows functions take the result first and return zero on success; the POSIX ones below
    // take it last and return null on failure.
    const bool ok = (utc ? gmtime_s(&parts, &value) : localtime_s(&parts, &value)) == 0;
#else
    if (!utc) tzset(); // pick up a changed time zone, as localtime would
    const bool ok = (utc ? gmtime_r(&value, &parts) : localtime_r(&value, &parts)) != nullptr;
#endif
    if (!ok) return std::nullopt;
    // The C library counts months and year days from 0, years from 1900 and Sunday as 0, so these
    // fields are shifted to the ranges TimeInfo promises.
    return TimeInfo{parts.tm_sec,
                    parts.tm_min,
                    parts.tm_hour,
                    parts.tm_mday,
                    parts.tm_mon + 1,
                    parts.tm_year + 1900,
                    parts.tm_wday == 0 ? 7 : parts.tm_wday,
                    parts.tm_yday + 1};
}

} // namespace tovrak
