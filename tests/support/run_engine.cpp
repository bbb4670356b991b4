/*
 * Starts a program in a given folder, waits for it, and returns its exit code, or -1 if it could
 * not be forked, waited for or ended by a signal.
 */
#include "run_engine.h"

#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrak::test {

int RunInFolder(const std::string &exe, const std::filesystem::path &folder,
                std::vector<std::string> args, long *peakKilobytes) {
    std::string program = exe;
    std::vector<char *> argv{program.data()};
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The last 0 keeps a CI value that is already set.
        setenv("CI", "1", 0);
        if (chdir(folder.c_str()) == 0) execv(program.c_str(), argv.data());
        // Reached only when chdir or execv failed; _exit ends the child without running the test
        // process's exit handlers.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
    if (peakKilobytes) *peakKilobytes = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tovrak::test
