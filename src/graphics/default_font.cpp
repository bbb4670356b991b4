// Parser of the built-in font's glyph rows and composer of its accented letters.
#include "graphics/default_font.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace tovrak::default_font {

namespace {

bool IsRow(const std::string &line) {
    // An empty line is not a row, so a blank or comment-only line ends a bitmap.
    return !line.empty() && line.find_first_not_of("#.") == std::string::npos;
}

std::string WithoutComment(const std::string &line) {
    // Without a ';', find gives npos and substr keeps the whole line. The trimming below matters
    // because one trailing space or carriage return would stop a line from passing IsRow.
    std::string text = line.substr(0, line.find(';'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Reads the rows that follow a header into bitmap; false when their widths differ.
bool ReadRows(const std::vector<std::string> &lines, size_t &at, Bitmap &bitmap) {
    // Stops at the first line that is not a row and leaves at on it, so the caller reads that line
    // as the next header.
    while (at < lines.size() && IsRow(lines[at])) {
        const std::string &row = lines[at++];
        if (bitmap.height == 0) bitmap.width = int(row.size());
        if (int(row.size()) != bitmap.width) return false;
        for (char c : row)
            bitmap.ink.push_back(c == '#');
        ++bitmap.height;
    }
    // A header with no rows under it fails too, so a bitmap that was read has a height of at least
    // 1.
    return bitmap.height > 0;
}

// The mark over (or under) the base, both centred on the wider of the two.
Bitmap Compose(const Bitmap &base, const Bitmap &mark, int markTop) {
    Bitmap out;
    out.width = std::max(base.width, mark.width);
    // Rows count downwards. A base with top 3 and height 7 under a mark with top 0 and height 2
    // gives top 0, bottom 10 and height 10.
    out.top = std::min(base.top, markTop);
    const int bottom = std::max(base.top + base.height, markTop + mark.height);
    out.height = bottom - out.top;
    out.ink.assign(size_t(out.width) * out.height, 0);
    // Copies ink only, so blank pixels of the mark never erase the base where the two overlap.
    auto paint = [&](const Bitmap &b, int top) {
        const int left = (out.width - b.width) / 2;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.ink[size_t(y) * b.width + x])
                    out.ink[size_t(top - out.top + y) * out.width + left + x] = 1;
    };
    paint(base, base.top);
    paint(mark, markTop);
    return out;
}

} // namespace

// Works in two passes: glyphs, marks and the box are read first, then the compositions are built
// from them. On failure, table keeps whatever was added before the error.
bool ParseGlyphData(const char *text, Table &table, std::string &error) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(WithoutComment(line));
    std::map<std::string, Bitmap> marks;
    struct Pending {
        char32_t code, base;
        std::string mark;
        int row;
        size_t line;
    };
    // Held back until all lines are read, so a composition may name a base or mark defined further
    // down.
    std::vector<Pending> compositions;

    size_t at = 0;
    while (at < lines.size()) {
        const size_t headerLine = at;
        std::istringstream header(lines[at++]);
        std::string first;
        if (!(header >> first)) continue;
        auto fail = [&](const char *what) {
            // lines keeps one entry per input line, blank ones included, so the index plus one is
            // the line number in the text.
            error = std::string(what) + " at line " + std::to_string(headerLine + 1);
            return false;
        };
        Bitmap bitmap;
        if (first == "mark") {
            std::string name;
            if (!(header >> name) || !ReadRows(lines, at, bitmap)) return fail("bad mark");
            marks[name] = bitmap;
            continue;
        }
        if (first == "box") {
            if (!(header >> bitmap.top) || !ReadRows(lines, at, bitmap)) return fail("bad box");
            table.box = bitmap;
            continue;
        }
        char *end = nullptr;
        const char32_t code = char32_t(std::strtoul(first.c_str(), &end, 16));
        // Text left over after the hex digits means the header is no code point: "41" gives 0x41,
        // "4x" fails.
        if (*end != '\0') return fail("bad code point");
        std::string second;
        if (!(header >> second)) return fail("missing row");
        if (second == "=") {
            std::string base, mark;
            int row = 0;
            if (!(header >> base >> mark >> row)) return fail("bad composition");
            compositions.push_back(
                {code, char32_t(std::strtoul(base.c_str(), nullptr, 16)), mark, row, headerLine});
            continue;
        }
        bitmap.top = std::atoi(second.c_str());
        if (!ReadRows(lines, at, bitmap)) return fail("bad rows");
        if (!table.glyphs.emplace(code, bitmap).second) return fail("duplicate glyph");
    }
    // Runs in data order, so a composed glyph can be the base of a later composition but not of an
    // earlier one.
    for (const Pending &p : compositions) {
        auto base = table.glyphs.find(p.base);
        auto mark = marks.find(p.mark);
        if (base == table.glyphs.end() || mark == marks.end()) {
            error = "unknown base or mark at line " + std::to_string(p.line + 1);
            return false;
        }
        table.glyphs[p.code] = Compose(base->second, mark->second, p.row);
    }
    // ReadRows never accepts an empty bitmap, so height 0 here means that no box was read.
    if (table.box.height == 0) {
        error = "no box";
        return false;
    }
    return true;
}

const Table &GetTable() {
    // The static is initialised on the first call only; later calls return the same table.
    static const Table table = [] {
        Table t;
        std::string error;
        if (!ParseGlyphData(kGlyphData, t, error)) std::abort();
        return t;
    }();
    return table;
}

} // namespace tovrak::default_font
