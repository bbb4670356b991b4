// -watch through the real executable: a changed script reaches the game's OnScriptsChanged;
// without one, main restarts from the top in a fresh VM (scripts load again); a compile error
// waits for a fix and the game resumes once the file is fixed.
#include "engine_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace tovrak::test {
namespace {

// The game loops until it is restarted; enemy.nut, run by OnScriptsChanged, removes the handler.
const char *const kFirstGame = R"(
function OnScriptsChanged(names) {
    foreach (name in names) print("changed " + name);
    EvaluateScript("/data/enemy.nut");
}
function main() {
    RequireScript("/data/lib");
    EvaluateScript("/data/enemy.nut");
    print("first running");
    while (true) { UpdateSystem(); Sleep(5); }
}
)";

const char *const kRestartedGame = R"(
function main() {
    RequireScript("/data/lib");
    print("restarted");
    while (true) { UpdateSystem(); Sleep(5); }
}
)";

const char *const kFixedGame = R"(
function main() { print("fixed"); }
)";

bool WaitForLog(const TempDir &dir, const std::string &text, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ReadWhole(dir.path() / "engine.log").find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int CountLines(const TempDir &dir, const std::string &line) {
    int count = 0;
    for (const std::string &got : Lines(ReadWhole(dir.path() / "data" / "output.txt")))
        count += got == line;
    return count;
}

TEST(WatchTest, HandlerThenRestartThenCompileErrorAndFix) {
    TempDir dir;
    dir.write("data/game.nut", kFirstGame);
    dir.write("data/lib.nut", "print(\"lib loaded\")");
    dir.write("data/enemy.nut", "print(\"enemy 1\")");
    EngineProcess game(dir, {"-watch", "-noerrorscreen"});
    ASSERT_TRUE(game.waitForOutput("first running"));

    dir.write("data/enemy.nut", "delete ::OnScriptsChanged; print(\"enemy 2\")");
    ASSERT_TRUE(game.waitForOutput("changed /data/enemy.nut"));
    ASSERT_TRUE(game.waitForOutput("enemy 2"));

    dir.write("data/game.nut", kRestartedGame);
    ASSERT_TRUE(game.waitForOutput("restarted"));
    EXPECT_EQ(CountLines(dir, "lib loaded"), 2); // the fresh VM required it again

    dir.write("data/game.nut", "function main() { print(\"broken\" }");
    ASSERT_TRUE(WaitForLog(dir, "Waiting for a changed script to run the game again"));
    dir.write("data/game.nut", kFixedGame);
    const EngineExit run = game.finish(10);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(CountLines(dir, "fixed"), 1);
    EXPECT_EQ(CountLines(dir, "broken"), 0);
    const std::string log = ReadWhole(dir.path() / "engine.log");
    EXPECT_NE(log.find("Info   : Scripts changed: /data/enemy.nut; calling OnScriptsChanged"),
              std::string::npos);
    EXPECT_NE(log.find("Info   : Restarting the game: its scripts changed"), std::string::npos);
    EXPECT_NE(log.find("Error  : Could not compile '/data/game.nut'"), std::string::npos);
    EXPECT_NE(log.find("Info   : Scripts changed: /data/game.nut; running the game again"),
              std::string::npos);
}

// An error the handler raises is UpdateSystem's: the game ends with it unless it catches it.
// The change comes through a folder made while the game runs.
TEST(WatchTest, HandlerErrorIsRaisedByUpdateSystem) {
    TempDir dir;
    dir.write("data/game.nut", R"(
function OnScriptsChanged(names) { throw "bad reload"; }
function main() {
    print("running");
    while (true) {
        try { UpdateSystem(); } catch (e) { print("caught " + e); return; }
        Sleep(5);
    }
}
)");
    dir.write("data/x.nut", "");
    EngineProcess game(dir, {"-watch", "-noerrorscreen"});
    ASSERT_TRUE(game.waitForOutput("running"));
    dir.write("data/sub/y.txt", "not a script");
    // saved as editors often do: a new file renamed over the old one
    dir.write("data/sub/.x.nut.swp", "// saved");
    std::filesystem::rename(dir.path() / "data/sub/.x.nut.swp", dir.path() / "data/x.nut");
    const EngineExit run = game.finish(10);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(CountLines(dir, "caught bad reload"), 1);
}

} // namespace
} // namespace tovrak::test
