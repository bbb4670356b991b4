// A game folder from a stranger: links out of the roots, pipes, NUL bytes, attempts on the
// roots. Every attempt must fail with the function's usual error and touch nothing outside.
function outcome(f) {
    try {
        local r = f();
        return typeof r == "instance" ? "ok" : typeof r + " " + r;
    } catch (e) {
        local i = e.find("), in function ");
        return i == null ? "error " + e : "error " + e.slice(i + 15);
    }
}

local out = "/data/out/outside/";
local cases = [
    ["exists out", @() FileExists(out + "secret.txt")],
    ["exists root", @() FileExists("/data/above/outside/secret.txt")],
    ["isfile out", @() IsFile(out + "secret.txt")],
    ["isdir out", @() IsDirectory("/data/out")],
    ["size out", @() GetFileSize(out + "secret.txt")],
    ["modtime out", @() GetFileModTime(out + "secret.txt")],
    ["read out", @() File.Open(out + "secret.txt").readString(6)],
    ["write out", @() File.Open(out + "new.txt", 1)],
    ["write dangling", @() File.Open("/data/dangling", 1)],
    ["append link", @() File.Open("/data/secretlink", 2)],
    ["mkdir out", @() CreateDirectory(out + "made")],
    ["remove out", @() RemoveFile(out + "secret.txt")],
    ["rename from out", @() RenameFile(out + "secret.txt", "/data/stolen.txt")],
    ["rename into out", @() RenameFile("/data/mine.txt", out + "mine.txt")],
    ["list out", @() EnumerateFiles(out)],
    ["require out", @() RequireScript(out + "script")],
    ["evaluate out", @() EvaluateScript(out + "script.nut")],
    ["canvas out", @() Canvas.FromFile(out + "secret.txt")],
    ["texture out", @() Texture.FromFile(out + "secret.txt")],
    ["sound out", @() Sound.FromFile(out + "secret.txt")],
    ["effect out", @() SoundEffect.FromFile(out + "secret.txt")],
    ["save out", @() Canvas(2, 2).saveToFile(out + "saved.png")],
    ["read inside dir link", @() File.Open("/data/inlink/inner.txt").readString(5)],
    ["read inside file link", @() File.Open("/data/innerlink.txt").readString(5)],
    ["canvas inside link", @() Canvas.FromFile("/data/innerlink.txt")],
    ["pipe read", @() File.Open("/data/pipe")],
    ["pipe write", @() File.Open("/data/pipe", 1)],
    ["pipe append", @() File.Open("/data/pipe", 2)],
    ["pipe canvas", @() Canvas.FromFile("/data/pipe")],
    ["pipe texture", @() Texture.FromFile("/data/pipe")],
    ["pipe sound", @() Sound.FromFile("/data/pipe")],
    ["pipe stream sound", @() Sound.FromFile("/data/pipe", true)],
    ["pipe effect", @() SoundEffect.FromFile("/data/pipe")],
    ["pipe require", @() RequireScript("/data/pipe")],
    ["pipe evaluate", @() EvaluateScript("/data/pipe")],
    ["pipe size", @() GetFileSize("/data/pipe")],
    ["pipe isfile", @() IsFile("/data/pipe")],
    ["rename engine", @() RenameFile("/engine", "/data/x")],
    ["rename data", @() RenameFile("/data", "/engine/y")],
    ["rename data by its parent", @() RenameFile("/engine/data", "/engine/z")],
    ["rename common", @() RenameFile("/common/", "/data/c")],
    ["remove common", @() RemoveFile("/common")],
    ["remove common by its parent", @() RemoveFile("/engine/common")],
    ["remove data dot", @() RemoveFile("/data/.")],
    ["nul exists", @() FileExists("/data/mine.txt\x00x")],
    ["nul open", @() File.Open("/data/mine.txt\x00x")],
    ["nul save", @() Canvas(2, 2).saveToFile("/data/mine.txt\x00x")],
    ["nul canvas", @() Canvas.FromFile("/data/innerlink.txt\x00x")],
    ["nul texture", @() Texture.FromFile("/data/innerlink.txt\x00x")],
    ["nul sound", @() Sound.FromFile("/data/mine.txt\x00x")],
    ["nul require", @() RequireScript("/data/lib\x00x")],
    ["nul evaluate", @() EvaluateScript("/data/lib.nut\x00x")],
    ["nul mkdir", @() CreateDirectory("/data/made\x00x")],
    ["nul remove", @() RemoveFile("/data/mine.txt\x00x")],
    ["nul rename", @() RenameFile("/data/mine.txt\x00x", "/data/other.txt")],
    ["mine intact", @() File.Open("/data/mine.txt").readString(4)],
];

function main() {
    foreach (c in cases)
        print(c[0] + ": " + outcome(c[1]));
}
