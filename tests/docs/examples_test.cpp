// The code examples of docs/ compile and run: each ```squirrel block is one example. A block
// whose info string says "fragment" (```squirrel fragment) only has to compile; a block that
// defines main is a whole game and runs as one, through a short recorded session; the others
// run in order inside one game (tests/docs/examples.nut), among the values they refer to.
#include "game_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(compiled + 1, examples.size()) << run.output.back(); // all but the whole game
}

// A whole game in the docs runs a few frames of an empty session and stops at its end.
TEST(DocsExamples, WholeGamesRun) {
    int games = 0;
    for (const Example &example : DocsExamples()) {
        if (example.kind != "game") continue;
        ++games;
        TempDir dir;
        dir.write("data/game.nut", example.code);
        dir.write("session.rec", "tovrak-recording 1\nseed 1\nframe 1\nframe 2\nframe 3\nend\n");
        const GameRun run = RunGame(dir, {"-data", "data", "-replay", "session.rec"});
        EXPECT_EQ(run.exitCode, 0) << example.where;
        for (const std::string &line : run.log)
            EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << example.where << ": " << line;
    }
    EXPECT_GE(games, 1);
}

} // namespace
} // namespace tovrak::test
