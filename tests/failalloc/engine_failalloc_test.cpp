// The engine with the failing allocator: the objects game run with one allocation failing at
// spread points. Each run must end as the engine ends after any failure: exit status 1 with an
// Error line in engine.log, or 0 and a finished game, and no sanitizer or runtime report.
// scripts/failalloc runs many more points and games; this is the short form for the suite.
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tovrak {
namespace {

namespace fs = std::filesystem;
using test::ReadWhole;
using test::TempDir;

constexpr int kPoints = 12;

// Runs the engine in `folder` with the allocation `failAt` failing (0: none); stderr goes to a
// file beside it. The exit status, or -1 when the engine did not exit by itself.
int RunEngine(const fs::path &folder, unsigned long long failAt) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("SQ_FAIL_ALLOC_COUNT", "1", 1);
        if (failAt) setenv("SQ_FAIL_ALLOC_AT", std::to_string(failAt).c_str(), 1);
        if (!std::freopen("stderr.txt", "w", stderr) || !std::freopen("/dev/null", "w", stdout))
            _exit(127);
        execl(TOVRAK_FAILALLOC_EXE, TOVRAK_FAILALLOC_EXE, static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

unsigned long long CountFrom(const std::string &stderrText) {
    const std::string marker = "failalloc: ";
    const size_t at = stderrText.rfind(marker);
    return at == std::string::npos
               ? 0
               : std::strtoull(stderrText.c_str() + at + marker.size(), nullptr, 10);
}

std::string LastLine(const std::string &text) {
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n')
        --end;
    const size_t begin = text.rfind('\n', end ? end - 1 : 0);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin + 1));
}

TEST(EngineFailingAllocation, EveryRunEndsCleanly) {
    TempDir dir;
    dir.write("data/game.nut", ReadWhole(fs::path(GAMES_DIR) / "objects/game.nut"));
    fs::create_directories(dir.path() / "common");
    ASSERT_EQ(RunEngine(dir.path(), 0), 0) << ReadWhole(dir.path() / "stderr.txt");
    const unsigned long long total = CountFrom(ReadWhole(dir.path() / "stderr.txt"));
    ASSERT_GT(total, 1000u);
    for (int i = 0; i < kPoints; ++i) {
        const unsigned long long at = 1 + i * (total - 1) / (kPoints - 1);
        fs::remove(dir.path() / "engine.log");
        const int status = RunEngine(dir.path(), at);
        const std::string log = ReadWhole(dir.path() / "engine.log");
        const std::string err = ReadWhole(dir.path() / "stderr.txt");
        EXPECT_TRUE(status == 0 || status == 1) << "allocation " << at << "\n" << log << err;
        if (status == 1) { // the Error line goes to stderr too, even when the log could not open
            EXPECT_NE(err.find("Error  : "), std::string::npos) << "allocation " << at << "\n"
                                                                << err;
        }
        for (const char *report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                   "runtime error:", "terminate called", "check failed:"})
            EXPECT_EQ(err.find(report), std::string::npos) << "allocation " << at << "\n" << err;
        if (!log.empty()) {
            EXPECT_TRUE(log.find("\nError  : ") != std::string::npos ||
                        LastLine(log) == "Info   : Exiting")
                << "allocation " << at << "\n"
                << log;
        }
    }
}

} // namespace
} // namespace tovrak
