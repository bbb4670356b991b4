// Saving under a file-size limit of 16384 bytes (a full disk as the engine sees it) and saving
// in a loop while being killed. "limited" prints how every failed write is reported; "loop"
// rewrites /data/save.json the safe way until it is killed.
function outcome(f) {
    try {
        local r = f();
        return typeof r + " " + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function text(size) {
    local s = "";
    while (s.len() < size)
        s += "0123456789abcdef";
    return s.slice(0, size);
}

function readAll(path) {
    local f = File.Open(path);
    local s = f.readString(GetFileSize(path));
    f.close();
    return s;
}

function save(path, content) {
    local temporary = path + ".tmp";
    local f = File.Open(temporary, File.OUT);
    f.writeString(content);
    f.close();
    RenameFile(temporary, path, true);
}

// A file of 15000 bytes, opened for appending: the next 1384 bytes fit, no more.
function nearlyFull(path) {
    local f = File.Open(path, File.OUT);
    f.writeString(text(15000));
    f.close();
    return File.Open(path, File.APPEND);
}

function limited() {
    local f = null;
    local cases = [
        ["small write then close", function() {
            f = File.Open("/data/a.bin", File.OUT);
            f.writeString(text(1000));
            f.close();
        }],
        ["buffered past the limit, close", function() {
            f = nearlyFull("/data/b.bin");
            f.writeString(text(2000));
            f.close();
        }],
        ["closed anyway", @() f.isOpen()],
        ["buffered past the limit, flush", function() {
            f = nearlyFull("/data/c.bin");
            f.writeString(text(2000));
            return f.flush();
        }],
        ["write after a failed write", @() f.writeString("x")],
        ["flush again", @() f.flush()],
        ["close after a failed write", @() f.close()],
        ["large write", function() {
            f = File.Open("/data/d.bin", File.OUT);
            f.writeString(text(70000));
        }],
        ["blob write past the limit", function() {
            f = File.Open("/data/e.bin", File.OUT);
            f.write(Blob(20000)); // the last bytes may only be buffered here
            f.close();
        }],
        ["dump past the limit", function() {
            f = nearlyFull("/data/f.bin");
            DumpObject(f, text(3000));
        }],
        ["dump within the limit", function() {
            f = File.Open("/data/g.bin", File.OUT);
            DumpObject(f, text(100));
            f.close();
            return LoadObject(File.Open("/data/g.bin")).len();
        }],
        ["close a read file", @() File.Open("/data/save.json").close()],
        ["close twice", function() {
            f = File.Open("/data/h.bin", File.OUT);
            f.close();
            f.close();
        }],
        ["blob close", @() Blob(4).close()],
        ["save that does not fit", @() save("/data/save.json", text(20000))],
        ["old save kept", @() readAll("/data/save.json")],
        ["save that fits", @() save("/data/save.json", "{\"best\":2}")],
        ["new save", @() readAll("/data/save.json")],
        ["temporary gone", @() FileExists("/data/save.json.tmp")],
        ["rename onto a file", @() RenameFile("/data/a.bin", "/data/save.json")],
        ["rename onto a file, replace false", @() RenameFile("/data/a.bin", "/data/save.json", false)],
        ["rename onto a folder, replace", @() RenameFile("/data/a.bin", "/data/folder", true)],
        ["rename a folder onto a file, replace", @() RenameFile("/data/folder", "/data/a.bin", true)],
        ["rename replace, not a bool", @() RenameFile("/data/a.bin", "/data/x.bin", 3)],
        ["rename, four arguments", @() RenameFile("/data/a.bin", "/data/x.bin", true, 1)],
        ["rename replace onto nothing", @() RenameFile("/data/a.bin", "/data/x.bin", true)],
        ["moved", @() FileExists("/data/x.bin") + " " + FileExists("/data/a.bin")],
    ];
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
}

function loop() {
    for (local i = JSONParse(readAll("/data/save.json")).count + 1;; ++i)
        save("/data/save.json", "{\"count\":" + i + ",\"padding\":\"" + text(1500) + "\"}");
}

function main(mode) {
    if (mode == "limited") limited();
    else loop();
}
