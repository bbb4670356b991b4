// Keeps the leak checker of sanitizer builds able to name system libraries' allocations.
#pragma once

namespace tovrak {

// Mesa unloads its driver when the display closes; a pinned driver stays attributable to the
// suppressions at exit. Does nothing outside AddressSanitizer builds.
void KeepGraphicsDriversLoaded();

} // namespace tovrak
