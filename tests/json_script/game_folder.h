// Runs a script game folder (game.nut, expected.txt) either inside the test process, on a
// VM holding only the bindings under test, or through the real engine executable.
#pragma once

#include "script/vm.h"
#include "temp_dir.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tovrak::test {

std::vector<std::string> Lines(const std::string &text);

// The folders of gamesDir that hold a game.nut, sorted.
std::vector<std::string> GameNames(const std::filesystem::path &gamesDir);

// Copies the game's game.nut into dir/data (dir/common is made too).
void InstallGame(const TempDir &dir, const std::filesystem::path &game);

// Runs /data/game.nut and its main with the file system rooted in dir; what the script
// printed comes back from dir/data/output.txt. An uncaught error is the last output line.
std::vector<std::string> RunInProcess(const TempDir &dir,
                                      std::span<const ScriptRegistrar> registrars);

// Starts the executable in dir; the exit code, then output.txt's lines.
int RunEngine(const TempDir &dir, const std::string &exe);

} // namespace tovrak::test
