/*
 * Runs small config texts through the parser and compares the stored sections with a table of
 * expected maps. The table is used twice: whole through ConfigFile::parse, then cut into pieces
 * through ConfigParser, which must give the same result wherever the cuts fall. The on-disk tests
 * write a temporary file and check what load adds: reading in blocks, dropping earlier content and
 * coping with paths that cannot be read. The last test covers the default that lookup returns.
 */
#include "engine/config_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovrak {
namespace {

using Sections = ConfigFile::Sections;

struct Case {
    const char *name;
    // A std::string and not a C string, because the last case holds a NUL byte. Its length, 19, is
    // passed by hand: the constructor without a length would stop after the 12 bytes up to A=x.
    std::string text;
    Sections expected;
};

// A section appears in the expected map once a key is stored in it, so a valid header followed by
// nothing usable expects an empty map. After a malformed header the keys are dropped until a valid
// header comes: with [Bad= in the middle, A=1 and C=3 stay and B=2 goes.
const Case kCases[] = {
    {"plain",
     "[Engine]\nDataPath=x\nMainScript=menu\n",
     {{"Engine", {{"DataPath", "x"}, {"MainScript", "menu"}}}}},
    {"key before any header is ignored",
     "MainScript=menu\n[Engine]\nDataPath=x\n",
     {{"Engine", {{"DataPath", "x"}}}}},
    {"spaces around the equals sign and trailing go, inner stays",
     "[Engine]\nDataPath = my data  \n",
     {{"Engine", {{"DataPath", "my data"}}}}},
    {"header without closing bracket", "[Engine\nDataPath=x\n", {}},
    {"malformed header ignores keys up to the next valid one",
     "[Engine]\nA=1\n[Bad=\nB=2\n[Engine]\nC=3\n",
     {{"Engine", {{"A", "1"}, {"C", "3"}}}}},
    {"bracket right after bracket", "[]\nA=1\n", {}},
    {"open bracket inside the name", "[En[gine]\nA=1\n", {}},
    {"tab inside the name", "[En\tgine]\nA=1\n", {}},
    {"text after the header is ignored",
     "[Engine] trailing = text\nA=1\n",
     {{"Engine", {{"A", "1"}}}}},
    {"spaces in a header", "[  My Section  ]\nA=1\n", {{"My Section", {{"A", "1"}}}}},
    {"second equals ends the value", "[Engine]\nDataPath=a=b\n", {{"Engine", {{"DataPath", "a"}}}}},
    {"empty value stores nothing", "[Engine]\nDataPath=\nMainScript=   \n", {}},
    {"tab ends the value", "[Engine]\nDataPath=x\ty\n", {{"Engine", {{"DataPath", "x"}}}}},
    {"no final line end", "[Engine]\nDataPath=last", {{"Engine", {{"DataPath", "last"}}}}},
    {"no final line end after spaces",
     "[Engine]\nDataPath=last  ",
     {{"Engine", {{"DataPath", "last"}}}}},
    {"byte-order mark hides the section", "\xEF\xBB\xBF[Engine]\nDataPath=x\n", {}},
    {"CR LF line ends",
     "[Engine]\r\nDataPath=x\r\nMainScript=y\r\n",
     {{"Engine", {{"DataPath", "x"}, {"MainScript", "y"}}}}},
    {"bare CR line ends",
     "[Engine]\rDataPath=x\rMainScript=y",
     {{"Engine", {{"DataPath", "x"}, {"MainScript", "y"}}}}},
    {"line without equals", "[Engine]\nDataPath\nA=1\n", {{"Engine", {{"A", "1"}}}}},
    {"no comment character", "[Engine]\n#A=1\n;B=2\n", {{"Engine", {{"#A", "1"}, {";B", "2"}}}}},
    {"brackets inside a value",
     "[Engine]\nA=[x]\nB=]y[\n",
     {{"Engine", {{"A", "[x]"}, {"B", "]y["}}}}},
    {"key with a bracket is ignored",
     "[Engine]\nA]=1\nB[=2\n]C=3\nD=4\n",
     {{"Engine", {{"D", "4"}}}}},
    {"key with a control byte is ignored", "[Engine]\nA\x01=1\nB=2\n", {{"Engine", {{"B", "2"}}}}},
    {"key with a high byte is ignored", "[Engine]\n\xC3\xA9=1\n", {}},
    {"value with a high byte is cut there",
     "[Engine]\nA=caf\xC3\xA9!\n",
     {{"Engine", {{"A", "caf"}}}}},
    {"equals right after equals", "[Engine]\nA==1\n", {}},
    {"line starting with equals", "[Engine]\n=1\nB=2\n", {{"Engine", {{"B", "2"}}}}},
    {"spaces inside a key", "[Engine]\n  Data Path  = x\n", {{"Engine", {{"Data Path", "x"}}}}},
    {"later value replaces earlier", "[Engine]\nA=1\nA=2\n", {{"Engine", {{"A", "2"}}}}},
    {"empty value keeps the earlier one", "[Engine]\nA=1\nA=\n", {{"Engine", {{"A", "1"}}}}},
    {"repeated header adds to the section",
     "[Engine]\nA=1\n[Other]\nB=2\n[Engine]\nC=3\n",
     {{"Engine", {{"A", "1"}, {"C", "3"}}}, {"Other", {{"B", "2"}}}}},
    {"case-sensitive names", "[engine]\ndatapath=x\n", {{"engine", {{"datapath", "x"}}}}},
    {"header in the middle of a key line",
     "[Engine]\nA[Other]=1\nB=2\n",
     {{"Engine", {{"B", "2"}}}}},
    {"header directly after a key line",
     "[Engine]\nA=1\n  [Other]\nB=2\n",
     {{"Engine", {{"A", "1"}}}, {"Other", {{"B", "2"}}}}},
    {"empty file", "", {}},
    {"key ending at end of file stores nothing", "[Engine]\nDataPath", {}},
    {"NUL byte ends a value",
     std::string("[Engine]\nA=x\0y\nB=2\n", 19),
     {{"Engine", {{"A", "x"}, {"B", "2"}}}}},
};

TEST(ConfigFile, ParsesAsTheStateTableSays) {
    for (const Case &c : kCases) {
        ConfigFile file;
        file.parse(c.text);
        EXPECT_EQ(file.sections(), c.expected) << c.name;
    }
}

// The state carries over every possible chunk boundary.
TEST(ConfigFile, ChunkBoundariesDoNotMatter) {
    for (const Case &c : kCases) {
        for (size_t chunk = 1; chunk <= 7; ++chunk) {
            // Map and parser are new for each chunk size, so nothing stored by one run can satisfy
            // the comparison of the next.
            Sections sections;
            ConfigParser parser(sections);
            // The last piece may be shorter: 19 bytes in chunks of 7 go in as 7, 7 and 5. The
            // empty text makes no feed call and tests finish alone.
            for (size_t at = 0; at < c.text.size(); at += chunk)
                parser.feed(c.text.data() + at, std::min(chunk, c.text.size() - at));
            // Ends a value that has no line end behind it, such as DataPath=last; feed alone
            // cannot know that the text is over.
            parser.finish();
            EXPECT_EQ(sections, c.expected) << c.name << " in chunks of " << chunk;
        }
    }
}

class ConfigFileOnDisk : public ::testing::Test {
  protected:
    void TearDown() override { std::filesystem::remove(path); }
    // The test name is part of the file name, so the tests of this fixture do not write to the
    // same file.
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("tovrak-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .string();
};

// The header, 1010 spaces and the line end fill 1019 bytes, so the first read of 1024 stops after
// MainS and the second goes on with cript.
TEST_F(ConfigFileOnDisk, LoadReadsAcrossTheReadChunks) {
    // A long first line puts the key line across the 1024-byte read boundary.
    std::string text = "[Engine]" + std::string(1010, ' ') + "\nMainScript=across\n";
    for (int i = 0; i < 300; ++i)
        text += "Key" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
    // No line end follows, so this value is stored only if load also handles the end of the file.
    text += "DataPath=end";
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // load opens the file.
    std::ofstream(path, std::ios::binary) << text;
    ConfigFile file;
    file.load(path);
    EXPECT_EQ(file.lookup("Engine", "MainScript", "-"), "across");
    EXPECT_EQ(file.lookup("Engine", "Key299", "-"), "v299");
    EXPECT_EQ(file.lookup("Engine", "DataPath", "-"), "end");
    // 300 numbered keys plus MainScript and DataPath; a key split at a read boundary would change
    // the count.
    EXPECT_EQ(file.sections().at("Engine").size(), 302u);
}

TEST_F(ConfigFileOnDisk, LoadClearsAndMissingFileLeavesEmpty) {
    std::ofstream(path, std::ios::binary) << "[Engine]\nA=1\n";
    ConfigFile file;
    file.load(path);
    EXPECT_EQ(file.lookup("Engine", "A", "-"), "1");
    file.load(path + ".missing");
    EXPECT_TRUE(file.sections().empty());
    // Loads the good file again so that the empty path has content to clear.
    file.load(path);
    file.load("");
    EXPECT_TRUE(file.sections().empty());
    file.load(std::filesystem::temp_directory_path().string()); // a directory
    EXPECT_TRUE(file.sections().empty());
}

TEST(ConfigFile, LookupFallsBackToTheDefault) {
    ConfigFile file;
    file.parse("[Engine]\nA=1\n");
    EXPECT_EQ(file.lookup("Engine", "A", "d"), "1");
    EXPECT_EQ(file.lookup("Engine", "B", "d"), "d");
    EXPECT_EQ(file.lookup("Other", "A", "d"), "d");
    EXPECT_EQ(file.lookup("engine", "A", "d"), "d");
}

} // namespace
} // namespace tovrak
