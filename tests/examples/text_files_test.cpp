// ReadTextFile and WriteTextFile through the real engine, on real files in a game folder.
#include "game_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tovrak::test {
namespace {

namespace fs = std::filesystem;

// The script covers the cases where a text mode or a C string would lose data: a NUL byte, bytes
// above 127, an empty file and a large one. The loop builds 20000 lines, 208890 bytes in all, and
// compares them inside the script, so a mismatch prints "false" instead of the text.
TEST(TextFiles, WriteReplacesAndReadReturnsEveryByte) {
    TempDir dir;
    dir.write("data/save.json", "{\"best\": 1}");
    // In a raw string the escapes reach the script as written, so Squirrel and not C++ turns \x00
    // and \n into bytes.
    dir.write("data/game.nut", R"(
function main() {
    print(ReadTextFile("/data/save.json"));
    WriteTextFile("/data/save.json", JSONStringify({ best = 12 }));
    print(JSONParse(ReadTextFile("/data/save.json")).best);
    WriteTextFile("/data/bytes.bin", "a\x00b\xc3\xa9");
    local back = ReadTextFile("/data/bytes.bin");
    print(back.len() + " " + back[1] + " " + back[3]);   // string bytes read as signed chars
    WriteTextFile("/data/empty.txt", "");
    print("[" + ReadTextFile("/data/empty.txt") + "]");
    local big = "";
    for (local i = 0; i < 20000; i++) big += "line " + i + "\n";
    WriteTextFile("/data/big.txt", big);
    print(ReadTextFile("/data/big.txt") == big);
}
)");
    const GameRun run = RunGame(dir, {"-data", "data"});
    EXPECT_EQ(run.exitCode, 0);
    // The five bytes are 61 00 62 c3 a9. Index 1 is the NUL, and index 3 is c3, which is 195
    // unsigned and 195 - 256 = -61 as a signed char.
    EXPECT_EQ(run.output,
              (std::vector<std::string>{"{\"best\": 1}", "12", "5 0 -61", "[]", "true"}));
    // Reading the file directly checks the bytes on disk without going through ReadTextFile; the
    // stringified table has no space after the colon.
    EXPECT_EQ(ReadWhole(dir.path() / "data/save.json"), "{\"best\":12}");
    for (const auto &entry : fs::directory_iterator(dir.path() / "data"))
        EXPECT_NE(entry.path().extension(), ".partial") << "left behind: " << entry.path();
}

// Each call is wrapped in its own function and try block, so one failure does not stop the next.
// The script catches them all, which is why the exit status is still 0.
TEST(TextFiles, FailuresNameTheFile) {
    TempDir dir;
    // The folder has to exist, so that reading it fails for being a folder and not for being
    // missing.
    fs::create_directories(dir.path() / "data/folder");
    dir.write("data/game.nut", R"(
function main() {
    foreach (f in [@() ReadTextFile("/data/none.txt"), @() ReadTextFile("save.json"),
                   @() ReadTextFile("/data/folder"), @() WriteTextFile("/nowhere/x.txt", "x"),
                   @() WriteTextFile("/data/missing/x.txt", "x"), @() WriteTextFile("/data/a.txt"),
                   @() ReadTextFile(3)])
        try { f(); } catch (e) { print(e); }
}
)");
    const GameRun run = RunGame(dir, {"-data", "data"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string at = "/data/game.nut(3), in function ";
    const std::string at5 = "/data/game.nut(5), in function ";
    const std::string at6 = "/data/game.nut(6), in function ";
    EXPECT_EQ(run.output,
              (std::vector<std::string>{
                  at + "ReadTextFile(): Could not open file '/data/none.txt'",
                  at + "ReadTextFile(): Could not open file 'save.json'",
                  "/data/game.nut(4), in function ReadTextFile(): Could not open file "
                  "'/data/folder'",
                  "/data/game.nut(4), in function WriteTextFile(): Could not open file "
                  "'/nowhere/x.txt'",
                  at5 + "WriteTextFile(): Could not open file '/data/missing/x.txt'",
                  at5 + "WriteTextFile(): Invalid number of arguments (1), expected 2",
                  at6 + "ReadTextFile(): Invalid argument 1 'filename', expected a string",
              }));
}

} // namespace
} // namespace tovrak::test
