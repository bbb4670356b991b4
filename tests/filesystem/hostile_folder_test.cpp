// Game folders built to escape the sandbox or to hang the engine: links out of the roots,
// named pipes, links in place of the files the engine writes. The real executable runs them.
#include "run_engine.h"
#include "temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tovrak::test {
namespace {

namespace fs = std::filesystem;

// Under a time limit: a pipe that blocks the engine shows as a failure, not as a hung suite.
int RunEngine(const TempDir &dir) {
    return RunInFolder("/usr/bin/timeout", dir.path(), {"-s", "KILL", "60", TOVRAK_EXE});
}

void Link(const TempDir &dir, const std::string &target, const std::string &name) {
    fs::create_symlink(target, dir.path() / name);
}

void Pipe(const TempDir &dir, const std::string &name) {
    ASSERT_EQ(mkfifo((dir.path() / name).c_str(), 0600), 0);
}

TEST(HostileFolder, NothingOutsideTheRootsIsReachedAndNothingBlocks) {
    const fs::path game = fs::path(GAMES_DIR) / "hostile";
    TempDir dir;
    dir.write("data/game.nut", ReadWhole(game / "game.nut"));
    dir.write("data/mine.txt", "mine");
    dir.write("data/sub/inner.txt", "inner");
    dir.write("outside/secret.txt", "secret");
    dir.write("outside/script.nut", "print(\"the outside script ran\");");
    fs::create_directories(dir.path() / "common");
    Link(dir, "sub", "data/inlink");
    Link(dir, "sub/inner.txt", "data/innerlink.txt");
    Link(dir, "..", "data/out");
    Link(dir, dir.str(), "data/above"); // absolute, above the root
    Link(dir, "../outside/created.txt", "data/dangling");
    Link(dir, "../outside/secret.txt", "data/secretlink");
    Pipe(dir, "data/pipe");
    Pipe(dir, "data/pipe.nut");

    ASSERT_EQ(RunEngine(dir), 0);
    const std::string log = ReadWhole(dir.path() / "engine.log");
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")),
              Lines(ReadWhole(game / "expected.txt")))
        << log;
    EXPECT_EQ(ReadWhole(dir.path() / "outside/secret.txt"), "secret");
    EXPECT_EQ(ReadWhole(dir.path() / "data/mine.txt"), "mine");
    for (const char *made : {"created.txt", "new.txt", "made", "saved.png", "mine.txt"})
        EXPECT_FALSE(fs::exists(dir.path() / "outside" / made)) << made;
    for (const char *root : {"data", "common"})
        EXPECT_TRUE(fs::is_directory(dir.path() / root)) << root;
}

// The log and the output are the engine's own files: a link in their place is replaced by a
// regular file, its target left alone.
TEST(HostileFolder, OwnFilesAreNeverWrittenThroughLinks) {
    TempDir dir;
    dir.write("data/game.nut", "function main() { print(\"printed\"); }");
    dir.write("victim-output.txt", "keep");
    dir.write("victim-log.txt", "keep");
    Link(dir, "../victim-output.txt", "data/output.txt");
    Link(dir, "victim-log.txt", "engine.log");

    ASSERT_EQ(RunEngine(dir), 0);
    EXPECT_EQ(ReadWhole(dir.path() / "victim-output.txt"), "keep");
    EXPECT_EQ(ReadWhole(dir.path() / "victim-log.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "data/output.txt"));
    EXPECT_FALSE(fs::is_symlink(dir.path() / "engine.log"));
    EXPECT_EQ(ReadWhole(dir.path() / "data/output.txt"), "printed\n");
    EXPECT_NE(ReadWhole(dir.path() / "engine.log").find("Exiting"), std::string::npos);
}

// A pipe as output.txt is not waited on: printing is lost, and the log says so once.
TEST(HostileFolder, OutputThatCannotBeWrittenIsLoggedOnce) {
    TempDir dir;
    dir.write("data/game.nut",
              "function main() { print(\"one\"); print(\"two\"); print(\"three\"); }");
    Pipe(dir, "data/output.txt");

    ASSERT_EQ(RunEngine(dir), 0);
    const std::string log = ReadWhole(dir.path() / "engine.log");
    const std::string line = "Could not write output.txt";
    const size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    EXPECT_NE(log.find("Exiting"), std::string::npos) << log;
}

} // namespace
} // namespace tovrak::test
