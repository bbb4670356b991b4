// Compiles an arbitrary pattern and runs it over an arbitrary text: the input is the pattern,
// a NUL byte, then the text. Every pattern must compile or fail cleanly, and every run must end
// within its step budget with spans inside the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "stdlib/regex.h"

namespace {

// Far below the library's own budget, so that each input takes milliseconds.
constexpr long kBudget = 200000;

void CheckSpans(const std::vector<sqstd::RegexSpan> &groups, size_t textSize, int count) {
    if (static_cast<int>(groups.size()) != count) std::abort();
    for (const sqstd::RegexSpan &span : groups) {
        if (span.begin == -1 && span.end == -1) continue;
        if (span.begin < 0 || span.end < span.begin || static_cast<size_t>(span.end) > textSize)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t split = input.find('\0');
    const std::string_view pattern = input.substr(0, split);
    const std::string_view text =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const char *error = nullptr;
    sqstd::RegexPtr regex = sqstd::CompileRegex(pattern, &error);
    if (!regex) {
        if (!error) std::abort();
        return 0;
    }
    const int count = sqstd::RegexGroupCount(*regex);
    std::vector<sqstd::RegexSpan> groups;
    const size_t start = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % (text.size() + 1);
    if (sqstd::RegexSearch(*regex, text, start, groups, kBudget) == sqstd::RegexResult::kMatch) {
        CheckSpans(groups, text.size(), count);
        if (groups[0].begin < static_cast<int>(start)) std::abort();
    }
    if (sqstd::RegexMatchWhole(*regex, text, groups, kBudget) == sqstd::RegexResult::kMatch) {
        CheckSpans(groups, text.size(), count);
        if (groups[0].begin != 0 || static_cast<size_t>(groups[0].end) != text.size()) std::abort();
    }
    return 0;
}
