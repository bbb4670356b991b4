// Lines are found first (paragraphs at '\n', then greedy wrapping at spaces); each line is
// then walked once more to place its glyphs, so measuring and drawing share every decision.
#include "graphics/font_layout.h"

#include <algorithm>

namespace tovrak {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One line's bytes [begin, end).
struct Line {
    size_t begin, end;
};

// Walks [begin, end) placing glyphs; returns the pen position after the last one.
template <typename F> int64_t WalkLine(Font &font, std::string_view text, Line line, F &&place) {
    int64_t pen = 0;
    char32_t previous = 0;
    for (size_t at = line.begin; at < line.end;) {
        const char32_t c = DecodeUtf8(text, at);
        // A carriage return before a line feed belongs to the line end.
        if (c == '\r' && at == line.end && line.end < text.size() && text[line.end] == '\n') break;
        if (previous) pen += font.kerning(previous, c);
        const Glyph &g = font.glyph(c);
        place(g, pen);
        pen += g.advance;
        previous = c;
    }
    return pen;
}

// Calls emit(line) for each line of the paragraph [begin, end), wrapped to maxWidth.
template <typename F>
void WrapParagraph(Font &font, std::string_view text, size_t begin, size_t end, int maxWidth,
                   F &&emit) {
    if (maxWidth <= 0) {
        emit(Line{begin, end});
        return;
    }
    size_t lineStart = begin;
    while (true) {
        // The last run of spaces after some ink on this line: [breakBegin, breakEnd).
        size_t breakBegin = 0, breakEnd = 0;
        bool haveBreak = false, seenInk = false;
        int64_t pen = 0;
        char32_t previous = 0;
        size_t at = lineStart;
        bool wrapped = false;
        while (at < end) {
            const size_t here = at;
            const char32_t c = DecodeUtf8(text, at);
            if (c == ' ') {
                if (seenInk) {
                    if (!haveBreak || breakEnd != here) breakBegin = here;
                    breakEnd = at;
                    haveBreak = true;
                }
            } else {
                seenInk = true;
            }
            if (previous) pen += font.kerning(previous, c);
            pen += font.glyph(c).advance;
            previous = c;
            if (c != ' ' && pen > maxWidth && haveBreak && breakEnd <= here) {
                emit(Line{lineStart, breakBegin});
                lineStart = breakEnd;
                wrapped = true;
                break;
            }
        }
        if (!wrapped) {
            emit(Line{lineStart, end});
            return;
        }
    }
}

template <typename F> void ForEachLine(Font &font, std::string_view text, int maxWidth, F &&emit) {
    size_t begin = 0;
    while (true) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        WrapParagraph(font, text, begin, end, maxWidth, emit);
        if (end == text.size()) return;
        begin = end + 1;
    }
}

} // namespace

char32_t DecodeUtf8(std::string_view text, size_t &at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int extra;
    char32_t c, min;
    if (lead >= 0xC2 && lead <= 0xDF)
        extra = 1, c = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        extra = 2, c = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        extra = 3, c = lead & 0x07, min = 0x10000;
    else
        return kReplacement;
    if (text.size() - at < size_t(extra)) return kReplacement;
    for (int i = 0; i < extra; ++i) {
        const unsigned char b = byte(at + i);
        if ((b & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    at += extra;
    return c;
}

void LayoutText(Font &font, std::string_view text, int maxWidth, const GlyphVisitor &visit) {
    int64_t top = 0;
    const int lineSkip = font.metrics().lineSkip;
    ForEachLine(font, text, maxWidth, [&](Line line) {
        if (top <= INT32_MAX)
            WalkLine(font, text, line, [&](const Glyph &g, int64_t pen) {
                if (pen <= INT32_MAX) visit(g, int(pen), int(top));
            });
        top += lineSkip;
    });
}

TextSize MeasureText(Font &font, std::string_view text, int maxWidth) {
    int64_t width = 0, lines = 0;
    ForEachLine(font, text, maxWidth, [&](Line line) {
        width = std::max(width, WalkLine(font, text, line, [](const Glyph &, int64_t) {}));
        ++lines;
    });
    const int64_t height = font.metrics().height + (lines - 1) * font.metrics().lineSkip;
    return TextSize{int(std::min<int64_t>(width, INT32_MAX)),
                    int(std::min<int64_t>(height, INT32_MAX))};
}

} // namespace tovrak
