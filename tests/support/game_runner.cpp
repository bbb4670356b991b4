#include "game_runner.h"

#include "run_engine.h"

namespace tovrak::test {

GameRun RunGame(const TempDir &dir, const std::vector<std::string> &args) {
    GameRun run;
    run.exitCode = RunInFolder(TOVRAK_EXE, dir.path(), args, &run.peakKilobytes);
    run.log = Lines(ReadWhole(dir.path() / "engine.log"));
    bool started = false;
    for (const std::string &line : run.log) {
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

} // namespace tovrak::test
