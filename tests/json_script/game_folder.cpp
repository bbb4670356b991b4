/*
 * Runs a script game in a directory of its own with the engine as a child process. InstallGame has
 * to fill the directory before RunEngine starts there; the caller then reads the files the engine
 * left.
 */
#include "game_folder.h"


#include <algorithm>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrak::test {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> GameNames(const fs::path &gamesDir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(gamesDir))
        if (fs::exists(entry.path() / "game.nut")) names.push_back(entry.path().filename());
    // Directory iteration has no set order.
    std::sort(names.begin(), names.end());
    return names;
}

void InstallGame(const TempDir &dir, const fs::path &game) {
    dir.write("data/game.nut", ReadWhole(game / "game.nut"));
    fs::create_directories(dir.path() / "common");
}

int RunEngine(const TempDir &dir, const std::string &exe) {
    std::vector<char *> argv{const_cast<char *>(exe.c_str()), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        // a failing game with its window shown must not wait on the error screen
        setenv("CI", "1", 0);
        // The path is used after the chdir, so a relative exe would be resolved against dir.
        if (chdir(dir.path().c_str()) == 0) execv(exe.c_str(), argv.data());
        // Ends the child without running the parent's exit handlers or flushing its copied
        // buffers.
        _exit(127);
    }
    int status = 0;
    // A child killed by a signal has no exit code and gives -1 too.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace tovrak::test
