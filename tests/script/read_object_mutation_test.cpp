// The object reader over corrupted records: truncations and random byte changes of valid
// records of every kind are refused or read, never crash, and never leave the stack unbalanced.
#include "read_object_harness.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tovrak::test {
namespace {

std::string Le(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// Valid records written by the writer itself from script values.
std::vector<std::string> Seeds() {
    HSQUIRRELVM v = ReaderVM();
    const char *const sources[] = {
        "return [null, true, false, 5, -1.5, \"text\", \"\", [], {}];",
        "return {a = 1, b = [1, 2, {c = \"d\"}], e = 2.5};",
        "return [Rect(1, 2, 3, 4), Vec2(0.5, -1), Blob.FromString(\"blob\")];",
        "return function(x) { local t = [x, 1.5, \"s\"]; foreach (i in t) x += i; return x; };",
        "return {f = @(a, b = 2) a * b, g = class { x = 1; function m() { return x; } }};",
    };
    std::vector<std::string> seeds;
    for (const char *source : sources) {
        const SQInteger top = sq_gettop(v);
        EXPECT_TRUE(CompileFromBuffer("seed", source, static_cast<int>(std::strlen(source))));
        sq_pushroottable(v);
        EXPECT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
        Blob *out = Blob::Create(0);
        // A class inside the table is refused once its part is written: keep what was written.
        WriteObject(v, -1, out);
        seeds.emplace_back(reinterpret_cast<const char *>(out->getBuffer()), out->getSize());
        out->drop();
        sq_settop(v, top);
    }
    // Lengths and counts that no stream can fill.
    seeds.push_back(Le(0x8BC3326D) + Le(0x7FFFFFFF) + "abc");
    seeds.push_back(Le(0xC89200A8) + Le(0x7FFFFFFF) + Le(0x6A9EDF86));
    seeds.push_back(Le(0xD89BF8B4) + Le(302) + Le(4) + "Blob" + Le(0x7FFFFFF0) + "x");
    return seeds;
}

TEST(ReadObjectMutations, NeverCrash) {
    std::mt19937 random(20240521);
    for (const std::string &seed : Seeds()) {
        for (size_t cut = 0; cut <= seed.size(); ++cut)
            ReadObjectOnce(reinterpret_cast<const uint8_t *>(seed.data()), cut);
        for (int round = 0; round < 20000; ++round) {
            std::string bytes = seed;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < changes && !bytes.empty(); ++k)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            ReadObjectOnce(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        }
    }
    SUCCEED();
}

} // namespace
} // namespace tovrak::test
