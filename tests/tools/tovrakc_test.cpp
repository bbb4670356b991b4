/*
 * Runs the tovrakc executable on small scripts written to temporary folders and checks its exit
 * code, its messages and the .nutc files. RunTool starts the tool inside the folder through a
 * shell, so paths in the arguments are relative to it. Tests that go on to play the game call
 * RemoveSources between compiling and RunGame, so a pass shows that the compiled files alone were
 * enough. The other tests stop at the tool and look at what it prints or leaves on disk.
 */
#include "game_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tovrak::test {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// exitCode stays -1 when the pipe could not be opened or the command did not exit normally, a
// value no test here expects.
struct ToolRun {
    int exitCode = -1;
    std::string output; // standard output and error together
};

ToolRun RunTool(const TempDir &dir, const std::string &arguments) {
    // The folder and the executable are quoted for the shell, while arguments is pasted in bare so
    // that it splits into words.
    const std::string command =
        "cd '" + dir.str() + "' && '" + std::string(TOVRAKC_EXE) + "' " + arguments + " 2>&1";
    ToolRun run;
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Reading to the end before pclose lets the tool write more than a pipe holds without blocking
    // or losing its reader.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

bool Contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The game's sources are removed after compiling, so the engine can only run the .nutc files.
void RemoveSources(const TempDir &dir) {
    // Paths are gathered first, because deleting entries during the walk leaves it unspecified
    // what the iterator still sees.
    std::vector<fs::path> sources;
    for (const auto &entry : fs::recursive_directory_iterator(dir.path() / "data"))
        if (entry.path().extension() == ".nut") sources.push_back(entry.path());
    for (const fs::path &path : sources)
        fs::remove(path);
}

TEST(Tovrakc, PrecompiledGameRunsWithoutSources) {
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string arguments;
        Strings args;
        Strings output;
    };
    // arguments goes to the tool and args to the game, where vargv[0] is "there" and not the -arg
    // before it. In the second case offset is 1, so twice(21) gives 1 + 42 - 1 = 42, which needs
    // both nested scripts loaded; the innermost one is expected first in the list.
    const Case cases[] = {
        {"main script alone",
         {{"data/game.nut", "function main(...) { print(\"hello \" + vargv[0]) }"}},
         "data",
         {"-arg", "there"},
         {"hello there"}},
        {"required scripts in sub-folders",
         {{"data/game.nut", "RequireScript(\"/data/lib/math\");\n"
                            "function main() { print(twice(21)); print(GetLoadedScripts()[0]) }"},
          {"data/lib/math.nut", "RequireScript(\"/data/lib/deep/base\");\n"
                                "function twice(x) { return offset + x * 2 - 1 }"},
          {"data/lib/deep/base.nut", "offset <- 1;"}},
         "data",
         {},
         {"42", "/data/lib/deep/base"}},
        {"files named one by one",
         {{"data/game.nut", "RequireScript(\"/data/lib\"); function main() { print(lib()) }"},
          {"data/lib.nut", "function lib() { return \"from lib\" }"}},
         "-data data data/game.nut data/lib.nut",
         {},
         {"from lib"}},
        {"an empty script compiles",
         {{"data/game.nut", "RequireScript(\"/data/empty\"); function main() { print(1) }"},
          {"data/empty.nut", ""}},
         "data",
         {},
         {"1"}},
    };
    for (const Case &c : cases) {
        TempDir dir;
        for (const auto &[path, text] : c.files)
            dir.write(path, text);
        const ToolRun tool = RunTool(dir, c.arguments);
        ASSERT_EQ(tool.exitCode, 0) << c.name << "\n" << tool.output;
        for (const auto &file : c.files) {
            // data/lib/math.nut becomes data/lib/math.nutc: each result is expected beside its
            // source and named in the tool's output.
            const fs::path compiled = fs::path(file.first).replace_extension(".nutc");
            EXPECT_TRUE(fs::is_regular_file(dir.path() / compiled)) << c.name << " " << compiled;
            EXPECT_TRUE(Contains(tool.output, compiled.string())) << c.name << "\n" << tool.output;
        }
        RemoveSources(dir);
        GameRun run = RunGame(dir, c.args);
        EXPECT_EQ(run.output, c.output) << c.name;
        EXPECT_EQ(run.game.back(), "Info   : Exiting") << c.name;
    }
}

TEST(Tovrakc, CompiledScriptsKeepTheirEngineNames) {
    // A runtime error inside precompiled code names the script as the engine's paths do.
    TempDir dir;
    dir.write("data/game.nut", "RequireScript(\"/data/lib/fail\"); function main() { fail() }");
    dir.write("data/lib/fail.nut", "function fail() {\n  throw \"broken\";\n}\n");
    ASSERT_EQ(RunTool(dir, "-q data").exitCode, 0);
    RemoveSources(dir);
    GameRun run = RunGame(dir);
    std::string log;
    for (const std::string &line : run.log)
        log += line + "\n";
    EXPECT_TRUE(Contains(log, "Unhandled script exception: broken")) << log;

    // The tool is given the relative folder data, yet the running script must see itself as
    // /data/game.nut, with a leading slash.
    TempDir named;
    named.write("data/game.nut", "function main() { print(getstackinfos(1).src) }");
    ASSERT_EQ(RunTool(named, "-q data").exitCode, 0);
    RemoveSources(named);
    EXPECT_EQ(RunGame(named).output, (Strings{"/data/game.nut"}));
}

TEST(Tovrakc, CompileErrorsNameFileLineAndColumn) {
    struct Case {
        const char *source;
        std::string position; // "file:line:"
    };
    // The second case pins only the file and not the line, as its error is a parenthesis and a
    // body that never close.
    const Case cases[] = {
        {"function main() {\n  local x = ;\n}\n", "data/game.nut:2:"},
        {"function main() {\n\n\n  print(\"open\"\n", "data/game.nut:"},
        {"class { }", "data/game.nut:1:"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write("data/game.nut", c.source);
        // Gives the tool a second, valid script, so the summary counts 1 of 2.
        dir.write("data/good.nut", "function good() {}");
        const ToolRun tool = RunTool(dir, "data");
        EXPECT_EQ(tool.exitCode, 1) << c.source;
        EXPECT_TRUE(Contains(tool.output, c.position)) << tool.output;
        EXPECT_TRUE(Contains(tool.output, ": error: ")) << tool.output;
        EXPECT_TRUE(Contains(tool.output, "1 of 2 scripts failed")) << tool.output;
        EXPECT_FALSE(fs::exists(dir.path() / "data/game.nutc")) << c.source;
        // The other scripts are still compiled.
        EXPECT_TRUE(fs::exists(dir.path() / "data/good.nutc")) << c.source;
    }
}

TEST(Tovrakc, FailedCompileKeepsTheEarlierNutc) {
    TempDir dir;
    dir.write("data/game.nut", "function main() { print(\"first\") }");
    ASSERT_EQ(RunTool(dir, "-q data").exitCode, 0);
    const std::string first = ReadWhole(dir.path() / "data/game.nutc");
    // Replaces the source with one that cannot compile; the .nutc must then keep its bytes and no
    // .partial file may stay behind.
    dir.write("data/game.nut", "function main( {");
    EXPECT_EQ(RunTool(dir, "-q data").exitCode, 1);
    EXPECT_EQ(ReadWhole(dir.path() / "data/game.nutc"), first);
    EXPECT_FALSE(fs::exists(dir.path() / "data/game.nutc.partial"));
}

TEST(Tovrakc, CommandLineMistakes) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // Exit code 2 is expected for a command line the tool cannot accept, 1 for a named input it
    // cannot use.
    const Case cases[] = {
        {"", 2, "usage: tovrakc"},
        {"-data", 2, "usage: tovrakc"},
        {"-x data", 2, "unknown option '-x'"},
        {"missing.nut", 1, "missing.nut: no such file or folder"},
        {"notes.txt", 1, "notes.txt: not a .nut script"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        // Present in each case, so notes.txt is refused for its extension rather than as missing.
        dir.write("notes.txt", "text");
        const ToolRun tool = RunTool(dir, c.arguments);
        EXPECT_EQ(tool.exitCode, c.exitCode) << c.arguments;
        EXPECT_TRUE(Contains(tool.output, c.message)) << c.arguments << "\n" << tool.output;
    }
}

} // namespace
} // namespace tovrak::test
