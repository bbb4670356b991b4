// A small sound file made in memory for the games that load one.
#pragma once

#include <string>

namespace tovrak::test {

// A 16-bit mono WAV at 22050 Hz: a square wave of the given frame count.
std::string SquareWav(int frames);

} // namespace tovrak::test
