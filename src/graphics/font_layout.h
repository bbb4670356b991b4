// Text layout: UTF-8 decoding, lines at '\n', wrapping at spaces, and each glyph's place.
#pragma once

#include "graphics/font.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace tovrak {

// Bytes of text that layout, measuring and drawing accept.
constexpr size_t kMaxTextBytes = size_t(1) << 24;

// The next code point of UTF-8 text at position at (advanced past it). A byte that does not
// start a well-formed sequence (overlong forms and surrogates included) reads as U+FFFD alone.
char32_t DecodeUtf8(std::string_view text, size_t &at);

struct TextSize {
    int width = 0;
    int height = 0;
};

// Calls visit for every glyph in drawing order with the pen position on the top edge of its
// line, relative to the text's top-left corner. maxWidth > 0 wraps lines at spaces so that
// none is wider, unless a single word is; the spaces at a wrap are not drawn.
using GlyphVisitor = std::function<void(const Glyph &glyph, int penX, int lineTop)>;
void LayoutText(Font &font, std::string_view text, int maxWidth, const GlyphVisitor &visit);

// The box the laid-out text fills: the widest line's advances, and the font height plus one
// line skip for every further line (an empty text is one empty line).
TextSize MeasureText(Font &font, std::string_view text, int maxWidth = 0);

} // namespace tovrak
