// The JSON game folders, run through the real engine.
#include "game_folder.h"

#include <gtest/gtest.h>

namespace tovrak {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<std::string> Expected(const std::string &name) {
    return test::Lines(test::ReadWhole(fs::path(GAMES_DIR) / name / "expected.txt"));
}

class JsonGame : public testing::TestWithParam<std::string> {};

TEST_P(JsonGame, PrintsExpectedLinesThroughTheEngine) {
    TempDir dir;
    test::InstallGame(dir, fs::path(GAMES_DIR) / GetParam());
    // Stops the test here on a non-zero exit, before any file is read.
    ASSERT_EQ(test::RunEngine(dir, TOVRAK_EXE), 0);
    const std::string log = test::ReadWhole(dir.path() / "engine.log");
    // An exit code of 0 is not enough: an error that was only logged fails the test as well.
    EXPECT_EQ(log.find("Error  : "), std::string::npos) << log;
    EXPECT_EQ(test::Lines(test::ReadWhole(dir.path() / "data/output.txt")), Expected(GetParam()))
        << log;
}

// Each game folder becomes a test of its own. The folder's name ends up in the test's name, so it
// may hold only letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Games, JsonGame, testing::ValuesIn(test::GameNames(GAMES_DIR)),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
} // namespace tovrak
