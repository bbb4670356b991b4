/*
 * Runs the engine in a folder and reads its log and output back once it has ended, while the case
 * helpers turn a table into script lines and match the output to it by index.
 */
#include "game_runner.h"

#include "run_engine.h"

#include <gtest/gtest.h>

namespace tovrak::test {

GameRun RunGame(const TempDir &dir, const std::vector<std::string> &args) {
    GameRun run;
    run.exitCode = RunInFolder(TOVRAK_EXE, dir.path(), args, &run.peakKilobytes);
    run.log = Lines(ReadWhole(dir.path() / "engine.log"));
    bool started = false;
    for (const std::string &line : run.log) {
        // Stays true once set, so the start line and everything after it are kept; without that
        // line, game stays empty.
        started = started || line == "Info   : Running game";
        if (started) run.game.push_back(line);
    }
    run.output = Lines(ReadWhole(dir.path() / "data" / "output.txt"));
    return run;
}

GameRun RunGameSource(const std::string &source, const std::vector<std::string> &args) {
    TempDir dir;
    dir.write("data/game.nut", source);
    return RunGame(dir, args);
}

std::string PrintCases(std::span<const ExpressionCase> cases) {
    std::string lines;
    for (const ExpressionCase &c : cases)
        lines += std::string("  try { print(") + c.expression +
                 "); } catch (e) { print(message(e)); }\n";
    return lines;
}

void ExpectCaseLines(const GameRun &run, std::span<const ExpressionCase> cases) {
    // Returns before the loop could index past a shorter output, and shows the last log line as a
    // hint.
    ASSERT_EQ(run.output.size(), cases.size()) << (run.game.empty() ? "" : run.game.back());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(run.output[i], cases[i].expected) << cases[i].expression;
}

} // namespace tovrak::test
