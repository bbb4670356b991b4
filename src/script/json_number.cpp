// JSON numbers. Reading keeps the grammar and the double arithmetic of the reader the engine
// first shipped (its normal precision, then one rounding to a float), so that every text reads
// as the same value it always has. Writing formats the common fixed-point floats directly and
// leaves the rest, and every case too close to call, to the standard library.
#include "script/json_number.h"

#include <rapidjson/rapidjson.h>
#include <rapidjson/internal/strtod.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tovrak {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool ReadJsonNumber(const char *&cursor, const char *end, JsonNumber &out) {
    const char *s = cursor;
    const auto peek = [&s, end] { return s < end ? *s : '\0'; };
    const bool minus = peek() == '-';
    if (minus) ++s;
    // the integer part in 32 bits, then in 64, then in a double
    unsigned i = 0;
    uint64_t i64 = 0;
    bool use64 = false;
    int significant = 0;
    if (peek() == '0') {
        ++s;
    } else if (peek() >= '1' && peek() <= '9') {
        i = unsigned(*s++ - '0');
        const unsigned limit = minus ? 214748364u : 429496729u; // 2^31 and 2^32 - 1 over ten
        const char last = minus ? '8' : '5';
        while (IsDigit(peek())) {
            if (i >= limit && (i != limit || *s > last)) {
                i64 = i;
                use64 = true;
                break;
            }
            i = i * 10 + unsigned(*s++ - '0');
            ++significant;
        }
    } else {
        return false;
    }
    bool useDouble = false;
    double d = 0.0;
    if (use64) {
        const uint64_t limit = minus ? 0x0CCCCCCCCCCCCCCCull : 0x1999999999999999ull;
        const char last = minus ? '8' : '5';
        while (IsDigit(peek())) {
            if (i64 >= limit && (i64 != limit || *s > last)) {
                d = double(i64);
                useDouble = true;
                break;
            }
            i64 = i64 * 10 + unsigned(*s++ - '0');
            ++significant;
        }
    }
    if (useDouble) {
        while (IsDigit(peek())) {
            if (d >= 1.7976931348623157e307) return false; // the largest double over ten
            d = d * 10 + (*s++ - '0');
        }
    }
    int64_t expFrac = 0;
    if (peek() == '.') {
        ++s;
        if (!IsDigit(peek())) return false;
        if (!useDouble) {
            if (!use64) i64 = i;
            while (IsDigit(peek())) {
                if (i64 > 0x1FFFFFFFFFFFFFull) break; // 2^53 - 1: exact so far
                i64 = i64 * 10 + unsigned(*s++ - '0');
                --expFrac;
                if (i64 != 0) ++significant;
            }
            d = double(i64);
            useDouble = true;
        }
        while (IsDigit(peek())) {
            if (significant < 17) {
                d = d * 10.0 + (*s++ - '0');
                --expFrac;
                if (d > 0.0) ++significant;
            } else {
                ++s;
            }
        }
    }
    int64_t exp = 0;
    if (peek() == 'e' || peek() == 'E') {
        ++s;
        if (!useDouble) {
            d = double(use64 ? i64 : i);
            useDouble = true;
        }
        bool expMinus = false;
        if (peek() == '+') {
            ++s;
        } else if (peek() == '-') {
            ++s;
            expMinus = true;
        }
        if (!IsDigit(peek())) return false;
        exp = *s++ - '0';
        if (expMinus) {
            while (IsDigit(peek())) {
                exp = exp * 10 + (*s++ - '0');
                if (exp >= 214748364)
                    while (IsDigit(peek()))
                        ++s;
            }
            exp = -exp;
        } else {
            const int64_t maxExp = 308 - expFrac;
            while (IsDigit(peek())) {
                exp = exp * 10 + (*s++ - '0');
                if (exp > maxExp) return false;
            }
        }
    }
    if (useDouble) {
        // below -1000 every scale underflows alike; the clamp only keeps the sum in range
        const int p = int(std::max<int64_t>(exp + expFrac, -1000));
        d = rapidjson::internal::StrtodNormalPrecision(d, p);
        if (minus) d = -d;
        if (!(std::fabs(d) <= double(FLT_MAX))) return false;
        out = {false, 0, SQFloat(d)};
    } else if (use64) {
        out = {false, 0, minus ? SQFloat(int64_t(~i64 + 1)) : SQFloat(i64)};
    } else if (minus) {
        out = {true, SQInteger(int32_t(~i + 1)), 0};
    } else if (i <= unsigned(INT32_MAX)) {
        out = {true, SQInteger(i), 0};
    } else {
        out = {false, 0, SQFloat(i)};
    }
    cursor = s;
    return true;
}

namespace {

char *WriteDigits(char *out, uint32_t n) {
    return std::to_chars(out, out + 10, n).ptr;
}

// The fixed-point spelling of magnitudes in [1e-4, 1e6) whose six digits are certain, or null.
char *WriteFixed(char *out, double magnitude) {
    static constexpr double kPowers[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2,
                                         1e3,  1e4,  1e5,  1e6,  1e7, 1e8, 1e9};
    // the decimal exponent of the leading digit; a misjudged one fails the range check below
    int exponent = -4;
    while (exponent < 5 && magnitude >= kPowers[exponent + 5])
        ++exponent;
    // one correctly rounded product: within 2e-10 of the exact one below a million
    const double scaled = magnitude * kPowers[9 - exponent];
    if (!(scaled >= 1e5 && scaled < 1e6)) return nullptr;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-9) return nullptr; // too close to a tie to round here
    const uint32_t digits = uint32_t(whole) + (fraction > 0.5 ? 1 : 0);
    if (digits >= 1000000) return nullptr;
    char text[6];
    WriteDigits(text, digits);
    int last = 5;
    while (text[last] == '0')
        --last;
    if (exponent >= 0) {
        for (int k = 0; k <= exponent; ++k)
            *out++ = text[k];
        if (last > exponent) {
            *out++ = '.';
            for (int k = exponent + 1; k <= last; ++k)
                *out++ = text[k];
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int k = exponent + 1; k < 0; ++k)
            *out++ = '0';
        for (int k = 0; k <= last; ++k)
            *out++ = text[k];
    }
    return out;
}

} // namespace

char *WriteJsonFloat(char *out, SQFloat value) {
    const double magnitude = std::fabs(double(value));
    if (magnitude < 1e6) {
        char *start = out;
        if (std::signbit(value)) *out++ = '-';
        if (magnitude == std::floor(magnitude)) return WriteDigits(out, uint32_t(magnitude));
        if (char *end = WriteFixed(out, magnitude)) return end;
        out = start;
    }
    return std::to_chars(out, out + 32, double(value), std::chars_format::general, 6).ptr;
}

} // namespace tovrak
