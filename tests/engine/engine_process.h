// The real tovrak executable as a child process in a game folder: its exit status, what it
// wrote to stdout and stderr, and signals sent to it while it runs.
#pragma once

#include "temp_dir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace tovrak::test {

struct EngineExit {
    int status = -1;    // the exit status; -1 when it did not exit by itself in time
    double seconds = 0; // from the start, or from the signal when one was sent
    std::string out, err;
    std::vector<std::string> log; // engine.log from "Running game" on
};

class EngineProcess {
  public:
    // Starts tovrak in dir; extraEnv entries are "NAME=value" ("NAME=" removes NAME).
    EngineProcess(const TempDir &dir, const std::vector<std::string> &args,
                  const std::vector<std::string> &extraEnv = {});
    ~EngineProcess(); // kills the child when it still runs
    EngineProcess(const EngineProcess &) = delete;
    EngineProcess &operator=(const EngineProcess &) = delete;

    pid_t pid() const { return pid_; }
    // Waits until the data folder's output.txt holds the line, or the time is up.
    bool waitForOutput(const std::string &line, double seconds = 10);
    // Sends the signal and restarts the clock of the result.
    void signal(int number);
    void markTime();
    // Waits up to the given time for the exit.
    EngineExit finish(double seconds = 20);

  private:
    const TempDir &dir_;
    pid_t pid_ = -1;
    double mark_ = 0;
};

// Runs to the end: the usual way for games that finish by themselves.
EngineExit RunEngine(const TempDir &dir, const std::vector<std::string> &args = {},
                     const std::vector<std::string> &extraEnv = {});

} // namespace tovrak::test
