// The string library's script functions over the format conversions and the string helpers.
#include "format.h"
#include "include/sqstdlib.h"
#include "registration.h"
#include "string_helpers.h"

#include <string>
#include <string_view>

namespace sqstd {

namespace {

SQInteger ReturnString(HSQUIRRELVM v, std::string_view text) {
    sq_pushstring(v, text.data(), static_cast<SQInteger>(text.size()));
    return 1;
}

// Tests the type itself, so a bool is refused for a float conversion although an integer
// conversion takes it.
bool IsNumber(HSQUIRRELVM v, SQInteger index) {
    const SQObjectType type = sq_gettype(v, index);
    return type == OT_INTEGER || type == OT_FLOAT;
}

// Formats the string at formatIndex with the arguments after it; null or an error text.
const char *FormatArguments(HSQUIRRELVM v, SQInteger formatIndex, std::string &out) {
    const std::string_view text = StringArg(v, formatIndex);
    // Advances once per conversion, not per character. For format("%d%%", 5) the format is in slot
    // 2 and next starts at 3; the first conversion uses slot 3, and "%%" then adds a percent sign
    // without needing slot 4.
    SQInteger next = formatIndex + 1;
    const SQInteger top = sq_gettop(v);
    for (size_t at = 0; at < text.size();) {
        if (text[at] != '%') {
            out += text[at++];
            continue;
        }
        // Tested before the argument count, so "100%%" works with no arguments. The bounds check
        // keeps a lone "%" at the end from reading past the text.
        if (at + 1 < text.size() && text[at + 1] == '%') {
            out += '%';
            at += 2;
            continue;
        }
        ++at;
        // Comes before parsing, so a conversion with no argument left reports this error even if
        // its specification is also malformed. Surplus arguments are ignored, since the loop ends
        // with the format text.
        if (next > top) return "not enough parameters for the given format string";
        FormatSpec spec;
        // Receives at just past the "%" and has to move it beyond the specification, as the loop
        // carries on from there.
        if (const char *error = ParseFormatSpec(text, at, spec)) return error;
        switch (spec.kind) {
        case FormatKind::kInteger: {
            SQInteger value = 0; // bools count as 0 and 1 here
            if (SQ_FAILED(sq_getinteger(v, next, &value)))
                return "integer expected for the specified format";
            AppendInteger(out, spec, value);
            break;
        }
        case FormatKind::kFloat: {
            SQFloat value = 0;
            if (!IsNumber(v, next)) return "float expected for the specified format";
            sq_getfloat(v, next, &value);
            AppendFloat(out, spec, value);
            break;
        }
        case FormatKind::kString:
            // Nothing is converted to a string here: a number passed for a string conversion is an
            // error.
            if (sq_gettype(v, next) != OT_STRING) return "string expected for the specified format";
            AppendString(out, spec, StringArg(v, next));
            break;
        }
        ++next;
    }
    return nullptr;
}

SQInteger Format(HSQUIRRELVM v) {
    std::string out;
    // On an error out may hold the text formatted so far; it is dropped and only the error reaches
    // the script.
    if (const char *error = FormatArguments(v, 2, out)) return sq_throwerror(v, error);
    return ReturnString(v, out);
}

SQInteger Printf(HSQUIRRELVM v) {
    std::string out;
    if (const char *error = FormatArguments(v, 2, out)) return sq_throwerror(v, error);
    // The text goes in as an argument to "%s", not as the format, so a percent sign produced by
    // "%%" is not interpreted a second time. With no print function set, the call does nothing.
    if (SQPRINTFUNCTION print = sq_getprintfunc(v)) print(v, "%s", out.c_str());
    return 0;
}

SQInteger SplitFunction(HSQUIRRELVM v) {
    const std::string_view separators = StringArg(v, 3);
    if (separators.empty()) return sq_throwerror(v, "empty separators string");
    SQBool skipEmpty = SQFalse;
    // The fourth slot is optional; without it empty pieces are kept.
    if (sq_gettop(v) > 3) sq_getbool(v, 4, &skipEmpty);
    sq_newarray(v, 0);
    for (std::string_view piece : Split(StringArg(v, 2), separators, skipEmpty != SQFalse)) {
        sq_pushstring(v, piece.data(), static_cast<SQInteger>(piece.size()));
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger StripFunction(HSQUIRRELVM v) {
    return ReturnString(v, StripRight(StripLeft(StringArg(v, 2))));
}

SQInteger LstripFunction(HSQUIRRELVM v) {
    return ReturnString(v, StripLeft(StringArg(v, 2)));
}

SQInteger RstripFunction(HSQUIRRELVM v) {
    return ReturnString(v, StripRight(StringArg(v, 2)));
}

SQInteger EscapeFunction(HSQUIRRELVM v) {
    // The result of Escape lives until the end of this full expression, so it is still valid while
    // ReturnString pushes it.
    return ReturnString(v, Escape(StringArg(v, 2)));
}

SQInteger StartsWithFunction(HSQUIRRELVM v) {
    sq_pushbool(v, StartsWith(StringArg(v, 2), StringArg(v, 3)));
    return 1;
}

SQInteger EndsWithFunction(HSQUIRRELVM v) {
    sq_pushbool(v, EndsWith(StringArg(v, 2), StringArg(v, 3)));
    return 1;
}

// Masks start with "." because slot 1 is the this object, which these functions do not use.
// Arguments beyond a mask go unchecked, which is why FormatArguments tests the type of each value
// itself.
const SQRegFunction kStringFunctions[] = {
    {"format", Format, -2, ".s"},
    {"printf", Printf, -2, ".s"},
    {"split", SplitFunction, -3, ".ssb"},
    {"strip", StripFunction, 2, ".s"},
    {"lstrip", LstripFunction, 2, ".s"},
    {"rstrip", RstripFunction, 2, ".s"},
    {"escape", EscapeFunction, 2, ".s"},
    {"startswith", StartsWithFunction, 3, ".ss"},
    {"endswith", EndsWithFunction, 3, ".ss"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

} // namespace sqstd

// Expects the target table on top of the stack, as sqstd_register_lib arranges with the root
// table.
extern "C" SQRESULT sqstd_register_stringlib(HSQUIRRELVM v) {
    const bool ok = sqstd::Register(v, [](HSQUIRRELVM vm) {
        // AddFunctions leaves the table on top when it succeeds, which RegisterRegexpClass relies
        // on to add its class there.
        return sqstd::AddFunctions(vm, sqstd::kStringFunctions) && sqstd::RegisterRegexpClass(vm);
    });
    return ok ? SQ_OK : SQ_ERROR;
}
