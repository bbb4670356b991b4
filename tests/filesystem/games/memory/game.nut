// Run under an address-space limit: every way of running out of memory is an error the script
// can catch, and the game goes on once the memory is given back.
function outcome(f) {
    try {
        f();
        return "no error";
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

// 27 bytes: an instance record of class Texture claiming 16000 x 16000 pixels, and no pixels
function textureRecord() {
    local b = Blob();
    foreach (word in [0xD89BF8B4, 401, 7]) b.writeNumber('i', word);
    b.writeString("Texture");
    b.writeNumber('i', 16000);
    b.writeNumber('i', 16000);
    b.seek(0);
    return b;
}

local cases = [
    ["blobs", function() { local keep = []; for (;;) keep.append(Blob(1 << 24)); }],
    ["blob resize", function() { local keep = []; for (;;) { local b = Blob(); b.resize(1 << 24); keep.append(b); } }],
    ["blob past the limit", @() Blob((1 << 30) + 1)],
    ["table", function() { local t = {}; for (local i = 0;; ++i) t[i] <- i; }],
    ["array", function() { local a = []; for (local i = 0;; ++i) a.append(i); }],
    ["closures", function() { local keep = []; for (;;) keep.append(function() { return 1; }); }],
    ["strings", function() { local keep = [], s = "x"; for (;;) { s += s; keep.append(s); } }],
    ["textures", function() { local keep = []; for (;;) keep.append(Texture(2048, 2048)); }],
    ["texture record", @() LoadObject(textureRecord())],
    ["texture load", function() { local b = textureRecord(); b.seek(19); Texture._load(b); }],
];

function main() {
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
    print("still running");
}
