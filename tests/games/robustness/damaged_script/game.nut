// A damaged compiled script says what was wrong with it, and a missing or refused script never
// shows the text of an earlier, unrelated error.
function outcome(f) {
    try {
        f();
        return "no error";
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function writeBlob(path, blob) {
    local f = File.Open(path, File.OUT);
    f.write(blob);
    f.close();
}

function main() {
    local whole = Blob();
    DumpObject(whole, function() { print("compiled ran"); });
    whole.seek(0);
    writeBlob("/data/whole.nutc", whole);
    writeBlob("/data/cut.nutc", whole.read(whole.getSize() / 2));
    local table = Blob();
    DumpObject(table, { a = 1 });
    writeBlob("/data/table.nutc", table);

    print("whole: " + outcome(@() RequireScript("/data/whole")));
    print("cut: " + outcome(@() RequireScript("/data/cut")));
    print("cut evaluated: " + outcome(@() EvaluateScript("/data/cut.nutc")));
    print("table: " + outcome(@() EvaluateScript("/data/table.nutc")));
    // a compile error first, then failures that have nothing to do with it
    print("syntax: " + outcome(@() CompileString("local x = ;", "broken")));
    print("missing: " + outcome(@() RequireScript("/data/missing")));
    print("refused: " + outcome(@() EvaluateScript("/nowhere/lib.nut")));
    print("folder: " + outcome(@() EvaluateScript("/data/folder")));
}
