/*
 * Calls InitFileSystem with relative, absolute, missing and file paths and compares its result,
 * log lines, roots and working directory with what is expected. A successful call moves the whole
 * process into the data root, a state the tests share. Each test whose call succeeds therefore
 * goes back to the engine root itself, while its temporary folders still exist.
 */
#include "core/log.h"
#include "filesystem/filesystem.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace tovrak::test {
namespace {

namespace fs = std::filesystem;

// The engine root is the directory the process started in, captured before any test moves.
const std::string kStartDirectory = fs::current_path().string();
const std::string &kEngineRoot = GetEngineRoot();

// Runs InitFileSystem with its lines captured; restores the start directory afterwards.
struct InitResult {
    bool ok;
    std::vector<std::string> lines;
};

// Leaves the process wherever InitFileSystem put it: in the data root after a success, where it
// was after a failure.
InitResult Init(const TempDir &logDir, const std::string &common, const std::string &data) {
    Log log;
    const fs::path logPath = logDir.path() / "engine.log";
    log.file = std::fopen(logPath.c_str(), "w");
    InitResult result;
    result.ok = InitFileSystem(log, common, data);
    // Closed before the read, since lines still in the stdio buffer would be absent from the file.
    std::fclose(log.file);
    result.lines = Lines(ReadWhole(logPath));
    return result;
}

TEST(FileSystem, EngineRootIsTheStartDirectory) {
    EXPECT_EQ(kEngineRoot, kStartDirectory);
}

TEST(FileSystem, RelativePathsJoinTheEngineRoot) {
    TempDir logDir;
    // The process id keeps test processes running at once from sharing a folder in the engine
    // root.
    const std::string data = "tovrak-data-" + std::to_string(getpid());
    fs::create_directory(kEngineRoot + "/" + data);
    // The backslash comes out as a slash, and my/common is never created: only the data folder has
    // to exist.
    const InitResult r = Init(logDir, "my\\common", data);
    EXPECT_TRUE(r.ok);
    const std::vector<std::string> expected = {
        "Info   : Engine path: '" + kEngineRoot + "'",
        "Info   : Common path: '" + kEngineRoot + "/my/common'",
        "Info   : Data path: '" + kEngineRoot + "/" + data + "'",
    };
    EXPECT_EQ(r.lines, expected);
    EXPECT_EQ(fs::current_path(), fs::path(kEngineRoot + "/" + data));
    EXPECT_EQ(GetCommonRoot(), kEngineRoot + "/my/common");
    EXPECT_EQ(GetDataRoot(), kEngineRoot + "/" + data);
    // Moves out first, so that the process is not left in a removed directory.
    fs::current_path(kEngineRoot);
    fs::remove(kEngineRoot + "/" + data);
}

TEST(FileSystem, AbsolutePathsStayAsTheyAre) {
    TempDir dir, logDir;
    fs::create_directory(dir.path() / "data");
    const InitResult r = Init(logDir, dir.str() + "/common", dir.str() + "/data");
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[1], "Info   : Common path: '" + dir.str() + "/common'");
    EXPECT_EQ(r.lines[2], "Info   : Data path: '" + dir.str() + "/data'");
    EXPECT_EQ(fs::current_path(), dir.path() / "data");
    fs::current_path(kEngineRoot);
}

TEST(FileSystem, MissingDataRootFails) {
    TempDir dir, logDir;
    fs::create_directory(dir.path() / "common");
    const std::string data = dir.str() + "/no such folder";
    const InitResult r = Init(logDir, dir.str() + "/common", data);
    EXPECT_FALSE(r.ok);
    // The three path lines are logged before the move is tried, so the error is the fourth.
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[3], "Error  : Could not set current path to: '" + data + "'");
    EXPECT_EQ(fs::current_path(), fs::path(kStartDirectory));
}

TEST(FileSystem, DataRootThatIsAFileFails) {
    TempDir dir, logDir;
    dir.write("file", "x");
    const InitResult r = Init(logDir, "common", dir.str() + "/file");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.lines.back(), "Error  : Could not set current path to: '" + dir.str() + "/file'");
}

TEST(FileSystem, LogDroppedWhenItHasNoFile) {
    TempDir dir;
    Log log; // no file: every line is dropped, nothing breaks
    EXPECT_TRUE(InitFileSystem(log, "c", dir.str()));
    EXPECT_FALSE(InitFileSystem(log, "c", dir.str() + "/missing"));
    fs::current_path(kEngineRoot);
}

} // namespace
} // namespace tovrak::test
