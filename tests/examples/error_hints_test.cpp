// The lines an error report adds for the author: the failing engine call with its arguments,
// the name nearest to a misspelt one, and how to declare main for -arg values.
#include "game_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tovrak::test {
namespace {

struct HintCase {
    const char *name;
    const char *body; // the body of main
    const char *hint; // the Error line expected right after "at ..."; empty: none
};

// An empty hint means the name was too far from any known one, too short to guess at, or that the
// failed call had already been caught. In the last case File.Open fails inside try, so the later
// throw must not pick up its "Called as" line.
const HintCase kCases[] = {
    {"a loader names its file", "Texture.FromFile(\"/data/hero.png\");",
     "Called as Texture.FromFile(\"/data/hero.png\")"},
    {"wrong argument types show the values", "DrawRect(10, 2.5, \"wide\", null, [1, 2], {});",
     "Called as DrawRect(10, 2.5, \"wide\", null, array (2 items), table (0 slots))"},
    {"a method's own arguments", "Canvas(4, 4).getPixel(9, 0);", "Called as Canvas.getPixel(9, 0)"},
    {"a misspelt global", "DrawImgae(null, 0, 0);", "Did you mean 'DrawImage'?"},
    {"the wrong case", "drawRect(0, 0, 1, 1, RED);", "Did you mean 'DrawRect'?"},
    {"a misspelt member", "Texture.FormFile(\"x\");", "Did you mean 'FromFile'?"},
    {"a name far from any", "nothingLikeThisAtAll();", ""},
    {"a short name is left alone", "local v = null; v.x;", ""},
    {"a caught engine error is not shown later",
     "try { File.Open(\"/data/none\"); } catch (e) {} throw \"plain\";", ""},
};

TEST(ErrorHints, FollowThePosition) {
    for (const HintCase &c : kCases) {
        const GameRun run = RunGameSource(std::string("function main() {\n") + c.body + "\n}\n");
        EXPECT_EQ(run.exitCode, 1) << c.name;
        const auto at =
            std::find(run.game.begin(), run.game.end(), "Error  : at /data/game.nut(2)");
        // Both checks must stop the test, since the expectations below read the element after the
        // found one.
        ASSERT_NE(at, run.game.end()) << c.name;
        ASSERT_NE(at + 1, run.game.end()) << c.name;
        // With no hint expected, the traceback heading must follow the position directly, which
        // shows that nothing was put between them.
        if (*c.hint)
            EXPECT_EQ(*(at + 1), std::string("Error  : ") + c.hint) << c.name;
        else
            EXPECT_EQ(*(at + 1), "Error  : Traceback, innermost call first:") << c.name;
    }
}

TEST(ErrorHints, MainWithoutVarargsGivenArguments) {
    // Each -arg pair hands main one argument, here two. The first error counts 3 passed because
    // Squirrel also counts the hidden "this", which is also the 1 required.
    const GameRun run = RunGameSource("function main() {}\n", {"-arg", "level=3", "-arg", "fast"});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> expected = {
        "Info   : Running game",
        "Error  : Unhandled script exception: wrong number of parameters (3 passed, 1 required)",
        "Error  : main() was called with 2 arguments (one per -arg value); declare it as function "
        "main(...) to take any number, in vargv",
        "Info   : Exiting"};
    // Comparing the whole list also fails on an added line, such as a position or a second hint.
    EXPECT_EQ(run.game, expected);
    // a main that takes them runs
    EXPECT_EQ(RunGameSource("function main(...) { print(vargv.len()); }\n", {"-arg", "a"}).output,
              std::vector<std::string>{"1"});
}

struct ExcerptCase {
    const char *name;
    const char *source;
    std::vector<std::string> lines; // the Error lines after "Could not compile ..."
};

const ExcerptCase kExcerpts[] = {
    {"two constants in one statement",
     "const W = 640, H = 480;\nfunction main() {}\n",
     {"Error  :   1 | const W = 640, H = 480;", "Error  :     |              ^"}},
    {"a tab and a CRLF line end",
     "function main() {\r\n\tlocal x = ;\r\n}\r\n",
     {"Error  :   2 |  local x = ;", "Error  :     |            ^"}},
    {"an error on the first character of a line",
     "function main() {\n  if (x) {\n",
     {"Error  :   3 | ", "Error  :     | ^"}},
};

TEST(ErrorHints, CompileErrorsShowTheLine) {
    for (const ExcerptCase &c : kExcerpts) {
        const GameRun run = RunGameSource(c.source);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        ASSERT_GE(run.game.size(), 2u) << c.name;
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test; the rest of the message is left open.
        EXPECT_EQ(run.game[1].rfind("Error  : Could not compile '/data/game.nut'", 0), 0u)
            << c.name;
        // Comparing up to the end requires the excerpt and its caret to be the last lines
        // reported.
        EXPECT_EQ(std::vector<std::string>(run.game.begin() + 2, run.game.end()), c.lines)
            << c.name;
    }
}

} // namespace
} // namespace tovrak::test
