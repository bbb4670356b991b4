/*
 * Checks the engine's file layer through script paths such as "/data/hello.txt", against real
 * files in a temporary folder. The fixture writes two files and then starts the file system on
 * that folder, so each test begins from the same contents. Tests act through the script path and
 * often confirm the result on disk through data(). Failures come back as null, false or -1,
 * depending on the call. An opened File is reference counted and mostly held by a Ref.
 */
#include "core/log.h"
#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "counted_ref.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tovrak {
namespace {

namespace fs = std::filesystem;
using test::ReadWhole;
using test::Ref;
using test::TempDir;

// Bound before any test runs, and so before a fixture starts the file system on a temporary
// folder.
const std::string &kEngineRoot = GetEngineRoot();

class Files : public ::testing::Test {
  protected:
    // A failed ASSERT here makes gtest skip the test body, while TearDown still runs.
    void SetUp() override {
        dir.write("data/hello.txt", "hello");
        dir.write("data/empty.txt", "");
        Log log;
        ASSERT_TRUE(InitFileSystem(log, dir.str() + "/common", dir.str() + "/data"));
    }
    // The working directory belongs to the whole process, so it is set back before the temporary
    // folder is destroyed and the next test begins.
    void TearDown() override { fs::current_path(kEngineRoot); }
    // Gives the disk path behind the script path "/data/" plus the name.
    fs::path data(const std::string &name) const { return dir.path() / "data" / name; }

    TempDir dir;
};

// The file is written anew as "abc" for each mode, so one mode's result does not reach the next.
TEST_F(Files, ModesDecideWhatTheFileAllows) {
    struct Case {
        int mode;
        bool readable, writeable;
    } cases[] = {{FILE_MODE_READ, true, false},
                 {FILE_MODE_WRITE, false, true},
                 {FILE_MODE_APPEND, false, true}};
    for (const Case &c : cases) {
        dir.write("data/m.txt", "abc");
        Ref<File> f(OpenScriptFile("/data/m.txt", c.mode));
        ASSERT_NE(f.p, nullptr) << c.mode;
        EXPECT_EQ(f->getMode(), c.mode);
        EXPECT_TRUE(f->isOpen());
        EXPECT_EQ(f->isReadable(), c.readable) << c.mode;
        EXPECT_EQ(f->isWriteable(), c.writeable) << c.mode;
        EXPECT_STREQ(f->getName(), "/data/m.txt");
        char buf[4];
        EXPECT_EQ(f->read(buf, 3), c.readable ? 3 : -1) << c.mode;
        EXPECT_EQ(f->write("xy", 2), c.writeable ? 2 : -1) << c.mode;
        // A length of zero does not get round the mode: the forbidden direction still gives -1,
        // the allowed one 0.
        EXPECT_EQ(f->read(buf, 0), c.readable ? 0 : -1) << c.mode;
        EXPECT_EQ(f->write("", 0), c.writeable ? 0 : -1) << c.mode;
        EXPECT_TRUE(f->close());
        // Indexed by the mode value, so read, write and append must stay 0, 1 and 2. Reading keeps
        // "abc", writing empties the file first and leaves "xy", appending leaves "abcxy".
        const char *expected[] = {"abc", "xy", "abcxy"};
        EXPECT_EQ(ReadWhole(data("m.txt")), expected[c.mode]) << c.mode;
    }
}

TEST_F(Files, OpenFailures) {
    EXPECT_EQ(OpenScriptFile("/data/missing.txt", FILE_MODE_READ), nullptr);
    // Modes run from 0 to 2; 3 and -1 are refused even for a file that exists.
    EXPECT_EQ(OpenScriptFile("/data/hello.txt", 3), nullptr);
    EXPECT_EQ(OpenScriptFile("/data", FILE_MODE_READ), nullptr) << "a directory";
    EXPECT_EQ(OpenScriptFile("/data/", FILE_MODE_APPEND), nullptr) << "a directory";
    EXPECT_EQ(OpenScriptFile("/data/hello.txt", -1), nullptr);
    EXPECT_EQ(OpenScriptFile("/data/../hello.txt", FILE_MODE_READ), nullptr);
    EXPECT_EQ(OpenScriptFile("data/hello.txt", FILE_MODE_READ), nullptr);
    // Opening for writing creates the file but not the folders above it.
    EXPECT_EQ(OpenScriptFile("/data/no/such/dir/x", FILE_MODE_WRITE), nullptr);
    // The 17 characters are the 15 of the path, a NUL and an x. Cut at the NUL the name would
    // match an existing file, so the whole string has to be refused.
    EXPECT_EQ(OpenScriptFile(std::string("/data/hello.txt\0x", 17), FILE_MODE_READ), nullptr);
    // A File made with new is given back through drop(), not delete, because it is reference
    // counted.
    File *f = new File;
    EXPECT_FALSE(f->open(FILE_MODE_READ, ""));
    EXPECT_FALSE(f->isOpen());
    f->drop();
}

TEST_F(Files, SeekAndTell) {
    Ref<File> f(OpenScriptFile("/data/hello.txt", FILE_MODE_READ));
    ASSERT_NE(f.p, nullptr);
    EXPECT_EQ(f->tell(), 0);
    // From the start to 2, then 1 further, gives position 3.
    EXPECT_TRUE(f->seek(2, SEEK_ORIGIN_BEGIN));
    EXPECT_TRUE(f->seek(1, SEEK_ORIGIN_CURRENT));
    EXPECT_EQ(f->tell(), 3);
    // An unknown origin fails and leaves the position at 3.
    EXPECT_FALSE(f->seek(0, 3));
    EXPECT_EQ(f->tell(), 3);
    // One back from the end of the five bytes is offset 4, the "o".
    EXPECT_TRUE(f->seek(-1, SEEK_ORIGIN_END));
    char c;
    EXPECT_EQ(f->read(&c, 1), 1);
    EXPECT_EQ(c, 'o');
    EXPECT_FALSE(f->seek(-10, SEEK_ORIGIN_BEGIN));
}

// As in C stdio, the end is noticed by a read that comes up short, not by the position. An empty
// file is therefore not at its end when opened. Of the five bytes in hello.txt the first read
// takes 4 and the second asks for 4 but gets 1, which sets eof.
TEST_F(Files, EofOnlyAfterAReadHitTheEnd) {
    Ref<File> f(OpenScriptFile("/data/empty.txt", FILE_MODE_READ));
    ASSERT_NE(f.p, nullptr);
    EXPECT_FALSE(f->eof());
    char buf[4];
    EXPECT_EQ(f->read(buf, 4), 0);
    EXPECT_TRUE(f->eof());
    Ref<File> g(OpenScriptFile("/data/hello.txt", FILE_MODE_READ));
    EXPECT_EQ(g->read(buf, 4), 4);
    EXPECT_FALSE(g->eof());
    EXPECT_EQ(g->read(buf, 4), 1);
    EXPECT_TRUE(g->eof());
}

// After close the object can still be called: the numbers turn to -1, the name to "" and the flags
// to false. eof() gives true, so a loop that reads until the end stops.
TEST_F(Files, ClosedFile) {
    Ref<File> f(OpenScriptFile("/data/hello.txt", FILE_MODE_READ));
    ASSERT_NE(f.p, nullptr);
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(f->isOpen());
    EXPECT_FALSE(f->isReadable());
    EXPECT_FALSE(f->isWriteable());
    EXPECT_STREQ(f->getName(), "");
    EXPECT_EQ(f->getMode(), -1);
    char c;
    EXPECT_EQ(f->read(&c, 1), -1);
    EXPECT_EQ(f->write(&c, 1), -1);
    EXPECT_EQ(f->tell(), -1);
    EXPECT_FALSE(f->seek(0, SEEK_ORIGIN_BEGIN));
    EXPECT_FALSE(f->flush());
    EXPECT_TRUE(f->eof());
    EXPECT_TRUE(f->close()) << "closing a closed file succeeds";
}

// The file is still open when it is read back, so the bytes must be on disk before close. The
// explicit length of 3 is needed because the data starts with a NUL.
TEST_F(Files, FlushWritesThrough) {
    Ref<File> f(OpenScriptFile("/data/out.bin", FILE_MODE_WRITE));
    ASSERT_NE(f.p, nullptr);
    EXPECT_EQ(f->write("\0\1\2", 3), 3);
    EXPECT_TRUE(f->flush());
    EXPECT_EQ(ReadWhole(data("out.bin")), std::string("\0\1\2", 3));
}

// The steps build on each other: the folder made below receives the renamed file, and can be
// removed only after that file is gone.
TEST_F(Files, Queries) {
    dir.write("data/sub/a.txt", "12345");
    fs::create_directory(data("dir"));
    EXPECT_TRUE(ScriptPathExists("/data/hello.txt"));
    EXPECT_TRUE(ScriptPathExists("/data/dir"));
    EXPECT_TRUE(ScriptPathExists("/data"));
    EXPECT_FALSE(ScriptPathExists("/data/nothing"));
    // A path with ".." is refused as written, although this one would lead back to an existing
    // file.
    EXPECT_FALSE(ScriptPathExists("/data/../data/hello.txt"));
    EXPECT_TRUE(IsScriptFile("/data/hello.txt"));
    EXPECT_FALSE(IsScriptFile("/data/dir"));
    EXPECT_TRUE(IsScriptDirectory("/data/dir"));
    EXPECT_FALSE(IsScriptDirectory("/data/hello.txt"));
    EXPECT_EQ(GetScriptFileSize("/data/sub/a.txt"), 5);
    EXPECT_EQ(GetScriptFileSize("/data/dir"), -1);
    EXPECT_EQ(GetScriptFileSize("/data/nothing"), -1);
    EXPECT_EQ(GetScriptFileSize("./x"), -1);
    // The file clock may count from another epoch than Unix time, so the seconds are converted
    // before they are set.
    fs::last_write_time(data("hello.txt"),
                        std::chrono::file_clock::from_sys(
                            std::chrono::sys_seconds(std::chrono::seconds(1300000000))));
    EXPECT_EQ(GetScriptFileModTime("/data/hello.txt"), 1300000000);
    EXPECT_EQ(GetScriptFileModTime("/data/nothing"), -1);

    // Creation makes a single level: it fails when the folder exists already and when its parents
    // are missing.
    EXPECT_TRUE(CreateScriptDirectory("/data/new"));
    EXPECT_FALSE(CreateScriptDirectory("/data/new"));
    EXPECT_FALSE(CreateScriptDirectory("/data/a/b/c"));
    EXPECT_TRUE(IsScriptDirectory("/data/new"));

    EXPECT_TRUE(RenameScriptPath("/data/sub/a.txt", "/data/new/b.txt"));
    EXPECT_EQ(GetScriptFileSize("/data/new/b.txt"), 5);
    EXPECT_FALSE(RenameScriptPath("/data/new/b.txt", "/data/hello.txt")) << "target exists";
    EXPECT_FALSE(RenameScriptPath("/data/nothing", "/data/x"));
    EXPECT_FALSE(RenameScriptPath("/data/hello.txt", "/data/../x"));

    EXPECT_FALSE(RemoveScriptPath("/data/new")) << "not empty";
    EXPECT_TRUE(RemoveScriptPath("/data/new/b.txt"));
    EXPECT_TRUE(RemoveScriptPath("/data/new"));
    // Removing something that is not there counts as success, while a path outside the known roots
    // fails.
    EXPECT_TRUE(RemoveScriptPath("/data/nothing"));
    EXPECT_FALSE(RemoveScriptPath("/elsewhere"));

    // The old entry shows that a listing replaces what the vector held. The result is sorted here
    // because a folder is not read in a fixed order.
    std::vector<std::string> names = {"stale"};
    ASSERT_TRUE(ListScriptDirectory("/data", names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dir", "empty.txt", "hello.txt", "sub"}));
    EXPECT_FALSE(ListScriptDirectory("/data/hello.txt", names));
    EXPECT_FALSE(ListScriptDirectory("/data/nothing", names));
    // The failed listings must also clear the four names found before.
    EXPECT_TRUE(names.empty());
}

} // namespace
} // namespace tovrak
