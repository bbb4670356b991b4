// Runs a script game folder (game.nut, expected.txt) through the real engine executable.
#pragma once

#include "temp_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tovrak::test {

std::vector<std::string> Lines(const std::string &text);

// The folders of gamesDir that hold a game.nut, sorted.
std::vector<std::string> GameNames(const std::filesystem::path &gamesDir);

// Copies the game's game.nut into dir/data (dir/common is made too).
void InstallGame(const TempDir &dir, const std::filesystem::path &game);

// Starts the executable in dir; the exit code, then output.txt's lines.
int RunEngine(const TempDir &dir, const std::string &exe);

} // namespace tovrak::test
