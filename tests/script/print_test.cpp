// print writes output.txt in the data root: truncated by the first print, one line each.
#include "game_runner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovrak::test {
namespace {

TEST(Print, FirstPrintTruncatesLaterOnesAppend) {
    TempDir dir;
    dir.write("data/output.txt", "left over\nfrom before\n");
    dir.write("data/game.nut", "function main() { print(\"a\"); print(1); print(\"b\") }");
    GameRun run = RunGame(dir);
    // The number 1 is written as text, each print ends in a newline, and nothing of the old
    // content is left.
    EXPECT_EQ(ReadWhole(dir.path() / "data/output.txt"), "a\n1\nb\n");
    // Printed text goes to the file alone and must not appear as a line of the engine log.
    EXPECT_TRUE(std::find(run.log.begin(), run.log.end(), "a") == run.log.end());
}

TEST(Print, NoPrintLeavesTheOldFile) {
    TempDir dir;
    dir.write("data/output.txt", "old\n");
    dir.write("data/game.nut", "function main() {}");
    RunGame(dir);
    // Truncation waits for the first print, so a run without one must not touch the file.
    EXPECT_EQ(ReadWhole(dir.path() / "data/output.txt"), "old\n");
}

TEST(Print, LongTextsAreWrittenWhole) {
    // The sizes step across 512 and go far beyond it, so a fixed-size buffer on the way would cut
    // or split the text.
    for (int size : {511, 512, 513, 5000, 100000}) {
        GameRun run =
            RunGameSource("function main() { local s = \"\"; for (local i = 0; i < " +
                          std::to_string(size) + "; ++i) s += \"x\"; print(s); print(\"after\") }");
        // Exactly two lines: the long text was not split, and "after" starts a line of its own.
        ASSERT_EQ(run.output.size(), 2u) << size;
        EXPECT_EQ(run.output[0], std::string(size, 'x'));
        EXPECT_EQ(run.output[1], "after");
    }
}

TEST(Print, LongErrorMessagesAreRaisedWhole) {
    GameRun run = RunGameSource(
        "function main() { local s = \"\"; for (local i = 0; i < 3000; ++i) s += \"y\";\n"
        "  try { File.Open(\"/nowhere/\" + s) } catch (e) { print(e.len()) } }");
    const std::string expected = "/data/game.nut(2), in function File.Open(): Could not open file "
                                 "'/nowhere/" +
                                 std::string(3000, 'y') + "'";
    // Only the length is printed: 74 characters before the y's, 3000 of them and the closing quote
    // make 3075.
    EXPECT_EQ(run.output, (std::vector<std::string>{std::to_string(expected.size())}));
}

} // namespace
} // namespace tovrak::test
