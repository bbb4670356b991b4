// The ZStream game folders, run through the real engine. zlib itself writes the data the games
// read and checks the data they write.
#include "game_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace tovrak {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Compressible but not trivial: runs of counters broken by pseudo-random bytes.
std::string Plain() {
    std::string text;
    uint32_t x = 1;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1664525u + 1013904223u;
        text.push_back(i % 5 ? char(i / 11) : char(x >> 24));
    }
    return text;
}

std::string Deflate(const std::string &plain) {
    uLongf size = compressBound(uLong(plain.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
              reinterpret_cast<const Bytef *>(plain.data()), uLong(plain.size()), 9);
    packed.resize(size);
    return packed;
}

// What zlib reads from a file the game wrote; "corrupt" when it refuses.
std::string Inflate(const fs::path &path) {
    const std::string packed = test::ReadWhole(path);
    std::string plain(1 << 20, '\0');
    uLongf size = uLongf(plain.size());
    if (packed.empty() ||
        uncompress(reinterpret_cast<Bytef *>(plain.data()), &size,
                   reinterpret_cast<const Bytef *>(packed.data()), uLong(packed.size())) != Z_OK)
        return "corrupt";
    plain.resize(size);
    return plain;
}

void InstallFixtures(const TempDir &dir) {
    const std::string plain = Plain();
    dir.write("data/plain.bin", plain);
    dir.write("data/plain.z", Deflate(plain));
}

// Files the games write for zlib to check.
void CheckWrittenFiles(const TempDir &dir) {
    const fs::path data = dir.path() / "data";
    if (fs::exists(data / "out.z")) {
        EXPECT_EQ(test::ReadWhole(data / "out.z").substr(0, 1), "\x78");
        EXPECT_TRUE(Inflate(data / "out.z") == Plain());
    }
    if (fs::exists(data / "small.z")) {
        EXPECT_EQ(Inflate(data / "small.z"), "hello, zlib");
    }
}

std::vector<std::string> Expected(const std::string &name) {
    return test::Lines(test::ReadWhole(fs::path(GAMES_DIR) / name / "expected.txt"));
}

class ZStreamGame : public testing::TestWithParam<std::string> {};

TEST_P(ZStreamGame, PrintsExpectedLinesThroughTheEngine) {
    TempDir dir;
    test::InstallGame(dir, fs::path(GAMES_DIR) / GetParam());
    InstallFixtures(dir);
    ASSERT_EQ(test::RunEngine(dir, TOVRAK_EXE), 0);
    const std::string log = test::ReadWhole(dir.path() / "engine.log");
    EXPECT_EQ(log.find("Error  : "), std::string::npos) << log;
    EXPECT_EQ(test::Lines(test::ReadWhole(dir.path() / "data/output.txt")), Expected(GetParam()))
        << log;
    CheckWrittenFiles(dir);
}

INSTANTIATE_TEST_SUITE_P(Games, ZStreamGame, testing::ValuesIn(test::GameNames(GAMES_DIR)),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
} // namespace tovrak
