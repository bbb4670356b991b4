// The engine.cfg parser: the text fed in two pieces split anywhere gives the same sections as
// the whole text, and every stored name and value is printable without edge spaces.
#include "engine/config_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tovrak;
    if (size == 0) return 0;
    const size_t split = data[0] % size;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);

    ConfigFile whole;
    whole.parse(text);
    ConfigFile::Sections pieces;
    ConfigParser parser(pieces);
    parser.feed(text.data(), split);
    parser.feed(text.data() + split, text.size() - split);
    parser.finish();
    if (pieces != whole.sections()) std::abort();

    auto clean = [](const std::string &s) {
        for (unsigned char c : s)
            if (c < 0x20 || c > 0x7E) return false;
        return s.empty() || (s.front() != ' ' && s.back() != ' ');
    };
    for (const auto &[name, section] : whole.sections()) {
        if (!clean(name)) std::abort();
        for (const auto &[key, value] : section)
            if (!clean(key) || key.empty() || !clean(value) ||
                whole.lookup(name, key, "\x01") != value)
                std::abort();
    }
    return 0;
}
