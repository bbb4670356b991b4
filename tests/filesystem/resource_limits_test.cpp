// The real executable under an address-space limit: the GL driver's threads and the game's data
// use it up, and every shortage must end in an error the game can catch, never a stopped engine.
#include "run_engine.h"
#include "temp_dir.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tovrak::test {
namespace {

namespace fs = std::filesystem;

int RunLimited(const TempDir &dir, int resource, rlim_t value) {
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{value, value};
        setrlimit(resource, &limit);
        // The software GL driver's own threads crash when their allocations fail, at whatever
        // moment the game happens to use up the memory; without them it reports failures.
        setenv("LP_NUM_THREADS", "0", 1);
        if (chdir(dir.path().c_str()) == 0)
            execl(TOVRAK_EXE, TOVRAK_EXE, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lowest limit, in steps of 200 MB, under which the video driver still starts: the GL
// driver's threads take most of it, so the audio threads and the game find little left.
TEST(ResourceLimits, RunningOutOfMemoryIsAnErrorTheGameCatches) {
    const fs::path game = fs::path(GAMES_DIR) / "memory";
    for (rlim_t megabytes = 600; megabytes <= 3000; megabytes += 200) {
        TempDir dir;
        dir.write("data/game.nut", ReadWhole(game / "game.nut"));
        const int status = RunLimited(dir, RLIMIT_AS, megabytes << 20);
        const std::string log = ReadWhole(dir.path() / "engine.log");
        if (log.find("Initializing audio") == std::string::npos) continue; // video did not start
        ASSERT_EQ(status, 0) << megabytes << " MB\n" << log;
        // no thread for the sound device: the game runs without sound rather than not at all
        EXPECT_EQ(log.find("Could not initialize audio"), std::string::npos) << log;
        EXPECT_NE(log.find("Opened default audio device"), std::string::npos) << log;
        EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")),
                  Lines(ReadWhole(game / "expected.txt")))
            << megabytes << " MB\n"
            << log;
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    // the sanitizer's shadow memory needs more address space than any limit tried here
    GTEST_SKIP() << "the video driver did not start under 3000 MB";
#else
    FAIL() << "the video driver did not start under 3000 MB";
#endif
}

// With every file handle taken, loading a script names the reason, and printing is lost with
// one warning in the log rather than without a word.
TEST(ResourceLimits, NoFileHandleLeftIsSaid) {
    const fs::path game = fs::path(GAMES_DIR) / "open_files";
    TempDir dir;
    dir.write("data/game.nut", ReadWhole(game / "game.nut"));
    ASSERT_EQ(RunLimited(dir, RLIMIT_NOFILE, 256), 0);
    const std::string log = ReadWhole(dir.path() / "engine.log");
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")),
              Lines(ReadWhole(game / "expected.txt")))
        << log;
    const std::string warning = "Could not write output.txt: Too many open files";
    const size_t first = log.find(warning);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << log;
}

} // namespace
} // namespace tovrak::test
