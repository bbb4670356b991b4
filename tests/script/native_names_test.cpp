// The names natives report in stack information and error texts: "Class.member" for a class's
// members, the bare name for root functions and the members of a root table, save the few rows
// that name themselves.
#include "game_runner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tovrak::test {
namespace {

// Prints "where name" for every native whose name is not the one derived, then the count seen.
constexpr const char *kListNames = R"(
local seen = 0;
function check(where, derived, f) {
    if (typeof f != "function" || !f.getinfos().native) return;
    seen++;
    local name = f.getinfos().name;
    if (name != derived) print(where + " " + name);
}
function main() {
    foreach (name, value in getroottable()) {
        check(name, name, value);
        if (typeof value == "class") {
            local parent = value.getbase();
            foreach (member, f in value)
                if (parent == null || !(member in parent) || parent[member] != f)
                    check(name + "." + member, name + "." + member, f);
        } else if (typeof value == "table" && value != getroottable()) {
            foreach (member, f in value)
                check(name + "." + member, member, f);
        }
    }
    print("seen " + seen);
}
)";

TEST(NativeNames, DerivedFromTheClassUnlessTheRowNamesItself) {
    GameRun run = RunGameSource(kListNames);
    ASSERT_FALSE(run.output.empty());
    const std::set<std::string> named(run.output.begin(), run.output.end() - 1);
    const std::set<std::string> expected = {
        // rows that give their own names
        "Canvas.getBlendMode getBlendMode",
        "Canvas.getScissor getScissor",
        "Canvas.setBlendMode setBlendMode",
        "Canvas.setScissor setScissor",
        // the language's own class names its natives bare
        "regexp.capture capture",
        "regexp.constructor constructor",
        "regexp.match match",
        "regexp.search search",
        "regexp.subexpcount subexpcount",
    };
    EXPECT_EQ(named, expected);
    const std::string &count = run.output.back();
    ASSERT_EQ(count.rfind("seen ", 0), 0u) << count;
    EXPECT_GT(std::stoi(count.substr(5)), 250);
}

} // namespace
} // namespace tovrak::test
