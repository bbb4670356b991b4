// Runs the real engine (TOVRAK_EXE) on a game folder written for one test.
#pragma once

#include "temp_dir.h"

#include <span>
#include <string>
#include <vector>

namespace tovrak::test {

struct GameRun {
    int exitCode = -1;
    std::vector<std::string> log;    // every engine.log line
    std::vector<std::string> game;   // the log lines from "Running game" on
    std::vector<std::string> output; // output.txt lines in the data folder
    long peakKilobytes = 0;          // the engine's largest resident size
};

// Starts the engine in dir (whose data folder the test filled) with the arguments.
GameRun RunGame(const TempDir &dir, const std::vector<std::string> &args = {});

// A folder holding data/game.nut with the given source, run at once.
GameRun RunGameSource(const std::string &source, const std::vector<std::string> &args = {});

// A script expression and the line a game prints for it: its value, or its error's message.
struct ExpressionCase {
    const char *expression;
    const char *expected;
};

// Script lines printing each case's value, or message(e) for what it throws (the game defines
// message).
std::string PrintCases(std::span<const ExpressionCase> cases);

// The game exited normally and printed the cases' lines, one a case, in order.
void ExpectCaseLines(const GameRun &run, std::span<const ExpressionCase> cases);

} // namespace tovrak::test
