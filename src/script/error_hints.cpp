/*
 * Builds the two hints an error report carries: the failed call written out with its arguments,
 * and a likely spelling for a name that was not found. The call text is read straight from the
 * native call's stack slots. For the spelling, the wanted name is cut out of the error message,
 * and the root table's keys and the members of its classes and tables are each scored against it,
 * the best one so far being kept. No state outlives a call, and the VM stack ends at the height it
 * had.
 */
#include "script/error_hints.h"

#include "script/error_report.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <vector>

namespace tovrak {

namespace {

constexpr SQInteger kMaxShownArguments = 8;

// The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
std::string Lower(const std::string &text) {
    std::string out = text;
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits (insert, delete, replace, swap two neighbours) between a and b.
std::size_t EditDistance(const std::string &a, const std::string &b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours counts as one edit instead of two, so "pritn" is 1 away from
            // "print".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

struct Candidate {
    std::size_t distance = 0;
    bool member = false; // of a global class or table, whichever object was indexed
    std::string name;
};

// The string keys of the table or class on top of the stack.
std::vector<std::string> Keys(HSQUIRRELVM v) {
    std::vector<std::string> keys;
    // The null starts the iteration. Each sq_next pushes a key and a value, and popping just those
    // two leaves the iterator on top for the next step.
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, -2))) {
        const SQChar *key = nullptr;
        if (sq_gettype(v, -2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(v, -2, &key)))
            keys.push_back(key);
        sq_pop(v, 2);
    }
    sq_poptop(v);
    return keys;
}

void Consider(const std::string &wanted, const std::string &name, bool member, Candidate &best,
              bool &found) {
    if (name == wanted) return; // present there, so absent only where it was looked up
    const std::size_t distance = EditDistance(Lower(wanted), Lower(name));
    // one slip in a short name, two in a long one; names of one or two letters are left alone
    const std::size_t allowed = wanted.size() < 3 ? 0 : (wanted.size() < 6 ? 1 : 2);
    // Both sides were lowercased, so a name differing only in case has distance 0 and passes even
    // for a wanted name of two letters.
    if (distance > allowed) return;
    const Candidate candidate{distance, member, name};
    const auto rank = [](const Candidate &c) {
        // false sorts before true, so a global beats a member at equal distance; the name breaks
        // remaining ties, whatever order the table yields its keys in.
        return std::make_tuple(c.distance, c.member, c.name);
    };
    if (!found || rank(candidate) < rank(best)) best = candidate;
    found = true;
}

} // namespace

std::string DescribeNativeCall(HSQUIRRELVM v, const std::string &function) {
    std::string text = function + "(";
    const SQInteger top = sq_gettop(v);
    // Slot 1 holds the call's "this", so arguments start at 2. With ten of them, eight are shown
    // and the ninth becomes "...".
    for (SQInteger i = 2; i <= top; ++i) {
        if (i > 2) text += ", ";
        if (i - 1 > kMaxShownArguments) {
            text += "...";
            break;
        }
        text += ShortValueForm(v, i);
    }
    return text + ")";
}

std::string NearestRegisteredName(HSQUIRRELVM v, const std::string &message) {
    static const std::string kBefore = "the index '", kAfter = "' does not exist";
    // The size test comes first so that the subtraction below cannot wrap; it also turns away an
    // empty name.
    if (message.size() <= kBefore.size() + kAfter.size() || message.rfind(kBefore, 0) != 0 ||
        message.compare(message.size() - kAfter.size(), kAfter.size(), kAfter) != 0)
        return {};
    const std::string wanted =
        message.substr(kBefore.size(), message.size() - kBefore.size() - kAfter.size());
    const SQInteger top = sq_gettop(v);
    Candidate best;
    bool found = false;
    sq_pushroottable(v);
    for (const std::string &name : Keys(v)) {
        Consider(wanted, name, false, best, found);
        sq_pushstring(v, name.c_str(), static_cast<SQInteger>(name.size()));
        if (SQ_SUCCEEDED(sq_rawget(v, -2))) {
            const SQObjectType type = sq_gettype(v, -1);
            if (type == OT_CLASS || (type == OT_TABLE && name != "getroottable"))
                for (const std::string &member : Keys(v))
                    Consider(wanted, member, true, best, found);
            sq_poptop(v);
        }
    }
    sq_settop(v, top);
    return found ? best.name : std::string();
}

} // namespace tovrak
