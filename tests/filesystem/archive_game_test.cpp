// A game packed by tovrakc --archive and run from the archive by the real executable: its
// scripts and files come from the archive, what it writes lands in its save folder.
#include "run_engine.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tovrak::test {
namespace {

namespace fs = std::filesystem;

// Each run reads the last best value, or 0 without a file, and stores it plus 10 through a
// temporary file. The rename passes true because from the second run on best.txt already exists.
// The script then lists the data folder, reads a packed file and tries to remove it, so its output
// shows both the archive's files and the written ones.
const char *const kGame = R"(RequireScript("/data/lib/words");
function main() {
    local best = 0;
    if (IsFile("/data/saves/best.txt")) {
        local f = File.Open("/data/saves/best.txt");
        best = f.readString(GetFileSize("/data/saves/best.txt")).tointeger();
        f.close();
    }
    print(Greeting() + " " + best);
    local f = File.Open("/data/saves/best.tmp", File.OUT);
    f.writeString((best + 10).tostring());
    f.close();
    RenameFile("/data/saves/best.tmp", "/data/saves/best.txt", true);
    local names = EnumerateFiles("/data");
    names.sort();
    print(names.reduce(@(a, b) a + " " + b));
    local level = File.Open("/data/level.txt");
    print(level.readString(GetFileSize("/data/level.txt")));
    level.close();
    local removed = "removed";
    try { RemoveFile("/data/level.txt"); } catch (e) removed = "kept"; // the archive is read-only
    print(removed + " " + IsFile("/data/lib/words.nut") + " " + IsFile("/data/level.txt"));
}
)";

// The temporary folder holds the game source in src, the packed game.zip beside it, the engine's
// working folder in run and the user data in xdg. Each test gets a new set.
struct ArchiveGame : testing::Test {
    TempDir dir;
    fs::path saves;

    void SetUp() override {
        dir.write("src/game.nut", kGame);
        dir.write("src/lib/words.nut", "function Greeting() { return \"hello\"; }");
        dir.write("src/level.txt", "level one");
        fs::create_directories(dir.path() / "src/saves");
        fs::create_directories(dir.path() / "run/common");
        // The variable is set before the engine starts, so that saves land in the temporary folder
        // and not in the user's own data folder.
        setenv("XDG_DATA_HOME", (dir.path() / "xdg").c_str(), 1);
        saves = dir.path() / "xdg/tovrak/game";
    }
    // Returns the packer's exit status. It runs in the temporary folder, so the archive name and
    // the source folder are relative to that.
    int Pack(const std::string &folder = "src") {
        return RunInFolder(TOVRAKC_EXE, dir.path(), {"-q", "--archive", "game.zip", folder});
    }
    // The arguments are relative to run, one level below the archive, hence "../game.zip";
    // engine.log is read from run as well.
    int Run(std::vector<std::string> args = {"../game.zip"}) {
        return RunInFolder(TOVRAK_EXE, dir.path() / "run", args);
    }
};

TEST_F(ArchiveGame, RunsFromTheArchiveAndSavesBesideIt) {
    ASSERT_EQ(Pack(), 0);
    // The first run finds no save, prints 0 and stores 10; the second prints 10 and stores 20. The
    // order matters, since the runs share one save folder.
    for (const char *best : {"0", "10"}) {
        ASSERT_EQ(Run(), 0) << ReadWhole(dir.path() / "run/engine.log");
        // The listing joins both places: output.txt exists only in the save folder, while
        // level.txt comes from the archive. "kept false true" says that the removal threw, that
        // words.nut is not there under its source name, and that level.txt is still a file.
        EXPECT_EQ(Lines(ReadWhole(saves / "output.txt")),
                  (test::Lines(
                      std::string("hello ") + best +
                      "\ngame.nutc level.txt lib output.txt saves\nlevel one\nkept false true\n")));
    }
    EXPECT_EQ(ReadWhole(saves / "saves/best.txt"), "20");
    EXPECT_FALSE(fs::exists(dir.path() / "src/saves/best.txt"));
    const std::string log = ReadWhole(dir.path() / "run/engine.log");
    EXPECT_NE(log.find("Info   : Game archive: '"), std::string::npos) << log;
    EXPECT_NE(log.find("Info   : Data path: '" + saves.string() + "'"), std::string::npos) << log;
    // the same through -data
    ASSERT_EQ(Run({"-data", "../game.zip"}), 0);
    // The third run continues from 20, so both ways of naming the archive use the same save
    // folder.
    EXPECT_EQ(ReadWhole(saves / "saves/best.txt"), "30");
}

// The link is removed before the broken script is added, so the second refusal can come only from
// the script. Neither attempt may leave a game.zip.
TEST_F(ArchiveGame, PackingRefusesLinksAndBrokenScripts) {
    fs::create_symlink("/etc/passwd", dir.path() / "src/out");
    EXPECT_EQ(Pack(), 1);
    fs::remove(dir.path() / "src/out");
    dir.write("src/broken.nut", "function f( {");
    EXPECT_EQ(Pack(), 1);
    EXPECT_FALSE(fs::exists(dir.path() / "game.zip"));
}

TEST_F(ArchiveGame, ADamagedArchiveIsAFailedStartWithItsReason) {
    ASSERT_EQ(Pack(), 0);
    const std::string zip = ReadWhole(dir.path() / "game.zip");
    // A zip is read from the end record at its tail, 22 bytes long when it has no comment, so
    // cutting 30 bytes takes that record away.
    dir.write("game.zip", zip.substr(0, zip.size() - 30));
    EXPECT_EQ(Run(), 1);
    const std::string log = ReadWhole(dir.path() / "run/engine.log");
    EXPECT_NE(log.find("Error  : Could not open game archive '"), std::string::npos) << log;
    dir.write("game.zip", "");
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(ReadWhole(dir.path() / "run/engine.log").find("not a zip archive"),
              std::string::npos);
}

} // namespace
} // namespace tovrak::test
