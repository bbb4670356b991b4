// Runs an executable in a folder and waits for it; shared by the tests that start the engine.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tovrak::test {

// The exit status, or -1 when the program could not run or did not exit normally.
inline int RunInFolder(const std::string &exe, const std::filesystem::path &folder,
                       std::vector<std::string> args) {
    std::string program = exe;
    std::vector<char *> argv{program.data()};
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // a failing game with its window shown must not wait on the error screen
        setenv("CI", "1", 0);
        if (chdir(folder.c_str()) == 0) execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace tovrak::test
