// The conversions of the script function format: printf's, with 32-bit integers and floats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sqstd {

enum class FormatKind { kInteger, kFloat, kString };

// One conversion: flags, width and precision as written, and the conversion letter.
struct FormatSpec {
    std::string_view flags;
    int width = -1;     // -1 when absent
    int precision = -1; // -1 when absent
    char conversion = 0;
    FormatKind kind = FormatKind::kInteger;
};

// Reads the conversion after a '%' at text[at] (a '%' that does not start "%%"). Moves at past
// it, or returns the error text for a spec too long or a letter that is not a conversion.
const char *ParseFormatSpec(std::string_view text, size_t &at, FormatSpec &spec);

void AppendInteger(std::string &out, const FormatSpec &spec, int32_t value);
void AppendFloat(std::string &out, const FormatSpec &spec, float value);
// Bytes count by length: a string's NUL bytes are kept, not taken as its end.
void AppendString(std::string &out, const FormatSpec &spec, std::string_view value);

} // namespace sqstd
