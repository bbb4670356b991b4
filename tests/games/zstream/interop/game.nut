// Data from an independent zlib (fixtures written by the test) and data for it to check.
function readAll(path) {
    local f = File.Open(path);
    f.seek(0, 2);
    local size = f.tell();
    f.seek(0, 0);
    local b = f.read(size);
    f.close();
    return b;
}

function writeAll(path, blob) {
    local f = File.Open(path, 1);
    f.write(blob);
    f.close();
}

function main() {
    local plain = readAll("/data/plain.bin");
    local packed = readAll("/data/plain.z");
    local z = ZStream();
    z.setBufferSize(65536);
    local back = z.decompress(packed);
    back.append(z.finish());
    print("zlib data reads back: " + (back.createString() == plain.createString()) + " " +
          back.getSize());

    local c = ZStream();
    local out = c.compress(plain);
    out.append(c.finish());
    writeAll("/data/out.z", out);
    print("compressed " + plain.getSize() + " bytes, header " + out[0]);

    local small = ZStream();
    local s = small.compress(Blob.FromString("hello, zlib"));
    s.append(small.finish());
    writeAll("/data/small.z", s);
    print("small written");
}
