// Default delegates of strings and of numbers (integer, float and bool share one).
#include "baselib/baselib.h"
#include "baselib/util.h"

#include <cstring>
#include <string>

namespace {

using namespace sqbase;

SQInteger string_slice(HSQUIRRELVM v) {
    const SQChar *s = nullptr;
    SQInteger n = 0;
    sq_getstringandsize(v, 1, &s, &n);
    SQInteger start = 0, end = 0;
    if (!slice_range(v, n, &start, &end)) return SQ_ERROR;
    // The explicit length keeps NUL bytes inside the slice and allows an empty result when start
    // equals end.
    sq_pushstring(v, s + start, end - start);
    return 1;
}

SQInteger string_find(HSQUIRRELVM v) {
    const SQChar *s = nullptr, *sub = nullptr;
    SQInteger n = 0, subn = 0;
    sq_getstringandsize(v, 1, &s, &n);
    sq_getstringandsize(v, 2, &sub, &subn);
    SQInteger start = sq_gettop(v) >= 3 ? arg_int(v, 3) : 0;
    // A negative start is not counted from the end; it gives null. So does a start equal to the
    // length, which means an empty string never yields a match, even for an empty search text.
    if (start < 0 || start >= n) return 0;
    // C-string search: both texts end at their first NUL byte.
    size_t hay = strnlen(s + start, static_cast<size_t>(n - start));
    size_t needle = strnlen(sub, static_cast<size_t>(subn));
    // A search text longer than the remaining text cannot match. An empty one passes and matches
    // at once, returning start.
    if (needle > hay) return 0;
    // The bound is written as a sum so that no unsigned subtraction can wrap. For "hello", "l" and
    // start 3, hay is 2 and needle 1; i = 0 matches, and the result is 3 + 0 = 3, a position in
    // the whole string.
    for (size_t i = 0; i + needle <= hay; ++i) {
        if (std::memcmp(s + start + i, sub, needle) == 0) {
            sq_pushinteger(v, start + static_cast<SQInteger>(i));
            return 1;
        }
    }
    return 0;
}

SQInteger change_case(HSQUIRRELVM v, bool upper) {
    const SQChar *s = nullptr;
    SQInteger n = 0;
    sq_getstringandsize(v, 1, &s, &n);
    SQInteger start = 0, end = 0;
    if (!slice_range(v, n, &start, &end)) return SQ_ERROR;
    // Works on a copy because script strings are immutable. The whole string is returned, with
    // only the range from start up to end changed: for 0 and 5, "hello world" becomes "HELLO
    // world".
    std::string out(s, static_cast<size_t>(n));
    for (SQInteger i = start; i < end; ++i) {
        char &c = out[static_cast<size_t>(i)];
        // Only ASCII letters are changed, whatever the locale, so the bytes of multi-byte
        // characters pass through untouched.
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    sq_pushstring(v, out.data(), n);
    return 1;
}

SQInteger string_tolower(HSQUIRRELVM v) {
    return change_case(v, false);
}
SQInteger string_toupper(HSQUIRRELVM v) {
    return change_case(v, true);
}

// The string at 1 as the C library sees it: up to its first NUL byte.
std::string c_text(HSQUIRRELVM v) {
    const SQChar *s = nullptr;
    SQInteger n = 0;
    sq_getstringandsize(v, 1, &s, &n);
    // strnlen keeps the scan within the string's length, and the copy ends in a NUL that
    // parse_number can stop at.
    return std::string(s, strnlen(s, static_cast<size_t>(n)));
}

SQInteger to_integer(HSQUIRRELVM v) {
    switch (sq_gettype(v, 1)) {
    case OT_STRING: {
        std::string text = c_text(v);
        const SQChar *s = text.c_str();
        // The base applies to strings alone; the number delegate's row admits no second argument.
        SQInteger base = sq_gettop(v) >= 2 ? arg_int(v, 2) : 10;
        bool isfloat = false;
        SQInteger i = 0;
        SQFloat f = 0;
        if (!parse_number(s, base, &isfloat, &i, &f))
            return sq_throwerror(v, "cannot convert the string");
        sq_pushinteger(v, isfloat ? float_to_int(f) : i);
        return 1;
    }
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: sq_pushinteger(v, arg_int(v, 1)); return 1;
    default: return 0;
    }
}

// Strings are parsed in base 10 here, and text that does not parse raises an error instead of
// giving null.
SQInteger to_float(HSQUIRRELVM v) {
    switch (sq_gettype(v, 1)) {
    case OT_STRING: {
        std::string text = c_text(v);
        const SQChar *s = text.c_str();
        bool isfloat = false;
        SQInteger i = 0;
        SQFloat f = 0;
        if (!parse_number(s, 10, &isfloat, &i, &f))
            return sq_throwerror(v, "cannot convert the string");
        // A parsed integer can lose precision here: with a single-precision SQFloat, 16777217
        // becomes 16777216.
        sq_pushfloat(v, isfloat ? f : static_cast<SQFloat>(i));
        return 1;
    }
    // Floats have their own case because arg_int yields an integer, which could not carry the
    // fraction of a value such as 2.5.
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(v, 1, &f);
        sq_pushfloat(v, f);
        return 1;
    }
    case OT_INTEGER:
    case OT_BOOL: sq_pushfloat(v, static_cast<SQFloat>(arg_int(v, 1))); return 1;
    default: return 0;
    }
}

SQInteger number_tochar(HSQUIRRELVM v) {
    // The cast keeps only the low byte, so 65 and 321 (256 + 65) both give "A". The length of 1 is
    // needed because c has no terminator, and it makes 0 a string of one NUL byte.
    SQChar c = static_cast<SQChar>(arg_int(v, 1));
    sq_pushstring(v, &c, 1);
    return 1;
}

} // namespace

const SQRegFunction sq_string_delegate[] = {
    {"len", len, 1, "s"},
    {"tointeger", to_integer, -1, "sn"},
    {"tofloat", to_float, 1, "s"},
    {"tostring", tostring, 1, "."},
    {"slice", string_slice, -1, "snn"},
    {"find", string_find, -2, "ssn"},
    {"tolower", string_tolower, -1, "snn"},
    {"toupper", string_toupper, -1, "snn"},
    {"weakref", weakref, 1, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The mask "n|b" admits integers, floats and bools, the types that to_integer and to_float handle
// besides strings.
const SQRegFunction sq_number_delegate[] = {
    {"tointeger", to_integer, 1, "n|b"}, {"tofloat", to_float, 1, "n|b"},
    {"tostring", tostring, 1, "."},      {"tochar", number_tochar, 1, "n|b"},
    {"weakref", weakref, 1, nullptr},    {nullptr, nullptr, 0, nullptr},
};
