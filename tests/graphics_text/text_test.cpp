// The built-in font against its expected images, TrueType loading, layout (new lines,
// wrapping, measuring), missing glyphs, and text on canvases through blend modes and scissor.
#include "text_fixture.h"

#include "graphics/blend.h"
#include "graphics/default_font.h"
#include "core/blob.h"
#include "graphics/draw_text.h"
#include "graphics/font_layout.h"
#include "tiny_font.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace tovrak::text_test {
namespace {

constexpr RGBA kBlack{0, 0, 0, 255};
constexpr RGBA kWhite{255, 255, 255, 255};

// Serves both the comparison and the rewrite of the images, so the two can't disagree on a name:
// scale 2 gives a path ending in default_font_2x.png.
std::string ExpectedPath(int scale) {
    return std::string(TOVRAK_TEXT_EXPECTED) + "/default_font_" + std::to_string(scale) + "x.png";
}

TEST(DefaultFontData, HoldsEveryPrintableAsciiAndLatin1CharacterInsideTheLine) {
    const default_font::Table &table = default_font::GetTable();
    for (char32_t c : SheetCharacters()) {
        // U+2603 is on the sheet but lies outside ASCII and Latin-1, so the table need not hold
        // it.
        if (c == 0x2603) continue;
        auto found = table.glyphs.find(c);
        // Has to stop the test on failure: the next line dereferences the iterator.
        ASSERT_NE(found, table.glyphs.end()) << std::hex << unsigned(c);
        const default_font::Bitmap &b = found->second;
        EXPECT_GE(b.top, 0) << std::hex << unsigned(c);
        // top + height is the row just past the glyph, so it may equal the line height but not
        // exceed it.
        EXPECT_LE(b.top + b.height, default_font::kAscent + default_font::kDescent)
            << std::hex << unsigned(c);
        EXPECT_LE(b.width, 7) << std::hex << unsigned(c); // the sheet's cells are 8 wide
    }
}

TEST(DefaultFontData, ParserNamesTheLineOfABadGlyph) {
    struct Case {
        const char *text, *error;
    } cases[] = {
        {"box 3\n#\n41 3\n##\n#.\n#\n", "bad rows at line 3"},
        {"box 3\n#\nZZ 3\n#\n", "bad code point at line 3"},
        {"box 3\n#\n41 3\n#\n41 3\n#\n", "duplicate glyph at line 5"},
        {"box 3\n#\nC0 = 41 grave 0\n", "unknown base or mark at line 3"},
        {"41 3\n#\n", "no box"},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so that neither glyphs nor an error text left by one case can
        // satisfy the next.
        default_font::Table table;
        std::string error;
        EXPECT_FALSE(default_font::ParseGlyphData(c.text, table, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// The expected images are the sheets themselves, reviewed by eye when made: rewrite them with
// TOVRAK_WRITE_EXPECTED=1 after changing the glyph data, and look at them again.
class GlyphSheetImage : public testing::TestWithParam<int> {};

TEST_P(GlyphSheetImage, EqualsTheExpectedImage) {
    const int scale = GetParam();
    CanvasPtr sheet = GlyphSheet(scale);
    // Only the variable's presence counts, not its value. The sheet is saved before the load
    // below, so a rewriting run then compares it with the file it has just written and proves
    // nothing about the glyphs.
    if (std::getenv("TOVRAK_WRITE_EXPECTED")) {
        ASSERT_TRUE(SavePng(*sheet, ExpectedPath(scale)));
    }
    CanvasPtr expected = LoadPng(ExpectedPath(scale));
    ASSERT_TRUE(expected) << ExpectedPath(scale);
    // The sizes must agree before the loop, which takes its bounds from the sheet and reads both
    // canvases with them.
    ASSERT_EQ(expected->getWidth(), sheet->getWidth());
    ASSERT_EQ(expected->getHeight(), sheet->getHeight());
    int differences = 0;
    // Every differing pixel is counted, but only the first five are reported one by one, so a
    // changed glyph doesn't flood the log.
    for (int y = 0; y < sheet->getHeight(); ++y)
        for (int x = 0; x < sheet->getWidth(); ++x)
            if (!(At(*sheet, x, y) == At(*expected, x, y)) && differences++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " differs";
    EXPECT_EQ(differences, 0);
}

// These are the scales that have a stored image. Scale 3 is tied to scale 1 by the test below
// instead.
INSTANTIATE_TEST_SUITE_P(Scales, GlyphSheetImage, testing::Values(1, 2));

// Integer division maps a block of scale x scale pixels to one source pixel: at scale 3, columns 6
// to 8 must all equal column 2 of the sheet at scale 1. This covers the sheet's spacing as well as
// the glyphs.
TEST(DefaultFont, ScaledByWholeFactorsPixelForPixel) {
    CanvasPtr one = GlyphSheet(1);
    for (int scale : {2, 3}) {
        CanvasPtr big = GlyphSheet(scale);
        for (int y = 0; y < big->getHeight(); ++y)
            for (int x = 0; x < big->getWidth(); ++x)
                ASSERT_EQ(At(*big, x, y), At(*one, x / scale, y / scale))
                    << scale << ": " << x << "," << y;
    }
}

TEST(DefaultFont, MetricsScaleAndOutOfRangeScalesAreRefused) {
    for (int scale : {1, 3, Font::maxDefaultScale()}) {
        FontPtr font(Font::createDefault(scale));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->metrics().ascent, 10 * scale);
        EXPECT_EQ(font->metrics().descent, 2 * scale);
        EXPECT_EQ(font->metrics().height, 12 * scale);
        EXPECT_EQ(font->metrics().lineSkip, 12 * scale);
        EXPECT_LE(font->metrics().height, Font::kMaxSize);
    }
    // A line is 12 pixels per step of scale, so 42 gives 504, while 43 would give 516, past the
    // 512 that is also the largest TrueType size accepted below.
    EXPECT_EQ(Font::maxDefaultScale(), 42);
    EXPECT_EQ(Font::createDefault(0), nullptr);
    EXPECT_EQ(Font::createDefault(43), nullptr);
}

TEST(TrueType, LoadsAtEverySizeInRangeAndRefusesOthers) {
    ASSERT_FALSE(DejaVuBytes().empty()) << "fonts-dejavu-core is not installed";
    for (int size : {1, 16, 512}) {
        FontPtr font = DejaVu(size);
        ASSERT_TRUE(font) << size;
        const FontMetrics &m = font->metrics();
        EXPECT_GT(m.ascent, 0);
        // Descent is a positive distance below the baseline, so the two add up. A line skip of at
        // least 1 matters at size 1, where rounding could otherwise stack lines on top of each
        // other.
        EXPECT_EQ(m.height, m.ascent + m.descent);
        EXPECT_GE(m.lineSkip, 1);
    }
    EXPECT_EQ(DejaVu(0), nullptr);
    EXPECT_EQ(DejaVu(513), nullptr);
}

TEST(TrueType, DamagedBytesAreRefusedOrReadWithoutHarm) {
    std::vector<uint8_t> bytes = DejaVuBytes();
    // Also guards the iterator arithmetic below, which needs at least 12 bytes.
    ASSERT_FALSE(bytes.empty()) << "fonts-dejavu-core is not installed";
    EXPECT_EQ(Font::createTrueType({}, 12), nullptr);
    EXPECT_EQ(Font::createTrueType(std::vector<uint8_t>(5000, 0xAB), 12), nullptr);
    // Twelve bytes are just the file header, with none of the table records it announces.
    EXPECT_EQ(Font::createTrueType(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12), 12),
              nullptr);
    // Cut or scrambled tables: whatever opens must still draw.
    for (size_t cut : {size_t(2000), bytes.size() / 2}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        // The first 200 bytes stay as they are, which keeps the header and the first eleven
        // 16-byte table records, so the damage falls behind them and the loader gets further than
        // a bad signature.
        for (size_t i = 200; i < part.size(); i += 97)
            part[i] ^= 0x5A;
        FontPtr font(Font::createTrueType(part, 14));
        // Refusing the font is a valid outcome. If it opens, drawing and measuring only have to
        // finish; no pixels are checked, as the damage decides what they are.
        if (!font) continue;
        CanvasPtr c = MakeCanvas(100, 40, kBlack);
        DrawCanvasText(*c, *font, 0, 0, "Hello", kWhite);
        (void)MeasureText(*font, "Hello");
    }
}

TEST(TrueType, ATinyHandMadeFontDrawsItsGlyphsAndBoxesTheRest) {
    FontPtr font(Font::createTrueType(TinyTrueTypeFont(), 20));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->metrics().ascent, 16); // 800 of 1000 units at 20 pixels
    const Glyph &a = font->glyph('A');
    // 600 of 1000 units at 20 pixels.
    EXPECT_EQ(a.advance, 12);
    EXPECT_EQ(a.width, 8);   // 100 to 500 units
    EXPECT_EQ(a.height, 14); // 0 to 700 units
    // top counts down from the top of the line, not up from the baseline: the baseline is at 16
    // and the glyph stands 14 high on it, so it starts at row 2.
    EXPECT_EQ(a.top, 16 - 14);
    // The outline's edges fall on whole pixels (100 units are 2 pixels), so even the corner pixel
    // is fully covered.
    EXPECT_EQ(a.coverage[0], 255);
    // 'C' is not in the font: it shares the box with every other missing character.
    EXPECT_EQ(&font->glyph('C'), &font->glyph(0x263A));
    // Addresses are compared, not contents: missing characters share one Glyph object, and a real
    // glyph must not be that object.
    EXPECT_NE(&font->glyph('C'), &a);
}

TEST(TrueType, StreamsAreReadFromTheirPositionToTheEnd) {
    const std::vector<uint8_t> bytes = TinyTrueTypeFont();
    Blob *blob = Blob::Create(0);
    blob->write("junk", 4);
    blob->write(bytes.data(), int(bytes.size()));
    // The loader starts at the current position, so the position has to be set before each load;
    // here it skips the 4 bytes of junk.
    blob->seek(4, SEEK_ORIGIN_BEGIN);
    FontPtr font(LoadTrueTypeFont(blob, 16));
    EXPECT_TRUE(font);
    blob->seek(0, SEEK_ORIGIN_BEGIN);
    EXPECT_EQ(LoadTrueTypeFont(blob, 16), nullptr); // the junk comes first
    blob->seek(4, SEEK_ORIGIN_BEGIN);
    // The bytes are good this time, so only the size can be the reason for the refusal.
    EXPECT_EQ(LoadTrueTypeFont(blob, 0), nullptr);
    // The blob stays usable after each load and is released here: loading doesn't take over the
    // caller's reference.
    blob->drop();
}

// Writes a big-endian 16-bit value into the named table of a font file.
void PatchTable(std::vector<uint8_t> &font, const char *tag, size_t at, int value) {
    // The table count is a big-endian 16-bit value at byte 4 of the file header.
    const int tables = font[4] << 8 | font[5];
    for (int i = 0; i < tables; ++i) {
        // The records follow the 12-byte header, 16 bytes each: tag, checksum, offset, length. The
        // offset at byte 8 counts from the start of the file.
        const uint8_t *record = &font[12 + 16 * size_t(i)];
        if (std::string(reinterpret_cast<const char *>(record), 4) != tag) continue;
        const size_t offset = size_t(record[8]) << 24 | size_t(record[9]) << 16 |
                              size_t(record[10]) << 8 | record[11];
        // The table's checksum is left as it was; the tests below rely on the font being judged by
        // its values, since one patched font must still open. A tag that isn't found changes
        // nothing.
        font[offset + at] = uint8_t(value >> 8);
        font[offset + at + 1] = uint8_t(value);
    }
}

// A damaged font claiming a line 32767 units tall had a replacement box of gigabytes made.
TEST(TrueType, FontsClaimingAbsurdLinesAreRefused) {
    std::vector<uint8_t> font = TinyTrueTypeFont();
    // Byte 4 of hhea follows the 4-byte version. At 1000 units to the em and 20 pixels, 32767
    // units would be an ascent of about 655 pixels.
    PatchTable(font, "hhea", 4, 0x7FFF); // ascender
    EXPECT_EQ(Font::createTrueType(font, 20), nullptr);
}

TEST(TrueType, AbsurdGlyphsAreDrawnAsMissing) {
    std::vector<uint8_t> font = TinyTrueTypeFont();
    // hmtx holds 4 bytes per glyph, advance first, and 'A' is glyph 1, hence byte 4. The advance
    // becomes about 655 pixels at this size.
    PatchTable(font, "hmtx", 4, 0x7FFF); // the advance of 'A'
    FontPtr f(Font::createTrueType(font, 20));
    ASSERT_TRUE(f);
    // The same address means that 'A' now gets the shared box. 'B' keeps its own glyph, so one bad
    // glyph doesn't cost the font the others.
    EXPECT_EQ(&f->glyph('A'), &f->glyph('C'));
    EXPECT_NE(&f->glyph('B'), &f->glyph('C'));
}

TEST(TrueType, AntiAliasedGlyphsKeepTheirCoverageAsAlpha) {
    FontPtr font = DejaVu(20);
    ASSERT_TRUE(font) << "fonts-dejavu-core is not installed";
    const Glyph &o = font->glyph('o');
    int partial = 0;
    // Counts only pixels strictly between empty and full, which a round letter must have along its
    // edge if it is anti-aliased.
    for (uint8_t c : o.coverage)
        partial += c > 0 && c < 255;
    EXPECT_GT(partial, 4);
    // White text over black in BM_ALPHA turns each coverage into that grey.
    CanvasPtr c = MakeCanvas(40, 40, kBlack);
    DrawCanvasText(*c, *font, 0, 0, "o", kWhite);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            // The text is drawn at 0,0, so the glyph's own left and top are already canvas
            // coordinates.
            const RGBA p = At(*c, o.left + x, o.top + y);
            const int expected = o.coverage[size_t(y) * o.width + x];
            // White over black gives 255 * coverage / 255, the coverage itself; the tolerance of 1
            // leaves room for the blend's rounding.
            EXPECT_NEAR(p.red, expected, 1) << x << "," << y;
        }
}

struct Utf8Case {
    const char *bytes;
    std::vector<char32_t> expected;
};

// Replacement goes byte by byte, not once per broken sequence: the three-byte surrogate gives
// three U+FFFD, and a lead byte followed by '(' gives one and keeps the '('. F5 can't start a
// sequence, as it would lie above U+10FFFF.
TEST(Utf8, DecodesWellFormedSequencesAndReplacesEachBadByte) {
    const Utf8Case cases[] = {
        {"A\xC3\xA9", {'A', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // surrogate
        {"\xE2\x82", {0xFFFD, 0xFFFD}},             // cut short
        {"\xC3(", {0xFFFD, '('}},
        {"\xF5\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const Utf8Case &c : cases) {
        std::vector<char32_t> got;
        const std::string_view text(c.bytes);
        // The loop has no step of its own: DecodeUtf8 advances the position through its reference
        // argument, and must move by at least one byte even on bad input or this would never end.
        for (size_t at = 0; at < text.size();)
            got.push_back(DecodeUtf8(text, at));
        EXPECT_EQ(got, c.expected) << c.bytes;
    }
}

// Wrapped and broken text draws exactly as its lines drawn one below the other, and measures
// as the widest of them by the number of lines.
struct LinesCase {
    const char *text;
    // In pixels at scale 1; the test multiplies it by the scale. 0 turns wrapping off.
    int maxWidth;
    std::vector<const char *> lines;
};

class TextLines : public testing::TestWithParam<LinesCase> {};

TEST_P(TextLines, DrawAndMeasureAsTheirLines) {
    const LinesCase &c = GetParam();
    for (int scale : {1, 2}) {
        FontPtr font(Font::createDefault(scale));
        // Advances grow with the scale, so growing the limit with them keeps the breaks in the
        // same places.
        const int maxWidth = c.maxWidth * scale;
        CanvasPtr whole = MakeCanvas(300, 120, kBlack), byLine = MakeCanvas(300, 120, kBlack);
        DrawCanvasText(*whole, *font, 3, 2, c.text, kWhite, maxWidth);
        TextSize expected{0, 0};
        // The lines are drawn without a width limit, so nothing here can wrap again. At scale 2
        // the second line starts at y = 2 + 24 = 26.
        for (size_t i = 0; i < c.lines.size(); ++i) {
            DrawCanvasText(*byLine, *font, 3, 2 + int(i) * font->metrics().lineSkip, c.lines[i],
                           kWhite);
            expected.width = std::max(expected.width, MeasureText(*font, c.lines[i]).width);
        }
        // The last line adds its full height, the ones before it a line skip each: three lines at
        // scale 1 measure 12 + 2 * 12 = 36.
        expected.height =
            font->metrics().height + int(c.lines.size() - 1) * font->metrics().lineSkip;
        const TextSize size = MeasureText(*font, c.text, maxWidth);
        EXPECT_EQ(size.width, expected.width) << c.text << " x" << scale;
        EXPECT_EQ(size.height, expected.height) << c.text << " x" << scale;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_EQ(At(*whole, x, y), At(*byLine, x, y))
                    << c.text << " x" << scale << " at " << x << "," << y;
    }
}

// Widths 40 and 39 pin the limit as inclusive: "aaa bbb" fits in 40 and no longer in 39. Spaces at
// a wrap are dropped, however many, while leading ones stay. A word wider than the limit runs over
// it rather than being split, a final new line opens an empty line, and a carriage return before a
// new line leaves no trace.
INSTANTIATE_TEST_SUITE_P(Cases, TextLines,
                         testing::Values(LinesCase{"A\nB", 0, {"A", "B"}},
                                         LinesCase{"one\n\ntwo", 0, {"one", "", "two"}},
                                         LinesCase{"end\n", 0, {"end", ""}},
                                         LinesCase{"x\r\ny", 0, {"x", "y"}},
                                         LinesCase{"aaa bbb ccc", 24, {"aaa", "bbb", "ccc"}},
                                         LinesCase{"aaa bbb ccc", 40, {"aaa bbb", "ccc"}},
                                         LinesCase{"aaa bbb ccc", 39, {"aaa", "bbb ccc"}},
                                         LinesCase{"aaa   bbb", 20, {"aaa", "bbb"}},
                                         LinesCase{"verylongword x", 10, {"verylongword", "x"}},
                                         LinesCase{"a\nb c", 8, {"a", "b", "c"}},
                                         LinesCase{"  lead", 1000, {"  lead"}}));

TEST(Measure, EmptyTextIsOneEmptyLine) {
    FontPtr font(Font::createDefault(1));
    const TextSize size = MeasureText(*font, "");
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 12);
    // Advances add up: each built-in glyph is its width and one column.
    EXPECT_EQ(MeasureText(*font, "AB").width, 12);
    // 'i' is 1 column of ink and 'l' is 2, each followed by its spacing column.
    EXPECT_EQ(MeasureText(*font, "il").width, 2 + 3);
    EXPECT_EQ(MeasureText(*font, " ").width, 4);
}

// Ink stays inside the measured box; the built-in font fills its width but for the last
// spacing column.
TEST(Measure, DrawnInkLiesInsideTheMeasuredBox) {
    // The accented capital and the letters with descenders reach for the top and bottom of the
    // line, where ink would leave the box first.
    const char *texts[] = {"Hello, World!", "jpgq\nTALL", "\xC3\x80 \xC3\xBF", "x"};
    std::vector<FontPtr> fonts;
    fonts.emplace_back(Font::createDefault(1));
    fonts.emplace_back(Font::createDefault(3));
    fonts.push_back(DejaVu(18));
    ASSERT_TRUE(fonts.back()) << "fonts-dejavu-core is not installed";
    for (const FontPtr &font : fonts) {
        for (const char *text : texts) {
            CanvasPtr c = MakeCanvas(400, 200, kBlack);
            // Drawn away from the canvas edges, so ink to the left of or above the origin shows up
            // instead of being clipped.
            DrawCanvasText(*c, *font, 20, 10, text, kWhite);
            const Rect ink = InkBounds(*c, kBlack);
            const TextSize size = MeasureText(*font, text);
            // A TrueType design may overhang its advances (the hook of a j) by a pixel or two.
            const int overhang = font->isDefault() ? 0 : 2;
            EXPECT_GE(ink.x1, 20 - overhang) << text;
            EXPECT_GE(ink.y1, 10) << text;
            // Ink bounds are inclusive, so the last column of the box is at width - 1.
            EXPECT_LE(ink.x2, 20 + size.width - 1 + overhang) << text;
            EXPECT_LE(ink.y2, 10 + size.height - 1) << text;
            if (font->isDefault()) {
                // The built-in line is 12 pixels at scale 1, so this recovers the scale, which is
                // also the width of the spacing column: at scale 3 the last 3 columns stay blank.
                const int s = font->metrics().height / 12;
                EXPECT_EQ(ink.x2, 20 + size.width - 1 - s) << text;
            }
        }
    }
}

TEST(MissingGlyphs, DrawTheFontsBoxNeverNothing) {
    std::vector<FontPtr> fonts;
    fonts.emplace_back(Font::createDefault(2));
    fonts.push_back(DejaVu(16));
    ASSERT_TRUE(fonts.back()) << "fonts-dejavu-core is not installed";
    for (const FontPtr &font : fonts) {
        CanvasPtr box = MakeCanvas(60, 60, kBlack);
        DrawCanvasText(*box, *font, 5, 5, "\xF4\x8F\xBF\xBD", kWhite); // U+10FFFD
        // Without this a blank box would match blank text below, and the test would pass with
        // nothing drawn.
        EXPECT_LE(InkBounds(*box, kBlack).x1, InkBounds(*box, kBlack).x2) << "nothing drawn";
        // Control characters, a byte that is never valid in UTF-8, and a private-use character.
        // The tab is among them: it gets no special spacing but the same box.
        const char *others[] = {"\x01", "\t", "\xFF", "\xC2\x80", "\xEE\x80\x80"};
        for (const char *text : others) {
            CanvasPtr c = MakeCanvas(60, 60, kBlack);
            DrawCanvasText(*c, *font, 5, 5, text, kWhite);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x)
                    ASSERT_EQ(At(*c, x, y), At(*box, x, y)) << int(text[0]) << " " << x << "," << y;
        }
    }
}

// A glyph cell of "H" at scale 1 with the background and colour below, in each mode: ink
// pixels take the mode's result, blank pixels of the glyph's rectangle the result for zero
// coverage, and nothing outside the rectangle changes.
struct ModeCase {
    int mode;
    RGBA ink, blank;
};

TEST(CanvasText, HonoursTheBlendMode) {
    const RGBA background{100, 150, 200, 255}, colour{200, 100, 50, 128};
    // The colour's alpha of 128 counts only in BM_ALPHA: red is 100 + (200 - 100) * 128 / 255 =
    // 150. BM_ADD and BM_SUBTRACT take the full colour and clamp, so red goes to 255 and 0.
    // BM_MULTIPLY gives 100 * 200 / 255 = 78. For blank pixels, BM_REPLACE writes the colour with
    // alpha 0, and BM_MULTIPLY multiplies by zero and leaves black, so these two do change the
    // glyph's whole rectangle.
    const ModeCase cases[] = {
        {BM_REPLACE, colour, RGBA{200, 100, 50, 0}},
        {BM_ALPHA, RGBA{150, 125, 125, 255}, background},
        {BM_ADD, RGBA{255, 250, 250, 255}, background},
        {BM_SUBTRACT, RGBA{0, 50, 150, 255}, background},
        {BM_MULTIPLY, RGBA{78, 59, 39, 255}, RGBA{0, 0, 0, 255}},
    };
    FontPtr font(Font::createDefault(1));
    const Glyph &h = font->glyph('H'); // 5 x 7, the bar in its fourth row
    for (const ModeCase &c : cases) {
        CanvasPtr canvas = MakeCanvas(20, 20, background);
        canvas->setBlendMode(c.mode);
        DrawCanvasText(*canvas, *font, 2, 1, "H", colour);
        const int x = 2 + h.left, y = 1 + h.top;
        EXPECT_EQ(At(*canvas, x, y), c.ink) << c.mode;         // left stem
        EXPECT_EQ(At(*canvas, x + 2, y + 3), c.ink) << c.mode; // bar
        EXPECT_EQ(At(*canvas, x + 2, y), c.blank) << c.mode;   // between the stems
        // One pixel beyond each side of the 5 x 7 rectangle, where even the modes that touch blank
        // pixels must leave the background alone.
        EXPECT_EQ(At(*canvas, x - 1, y), background) << c.mode;
        EXPECT_EQ(At(*canvas, x + 5, y), background) << c.mode;
        EXPECT_EQ(At(*canvas, x, y - 1), background) << c.mode;
        EXPECT_EQ(At(*canvas, x, y + 7), background) << c.mode;
    }
}

TEST(CanvasText, PartialCoverageScalesAlphaOrEveryChannel) {
    const RGBA colour{200, 100, 50, 255};
    EXPECT_EQ(GlyphSourcePixel(colour, 128, CoverageForm::Straight), (RGBA{200, 100, 50, 128}));
    // Each channel is scaled by the coverage: 200 * 128 / 255 = 100. Add and subtract ignore the
    // source alpha, so coverage can only reach them through the colour; the straight form leaves
    // the colour and puts the coverage in alpha.
    EXPECT_EQ(GlyphSourcePixel(colour, 128, CoverageForm::Premultiplied), (RGBA{100, 50, 25, 128}));
    EXPECT_EQ(GlyphSourcePixel(colour, 0, CoverageForm::Premultiplied), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(CoverageFormOf(BM_ALPHA), CoverageForm::Straight);
    EXPECT_EQ(CoverageFormOf(BM_REPLACE), CoverageForm::Straight);
    EXPECT_EQ(CoverageFormOf(BM_ADD), CoverageForm::Premultiplied);
    EXPECT_EQ(CoverageFormOf(BM_SUBTRACT), CoverageForm::Premultiplied);
    EXPECT_EQ(CoverageFormOf(BM_MULTIPLY), CoverageForm::Premultiplied);
}

TEST(CanvasText, StaysInsideTheScissor) {
    std::vector<FontPtr> fonts;
    fonts.emplace_back(Font::createDefault(2));
    fonts.push_back(DejaVu(20));
    ASSERT_TRUE(fonts.back()) << "fonts-dejavu-core is not installed";
    // An ordinary rectangle, the whole canvas, a single column, and one whose corners are reversed
    // and so contains no pixel.
    const Rect scissors[] = {{10, 8, 40, 20}, {0, 0, 99, 49}, {50, 0, 50, 49}, {30, 30, 20, 20}};
    for (const FontPtr &font : fonts) {
        CanvasPtr full = MakeCanvas(100, 50, kBlack);
        // The reference is drawn without setting a scissor. Starting at -3,-2 makes the canvas's
        // own edge cut the text too.
        DrawCanvasText(*full, *font, -3, -2, "Clipped text", kWhite);
        for (const Rect &sc : scissors) {
            CanvasPtr c = MakeCanvas(100, 50, kBlack);
            ASSERT_TRUE(c->setScissor(sc));
            DrawCanvasText(*c, *font, -3, -2, "Clipped text", kWhite);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 100; ++x) {
                    const bool inside = x >= sc.x1 && x <= sc.x2 && y >= sc.y1 && y <= sc.y2;
                    // Inside the scissor the pixels must equal the unclipped drawing, so clipping
                    // may not shift a glyph. For the reversed rectangle nothing is inside and the
                    // canvas must stay black.
                    ASSERT_EQ(At(*c, x, y), inside ? At(*full, x, y) : kBlack) << x << "," << y;
                }
        }
    }
}

TEST(CanvasText, FarOffCoordinatesDrawNothingAndDoNotOverflow) {
    FontPtr font(Font::createDefault(1));
    CanvasPtr c = MakeCanvas(30, 30, kBlack);
    // The pen would pass INT32_MAX within the text. Below, the second line would pass it
    // downwards, at INT32_MAX - 5 + 12.
    DrawCanvasText(*c, *font, INT32_MAX - 3, 0, "WWWW", kWhite);
    DrawCanvasText(*c, *font, INT32_MIN, INT32_MIN, "WWWW\nWWWW", kWhite);
    DrawCanvasText(*c, *font, 0, INT32_MAX - 5, "W\nW\nW", kWhite);
    const Rect ink = InkBounds(*c, kBlack);
    // With no ink at all the bounds come back reversed, x1 greater than x2.
    EXPECT_GT(ink.x1, ink.x2);
}

// The glyphs of a font's cache for every code point it has below U+3000: far more, and far
// more bytes at a large size, than the cache holds.
int FloodCache(Font &font) {
    int provided = 0;
    // The glyph with the id kMaxCachedGlyphs stands for a missing character, so it isn't counted
    // as provided. The limit is checked after each real glyph, not just at the end.
    for (char32_t c = 0x21; c < 0x3000; ++c)
        if (font.glyph(c).id != Font::kMaxCachedGlyphs) {
            ++provided;
            EXPECT_LE(font.glyphCount(), Font::kMaxCachedGlyphs);
        }
    return provided;
}

TEST(GlyphCache, StaysBoundedAndTextStillDrawsAsFromAFreshFont) {
    FontPtr font = DejaVu(14);
    if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::string text = "Wrapped \xC3\x85ngstr\xC3\xB6m, AVA\nand a second line";
    CanvasPtr before = MakeCanvas(200, 60, kBlack);
    DrawCanvasText(*before, *font, 3, 3, text, kWhite);
    // More glyphs than the cache holds were provided, so some must have been evicted; only then
    // does the second drawing show that they are made again correctly.
    EXPECT_GT(FloodCache(*font), Font::kMaxCachedGlyphs);
    EXPECT_LE(font->glyphCount(), Font::kMaxCachedGlyphs);
    EXPECT_LE(font->cachedBytes(), Font::kMaxCachedBytes);
    CanvasPtr after = MakeCanvas(200, 60, kBlack);
    DrawCanvasText(*after, *font, 3, 3, text, kWhite);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(At(*after, x, y), At(*before, x, y)) << x << "," << y;
}

TEST(GlyphCache, LargeGlyphsAreBoundedByTheirBytes) {
    FontPtr font = DejaVu(500);
    if (!font) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    size_t most = 0;
    for (char32_t c = 0x41; c < 0x41 + 300; ++c) {
        font->glyph(c);
        // The peak is taken after each glyph, because a brief overshoot would be gone by the end.
        most = std::max(most, font->cachedBytes());
    }
    // Shows that the cache really filled up; otherwise the upper bound would hold trivially.
    EXPECT_GT(most, Font::kMaxCachedBytes / 2);
    EXPECT_LE(most, Font::kMaxCachedBytes);
    // An evicted glyph comes back as it was.
    FontPtr fresh = DejaVu(500);
    const Glyph &again = font->glyph(U'A');
    // 'A' was the first glyph asked for and so had serial 1. Any other serial means it was dropped
    // and made anew, which the comparison with a fresh font needs to mean anything.
    EXPECT_NE(again.serial, 1u) << "the first glyph was never evicted";
    const Glyph &first = fresh->glyph(U'A');
    EXPECT_EQ(again.coverage, first.coverage);
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.left, first.left);
    EXPECT_EQ(again.advance, first.advance);
}

} // namespace
} // namespace tovrak::text_test
