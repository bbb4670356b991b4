// The engine's version, as the log banner and the scripts see it.
#pragma once

namespace tovrak {

constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 0;
constexpr int kVersionPatch = 0;
constexpr const char *kVersionString = "2.0.0";
constexpr const char *kVersionAffix = "Beta 3";

} // namespace tovrak
