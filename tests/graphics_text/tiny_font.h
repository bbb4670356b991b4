// A TrueType font of three glyphs made byte by byte: .notdef, 'A' (a square) and 'B' (a
// triangle). A small valid font for tests and for the font reader's fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrak::text_test {

std::vector<uint8_t> TinyTrueTypeFont();

} // namespace tovrak::text_test
