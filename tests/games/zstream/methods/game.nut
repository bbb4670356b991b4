// The ZStream class: buffer size, type and text, and every argument and state message.
function attempt(label, f) {
    try {
        print(label + " -> " + f());
    } catch (e) {
        print(label + " !! " + e);
    }
}

function bytes(blob) {
    local text = "";
    for (local i = 0; i < blob.getSize(); ++i) text += (i ? " " : "") + blob[i];
    return text;
}

function main() {
    local z = ZStream();
    attempt("typeof", function() { return typeof z; });
    local text = z.tostring();
    attempt("tostring", function() {
        return text.slice(0, 20) + "..." + text.slice(text.len() - 1) + " length " + text.len();
    });
    attempt("buffer size", function() { return z.getBufferSize(); });
    attempt("set 100", function() { z.setBufferSize(100); return z.getBufferSize(); });
    attempt("set 127", function() { z.setBufferSize(127); return z.getBufferSize(); });
    attempt("set 128", function() { z.setBufferSize(128); return z.getBufferSize(); });
    attempt("set 4096", function() { z.setBufferSize(4096); return z.getBufferSize(); });
    attempt("set 1", function() { z.setBufferSize(1); return z.getBufferSize(); });
    attempt("set 0", function() { return z.setBufferSize(0); });
    attempt("set -5", function() { return z.setBufferSize(-5); });
    attempt("set huge", function() { return z.setBufferSize(2147483647); });
    attempt("set float", function() { z.setBufferSize(256.9); return z.getBufferSize(); });
    attempt("set string", function() { return z.setBufferSize("big"); });
    attempt("set no argument", function() { return z.setBufferSize(); });
    attempt("set two arguments", function() { return z.setBufferSize(128, 1); });

    attempt("finish before start", function() { return ZStream().finish(); });
    attempt("compress nothing", function() { return z.compress(); });
    attempt("compress 5", function() { return z.compress(5); });
    attempt("compress empty", function() { return z.compress(Blob()); });
    attempt("compress out 5", function() { return z.compress(Blob(3), 5); });
    attempt("compress out null", function() { return z.compress(Blob(3), null); });
    attempt("decompress nothing", function() { return z.decompress(); });
    attempt("decompress string", function() { return z.decompress("x"); });
    attempt("decompress empty", function() { return z.decompress(Blob()); });
    attempt("decompress out 5", function() { return z.decompress(Blob(3), 5); });
    attempt("finish out 5", function() { return z.finish(5); });
    attempt("finish file", function() { return z.finish(File.Open("/data/game.nut")); });

    local plain = Blob.FromString("0123456789");
    local head = ZStream();
    local first = head.compress(plain, Blob(7), "ignored");
    attempt("first output", function() { return typeof first + " size " + first.getSize(); });
    local rest = head.finish(Blob(), 1, 2);
    local whole = first + rest;
    attempt("starts", function() { return whole[0] == 0x78 ? "0x78" : whole[0]; });
    attempt("second finish", function() { return head.finish(); });
    local back = ZStream();
    local out = back.decompress(whole);
    attempt("back", function() { return out.createString() + " + " + back.finish().getSize(); });

    attempt("garbage", function() { return ZStream().decompress(Blob.FromString("not zlib data!")); });
    attempt("broken deflate data", function() {
        local bad = whole + Blob(0);
        bad[5] = bad[5] ^ 0xFF; // the deflate data breaks, the header still reads
        local zz = ZStream();
        return bytes(zz.decompress(bad));
    });

    // Methods on objects that are not ZStreams.
    attempt("method on a blob", function() { return ZStream.getBufferSize.call(Blob()); });
    attempt("compress on a table", function() { return ZStream.compress.call({}, plain); });
    attempt("finish on null", function() { return ZStream.finish.call(null); });
    local bare = ZStream.instance();
    attempt("bare instance", function() { return bare.getBufferSize(); });
    attempt("bare typeof", function() { return typeof bare; });
}
