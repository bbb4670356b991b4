// Compress then decompress in pieces, with and without out blobs, across direction changes.
function pattern(size, seed) {
    local b = Blob(size);
    local x = seed;
    for (local i = 0; i < size; ++i) {
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF;
        b[i] = (i % 7 == 0) ? (x >> 16) & 0xFF : (i / 13) & 0xFF;
    }
    return b;
}

function compressAll(z, pieces) {
    local out = Blob();
    foreach (p in pieces) out.append(z.compress(p));
    out.append(z.finish());
    return out;
}

function decompressAll(z, data, chunk) {
    local out = Blob();
    for (local at = 0; at < data.getSize(); at += chunk) {
        local n = data.getSize() - at < chunk ? data.getSize() - at : chunk;
        local piece = Blob(n);
        for (local i = 0; i < n; ++i) piece[i] = data[at + i];
        out.append(z.decompress(piece));
    }
    out.append(z.finish());
    return out;
}

function main() {
    foreach (size in [1, 10, 1000, 100000]) {
        local plain = pattern(size, size);
        local z = ZStream();
        local packed = compressAll(z, [plain]);
        local back = decompressAll(ZStream(), packed, packed.getSize());
        print(size + " bytes: " + (back.createString() == plain.createString()) +
              ", packed smaller: " + (size < 100 || packed.getSize() < size) + ", header " + packed[0]);
        // The same object is used again after finish.
        local again = compressAll(z, [plain]);
        print("  again: " + (again.createString() == packed.createString()));
    }

    // Pieces in, small windows, pieces out.
    local plain = pattern(50000, 3);
    local z = ZStream();
    z.setBufferSize(128);
    local pieces = [];
    for (local at = 0; at < 50000; at += 5000) {
        local piece = Blob(5000);
        for (local i = 0; i < 5000; ++i) piece[i] = plain[at + i];
        pieces.push(piece);
    }
    local packed = compressAll(z, pieces);
    local d = ZStream();
    d.setBufferSize(200);
    print("pieces: " + (decompressAll(d, packed, 333).createString() == plain.createString()));

    // out is emptied and refilled; the same instance comes back.
    local out = Blob(1000, 7);
    local c = ZStream();
    local r1 = c.compress(plain, out);
    local first = out.createString();
    local r2 = c.compress(Blob(10, 65), out);
    local second = out.createString();
    local tail = c.finish(out);
    print("same out: " + (r1 == out) + " " + (r2 == out) + " " + (tail == out));
    local joined = Blob.FromString(first + second) + out;
    print("outputs join: " + (decompressAll(ZStream(), joined, 4096).getSize() == 50010));

    // data and out the same blob.
    local self = Blob.FromString("compress me into myself, compress me into myself");
    local sz = ZStream();
    sz.compress(self, self);
    local packedSelf = self + sz.finish();
    print("in place: " + decompressAll(ZStream(), packedSelf, 1000).createString());

    // Input after the end of the compressed data is ignored.
    local withTail = packedSelf + Blob.FromString("trailing bytes");
    local tz = ZStream();
    print("trailing ignored: " + tz.decompress(withTail).createString() + " | " + tz.finish().getSize());

    // Decompressing in the middle of compressing starts a fresh decompression.
    local mix = ZStream();
    mix.compress(pattern(3000, 9));
    local mid = mix.decompress(packedSelf);
    print("switch: " + mid.createString() + " | " + mix.finish().getSize());
    try { mix.finish(); } catch (e) { print("after switch " + e); }

    // A single byte.
    local only = ZStream();
    local packedOne = only.compress(Blob(1, 0)) + only.finish();
    local one = decompressAll(ZStream(), packedOne, 100);
    print("one zero byte: " + one.getSize() + " " + one[0]);
}
