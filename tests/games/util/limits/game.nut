// Engine limits at their value and one past it. Each case prints its name and "ok" or the error
// after the script position.
function outcome(f) {
    try {
        local r = f();
        return r == null ? "ok" : "" + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function nestedArray(depth) {
    local value = 0;
    for (local i = 0; i < depth; ++i) value = [value];
    return value;
}
function repeat(s, n) {
    local parts = array(n, s);
    local r = "";
    foreach (p in parts) r += p;
    return r;
}
function dumpAndLoad(value) {
    local b = Blob();
    DumpObject(b, value);
    b.seek(0);
    LoadObject(b);
}
// The largest texture side is the context's own (a power of two); probing finds it.
function largestTexture() {
    local size = 1024;
    while (size < (1 << 20)) {
        try { Texture(size * 2, 1); } catch (e) { break; }
        size *= 2;
    }
    return size;
}
// A BMP header over no pixel data: the declared size alone decides whether it is read further.
function bmpHeader(width, height) {
    local b = Blob(64, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[14] = 40;
    for (local i = 0; i < 4; ++i) {
        b[18 + i] = (width >> (8 * i)) & 0xFF;
        b[22 + i] = (height >> (8 * i)) & 0xFF;
    }
    b[26] = 1;
    b[28] = 32;
    return b;
}

function main() {
    local largest = largestTexture();
    local cases = [
        // A serialized value nests 256 deep at most, the innermost value counting as one level.
        ["dump 255 arrays deep", @() dumpAndLoad(nestedArray(255))],
        ["dump 256 arrays deep", @() dumpAndLoad(nestedArray(256))],
        ["json write 10000 arrays deep", @() JSONStringify(nestedArray(10000)).len()],
        ["json write 10001 arrays deep", @() JSONStringify(nestedArray(10001)).len()],
        ["json read 10000 arrays deep", @() typeof JSONParse(repeat("[", 10000) + repeat("]", 10000))],
        ["json read 10001 arrays deep", @() typeof JSONParse(repeat("[", 10001) + repeat("]", 10001))],
        ["blob 2^30 + 1", @() Blob(1073741825)],
        ["blob resize 2^30 + 1", @() Blob().resize(1073741825)],
        ["blob reserve 2^30 + 1", @() Blob().reserve(1073741825)],
        ["canvas 32768 x 32768", @() Canvas(32768, 32768)],
        ["canvas width 2^31 - 1", @() Canvas(2147483647, 1)],
        ["image file 8193 x 8192", @() Canvas.FromStream(bmpHeader(8193, 8192))],
        ["texture at the largest side", @() Texture(largest, 1).width == largest],
        ["texture one past it", @() Texture(largest + 1, 1)],
        ["texture height one past it", @() Texture(1, largest + 1)],
    ];
    foreach (c in cases) print(c[0] + ": " + outcome(c[1]));
    print("still running");
}
