// A script-game case: a folder tests/games/<area>/<case>/ laid out as a game folder, run by the
// engine and checked. What a case folder holds:
//   game.nut      required: the game; the area's prelude.nut, when there is one, goes first
//   expected.txt  required: the lines the game prints (its output.txt), exactly
//   args.txt      one command-line argument a line, given before the engine's own
//   files/        copied into the game's data folder
//   pngs.txt      "name width height RRGGBBAA ...": a PNG file the game writes and its pixels
//   inflates.txt  "written plain": the data file written is a zlib stream of the data file plain
// Every data folder also gets the shared fixtures: tone.wav (a second of a square wave),
// text.txt (not a sound), folder/a.txt and folder/b.txt; with the zlib fixtures also plain.bin
// and plain.z, its zlib stream.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tovrak::test {

struct CaseFixtures {
    bool zlib = false;
};

// Lays the case out in gameDir (data/ and common/); the problems found, such as a required file
// that is missing.
std::vector<std::string> PrepareCase(const std::filesystem::path &caseDir,
                                     const std::filesystem::path &gameDir, CaseFixtures fixtures);

// The arguments args.txt gives the engine.
std::vector<std::string> CaseArguments(const std::filesystem::path &caseDir);

// What differs from the case's expectations after the engine ran in gameDir; empty when none.
std::vector<std::string> CheckCase(const std::filesystem::path &caseDir,
                                   const std::filesystem::path &gameDir, int exitCode);

} // namespace tovrak::test
