// Native cores of the script Math table. Scripts compute in single precision: each function
// evaluates in double precision and rounds its result (and each intermediate) to float.
#pragma once

#include "util/math_constants.h"

#include <cstdint>

namespace tovrak {

// The float constants in the order scripts see them, under their script names.
struct MathConstant {
    const char *name;
    float value;
};
extern const MathConstant kMathConstants[11];

// Functions of one float argument x that only round a double-precision result to float.
struct MathFunction {
    const char *name;
    double (*function)(double);
};
extern const MathFunction kMathFunctions[15];

inline float ApplyMathFunction(double (*function)(double), float x) {
    return static_cast<float>(function(x));
}
float MathAtan2(float y, float x);
float MathPow(float base, float exponent);
float MathLog2(float x);
float MathRound(float x); // halves away from zero
float MathAbs(float x);
int32_t MathAbs(int32_t x); // INT32_MIN stays INT32_MIN: it has no positive counterpart

// On equal values, and with floats whenever NaN is involved, the first argument is returned.
int32_t MathMin(int32_t a, int32_t b);
int32_t MathMax(int32_t a, int32_t b);
float MathMin(float a, float b);
float MathMax(float a, float b);

// The generator scripts share: 0..kRandMax from a fixed formula, so the range and the
// sequence for a seed are the same on every platform.
void SeedMathRandom(uint32_t seed);
void SeedMathRandomFromTime();
int MathRand();
float MathRandToUnit(int value); // value / 32767, so kRandMax gives exactly 1
inline float MathRandf() {
    return MathRandToUnit(MathRand());
}

// Easing from startVal to endVal by the progress of curVal; not clamped, periodic outside the
// range, NaN when startVal equals endVal.
float MathEaseIn(float startVal, float endVal, float curVal);
float MathEaseOut(float startVal, float endVal, float curVal);
float MathEaseInOut(float startVal, float endVal, float curVal);

} // namespace tovrak
