// The real executable under an address-space limit: the GL driver's threads and the game's data
// use it up, and every shortage must end in an error the game can catch, never a stopped engine.
#include "run_engine.h"
#include "temp_dir.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tovrak {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using test::ReadWhole;
using test::TempDir;

// Enough for the engine to start on a software GL driver, too little for its audio threads
// and for a game that keeps allocating.
constexpr rlim_t kAddressSpace = rlim_t(1000) << 20;

int RunLimited(const TempDir &dir) {
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{kAddressSpace, kAddressSpace};
        setrlimit(RLIMIT_AS, &limit);
        if (chdir(dir.path().c_str()) == 0)
            execl(TOVRAK_EXE, TOVRAK_EXE, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourceLimits, RunningOutOfMemoryIsAnErrorTheGameCatches) {
    const fs::path game = fs::path(GAMES_DIR) / "memory";
    TempDir dir;
    dir.write("data/game.nut", ReadWhole(game / "game.nut"));
    const int status = RunLimited(dir);
    const std::string log = ReadWhole(dir.path() / "engine.log");
    // Some GL drivers cannot start at all under the limit; that is not ours to judge here.
    if (log.find("Initializing audio") == std::string::npos)
        GTEST_SKIP() << "the video driver did not start under the limit\n" << log;
    ASSERT_EQ(status, 0) << log;
    // no audio thread to be had: the game runs without sound rather than not at all
    EXPECT_EQ(log.find("Could not initialize audio"), std::string::npos) << log;
    EXPECT_NE(log.find("Opened default audio device"), std::string::npos) << log;
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")),
              Lines(ReadWhole(game / "expected.txt")))
        << log;
}

} // namespace
} // namespace tovrak
