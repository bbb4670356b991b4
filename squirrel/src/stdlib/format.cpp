/*
 * Parses one printf-style conversion and appends a value rendered by it to a string.
 * ParseFormatSpec has to run first, because the Append functions read the FormatSpec it fills; the
 * flags in it are a view into the format text, which must outlive the spec. Integers and floats go
 * through snprintf with a rebuilt directive, while strings are cut and padded here by length.
 */
#include "format.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace sqstd {

namespace {

// The longest "%flags width.precision" part accepted, and the digits of width and precision;
// they keep every single conversion's text short.
constexpr size_t kMaxSpecLength = 21;
constexpr int kMaxDigits = 2;

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Up to kMaxDigits digits at text[at]; false when there are more.
bool ReadNumber(std::string_view text, size_t &at, int &value) {
    int digits = 0;
    value = 0;
    // No digits at all is accepted and leaves 0, so "%.f" gets precision 0, as in C.
    while (at < text.size() && IsDigit(text[at])) {
        if (++digits > kMaxDigits) return false;
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    return true;
}

// The printf directive that renders spec through the C library.
std::string Directive(const FormatSpec &spec) {
    std::string d = "%";
    d.append(spec.flags);
    if (spec.width >= 0) d += std::to_string(spec.width);
    if (spec.precision >= 0) {
        d += '.';
        d += std::to_string(spec.precision);
    }
    d += spec.conversion;
    return d;
}

// T must be int or double to suit the conversion letter, since the directive carries no length
// modifier.
template <typename T> void AppendPrintf(std::string &out, const FormatSpec &spec, T value) {
    const std::string directive = Directive(spec);
    char buffer[512]; // width and precision of two digits each keep every result far shorter
    const int n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

} // namespace

const char *ParseFormatSpec(std::string_view text, size_t &at, FormatSpec &spec) {
    const size_t start = at;
    // strchr also finds the NUL that ends its set, so a NUL in the text is excluded first.
    while (at < text.size() && text[at] != '\0' && std::strchr("-+ #0", text[at]))
        ++at;
    spec.flags = text.substr(start, at - start);
    if (at < text.size() && IsDigit(text[at])) {
        if (!ReadNumber(text, at, spec.width)) return "width format too long";
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!ReadNumber(text, at, spec.precision)) return "precision format too long";
    }
    // Width and precision take at most five characters, as in "10.20", so 15 flags still pass
    // beside them: 15 + 5 + 1 = 21.
    if (at - start + 1 > kMaxSpecLength) return "format too long";
    const char c = at < text.size() ? text[at] : '\0';
    if (c && std::strchr("dioxXuc", c)) {
        spec.kind = FormatKind::kInteger;
    } else if (c && std::strchr("feEgG", c)) {
        spec.kind = FormatKind::kFloat;
    } else if (c == 's') {
        spec.kind = FormatKind::kString;
    } else {
        return "invalid format";
    }
    spec.conversion = c;
    ++at;
    return nullptr;
}

void AppendInteger(std::string &out, const FormatSpec &spec, int32_t value) {
    AppendPrintf(out, spec, static_cast<int>(value));
}

void AppendFloat(std::string &out, const FormatSpec &spec, float value) {
    AppendPrintf(out, spec, static_cast<double>(value));
}

void AppendString(std::string &out, const FormatSpec &spec, std::string_view value) {
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < value.size())
        value = value.substr(0, static_cast<size_t>(spec.precision));
    // Width 5 with "abc" gives 2 spaces; comparing before subtracting keeps the unsigned
    // difference from wrapping.
    const size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > value.size()
                           ? static_cast<size_t>(spec.width) - value.size()
                           : 0;
    const bool left = spec.flags.find('-') != std::string_view::npos;
    if (!left) out.append(pad, ' ');
    out.append(value);
    if (left) out.append(pad, ' ');
}

} // namespace sqstd
