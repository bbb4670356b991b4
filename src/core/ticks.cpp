/*
 * Reads the steady clock in milliseconds and keeps one such reading, which is 0 until
 * InitSystemTimer runs.
 */
#include "core/ticks.h"

#include <chrono>

namespace tovrak {

namespace {
uint32_t g_startTickCount = 0;
}

uint32_t GetSystemTicks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Unsigned subtraction of two readings survives one wrap: 5 - 4294967290 gives 11.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool InitSystemTimer() {
    g_startTickCount = GetSystemTicks();
    return true;
}

// The timer has nothing to release.
void DeinitSystemTimer() {}

uint32_t GetStartTickCount() {
    return g_startTickCount;
}

} // namespace tovrak
