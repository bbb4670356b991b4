// JSON numbers both ways, against the libraries they must agree with: reading against the
// RapidJSON reader the engine first used (the same value for every text, and the same refusals),
// writing against the standard library's general format with 6 digits.
#include "script/json_number.h"

#include <gtest/gtest.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace tovrak {
namespace {

// The reader's events turned into a number the way the engine always has.
struct Collect : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Collect> {
    JsonNumber number;
    bool Int(int i) { return set(true, i, 0); }
    // Only values that fit a signed 32-bit integer stay integers: 2147483647 does, while
    // 2147483648 becomes a float.
    bool Uint(unsigned u) {
        return u <= unsigned(INT32_MAX) ? set(true, SQInteger(u), 0) : set(false, 0, SQFloat(u));
    }
    bool Int64(int64_t i) { return set(false, 0, SQFloat(i)); }
    bool Uint64(uint64_t u) { return set(false, 0, SQFloat(u)); }
    // The range is checked before the narrowing, so 3.4028236e38, just above FLT_MAX, is refused.
    // Returning false ends the parse with an error, which counts as a refusal.
    bool Double(double d) { return std::fabs(d) <= double(FLT_MAX) && set(false, 0, SQFloat(d)); }
    // The base class sends the events not handled above here, so strings, literals, arrays and
    // objects are refused.
    bool Default() { return false; }
    // Callers pass 0 for the field that does not apply, which lets both i and f be compared for
    // every number.
    bool set(bool integer, SQInteger i, SQFloat f) {
        number = {integer, i, f};
        return true;
    }
};

// The library's verdict on text as a whole document: a number and nothing after it.
bool LibraryReads(const std::string &text, JsonNumber &out) {
    rapidjson::MemoryStream stream(text.data(), text.size());
    Collect collect;
    rapidjson::Reader reader;
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag;
    // The reader stops after the first value without complaint, so the position shows whether text
    // is left over: "01" reads as 0 and stops at 1 of 2 characters.
    if (reader.Parse<kFlags>(stream, collect).IsError() || stream.Tell() != text.size())
        return false;
    out = collect.number;
    return true;
}

bool WeRead(const std::string &text, JsonNumber &out) {
    const char *cursor = text.data();
    // The same whole-text rule as for the library: the cursor must have reached the end.
    return ReadJsonNumber(cursor, text.data() + text.size(), out) &&
           cursor == text.data() + text.size();
}

void ExpectSameReading(const std::string &text) {
    JsonNumber ours, theirs;
    const bool a = WeRead(text, ours);
    const bool b = LibraryReads(text, theirs);
    // ASSERT_EQ leaves only this helper, not the test that called it. When both sides refuse,
    // there is no value to compare.
    ASSERT_EQ(a, b) << text;
    if (!a) return;
    EXPECT_EQ(ours.integer, theirs.integer) << text;
    EXPECT_EQ(ours.i, theirs.i) << text;
    uint32_t x, y;
    // The floats are compared bit by bit, with no tolerance; == would also take -0.0 and 0.0 for
    // equal.
    std::memcpy(&x, &ours.f, 4);
    std::memcpy(&y, &theirs.f, 4);
    EXPECT_EQ(x, y) << text;
}

// The texts sit on both sides of the integer limits and the float range, among malformed ones. The
// form matters as well as the value: 16777217 stays an integer, while 16777217.0 becomes a float
// and rounds to 16777216.
TEST(JsonNumberRead, AgreesWithTheLibraryOnTheEdges) {
    for (const char *text : {"0",
                             "-0",
                             "7",
                             "-7",
                             "01",
                             "-",
                             "+1",
                             ".5",
                             "1.",
                             "1.5",
                             "-0.0",
                             "1e",
                             "1e+",
                             "1E5",
                             "1e-5",
                             "2147483647",
                             "2147483648",
                             "-2147483648",
                             "-2147483649",
                             "4294967295",
                             "4294967296",
                             "9223372036854775807",
                             "9223372036854775808",
                             "-9223372036854775808",
                             "-9223372036854775809",
                             "18446744073709551615",
                             "18446744073709551616",
                             "123456789012345678901234567890",
                             "3.4028234e38",
                             "3.4028236e38",
                             "-3.5e38",
                             "1e39",
                             "1e308",
                             "1e309",
                             "0e400",
                             "0e308",
                             "1e-400",
                             "1e-46",
                             "1.4e-45",
                             "7e-46",
                             "0.000000000000000000000000000000000000000000001",
                             "1e-2147483649",
                             "1.00000000000000000000000000001",
                             "9007199254740993",
                             "9007199254740993.0",
                             "0.1",
                             "0.30000000000000004",
                             "100000.5",
                             "16777217",
                             "16777217.0",
                             "33554435",
                             "1.17549435e-38",
                             "2.5e-3",
                             "123456789.123456789e-5",
                             "00",
                             "1x",
                             "1.e5",
                             "1e5.5"})
        ExpectSameReading(text);
}

TEST(JsonNumberRead, AgreesWithTheLibraryOnRandomNumbers) {
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Gives 0 to n - 1, so pick(2) is a coin toss.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        if (pick(2)) text += '-';
        // 1 to 24 digits, enough to pass the 20 digits of the largest 64-bit integer. Leading
        // zeros are left in, so that refusals such as "007" are compared too.
        const int digits = 1 + pick(24);
        for (int k = 0; k < digits; ++k)
            text += char('0' + pick(10));
        if (pick(2)) {
            text += '.';
            const int fraction = 1 + pick(22);
            for (int k = 0; k < fraction; ++k)
                text += char('0' + pick(10));
        }
        if (pick(2)) {
            text += pick(2) ? 'e' : 'E';
            if (pick(2)) text += pick(2) ? '-' : '+';
            // Exponents run from 0 to 59 with either sign, which reaches past both ends of the
            // float range.
            text += std::to_string(pick(60));
        }
        ExpectSameReading(text);
        // Stops at the first mismatch instead of reporting up to 200000 of them.
        if (HasFailure()) return;
    }
}

std::string Standard(SQFloat value) {
    char text[32];
    // Widening to double is exact, so the digits are those of the float itself. The end comes from
    // the returned pointer, as to_chars writes no terminator.
    return std::string(
        text, std::to_chars(text, text + 32, double(value), std::chars_format::general, 6).ptr);
}

std::string Ours(SQFloat value) {
    // The longest results, such as "-1.17549e-38", take 12 characters.
    char text[32];
    return std::string(text, WriteJsonFloat(text, value));
}

TEST(JsonNumberWrite, MatchesTheGeneralFormatWithSixDigits) {
    // Many of these sit where the form changes: 999999.4 stays "999999" but 999999.5 rounds up to
    // "1e+06", and 0.0001 stays plain while 0.000099999 becomes "9.9999e-05".
    for (SQFloat value :
         {0.0f,         -0.0f,     1.0f,        -1.0f,     0.5f,  0.1f,      0.0001f,   0.00011f,
          0.000099999f, 999999.0f, 999999.5f,   999999.4f, 1e6f,  123456.5f, 100000.5f, 1.5f,
          2.5f,         0.125f,    3.14159265f, 1e-30f,    1e30f, FLT_MAX,   FLT_MIN,   1e-45f})
        EXPECT_EQ(Ours(value), Standard(value)) << value;
    // every float pattern along a stride, both signs
    for (uint64_t bits = 0; bits < (uint64_t(1) << 32); bits += 4099) {
        // The counter has 64 bits because a 32-bit one would wrap before reaching the loop's
        // limit. The stride leaves about a million patterns to try.
        const uint32_t b = uint32_t(bits);
        SQFloat value;
        std::memcpy(&value, &b, 4);
        // Infinities and NaNs have no JSON form.
        if (!std::isfinite(value)) continue;
        // Prints the pattern in hex, which names the float exactly where its decimal form might
        // not.
        ASSERT_EQ(Ours(value), Standard(value)) << std::hex << b;
    }
}

} // namespace
} // namespace tovrak
