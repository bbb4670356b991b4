// The tables FreeType needs to open an outline font with a Unicode character map: head, hhea,
// maxp, hmtx, cmap (format 4), loca (short offsets) and glyf.
#include "tiny_font.h"

#include <string>
#include <utility>

namespace tovrak::text_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian, keeping the low 16 bits, so negative values come out in two's complement: -200
// becomes FF 38.
void U16(Bytes &b, int v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void U32(Bytes &b, uint32_t v) {
    U16(b, int(v >> 16));
    U16(b, int(v & 0xFFFF));
}

// One closed contour of on-curve points, coordinates in font units.
Bytes SimpleGlyph(const std::vector<std::pair<int, int>> &points) {
    Bytes g;
    int xMin = 1 << 20, yMin = 1 << 20, xMax = -(1 << 20), yMax = -(1 << 20);
    for (auto [x, y] : points) {
        xMin = std::min(xMin, x), xMax = std::max(xMax, x);
        yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    }
    U16(g, 1); // contours
    U16(g, xMin), U16(g, yMin), U16(g, xMax), U16(g, yMax);
    U16(g, int(points.size()) - 1); // last point of the contour
    U16(g, 0);                      // no instructions
    for (size_t i = 0; i < points.size(); ++i)
        g.push_back(0x01); // on curve, 16-bit deltas
    // Points are stored as differences from the one before, all x first and then all y, so last
    // starts again at 0 between them. The x values 100, 100, 500, 500 become 100, 0, 400, 0.
    int last = 0;
    for (auto [x, y] : points)
        U16(g, x - last), last = x;
    last = 0;
    for (auto [x, y] : points)
        U16(g, y - last), last = y;
    // Short loca offsets count in units of two bytes, so a glyph has to end on an even length.
    if (g.size() % 2) g.push_back(0);
    return g;
}

uint32_t Checksum(const Bytes &t) {
    uint32_t sum = 0;
    // Sums big-endian 32-bit words modulo 2^32; a table that ends inside a word is read as if
    // padded with zeros.
    for (size_t i = 0; i < t.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < t.size() ? t[i + k] : 0);
        sum += word;
    }
    return sum;
}

} // namespace

// Glyph 0 is empty, 1 is a rectangle for 'A' and 2 a triangle for 'B'. Tests rely on these sizes
// and on the glyph order.
Bytes TinyTrueTypeFont() {
    const std::vector<Bytes> glyphs = {
        {},
        SimpleGlyph({{100, 0}, {100, 700}, {500, 700}, {500, 0}}),
        SimpleGlyph({{50, 0}, {300, 700}, {550, 0}}),
    };
    const int count = int(glyphs.size());

    Bytes head;
    U32(head, 0x00010000), U32(head, 0x00010000), U32(head, 0), U32(head, 0x5F0F3CF5);
    // 1000 units to the em, the scale of every coordinate and metric here.
    U16(head, 0x000B), U16(head, 1000);
    for (int i = 0; i < 4; ++i)
        U32(head, 0); // created, modified
    U16(head, 0), U16(head, 0), U16(head, 600), U16(head, 700);
    // The fourth value, 0, announces short loca offsets and must match how loca is written below.
    U16(head, 0), U16(head, 8), U16(head, 2), U16(head, 0), U16(head, 0);

    Bytes hhea;
    U32(hhea, 0x00010000), U16(hhea, 800), U16(hhea, 0x10000 - 200), U16(hhea, 0);
    U16(hhea, 600), U16(hhea, 0), U16(hhea, 0), U16(hhea, 600);
    U16(hhea, 1), U16(hhea, 0), U16(hhea, 0);
    for (int i = 0; i < 4; ++i)
        U16(hhea, 0);
    // As many metrics as glyphs, so hmtx needs a full pair of advance and bearing for each.
    U16(hhea, 0), U16(hhea, count);

    Bytes maxp;
    U32(maxp, 0x00010000), U16(maxp, count), U16(maxp, 4), U16(maxp, 1), U16(maxp, 0);
    U16(maxp, 0), U16(maxp, 2);
    for (int i = 0; i < 8; ++i)
        U16(maxp, 0);

    Bytes hmtx;
    for (int i = 0; i < count; ++i)
        U16(hmtx, 600), U16(hmtx, i == 0 ? 0 : 50);

    // Segments 'A'-'B' -> glyphs 1-2 and the closing 0xFFFF.
    Bytes cmap;
    U16(cmap, 0), U16(cmap, 1), U16(cmap, 3), U16(cmap, 1), U32(cmap, 12);
    U16(cmap, 4), U16(cmap, 32), U16(cmap, 0);
    U16(cmap, 4), U16(cmap, 4), U16(cmap, 1), U16(cmap, 0); // 2 segments
    U16(cmap, 'B'), U16(cmap, 0xFFFF), U16(cmap, 0);
    U16(cmap, 'A'), U16(cmap, 0xFFFF);
    // The delta is added to the character modulo 65536: 1 - 65 is stored as 0xFFC0, which takes
    // 'A' to 1 and 'B' to 2. In the closing segment 0xFFFF + 1 gives glyph 0.
    U16(cmap, (1 - 'A') & 0xFFFF), U16(cmap, 1);
    U16(cmap, 0), U16(cmap, 0);

    Bytes glyf, loca;
    for (const Bytes &g : glyphs) {
        // A glyph's length is the gap to the next entry, so the empty glyph 0 shows as two equal
        // offsets and one more entry is needed after the last: 0, 0, 17, 32.
        U16(loca, int(glyf.size() / 2));
        glyf.insert(glyf.end(), g.begin(), g.end());
    }
    U16(loca, int(glyf.size() / 2));

    const std::vector<std::pair<std::string, Bytes>> tables = {
        {"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
        {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp},
    };
    Bytes font;
    const int n = int(tables.size());
    // The search fields depend on the table count: for 7 tables the largest power of two is 4,
    // giving 4 * 16 = 64, its logarithm 2, and the rest 48. They need changing if the count leaves
    // 4 to 7.
    U32(font, 0x00010000), U16(font, n), U16(font, 64), U16(font, 2), U16(font, n * 16 - 64);
    uint32_t offset = 12 + 16 * uint32_t(n);
    for (const auto &[tag, data] : tables) {
        font.insert(font.end(), tag.begin(), tag.end());
        U32(font, Checksum(data)), U32(font, offset), U32(font, uint32_t(data.size()));
        // Rounds up to a multiple of 4 and must agree with the padding written below, which works
        // because the data starts at 124. The recorded length stays unpadded.
        offset += (uint32_t(data.size()) + 3) & ~3u;
    }
    for (const auto &[tag, data] : tables) {
        font.insert(font.end(), data.begin(), data.end());
        while (font.size() % 4)
            font.push_back(0);
    }
    return font;
}

} // namespace tovrak::text_test
