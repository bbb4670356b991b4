// Small helpers every game writes for itself: clamping, blending two values and a whole
// random number in a range, drawn from the generator Math.rand uses.
#pragma once

#include <cstdint>

namespace tovrak {

int32_t MathClamp(int32_t x, int32_t low, int32_t high);
float MathClamp(float x, float low, float high);
float MathLerp(float from, float to, float t); // not clamped: t outside 0..1 extrapolates

// Uniform over low..high, both included; low must not exceed high.
int32_t MathRandRange(int32_t low, int32_t high);

} // namespace tovrak
