// The built-in pixel font: its glyph data (default_font_data.cpp) and the parsed table.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovrak::default_font {

// Line geometry at scale 1, in pixels.
constexpr int kAscent = 10;
constexpr int kDescent = 2;
constexpr int kLineSkip = 12;

extern const char *const kGlyphData;

// One glyph at scale 1: rows of ink (1) and blank (0) starting at line row top.
struct Bitmap {
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink; // width * height
};

struct Table {
    std::unordered_map<char32_t, Bitmap> glyphs;
    Bitmap box; // drawn for characters the table lacks
};

// Reads glyph data in the format kGlyphData describes; false with a message naming the line.
bool ParseGlyphData(const char *text, Table &table, std::string &error);

// kGlyphData parsed once (the data is checked by the tests, so it always parses).
const Table &GetTable();

} // namespace tovrak::default_font
