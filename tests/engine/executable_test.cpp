// Runs the real tovrak executable in a temporary folder and reads its engine.log.
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tovrak {
namespace {

using test::ReadWhole;
using test::TempDir;

// Starts the engine in folder with the given arguments; the exit code, or -1.
int RunEngine(const std::string &folder, const std::vector<std::string> &args) {
    // execv wants pointers to writable characters, so argv points into exe and copies. Both have
    // to stay alive and unresized until the exec; copies is therefore complete before the first
    // pointer into it is taken.
    std::vector<char *> argv;
    std::string exe = TOVRAK_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copies = args;
    for (std::string &arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The folder changes in the child only, so the test process keeps its own. The exec comes
        // after the chdir, which means a relative TOVRAK_EXE would be looked up inside folder.
        if (chdir(folder.c_str()) == 0) execv(exe.c_str(), argv.data());
        // _exit skips the exit handlers and stdio buffers inherited from the test process, which
        // would otherwise run or print twice. 127 keeps a failed chdir or execv apart from the 1
        // the tests expect.
        _exit(127);
    }
    int status = 0;
    // The pid check has to come first: waitpid with -1 would wait for any child. An engine killed
    // by a signal has no exit code and also gives -1.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Lines come without their newline, and a newline at the end of the log adds no empty last line.
// An empty text gives no lines.
std::vector<std::string> LogLines(const TempDir &dir) {
    std::vector<std::string> lines;
    std::istringstream in(ReadWhole(dir.path() / "engine.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The banner in the order it is logged, with root, common and data as full paths. Callers insert
// warnings or append later lines before comparing.
std::vector<std::string> StartLines(const std::string &root, const std::string &common,
                                    const std::string &data) {
    return {
        "Info   : Tovrak Engine 2.0.0 Beta 3",  "Info   : Initializing file system",
        "Info   : Engine path: '" + root + "'", "Info   : Common path: '" + common + "'",
        "Info   : Data path: '" + data + "'",
    };
}

// The min keeps the end iterator inside a log shorter than count; the shorter result then fails
// the comparison instead of reading past the end.
std::vector<std::string> Prefix(const std::vector<std::string> &lines, size_t count) {
    return std::vector<std::string>(lines.begin(), lines.begin() + std::min(count, lines.size()));
}

struct Case {
    const char *name;
    std::string config; // engine.cfg, none when empty
    std::vector<std::string> folders;
    std::vector<std::string> args;
    std::string common, data;               // the roots expected, relative to the start folder
    bool starts;                            // the file system comes up
    std::vector<std::string> warnings = {}; // the lines right after the banner
};

// The second row also covers trimming: 'DataPath = my data  ' has to give 'my data', with the
// inner space kept and the outer ones dropped.
const Case kCases[] = {
    {"defaults", "", {"data"}, {}, "common", "data", true},
    {"configured paths",
     "[Engine]\nCommonPath=lib\nDataPath = my data  \n",
     {"my data"},
     {},
     "lib",
     "my data",
     true},
    {"command line beats the file",
     "[Engine]\nDataPath=cfg\n",
     {"cli"},
     {"-data", "cli", "-common", "c2"},
     "c2",
     "cli",
     true},
    {"-data in the last position is ignored",
     "",
     {"data"},
     {"-data"},
     "common",
     "data",
     true,
     {"Warning: Option '-data' ignored: it needs a value"}},
    {"key before the header is ignored",
     "DataPath=x\n[Engine]\n",
     {"data"},
     {},
     "common",
     "data",
     true},
    {"-DATA is not an option",
     "",
     {"data", "x"},
     {"-DATA", "x"},
     "common",
     "data",
     true,
     {"Warning: Unknown option '-DATA' ignored; the options are -arg, -common, -console, -data, "
      "-framelimit, -main, -noerrorscreen, -record, -replay, -vsync, -watch"}},
    {"missing data folder", "", {}, {}, "common", "data", false},
    {"missing configured data folder",
     "[Engine]\nDataPath=nowhere\n",
     {"data"},
     {},
     "common",
     "nowhere",
     false},
};

TEST(Executable, StartUpLogLines) {
    for (const Case &c : kCases) {
        // A new folder for each case keeps the config, folders and log of one row from reaching
        // the next.
        TempDir dir;
        const std::string root = dir.str();
        if (!c.config.empty()) dir.write("engine.cfg", c.config);
        for (const std::string &folder : c.folders)
            std::filesystem::create_directories(dir.path() / folder);
        // without a data folder start-up fails, and none of them holds a main script
        EXPECT_EQ(RunEngine(root, c.args), 1) << c.name;

        const std::vector<std::string> lines = LogLines(dir);
        std::vector<std::string> expected =
            StartLines(root, root + "/" + c.common, root + "/" + c.data);
        // Warnings belong between the version line and 'Initializing file system', hence begin() +
        // 1.
        expected.insert(expected.begin() + 1, c.warnings.begin(), c.warnings.end());
        // A failed start is compared whole, so nothing may follow the two errors: 5 banner lines
        // and 2 errors make 7. A successful start is compared only up to 'Initializing system', as
        // later lines are not this test's concern.
        if (!c.starts) {
            expected.push_back("Error  : Could not set current path to: '" + root + "/" + c.data +
                               "'");
            expected.push_back("Error  : Could not initialize file system");
            EXPECT_EQ(lines, expected) << c.name;
            continue;
        }
        expected.push_back("Info   : Initializing system");
        EXPECT_EQ(Prefix(lines, expected.size()), expected) << c.name;
        // The engine log stays in the start folder; nothing lands in the data folder yet.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / c.data / "engine.log")) << c.name;
    }
}

// Absolute paths have to appear in the banner as given, not joined to the start folder. The exit
// code is 1 because elsewhere is empty and so has no main script.
TEST(Executable, AbsoluteDataPath) {
    TempDir start, elsewhere;
    EXPECT_EQ(RunEngine(start.str(), {"-data", elsewhere.str(), "-common", "/abs/common"}), 1);
    const std::vector<std::string> lines = LogLines(start);
    const std::vector<std::string> expected =
        StartLines(start.str(), "/abs/common", elsewhere.str());
    EXPECT_EQ(Prefix(lines, expected.size()), expected);
}

TEST(Executable, RunsOnWhenTheLogCannotBeCreated) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "engine.log"); // a folder: fopen fails
    // The missing data folder ends the run with 1, the same code as with a working log, so the log
    // failure does not change the outcome.
    EXPECT_EQ(RunEngine(dir.str(), {"-data", "nowhere"}), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "engine.log"));
}

TEST(Executable, LogIsTruncatedAtEachStart) {
    TempDir dir;
    dir.write("engine.log", std::string(10000, 'x') + "\n");
    EXPECT_EQ(RunEngine(dir.str(), {"-data", "nowhere"}), 1);
    const std::vector<std::string> lines = LogLines(dir);
    // Has to be fatal, since front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Info   : Tovrak Engine 2.0.0 Beta 3");
    // 5 banner lines and the 2 file system errors. Old text left behind the new would add to the
    // count or lengthen the last line.
    EXPECT_EQ(lines.size(), 7u);
}

} // namespace
} // namespace tovrak
