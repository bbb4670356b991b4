/*
 * Starts the engine executable in a game folder with fork and execv and collects what it leaves
 * behind. The constructor returns in the parent while the child sends its output to files in that
 * folder; waitForOutput and finish poll for results, and finish reads the files back. pid_ tells
 * whether there is a child to deal with: finish sets it to -1 once the child is reaped, and the
 * destructor kills one that is still there.
 */
#include "engine_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tovrak::test {

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

EngineProcess::EngineProcess(const TempDir &dir, const std::vector<std::string> &args,
                             const std::vector<std::string> &extraEnv)
    : dir_(dir) {
    std::vector<std::string> copies = args;
    copies.insert(copies.begin(), TOVRAK_EXE);
    // The pointers refer to the strings in copies, which must not change from here until execv.
    std::vector<char *> argv;
    for (std::string &arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    mark_ = Now();
    pid_ = fork();
    // Returns in the parent, and also when fork failed and gave -1.
    if (pid_ != 0) return;
    if (chdir(dir.str().c_str()) != 0) _exit(127);
    for (const std::string &entry : extraEnv) {
        const size_t eq = entry.find('=');
        const std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
}

EngineProcess::~EngineProcess() {
    // The check matters because kill with -1 would signal every process this user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool EngineProcess::waitForOutput(const std::string &line, double seconds) {
    const double end = Now() + seconds;
    while (Now() < end) {
        for (const std::string &got : Lines(ReadWhole(dir_.path() / "data" / "output.txt")))
            if (got == line) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void EngineProcess::signal(int number) {
    markTime();
    kill(pid_, number);
}

void EngineProcess::markTime() {
    mark_ = Now();
}

EngineExit EngineProcess::finish(double seconds) {
    EngineExit result;
    const double end = Now() + seconds;
    int status = 0;
    pid_t done = 0;
    // Polls so that the time limit holds; on a timeout pid_ stays set and finish can be called
    // again.
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    result.seconds = Now() - mark_;
    if (done == pid_) {
        pid_ = -1;
        // Death by a signal is no normal exit, so status stays -1, the same as for a timeout.
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    }
    result.out = ReadWhole(dir_.path() / "stdout.txt");
    result.err = ReadWhole(dir_.path() / "stderr.txt");
    bool started = false;
    for (const std::string &line : Lines(ReadWhole(dir_.path() / "engine.log"))) {
        started = started || line == "Info   : Running game";
        if (started) result.log.push_back(line);
    }
    return result;
}

EngineExit RunEngine(const TempDir &dir, const std::vector<std::string> &args,
                     const std::vector<std::string> &extraEnv) {
    EngineProcess process(dir, args, extraEnv);
    return process.finish();
}

} // namespace tovrak::test
