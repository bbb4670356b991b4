// Each case prints its name, then the result's type and value or the error after the position.
function outcome(f) {
    try {
        local r = f();
        return typeof r + " " + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

function sorted(list) {
    list.sort();
    local text = "";
    foreach (name in list)
        text += "[" + name + "]";
    return text;
}

local cases = [
    ["exists data", @() FileExists("/data")],
    ["exists file", @() FileExists("/data/text.txt")],
    ["exists nowhere", @() FileExists("/nowhere/x")],
    ["exists escape", @() FileExists("/data/../data/text.txt")],
    ["exists int", @() FileExists(1)],
    ["exists none", @() FileExists()],
    ["isfile file", @() IsFile("/data/text.txt")],
    ["isfile dir", @() IsFile("/data/folder")],
    ["isdir dir", @() IsDirectory("/data/folder")],
    ["isdir file", @() IsDirectory("/data/text.txt")],
    ["isdir two", @() IsDirectory("/data", "/data")],
    ["size", @() GetFileSize("/data/folder/b.txt")],
    ["size dir", @() GetFileSize("/data/folder")],
    ["size missing", @() GetFileSize("/data/missing")],
    ["size null", @() GetFileSize(null)],
    ["modtime", @() GetFileModTime("/data/text.txt") > 1500000000],
    ["modtime missing", @() GetFileModTime("/data/missing")],
    ["modtime float", @() GetFileModTime(1.5)],
    ["mkdir", @() CreateDirectory("/data/made")],
    ["mkdir made", @() IsDirectory("/data/made")],
    ["mkdir again", @() CreateDirectory("/data/made")],
    ["mkdir deep", @() CreateDirectory("/data/no/such/parent")],
    ["mkdir refused", @() CreateDirectory("/elsewhere/x")],
    ["mkdir int", @() CreateDirectory(5)],
    ["list", @() sorted(EnumerateFiles("/data/folder"))],
    ["list empty", @() EnumerateFiles("/data/made").len()],
    ["list file", @() EnumerateFiles("/data/text.txt")],
    ["list missing", @() EnumerateFiles("/data/missing")],
    ["list refused", @() EnumerateFiles("/x")],
    ["list none", @() EnumerateFiles()],
    ["rename", @() RenameFile("/data/folder/a.txt", "/data/made/c.txt")],
    ["renamed", @() sorted(EnumerateFiles("/data/made")) + " " + FileExists("/data/folder/a.txt")],
    ["rename onto existing", @() RenameFile("/data/made/c.txt", "/data/folder/b.txt")],
    ["rename missing", @() RenameFile("/data/missing", "/data/other")],
    ["rename refused", @() RenameFile("/data/made/c.txt", "/nowhere/c.txt")],
    ["rename one", @() RenameFile("/data/made/c.txt")],
    ["rename int to", @() RenameFile("/data/made/c.txt", 3)],
    ["remove full dir", @() RemoveFile("/data/made")],
    ["remove file", @() RemoveFile("/data/made/c.txt")],
    ["remove dir", @() RemoveFile("/data/made")],
    ["removed", @() FileExists("/data/made")],
    ["remove nothing", @() RemoveFile("/data/nothing")],
    ["remove refused", @() RemoveFile("/nowhere")],
    ["remove bool", @() RemoveFile(true)],
    ["list data", @() sorted(EnumerateFiles("/data"))],
];

function main() {
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
}
