/*
 * Turns a GifFile description into the bytes of a GIF. encodeGifFile writes the header, the screen
 * descriptor, the tables and the extensions in file order, then takes each frame's indices in
 * storage order through lzwEncode and cuts the code stream up with subBlocks. Values are not
 * checked against each other, so a test can ask for an index past its table or a frame larger than
 * the screen.
 */
#include "gif_writer.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tovrak::test {
namespace {

void put16(Bytes &b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// The table's size field: 2^(n+1) entries hold the given count.
int tableBits(size_t count) {
    // Three colours give n = 1, so 4 entries. The field has three bits, hence the stop at 7: a
    // table of more than 256 colours is cut to 256.
    int n = 0;
    while ((size_t(2) << n) < count && n < 7)
        ++n;
    return n;
}

void putTable(Bytes &b, const std::vector<RGBA> &table) {
    const size_t entries = size_t(2) << tableBits(table.size());
    for (size_t i = 0; i < entries; ++i) {
        // A reader takes as many entries as the size field declares, so the gap up to the power of
        // two is filled with opaque black.
        const RGBA p = i < table.size() ? table[i] : RGBA{0, 0, 0, 255};
        b.insert(b.end(), {p.red, p.green, p.blue});
    }
}

// Packs codes lowest bit first: 4 and then 1 at 3 bits each give 0b001100. Fewer than 8 bits stay
// in acc between calls, so a 12-bit code fits easily. Codes are not masked and must fit their
// size.
struct BitWriter {
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    void put(int code, int size) {
        acc |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    Bytes finish() {
        if (bits > 0) out.push_back(uint8_t(acc));
        return out;
    }
};

// Rows in the order an interlaced image stores them: a height of 5 gives rows 0, 4, 2, 1, 3. The
// indices must hold width * height values.
std::vector<uint8_t> interlacedOrder(const GifFrame &f) {
    std::vector<uint8_t> rows;
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < f.height; y += step[pass])
            rows.insert(rows.end(), f.indices.begin() + long(y) * f.width,
                        f.indices.begin() + long(y + 1) * f.width);
    return rows;
}

} // namespace

Bytes lzwEncode(const std::vector<uint8_t> &indices, int minCodeSize, bool clearAtFull) {
    // A minimum size of 2 makes 4 the clear code, 5 the end code and 6 the first free entry, with
    // codes starting at 3 bits. Indices must stay below the clear code.
    const int clear = 1 << minCodeSize, end = clear + 1;
    BitWriter w;
    std::map<std::pair<int, int>, int> table;
    // The decoder adds an entry for every code but the first after a clear, one step behind
    // the coder, and widens its codes once its next entry no longer fits: mirror that.
    int next = end + 1, size = minCodeSize + 1, decoderNext = end + 1;
    bool first = true;
    auto emit = [&](int code) {
        // The code goes out at the old width before any change, which holds for a clear code too.
        w.put(code, size);
        if (code == clear) {
            size = minCodeSize + 1;
            decoderNext = end + 1;
            first = true;
            return;
        }
        // With a minimum size of 2, the second and third codes after a clear take decoderNext from
        // 6 to 7 and 8, so the fourth code is the first of 4 bits.
        if (!first && decoderNext < 4096 && ++decoderNext >= (1 << size) && size < 12) ++size;
        first = false;
    };
    emit(clear);
    int prefix = -1;
    for (uint8_t v : indices) {
        if (prefix < 0) {
            prefix = v;
            continue;
        }
        auto it = table.find({prefix, v});
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        emit(prefix);
        if (next < 4096) {
            table[{prefix, v}] = next++;
        } else if (clearAtFull) {
            // The clear follows the code just written, and v is not yet covered by any code, so it
            // begins the first string of the new table.
            emit(clear);
            table.clear();
            next = end + 1;
        }
        prefix = v;
    }
    // Empty input leaves prefix at -1, and the stream is then just a clear and an end code.
    if (prefix >= 0) emit(prefix);
    emit(end);
    return w.finish();
}

Bytes subBlocks(const Bytes &data) {
    Bytes b;
    for (size_t i = 0; i < data.size(); i += 255) {
        // 300 bytes become blocks of 255 and 45; no data at all gives only the closing zero.
        const size_t n = std::min<size_t>(255, data.size() - i);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    b.push_back(0);
    return b;
}

Bytes encodeGifFile(const GifFile &file) {
    Bytes b{'G', 'I', 'F', '8', uint8_t(file.gif87 ? '7' : '9'), 'a'};
    put16(b, file.width);
    put16(b, file.height);
    // The top bit announces a global table and the low three bits carry its size, so 4 colours
    // give 0xF1.
    b.push_back(file.globalTable.empty() ? 0x70
                                         : uint8_t(0xF0 | tableBits(file.globalTable.size())));
    b.push_back(uint8_t(file.background));
    b.push_back(0);
    if (!file.globalTable.empty()) putTable(b, file.globalTable);
    if (file.application) {
        const char *app = "NETSCAPE2.0";
        b.insert(b.end(), {0x21, 0xFF, 11});
        b.insert(b.end(), app, app + 11);
        b.insert(b.end(), {3, 1, 0, 0, 0});
    }
    if (file.comment) {
        const char *text = "made by a test";
        b.insert(b.end(), {0x21, 0xFE, 14});
        b.insert(b.end(), text, text + 14);
        b.push_back(0);
    }
    for (const GifFrame &f : file.frames) {
        // A transparent index alone is enough to bring in the extension. Disposal 2 with
        // transparency packs to 2 << 2 | 1 = 9.
        if (f.control || f.transparent >= 0) {
            b.insert(b.end(),
                     {0x21, 0xF9, 4, uint8_t(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)), 10, 0,
                      uint8_t(f.transparent >= 0 ? f.transparent : 0), 0});
        }
        b.push_back(0x2C);
        put16(b, f.left);
        put16(b, f.top);
        put16(b, f.width);
        put16(b, f.height);
        uint8_t flags = f.interlaced ? 0x40 : 0;
        if (!f.localTable.empty()) flags |= uint8_t(0x80 | tableBits(f.localTable.size()));
        b.push_back(flags);
        if (!f.localTable.empty()) putTable(b, f.localTable);
        int minCode = f.minCodeSize;
        if (minCode == 0) {
            // The size follows the largest index used, not the table: a top index of 3 gives 2,
            // and 4 gives 3.
            const int top =
                f.indices.empty() ? 0 : *std::max_element(f.indices.begin(), f.indices.end());
            minCode = 2;
            while ((1 << minCode) <= top)
                ++minCode;
        }
        b.push_back(uint8_t(minCode));
        const Bytes data =
            lzwEncode(f.interlaced ? interlacedOrder(f) : f.indices, minCode, f.clearAtFull);
        const Bytes blocks = subBlocks(data);
        b.insert(b.end(), blocks.begin(), blocks.end());
    }
    if (file.trailer) b.push_back(0x3B);
    return b;
}

} // namespace tovrak::test
