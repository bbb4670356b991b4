// Runs each game folder of GAMES_DIR through the real executable and compares what the game
// printed (output.txt) with the folder's expected.txt.
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tovrak {
namespace {

namespace fs = std::filesystem;
using test::ReadWhole;
using test::TempDir;

// getline drops the line ends, so "a\nb" and "a\nb\n" both give two lines and a missing last
// newline makes no difference. Empty lines in between still count.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int RunEngine(const fs::path &folder) {
    std::string exe = TOVRAK_EXE;
    char *argv[] = {exe.data(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        // The folder changes before the exec, so a relative TOVRAK_EXE would be looked up from the
        // game's folder.
        if (chdir(folder.c_str()) == 0) execv(exe.c_str(), argv);
        // _exit skips the exit handlers and stdio buffers that the child inherited from the test
        // process.
        _exit(127);
    }
    int status = 0;
    // A failed fork is tested first, since waitpid(-1) would wait for any child. Death by a signal
    // also gives -1.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class CoreGame : public testing::TestWithParam<std::string> {};

TEST_P(CoreGame, PrintsExpectedLines) {
    const fs::path game = fs::path(GAMES_DIR) / GetParam();
    TempDir dir;
    dir.write("data/game.nut", ReadWhole(game / "game.nut"));
    fs::create_directories(dir.path() / "common");
    ASSERT_EQ(RunEngine(dir.path()), 0);
    const std::string log = ReadWhole(dir.path() / "engine.log");
    EXPECT_EQ(log.find("Error  : "), std::string::npos) << log;
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")),
              Lines(ReadWhole(game / "expected.txt")))
        << log;
}

std::vector<std::string> Games() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(GAMES_DIR))
        if (fs::exists(entry.path() / "game.nut")) names.push_back(entry.path().filename());
    // directory_iterator has no fixed order; sorting keeps the test order stable.
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Games, CoreGame, testing::ValuesIn(Games()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             // The folder name becomes part of the test name, so it may hold only
                             // letters, digits and underscores.
                             return info.param;
                         });

} // namespace
} // namespace tovrak
