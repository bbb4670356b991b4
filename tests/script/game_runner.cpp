/*
 * Runs the engine on a game directory as a child process and gathers its exit code, peak memory,
 * log and output in a GameRun. The files are read only after the child has ended.
 */
#include "game_runner.h"

#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrak::test {

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

GameRun RunGame(const TempDir &dir, const std::vector<std::string> &args) {
    std::vector<char *> argv;
    std::string exe = TOVRAK_EXE;
    argv.push_back(exe.data());
    // argv needs writable strings. The copies are complete before pointers to them are taken,
    // since a growing vector would move them.
    std::vector<std::string> copies = args;
    for (std::string &arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    GameRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        // a failing game with its window shown must not wait on the error screen
        setenv("CI", "1", 0);
        if (chdir(dir.str().c_str()) == 0) execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 also reports the resource use of this one child. If the fork fails or a signal ends
    // the child, exitCode keeps its initial value.
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.peakKilobytes = usage.ru_maxrss;
    }
    run.log = Lines(ReadWhole(dir.path() / "engine.log"));
    bool started = false;
    for (const std::string &line : run.log) {
        // Once seen, the marker keeps started true, so run.game holds that line and all after it.
        started = started || line == "Info   : Running game";
        if (started) run.game.push_back(line);
    }
    run.output = Lines(ReadWhole(dir.path() / "data" / "output.txt"));
    return run;
}

GameRun RunGameSource(const std::string &source, const std::vector<std::string> &args) {
    TempDir dir;
    dir.write("data/game.nut", source);
    // The log and output are already in the result when dir goes out of scope.
    return RunGame(dir, args);
}

} // namespace tovrak::test
