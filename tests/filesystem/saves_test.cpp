// Saves under a full disk and under kill -9: the real executable with a file-size limit (how
// a full disk looks to a writer) and killed at random moments while it rewrites its save.
#include "run_engine.h"
#include "temp_dir.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace tovrak::test {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t kFileSizeLimit = 16384;

pid_t StartEngine(const TempDir &dir, const char *mode, bool limited) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (limited) {
            // past the limit a write fails with EFBIG instead of killing the writer
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{kFileSizeLimit, kFileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (chdir(dir.path().c_str()) == 0)
            execl(TOVRAK_EXE, TOVRAK_EXE, "-arg", mode, static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void MakeGame(const TempDir &dir, const std::string &save) {
    const fs::path game = fs::path(GAMES_DIR) / "saves";
    dir.write("data/game.nut", ReadWhole(game / "game.nut"));
    dir.write("data/save.json", save);
    fs::create_directories(dir.path() / "data/folder");
}

TEST(Saves, EveryFailedWriteIsReportedAndTheOldSaveSurvives) {
    TempDir dir;
    MakeGame(dir, "{\"best\":1}");
    ASSERT_EQ(Wait(StartEngine(dir, "limited", true)), 0);
    EXPECT_EQ(Lines(ReadWhole(dir.path() / "data/output.txt")),
              Lines(ReadWhole(fs::path(GAMES_DIR) / "saves/expected.txt")))
        << ReadWhole(dir.path() / "engine.log");
}

// A save is whole: {"count":N,"padding":"..."} with the padding at its full length.
bool WholeSave(const std::string &save) {
    const std::string head = "{\"count\":", tail = "\"}";
    return save.size() > 1500 && save.compare(0, head.size(), head) == 0 &&
           save.compare(save.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Saves, KilledWhileSavingLeavesAWholeSave) {
    TempDir dir;
    const std::string first = "{\"count\":-1,\"padding\":\"" + std::string(1500, '0') + "\"}";
    MakeGame(dir, first);
    std::mt19937 random(7);
    std::string last = first;
    for (int run = 0; run < 8; ++run) {
        const pid_t pid = StartEngine(dir, "loop", false);
        ASSERT_GT(pid, 0);
        // killed only once it is saving, at a random moment of the saves
        for (int wait = 0; wait < 2000 && ReadWhole(dir.path() / "data/save.json") == last; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 100000));
        kill(pid, SIGKILL);
        Wait(pid);
        const std::string save = ReadWhole(dir.path() / "data/save.json");
        ASSERT_TRUE(WholeSave(save)) << "run " << run << ": " << save.size() << " bytes";
        EXPECT_NE(save, last) << "run " << run; // each run goes on counting: it did save
        last = save;
    }
}

} // namespace
} // namespace tovrak::test
