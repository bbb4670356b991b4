// Game archives: what the index shows of a good archive, and the archives it refuses whole.
#include "filesystem/archive.h"

#include "temp_dir.h"

#include <sys/stat.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tovrak {
namespace {

using test::ReadWhole;
using test::TempDir;

struct Item {
    std::string name;
    std::string content; // a name ending in "/" is a folder
    bool link = false;
};

// Writes the items to game.zip in the given folder with libzip and returns its path; an earlier
// archive there is replaced. Names are stored raw, so the hostile ones reach the reader unchanged.
// The checks are EXPECT because gtest's ASSERT macros need a function returning void.
std::string MakeZip(const TempDir &dir, const std::vector<Item> &items) {
    const std::string path = (dir.path() / "game.zip").string();
    int code = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_TRUE(zip);
    for (const Item &item : items) {
        zip_int64_t index;
        if (!item.name.empty() && item.name.back() == '/') {
            index = zip_dir_add(zip, item.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            // the library frees what it was given, but never an empty buffer
            void *copy = item.content.empty() ? nullptr : std::malloc(item.content.size());
            // The copy must come from malloc, as libzip releases it with free once the source is
            // done with.
            if (copy) std::memcpy(copy, item.content.data(), item.content.size());
            zip_source_t *source =
                zip_source_buffer(zip, copy, item.content.size(), copy != nullptr);
            index = zip_file_add(zip, item.name.c_str(), source, ZIP_FL_ENC_RAW);
        }
        EXPECT_GE(index, 0) << item.name << ": " << zip_strerror(zip);
        // A zip made on Unix keeps the file mode in the upper 16 bits of the external attributes.
        // S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000, and that marks the entry as a link whose
        // content is its target.
        if (item.link)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // libzip writes the archive when it is closed, so the file is not complete before this
    // succeeds.
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

TEST(Archive, IndexListsAndReadsAGoodArchive) {
    TempDir dir;
    const std::string path = MakeZip(dir, {{"game.nut", "function main() {}"},
                                           {"levels/one.txt", "1"},
                                           {"levels/deep/two.txt", "22"},
                                           {"empty/", ""},
                                           {"blank.txt", ""}});
    std::string reason;
    std::unique_ptr<Archive> archive = Archive::Open(path, reason);
    ASSERT_TRUE(archive) << reason;
    // The empty name is the root, which is found although no entry in the zip has that name.
    ASSERT_TRUE(archive->find(""));
    EXPECT_TRUE(archive->find("")->directory);
    EXPECT_TRUE(archive->find("levels/deep")->directory); // implied by a file's name
    EXPECT_TRUE(archive->find("empty")->directory);
    EXPECT_FALSE(archive->find("levels/three.txt"));
    const Archive::Entry *two = archive->find("levels/deep/two.txt");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size, 2u);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(archive->read(*two, bytes, reason)) << reason;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "22");
    // The buffer still holds "22" from the read above, so this also checks that an empty file
    // clears it.
    ASSERT_TRUE(archive->read(*archive->find("blank.txt"), bytes, reason));
    EXPECT_TRUE(bytes.empty());
    std::vector<std::string> names;
    ASSERT_TRUE(archive->list("", names));
    // A listing gives direct children only, sorted, and names "levels" once although two files lie
    // below it.
    EXPECT_EQ(names, (std::vector<std::string>{"blank.txt", "empty", "game.nut", "levels"}));
    // The vector is reused with the root's names in it; the result must replace them, not add to
    // them.
    ASSERT_TRUE(archive->list("levels", names));
    EXPECT_EQ(names, (std::vector<std::string>{"deep", "one.txt"}));
    EXPECT_FALSE(archive->list("game.nut", names));
}

TEST(Archive, NamesAsScriptsUseThem) {
    // Leading, trailing and doubled slashes are dropped. A "." or ".." part or a drive colon turns
    // the whole name into "", even in "a/../b", which would stay inside. The root gives "" too, so
    // an empty result alone does not tell the two apart.
    const struct {
        const char *name, *normal;
    } cases[] = {{"a/b", "a/b"}, {"/a//b/", "a/b"}, {"", ""},     {"a/../b", ""},
                 {"./a", ""},    {"a/.", ""},       {"c:/x", ""}, {"..", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(Archive::Normalise(c.name), c.normal) << c.name;
}

// One bad entry refuses the whole archive, as in the first case, where game.nut is fine. In
// "twice" the names differ for libzip by the final slash, yet both stand for a.txt. In the last
// case "a" is a file while "a/b" needs it to be a folder.
TEST(Archive, RefusesEntriesThatLeadOutOrLie) {
    const struct {
        const char *what;
        std::vector<Item> items;
        const char *reason;
    } cases[] = {
        {"parent", {{"game.nut", "x"}, {"../evil.nut", "x"}}, "outside the archive"},
        {"inner parent", {{"a/../../evil.nut", "x"}}, "outside the archive"},
        {"absolute", {{"/etc/evil", "x"}}, "outside the archive"},
        {"backslash", {{"..\\evil", "x"}}, "outside the archive"},
        {"drive", {{"c:/evil", "x"}}, "outside the archive"},
        {"link", {{"out", "/etc/passwd", true}}, "is a link"},
        {"twice", {{"a.txt", "1"}, {"a.txt/", ""}}, "twice"},
        {"file and folder", {{"a", "1"}, {"a/b", "2"}}, "a file and a folder"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        std::string reason;
        EXPECT_FALSE(Archive::Open(MakeZip(dir, c.items), reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

// The central directory's record of the first entry, patched in place.
void PatchCentralSize(std::string &zip, uint32_t size) {
    // These four bytes begin each entry's record in the central directory.
    const size_t at = zip.find("PK\x01\x02");
    ASSERT_NE(at, std::string::npos);
    // The unpacked size is at offset 24 of the record, four bytes with the lowest first: 64 MiB is
    // 0x04000000 and becomes 00 00 00 04.
    for (int i = 0; i < 4; ++i)
        zip[at + 24 + i] = char((size >> (8 * i)) & 0xff);
}

TEST(Archive, RefusesDamagedDirectoriesAndHugeDeclaredSizes) {
    TempDir dir;
    const std::string good = ReadWhole(MakeZip(dir, {{"game.nut", std::string(5000, 'x')}}));
    std::string reason;
    // The untouched archive must open first, so that the refusals below come from the damage done
    // to it.
    ASSERT_TRUE(Archive::FromMemory(good.data(), good.size(), reason)) << reason;

    std::string huge = good;
    // This claims one byte less than 2 GiB for an entry that really holds 5000 bytes.
    PatchCentralSize(huge, 0x7fffffff);
    EXPECT_FALSE(Archive::FromMemory(huge.data(), huge.size(), reason));
    std::string bomb = good; // far more than its packed bytes can give
    PatchCentralSize(bomb, 64u << 20);
    EXPECT_FALSE(Archive::FromMemory(bomb.data(), bomb.size(), reason));
    // The cuts leave nothing, just the first signature, half the file, and an end record lacking
    // its last three bytes.
    for (const size_t cut : {size_t(0), size_t(4), good.size() / 2, good.size() - 3}) {
        EXPECT_FALSE(Archive::FromMemory(good.data(), cut, reason)) << "cut at " << cut;
        EXPECT_FALSE(reason.empty());
    }
    // Everything after the first directory signature is overwritten, the end record included.
    std::string garbage = good;
    for (size_t i = garbage.find("PK\x01\x02") + 4; i < garbage.size(); ++i)
        garbage[i] = char(0xA5);
    EXPECT_FALSE(Archive::FromMemory(garbage.data(), garbage.size(), reason));
}

TEST(Archive, DamagedDataFailsToReadWithAReason) {
    TempDir dir;
    // The data is 20001 bytes before packing. Ten bytes are changed from offset 40 on, two past
    // the start of the deflated data; the directory at the end stays whole, so the archive may
    // still open and fail only when read.
    std::string zip = ReadWhole(MakeZip(dir, {{"data.txt", std::string(20000, 'y') + "z"}}));
    // the deflated bytes follow the 30-byte local header and the name
    for (size_t i = 30 + 8 + 2; i < 30 + 8 + 12; ++i)
        zip[i] = char(zip[i] ^ 0x5a);
    std::string reason;
    std::unique_ptr<Archive> archive = Archive::FromMemory(zip.data(), zip.size(), reason);
    if (!archive) return; // refused when opened: as good
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(archive->read(*archive->find("data.txt"), bytes, reason));
    EXPECT_NE(reason.find("data.txt"), std::string::npos) << reason;
    // A failed read must hand back no partly unpacked bytes.
    EXPECT_TRUE(bytes.empty());
}

} // namespace
} // namespace tovrak
