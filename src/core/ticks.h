// The system millisecond tick count and the count taken when the engine started.
#pragma once

#include <cstdint>

namespace tovrak {

// A monotonic millisecond clock cut to 32 bits: it wraps after about 49.7 days.
uint32_t GetSystemTicks();

// Stores the start tick count ("Initializing system"); cannot fail.
bool InitSystemTimer();
void DeinitSystemTimer();
uint32_t GetStartTickCount();

} // namespace tovrak
