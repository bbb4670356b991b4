// A script loaded by the game (RequireScript, EvaluateScript) that does not compile: when the
// error is not caught, the log shows the failing line of that script with a caret, as for the
// main script. What the game itself sees of the error is unchanged.
#include "game_runner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovrak::test {
namespace {

using Strings = std::vector<std::string>;

const char *const kBroken = "local a = 1;\nlocal b = a +* 2;\n";

struct Case {
    const char *name;
    const char *game;
    Strings excerpt; // the two lines after the Error line; empty: no excerpt anywhere
    Strings output;
};

const Case kCases[] = {
    {"RequireScript",
     "function main() {\n  RequireScript(\"/data/broken\");\n}",
     {"Error  :   2 | local b = a +* 2;", "Error  :     |              ^"},
     {}},
    {"EvaluateScript",
     "function main() {\n  EvaluateScript(\"/data/broken.nut\");\n}",
     {"Error  :   2 | local b = a +* 2;", "Error  :     |              ^"},
     {}},
    {"required by a required script: the innermost one's line",
     "function main() {\n  RequireScript(\"/data/outer\");\n}",
     {"Error  :   2 | local b = a +* 2;", "Error  :     |              ^"},
     {}},
    {"caught: the game sees the same text as before",
     "function main() {\n  try { RequireScript(\"/data/broken\"); } catch (e) { print(e); }\n}",
     {},
     {"/data/game.nut(2), in function RequireScript(): Could not evaluate script "
      "'/data/broken': /data/broken.nut(2:15): expression expected"}},
    {"caught, then another error: no excerpt",
     "function main() {\n  try { RequireScript(\"/data/broken\"); } catch (e) {}\n  throw "
     "\"later\";\n}",
     {},
     {}},
    {"a string compiled under a file's name is no file: no excerpt",
     "function main() {\n  CompileString(\"x +\", \"/data/broken.nut\");\n}",
     {},
     {}},
    {"a runtime error in a loaded script: no excerpt",
     "function main() {\n  RequireScript(\"/data/throws\");\n}",
     {},
     {}},
};

TEST(LoadedCompileError, ShowsTheLineOfTheScriptThatFailed) {
    for (const Case &c : kCases) {
        TempDir dir;
        dir.write("data/game.nut", c.game);
        dir.write("data/broken.nut", kBroken);
        dir.write("data/outer.nut", "local x = 1;\nRequireScript(\"/data/broken\");\n");
        dir.write("data/throws.nut", "throw \"inside\";\n");
        const GameRun run = RunGame(dir, {"-noerrorscreen"});
        EXPECT_EQ(run.output, c.output) << c.name;
        const bool caught = !c.output.empty();
        EXPECT_EQ(run.exitCode, caught ? 0 : 1) << c.name;
        const auto error = std::find_if(run.game.begin(), run.game.end(), [](const std::string &l) {
            return l.rfind("Error  : Unhandled script exception: ", 0) == 0;
        });
        const bool excerpt =
            std::any_of(run.game.begin(), run.game.end(),
                        [](const std::string &l) { return l.find(" | ") != std::string::npos; });
        if (c.excerpt.empty()) {
            EXPECT_FALSE(excerpt) << c.name;
            continue;
        }
        ASSERT_NE(error, run.game.end()) << c.name;
        ASSERT_GE(run.game.end() - error, 4) << c.name;
        EXPECT_EQ(Strings(error + 1, error + 3), c.excerpt) << c.name;
        // the position and traceback follow as before
        EXPECT_EQ(error[3].rfind("Error  : at /data/", 0), 0u) << c.name;
    }
}

} // namespace
} // namespace tovrak::test
