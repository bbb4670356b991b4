// Runs each game folder of GAMES_DIR through the real executable: the shared checks of
// games/check.nut followed by the folder's main.nut become data/main.nut. The game's printed
// lines (output.txt) must equal expected.txt; a pngs.txt lists PNG files the game writes, each
// as "name width height" and the pixels as 0xRRGGBBAA in hexadecimal, row by row.
#include "run_engine.h"
#include "temp_dir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tovrak {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using test::ReadWhole;
using test::TempDir;

int RunEngine(const fs::path &folder, std::vector<std::string> args) {
    return test::RunInFolder(TOVRAK_EXE, folder, std::move(args));
}

// The file's pixels as "width height RRGGBBAA ..." (upper-case hex), or the loader's error.
std::string DescribePng(const fs::path &file) {
    SDL_Surface *loaded = IMG_Load(file.c_str());
    if (!loaded) return std::string("not loadable: ") + IMG_GetError();
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return "not convertible";
    std::ostringstream out;
    out << rgba->w << " " << rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto *row = static_cast<const uint8_t *>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            char text[16];
            std::snprintf(text, sizeof text, " %02X%02X%02X%02X", row[4 * x], row[4 * x + 1],
                          row[4 * x + 2], row[4 * x + 3]);
            out << text;
        }
    }
    SDL_FreeSurface(rgba);
    return out.str();
}

class ScriptGame : public testing::TestWithParam<std::string> {};

TEST_P(ScriptGame, PrintsExpectedLines) {
    const fs::path games = GAMES_DIR;
    const fs::path game = games / GetParam();
    TempDir dir;
    dir.write("data/main.nut", ReadWhole(games / "check.nut") + ReadWhole(game / "main.nut"));
    fs::create_directories(dir.path() / "common");
    ASSERT_EQ(RunEngine(dir.path(), {"-main", "main"}), 0);
    const std::string log = ReadWhole(dir.path() / "engine.log");
    EXPECT_EQ(log.find("Error  : "), std::string::npos) << log;
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")),
              Lines(ReadWhole(game / "expected.txt")))
        << log;
    if (!fs::exists(game / "pngs.txt")) return;
    for (const std::string &line : Lines(ReadWhole(game / "pngs.txt"))) {
        const size_t space = line.find(' ');
        EXPECT_EQ(DescribePng(dir.path() / "data" / line.substr(0, space)), line.substr(space + 1))
            << line;
    }
}

std::vector<std::string> Games() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(GAMES_DIR))
        if (fs::exists(entry.path() / "main.nut")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Games, ScriptGame, testing::ValuesIn(Games()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
} // namespace tovrak
