// Runs each game folder of GAMES_DIR through the real executable and compares what the
// game printed (output.txt) with the folder's expected.txt. A folder may hold args.txt: one
// command-line argument per line, given before the engine's own arguments (the test host reads
// its --joystick options there).
#include "run_engine.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tovrak {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using test::ReadWhole;
using test::TempDir;

void PutLE(std::string &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A short 16-bit mono WAV: a square wave of the given frame count at 22050 Hz.
std::string SquareWav(int frames) {
    std::string data;
    for (int i = 0; i < frames; ++i)
        PutLE(data, static_cast<uint16_t>((i / 50) % 2 ? 8000 : -8000), 2);
    std::string wav = "RIFF";
    PutLE(wav, static_cast<uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2);         // PCM
    PutLE(wav, 1, 2);         // mono
    PutLE(wav, 22050, 4);     // rate
    PutLE(wav, 22050 * 2, 4); // bytes per second
    PutLE(wav, 2, 2);         // block
    PutLE(wav, 16, 2);        // bits
    wav += "data";
    PutLE(wav, static_cast<uint32_t>(data.size()), 4);
    return wav + data;
}

int RunGame(const fs::path &folder, std::vector<std::string> args) {
    return test::RunInFolder(TOVRAK_EXE, folder, std::move(args));
}

class ScriptGame : public testing::TestWithParam<std::string> {};

TEST_P(ScriptGame, PrintsExpectedLines) {
    const fs::path game = fs::path(GAMES_DIR) / GetParam();
    TempDir dir;
    dir.write("data/game.nut", ReadWhole(game / "game.nut"));
    // Fixtures every game may use: a sound, a file that is not a sound, a folder with entries.
    dir.write("data/tone.wav", SquareWav(22050));
    dir.write("data/text.txt", "this is not a sound\n");
    dir.write("data/folder/a.txt", "abc");
    dir.write("data/folder/b.txt", "defg");
    fs::create_directories(dir.path() / "common");
    std::vector<std::string> args;
    if (fs::exists(game / "args.txt")) args = Lines(ReadWhole(game / "args.txt"));
    ASSERT_EQ(RunGame(dir.path(), args), 0);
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
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Games, ScriptGame, testing::ValuesIn(Games()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
} // namespace tovrak
