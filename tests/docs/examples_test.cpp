// The code examples of docs/ and README.md compile and run: each ```squirrel block is one
// example. A block whose info string says "fragment" (```squirrel fragment) only has to
// compile; a block that defines main is a whole game and runs as one for a second; the others
// run in order inside one game (tests/docs/examples.nut), among the values they refer to.
#include "game_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tovrak::test {
namespace {

namespace fs = std::filesystem;

struct Example {
    std::string where; // docs file and line of the block's first line
    std::string kind;  // "run", "fragment" or "game"
    std::string code;
};

std::vector<Example> DocsExamples() {
    std::vector<fs::path> pages;
    for (const auto &entry : fs::directory_iterator(TOVRAK_DOCS))
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    pages.push_back(fs::path(TOVRAK_DOCS).parent_path() / "README.md"); // the repository's own
    std::vector<Example> examples;
    for (const fs::path &page : pages) {
        std::ifstream in(page);
        int number = 0;
        Example *open = nullptr;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (open) {
                if (line.rfind("```", 0) == 0)
                    open = nullptr;
                else
                    open->code += line + "\n";
            } else if (line.rfind("```squirrel", 0) == 0) {
                const bool fragment = line.find("fragment") != std::string::npos;
                examples.push_back({page.filename().string() + ":" + std::to_string(number + 1),
                                    fragment ? "fragment" : "run", ""});
                open = &examples.back();
            } else if (line.rfind("```", 0) == 0) {
                // another language's block: skip to its end
                while (std::getline(in, line) && line.rfind("```", 0) != 0)
                    ++number;
                ++number;
            }
        }
    }
    for (Example &example : examples)
        if (example.kind == "run" && example.code.find("function main(") != std::string::npos)
            example.kind = "game";
    return examples;
}

std::string Failures(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        if (line.rfind("FAIL ", 0) == 0) text += line + "\n";
    return text;
}

TEST(DocsExamples, CompileAndRun) {
    const std::vector<Example> examples = DocsExamples();
    ASSERT_GT(examples.size(), 200u);
    TempDir dir;
    std::string list;
    for (size_t i = 0; i < examples.size(); ++i) {
        if (examples[i].kind == "game") continue;
        dir.write("data/examples/" + std::to_string(i) + ".nut", examples[i].code);
        list += std::to_string(i) + " " + examples[i].where + " " + examples[i].kind + "\n";
    }
    dir.write("data/examples.txt", list);
    dir.write("data/game.nut", ReadWhole(TOVRAK_DOCS_TESTS "/examples.nut"));
    fs::create_directories(dir.path() / "data/fonts");
    fs::copy_file(TOVRAK_TEST_FONT, dir.path() / "data/fonts/title.ttf");
    fs::copy_file(TOVRAK_TEST_FONT, dir.path() / "data/ui.otf");

    const GameRun run = RunGame(dir, {"-data", "data"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Failures(run.output), "");
    ASSERT_FALSE(run.output.empty());
    size_t compiled = 0;
    std::sscanf(run.output.back().c_str(), "compiled %zu", &compiled);
    const auto games = std::count_if(examples.begin(), examples.end(),
                                     [](const Example &e) { return e.kind == "game"; });
    EXPECT_EQ(compiled + static_cast<size_t>(games), examples.size()) << run.output.back();
}

// Runs the engine in dir for a second, then stops it as Ctrl+C would; the exit status.
int RunForASecond(const TempDir &dir) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("CI", "1", 1);
        if (chdir(dir.str().c_str()) == 0)
            execl(TOVRAK_EXE, TOVRAK_EXE, "-data", "data", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGINT);
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A whole game in the docs runs until it is stopped, without an error.
TEST(DocsExamples, WholeGamesRun) {
    int games = 0;
    for (const Example &example : DocsExamples()) {
        if (example.kind != "game") continue;
        ++games;
        TempDir dir;
        dir.write("data/game.nut", example.code);
        const int status = RunForASecond(dir);
        EXPECT_TRUE(status == 0 || status == 130) << example.where << ": exit status " << status;
        const std::string log = ReadWhole(dir.path() / "engine.log");
        EXPECT_NE(log.find("Info   : Running game"), std::string::npos) << example.where;
        for (const std::string &line : Lines(log))
            EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << example.where << ": " << line;
    }
    EXPECT_GE(games, 1);
}

// The blocks that follow a heading of a page: each block's text, in order.
std::vector<std::string> BlocksAfter(const std::string &page, const std::string &heading) {
    std::ifstream in(fs::path(TOVRAK_DOCS) / page);
    std::vector<std::string> blocks;
    bool inSection = false, inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (!inBlock && line.rfind("#", 0) == 0) inSection = line == heading;
        if (!inSection) continue;
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock;
            if (inBlock) blocks.emplace_back();
        } else if (inBlock) {
            blocks.back() += line + "\n";
        }
    }
    return blocks;
}

// The hand-written recording of the tools page gives its game a gamepad.
TEST(DocsExamples, HandWrittenRecordingDrivesAGamepad) {
    const std::vector<std::string> blocks =
        BlocksAfter("tools.md", "### Input no machine here has");
    ASSERT_GE(blocks.size(), 2u);
    TempDir dir;
    dir.write("data/game.nut", blocks[0]);
    dir.write("pad.rec", blocks[1]);
    const GameRun run = RunGame(dir, {"-data", "data", "-replay", "pad.rec"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, std::vector<std::string>{"jump in frame 2"});
}

} // namespace
} // namespace tovrak::test
