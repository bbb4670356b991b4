// The regular-expression engine behind the script class regexp: a pattern compiles to a small
// program that a backtracking matcher runs with an explicit stack and a step budget, so no
// pattern can hang the caller or overflow the native stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace sqstd {

struct Regex;

struct RegexDeleter {
    void operator()(Regex *regex) const;
};
using RegexPtr = std::unique_ptr<Regex, RegexDeleter>;

// Null on a malformed pattern, with *error set to a static text.
RegexPtr CompileRegex(std::string_view pattern, const char **error);

// The whole match counts as group 0.
int RegexGroupCount(const Regex &regex);

// Byte offsets into the text; -1 for a group that took no part in the match.
struct RegexSpan {
    int begin;
    int end;
};

enum class RegexResult { kMatch, kNoMatch, kTooComplex };

// Steps (instructions run plus backtracks) one call may take before giving up; enough for
// linear scans of megabyte texts, far below what an exponential pattern needs.
inline constexpr long kRegexStepBudget = 10'000'000;
extern const char *const kRegexTooComplex;

// The text searched begins at start: there "^" matches and "\b" sees a text boundary.
RegexResult RegexSearch(const Regex &regex, std::string_view text, size_t start,
                        std::vector<RegexSpan> &groups, long budget = kRegexStepBudget);
// The whole text must match.
RegexResult RegexMatchWhole(const Regex &regex, std::string_view text,
                            std::vector<RegexSpan> &groups, long budget = kRegexStepBudget);

} // namespace sqstd
