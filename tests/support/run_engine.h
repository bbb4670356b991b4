// Runs an executable in a folder and waits for it; shared by the tests that start the engine.
#pragma once

#include "text.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tovrak::test {

// The exit status, or -1 when the program could not run or did not exit normally. The child
// gets CI=1, so a failing game with its window shown does not wait on the error screen. When
// peakKilobytes is given it receives the child's largest resident size.
int RunInFolder(const std::string &exe, const std::filesystem::path &folder,
                std::vector<std::string> args, long *peakKilobytes = nullptr);

} // namespace tovrak::test
