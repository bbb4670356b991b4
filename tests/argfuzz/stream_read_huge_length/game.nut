// A length far past the end of a short stream fails at the end, without room made for all of
// it first; lengths that span several steps of the growing read come back whole.
function attempt(label, f) {
    try {
        print(label + ": " + f());
    } catch (e) {
        print(label + ": " + e);
    }
}

function main() {
    local short = Blob.FromString("thirteen byte");
    attempt("readString past the end", @() short.readString(2147483646));
    short.seek(0);
    attempt("read past the end", @() short.read(1073741824));
    short.seek(0);
    attempt("read past the blob limit", @() short.read(2147483647));
    short.seek(0);
    attempt("whole short", @() short.readString(13));

    local big = Blob(300000);
    for (local i = 0; i < big.size; ++i)
        big[i] = (i * 7) & 255;
    local file = File.Open("/data/big.bin", File.OUT);
    file.write(big);
    file.close();
    file = File.Open("/data/big.bin");
    local back = file.read(300000);
    local same = back.size == big.size;
    for (local i = 0; same && i < big.size; ++i)
        same = back[i] == big[i];
    print("read back whole: " + same);
    file.seek(0);
    local text = file.readString(300000);
    print("readString back: " + text.len() + " " + (text[299999] == big[299999]));
    file.seek(1);
    attempt("file readString past the end", @() file.readString(300000));
}
