/*
 * Holds the constant and function tables and the arithmetic behind the script Math functions.
 * Intermediate values are rounded to float on purpose, so moving a cast can change results that
 * scripts see. The random functions share one file-level state: seeding sets it, and MathRand
 * advances it and derives a number from it.
 */
#include "util/math_table.h"

#include "replay/tape.h"

#include <cmath>
#include <ctime>

namespace tovrak {

const MathConstant kMathConstants[11] = {
    {"PI", kPi},
    {"PI_2", kHalfPi},
    {"PI_4", kQuarterPi},
    {"M_1_PI", kInvPi},
    {"M_2_PI", kTwoInvPi},
    {"E", kE},
    {"DEGTORAD", kDegToRad},
    {"RADTODEG", kRadToDeg},
    {"SQRT1_2", kSqrtHalf},
    {"SQRT_2", kSqrtTwo},
    {"LN2", kLn2},
};

// Wrapped in lambdas: the standard library's own functions may not have their address taken.
const MathFunction kMathFunctions[15] = {
    {"cos", [](double x) { return std::cos(x); }},
    {"sin", [](double x) { return std::sin(x); }},
    {"tan", [](double x) { return std::tan(x); }},
    {"acos", [](double x) { return std::acos(x); }},
    {"asin", [](double x) { return std::asin(x); }},
    {"atan", [](double x) { return std::atan(x); }},
    {"cosh", [](double x) { return std::cosh(x); }},
    {"sinh", [](double x) { return std::sinh(x); }},
    {"tanh", [](double x) { return std::tanh(x); }},
    {"exp", [](double x) { return std::exp(x); }},
    {"log", [](double x) { return std::log(x); }},
    {"log10", [](double x) { return std::log10(x); }},
    {"sqrt", [](double x) { return std::sqrt(x); }},
    {"ceil", [](double x) { return std::ceil(x); }},
    {"floor", [](double x) { return std::floor(x); }},
};

static float Cosine(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}

float MathAtan2(float y, float x) {
    return static_cast<float>(std::atan2(double(y), double(x)));
}

float MathPow(float base, float exponent) {
    return static_cast<float>(std::pow(double(base), double(exponent)));
}

float MathLog2(float x) {
    // Both logarithms are rounded to float before the division, so the quotient can differ from a
    // directly computed base-2 logarithm.
    const float logX = static_cast<float>(std::log(double(x)));
    const float log2 = static_cast<float>(std::log(2.0));
    return logX / log2;
}

float MathRound(float x) {
    // 2.5 becomes 3.0 and floors to 3; -2.5 becomes -3.0 and stays -3. Zero takes the second path,
    // where the ceiling of -0.5 is negative zero.
    if (x > 0) return static_cast<float>(std::floor(double(x + 0.5f)));
    return static_cast<float>(std::ceil(double(x - 0.5f)));
}

float MathAbs(float x) {
    return static_cast<float>(std::fabs(double(x)));
}

int32_t MathAbs(int32_t x) {
    // Negating as unsigned avoids signed overflow, which is undefined: for INT32_MIN the
    // subtraction wraps back to the same bit pattern.
    return x < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x;
}

int32_t MathMin(int32_t a, int32_t b) {
    // The strict comparison with b on the left keeps a on a tie or a NaN; swapping the operands
    // would change which one is returned.
    return b < a ? b : a;
}
int32_t MathMax(int32_t a, int32_t b) {
    return b > a ? b : a;
}
float MathMin(float a, float b) {
    return b < a ? b : a;
}
float MathMax(float a, float b) {
    return b > a ? b : a;
}

// The portable generator given as an example by the C standard.
static uint32_t randomState = 1;

void SeedMathRandom(uint32_t seed) {
    randomState = seed;
}

void SeedMathRandomFromTime() {
    // the one seed a recording needs: rand's whole sequence follows from it
    SeedMathRandom(static_cast<uint32_t>(
        replay::TapeInteger("seed", static_cast<uint32_t>(std::time(nullptr)))));
}

int MathRand() {
    // Unsigned arithmetic wraps modulo 2^32, which the formula relies on. From seed 1 the state
    // becomes 1103527590, and dropping its low 16 bits gives 16838.
    randomState = randomState * 1103515245u + 12345u;
    return static_cast<int>((randomState / 65536u) % 32768u);
}

float MathRandToUnit(int value) {
    return static_cast<float>(value / 32767.0);
}

float MathEaseIn(float startVal, float endVal, float curVal) {
    const float d = endVal - startVal;
    // The angle runs from 0 to a quarter turn, so the cosine falls from 1 to 0 and the motion
    // starts slowly. From 0 to 10, a curVal of 5 gives about 2.93.
    const float t = (curVal - startVal) / d * kHalfPi;
    return endVal - Cosine(t) * d;
}

float MathEaseOut(float startVal, float endVal, float curVal) {
    const float d = endVal - startVal;
    // The second quarter turn takes the cosine from 0 to -1, so the motion starts fast and slows
    // down: from 0 to 10, a curVal of 5 gives about 7.07.
    const float t = (curVal - startVal) / d * kHalfPi + kHalfPi;
    return startVal - Cosine(t) * d;
}

float MathEaseInOut(float startVal, float endVal, float curVal) {
    const float d = endVal - startVal;
    const float h = d * 0.5f;
    const float m = startVal + h;
    // A half turn swings the cosine from 1 to -1 around the midpoint m. From 0 to 10, a curVal of
    // 2.5 gives about 1.46 and 5 gives about 5.
    const float t = (curVal - startVal) / d * kPi;
    return m - Cosine(t) * h;
}

} // namespace tovrak
