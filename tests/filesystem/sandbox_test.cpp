/*
 * Gives script paths to ResolveScriptPath and checks which are accepted, what real path comes out
 * and that it stays in the root it names. The fixture puts the data and common roots in a
 * temporary folder, while the engine root remains the process's start directory. InitFileSystem
 * moves the process into the data root, so TearDown moves it back. The roots belong to the whole
 * process, which is why the test of unset roots skips itself once another test has set them.
 */
#include "core/log.h"
#include "filesystem/filesystem.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace tovrak {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::string &kEngineRoot = GetEngineRoot();

class Sandbox : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the data folder is needed for InitFileSystem to succeed; tests that need a real
        // common folder create it.
        fs::create_directories(dir.path() / "data");
        Log log;
        ASSERT_TRUE(InitFileSystem(log, dir.str() + "/common", dir.str() + "/data"));
        data = GetDataRoot();
        common = GetCommonRoot();
    }
    // Runs before the members are destroyed, so the process has left the folder by the time dir
    // goes away.
    void TearDown() override { fs::current_path(kEngineRoot); }

    TempDir dir;
    std::string data, common;
};

TEST_F(Sandbox, AcceptedPaths) {
    // The expected result is the real root followed by rest. Backslashes become slashes, but the
    // text is not normalised otherwise: "/data//etc/passwd" gives the data root plus
    // "//etc/passwd", still below that root.
    struct Case {
        std::string path, root, rest;
    } cases[] = {
        {"/data", "data", ""},
        {"/data/", "data", "/"},
        {"/data/images/a.png", "data", "/images/a.png"},
        {"/data\\images\\a.png", "data", "/images/a.png"},
        {"/data//etc/passwd", "data", "//etc/passwd"},
        {"/data/./x", "data", "/./x"},
        {"/data/.hidden", "data", "/.hidden"},
        {"/data/a.b/c~", "data", "/a.b/c~"},
        {"/common", "common", ""},
        {"/common/system/icon.png", "common", "/system/icon.png"},
        {"/engine", "engine", ""},
        {"/engine/engine.cfg", "engine", "/engine.cfg"},
    };
    for (const Case &c : cases) {
        const std::string &root = c.root == "data"     ? data
                                  : c.root == "common" ? common
                                                       : kEngineRoot;
        std::string resolved;
        EXPECT_TRUE(ResolveScriptPath(c.path, resolved)) << c.path;
        EXPECT_EQ(resolved, root + c.rest) << c.path;
    }
}

TEST_F(Sandbox, RefusedPaths) {
    // Two dots in a row are refused even inside a name, as in "a..b". A root must match as a whole
    // name and in its case, so "/dataset/x" and "/Data/x" fail. The explicit lengths keep the zero
    // bytes in the strings: 7 characters, the zero and 10 more make 18, where a plain literal
    // would stop at "/data/x" and be accepted.
    const std::string cases[] = {
        "",
        "./x",
        "~/x",
        "\\x",
        "\\data\\x",
        ".",
        "C:/x",
        "/data/x:y",
        "/data/a/../b",
        "/data/..",
        "/data/a..b",
        "/data/...",
        "/data\\..\\x",
        "data/x",
        "data",
        "/other/x",
        "/",
        "//data/x",
        "/Data/x",
        "/dataset/x",
        "/commons",
        "/engine.cfg",
        std::string("/data/x\0/../../etc", 18),
        std::string("/data\0", 6),
        std::string("\0/data", 6),
    };
    for (const std::string &path : cases) {
        // A refusal must leave the output argument as it was, which an empty start value could not
        // show as clearly.
        std::string resolved = "unchanged";
        EXPECT_FALSE(ResolveScriptPath(path, resolved)) << path;
        EXPECT_EQ(resolved, "unchanged") << path;
    }
}

// True when path lies at or below root, judged on the normalised text.
bool Inside(const std::string &path, const std::string &root) {
    // Works on text alone, so the path need not exist. For root /r/data, /r/data/a gives "a", the
    // root itself gives "." and /r/other gives "../other", the only one of the three that counts
    // as outside.
    const fs::path relative =
        fs::path(path).lexically_normal().lexically_relative(fs::path(root).lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

TEST_F(Sandbox, NothingEscapesItsRoot) {
    // The pieces join into near misses as well as valid paths: "/data" and "set" make "/dataset",
    // while "/data", "/" and "a" make "/data/a".
    const char *const pieces[] = {"/data", "/common", "/engine", "/",   "\\", "..", ".",   "a",
                                  "~",     ":",       "//",      "set", "/.", "./", "\\.."};
    // A fixed seed, so a failing path turns up again on the next run.
    std::mt19937 random(7);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string path;
        const int count = 1 + int(random() % 6);
        for (int j = 0; j < count; ++j)
            path += pieces[random() % std::size(pieces)];
        std::string resolved;
        if (!ResolveScriptPath(path, resolved)) continue;
        ++accepted;
        // The prefix is enough to tell the root here, because a longer name such as "/dataset" has
        // already been refused.
        const std::string &root = path.rfind("/data", 0) == 0     ? data
                                  : path.rfind("/common", 0) == 0 ? common
                                                                  : kEngineRoot;
        EXPECT_TRUE(Inside(resolved, root)) << path << " -> " << resolved;
    }
    EXPECT_GT(accepted, 100); // the generator does reach the accepting side
}

// Links are followed before the root is checked: one that leads out of its root, or nowhere,
// refuses every path through it; one that stays inside works.
TEST_F(Sandbox, LinksAreCheckedAgainstTheirRoot) {
    fs::create_directories(dir.path() / "data/sub");
    fs::create_directories(dir.path() / "common");
    fs::create_symlink("sub", dir.path() / "data/inside");
    fs::create_symlink("../common", dir.path() / "data/tocommon");
    fs::create_symlink(dir.path(), dir.path() / "data/above"); // absolute, above the root
    fs::create_symlink("missing", dir.path() / "data/nowhere");
    // Read from data/sub, "../inside" is data/inside, which leads back to data/sub, so
    // "/data/sub/back/x" ends at data/sub/x.
    fs::create_symlink("../inside", dir.path() / "data/sub/back"); // a link to a link inside
    // A name that does not exist yet is accepted, as new files need it, but a link whose target is
    // missing is refused: compare "/data/missing/deeper" with "/data/nowhere".
    struct Case {
        const char *path;
        bool accepted;
    } cases[] = {
        {"/data/inside", true},          {"/data/inside/new.txt", true},
        {"/data/sub/back/x", true},      {"/data/tocommon", false},
        {"/data/tocommon/x", false},     {"/data/above/common", false},
        {"/data/nowhere", false},        {"/data/missing/deeper", true},
        {"/engine/data/tocommon", true}, // inside the engine root, which holds both
    };
    for (const Case &c : cases) {
        std::string resolved;
        EXPECT_EQ(ResolveScriptPath(c.path, resolved), c.accepted) << c.path;
    }
}

// The roots and the folders that hold one are never removed or moved.
TEST_F(Sandbox, RootsAreHeld) {
    fs::create_directories(dir.path() / "data/sub");
    fs::create_directories(dir.path() / "common");
    EXPECT_TRUE(HoldsRoot(data));
    // A trailing slash or "/." must not disguise a root.
    EXPECT_TRUE(HoldsRoot(data + "/"));
    EXPECT_TRUE(HoldsRoot(data + "/."));
    EXPECT_TRUE(HoldsRoot(common));
    // Not a root itself, but data and common lie in it and would go with it.
    EXPECT_TRUE(HoldsRoot(dir.str()));
    EXPECT_TRUE(HoldsRoot(kEngineRoot));
    EXPECT_FALSE(HoldsRoot(data + "/sub"));
    EXPECT_FALSE(HoldsRoot(data + "/sub/"));
    EXPECT_FALSE(RemoveScriptPath("/common"));
    EXPECT_FALSE(RenameScriptPath("/data", "/common/x"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "common"));
    // An ordinary folder below a root can be removed, so the refusals above come from the roots
    // and not from a call that always fails.
    EXPECT_TRUE(RemoveScriptPath("/data/sub"));
}

TEST(SandboxBeforeStart, RootsNotSetRefuseTheirPaths) {
    // In a process that has not run InitFileSystem the data and common roots are empty.
    if (!GetDataRoot().empty()) GTEST_SKIP() << "another test set the roots in this process";
    std::string resolved;
    EXPECT_FALSE(ResolveScriptPath("/data/x", resolved));
    EXPECT_FALSE(ResolveScriptPath("/common", resolved));
    // The engine root needs no InitFileSystem, so its paths resolve from the start.
    EXPECT_TRUE(ResolveScriptPath("/engine/x", resolved));
}

} // namespace
} // namespace tovrak
