// With every file handle in use, loading a script says why it failed, and printing (which
// needs a handle for output.txt) is lost with one line in the log instead of silently.
function main() {
    print("before");
    local files = [];
    try {
        for (;;) files.append(File.Open("/data/game.nut"));
    } catch (e) {
        // no handle left
    }
    local required = "";
    try {
        RequireScript("/data/game");
    } catch (e) {
        required = e.slice(e.find("), in function ") + 15);
    }
    print("lost while no handle is free");
    foreach (f in files)
        f.close();
    files = null;
    print("opened " + (files == null ? "many" : "none") + " files");
    print("require: " + required);
    print("after");
}
