// The example game games/coins runs a few frames by itself in a copy of its folder: it makes
// its assets on the first start, collects the first coin and shows a saved best time.
#include "game_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tovrak::test {
namespace {

namespace fs = std::filesystem;

void CopyGame(const TempDir &dir) {
    fs::create_directories(dir.path() / "data");
    for (const char *name : {"game.nut", "assets.nut"})
        fs::copy_file(fs::path(TOVRAK_GAMES) / "coins" / name, dir.path() / "data" / name);
}

TEST(CoinsGame, AutoplayMakesItsAssetsAndTakesACoin) {
    TempDir dir;
    CopyGame(dir);
    const GameRun run = RunGame(dir, {"-data", "data", "-arg", "autoplay"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, std::vector<std::string>{"COINS 1/15  TIME 0:00"});
    for (const char *made : {"tiles.png", "coin.wav", "bump.wav", "screenshot.png"})
        EXPECT_TRUE(fs::exists(dir.path() / "data" / made)) << made;
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "best.json")); // not all coins yet
}

TEST(CoinsGame, ShowsTheSavedBestAndSurvivesADamagedOne) {
    const std::pair<const char *, std::vector<std::string>> cases[] = {
        {"{\"seconds\": 65}", {"COINS 1/15  TIME 0:00  BEST 1:05"}},
        {"{\"sec",
         {"ignoring a damaged /data/best.json: /data/game.nut(28), in function "
          "JSONParse(): Could not parse JSON string",
          "COINS 1/15  TIME 0:00"}},
    };
    for (const auto &[save, expected] : cases) {
        TempDir dir;
        CopyGame(dir);
        dir.write("data/best.json", save);
        const GameRun run = RunGame(dir, {"-data", "data", "-arg", "autoplay"});
        EXPECT_EQ(run.exitCode, 0) << save;
        EXPECT_EQ(run.output, expected) << save;
    }
}

} // namespace
} // namespace tovrak::test
