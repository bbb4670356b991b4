#include "util/math_helpers.h"

#include "util/math_constants.h"
#include "util/math_table.h"

namespace tovrak {

int32_t MathClamp(int32_t x, int32_t low, int32_t high) {
    return x < low ? low : (x > high ? high : x);
}

float MathClamp(float x, float low, float high) {
    return x < low ? low : (x > high ? high : x);
}

float MathLerp(float from, float to, float t) {
    return static_cast<float>(double(from) + (double(to) - double(from)) * double(t));
}

int32_t MathRandRange(int32_t low, int32_t high) {
    static_assert(kRandMax == 32767, "three draws make 45 bits");
    const uint64_t span = uint64_t(int64_t(high) - int64_t(low)) + 1;
    // 45 random bits against a span of at most 2^32: the bias is below one part in 2^13 and
    // the sequence stays a function of the seed, as replays need.
    uint64_t bits = 0;
    for (int i = 0; i < 3; ++i)
        bits = (bits << 15) | static_cast<uint64_t>(MathRand());
    return static_cast<int32_t>(int64_t(low) + int64_t(bits % span));
}

} // namespace tovrak
