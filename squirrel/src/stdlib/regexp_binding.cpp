// The script class regexp over the regular-expression engine.
#include "regex.h"
#include "registration.h"

#include <string_view>
#include <vector>

namespace sqstd {

namespace {

// Only the address of this object matters: it is unique in the process, so it can mark the class,
// and the value 0 is not read.
const int kRegexpTagAnchor = 0;
SQUserPointer RegexpTag() {
    return const_cast<int *>(&kRegexpTagAnchor);
}

// Runs when the VM releases an instance and frees the pattern that Constructor handed over.
SQInteger ReleaseRegex(SQUserPointer p, SQInteger) {
    RegexDeleter()(static_cast<Regex *>(p));
    return 1;
}

// The compiled pattern of the instance in slot 1, or null with the error raised.
const Regex *This(HSQUIRRELVM v) {
    SQUserPointer p = nullptr;
    // The tag check rejects instances of other classes, which the "x" in the type masks would let
    // through. A failed call has already raised its error, so only the null pointer below needs
    // one.
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, RegexpTag()))) return nullptr;
    if (!p) sq_throwerror(v, "the regexp was not constructed");
    return static_cast<const Regex *>(p);
}

SQInteger Constructor(HSQUIRRELVM v) {
    SQUserPointer old = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &old, RegexpTag())))
        return sq_throwerror(v, "invalid type tag");
    // a constructed regexp keeps its pattern
    if (old) return sq_throwerror(v, "invalid regexp object");
    const char *error = nullptr;
    RegexPtr regex = CompileRegex(StringArg(v, 2), &error);
    if (!regex) return sq_throwerror(v, error);
    // Ownership moves from the unique_ptr to the instance here, and the release hook set next is
    // what frees the pattern later. A pattern that fails to compile returns before this, leaving
    // the instance pointer null.
    sq_setinstanceup(v, 1, regex.release());
    sq_setreleasehook(v, 1, ReleaseRegex);
    return 0;
}

void PushSpan(HSQUIRRELVM v, RegexSpan span) {
    // A group that took no part reads as an empty span at 0, as scripts have always seen it.
    if (span.begin < 0) span = {0, 0};
    sq_newtableex(v, 2);
    sq_pushstring(v, "begin", -1);
    sq_pushinteger(v, span.begin);
    // With key and value pushed the table sits at -3; sq_rawset pops both, so the table is on top
    // again for the next pair.
    sq_rawset(v, -3);
    sq_pushstring(v, "end", -1);
    sq_pushinteger(v, span.end);
    sq_rawset(v, -3);
}

// Runs a search from the optional start argument; 1 with a match, 0 without, or an error.
SQInteger Search(HSQUIRRELVM v, std::vector<RegexSpan> &groups) {
    const Regex *regex = This(v);
    if (!regex) return SQ_ERROR;
    const std::string_view text = StringArg(v, 2);
    SQInteger start = 0;
    if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
    // Must come before the cast to size_t, which would turn -1 into a huge offset. A negative
    // start counts as no match, not as an error.
    if (start < 0) return 0;
    const RegexResult result = RegexSearch(*regex, text, static_cast<size_t>(start), groups);
    if (result == RegexResult::kTooComplex) return sq_throwerror(v, kRegexTooComplex);
    return result == RegexResult::kMatch ? 1 : 0;
}

SQInteger SearchMethod(HSQUIRRELVM v) {
    std::vector<RegexSpan> groups;
    const SQInteger found = Search(v, groups);
    // Zero returns no value, so the script sees null; a negative result passes on the error
    // already raised.
    if (found <= 0) return found;
    PushSpan(v, groups[0]);
    return 1;
}

// Returns an array indexed by group number, with the whole match first. For (a)|(b) on "xb" the
// spans are 1 to 2, 0 to 0 for the unused group, and 1 to 2.
SQInteger CaptureMethod(HSQUIRRELVM v) {
    std::vector<RegexSpan> groups;
    const SQInteger found = Search(v, groups);
    if (found <= 0) return found;
    sq_newarray(v, 0);
    for (RegexSpan span : groups) {
        // capture reports every empty span, matched or not, at 0
        if (span.begin == span.end) span = {0, 0};
        PushSpan(v, span);
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger MatchMethod(HSQUIRRELVM v) {
    const Regex *regex = This(v);
    if (!regex) return SQ_ERROR;
    std::vector<RegexSpan> groups;
    const RegexResult result = RegexMatchWhole(*regex, StringArg(v, 2), groups);
    if (result == RegexResult::kTooComplex) return sq_throwerror(v, kRegexTooComplex);
    // Unlike search, a failed match gives the script false rather than null.
    sq_pushbool(v, result == RegexResult::kMatch);
    return 1;
}

SQInteger SubexpCountMethod(HSQUIRRELVM v) {
    const Regex *regex = This(v);
    if (!regex) return SQ_ERROR;
    sq_pushinteger(v, RegexGroupCount(*regex));
    return 1;
}

SQInteger TypeOf(HSQUIRRELVM v) {
    sq_pushstring(v, "regexp", -1);
    return 1;
}

// The counts include the this object, and a negative count is a minimum, so -2 with "xsn" makes
// the start optional but a number when given. The constructor takes any this, hence its own tag
// check.
const SQRegFunction kRegexpMembers[] = {
    {"constructor", Constructor, 2, ".s"},
    {"search", SearchMethod, -2, "xsn"},
    {"match", MatchMethod, 2, "xs"},
    {"capture", CaptureMethod, -2, "xsn"},
    {"subexpcount", SubexpCountMethod, 1, "x"},
    {"_typeof", TypeOf, 1, "x"},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

bool RegisterRegexpClass(HSQUIRRELVM v) {
    // The name goes on the stack before the class so that the final sq_newslot finds table, key
    // and class at -3, -2 and -1.
    sq_pushstring(v, "regexp", -1);
    if (SQ_FAILED(sq_newclass(v, SQFalse))) return false;
    sq_settypetag(v, -1, RegexpTag());
    if (!AddFunctions(v, kRegexpMembers)) return false;
    return SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse));
}

} // namespace sqstd
