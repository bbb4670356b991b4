/*
 * Runs a table of specs through ParseVirtualJoystick and compares the counts and name, or the
 * refusal, with what each row expects.
 */
#include "virtual_joysticks.h"

#include <gtest/gtest.h>

namespace tovrak::test {
namespace {

TEST(VirtualJoystickSpec, Parse) {
    // The rows cover both ends of a name (absent, or holding a colon) and the refusals: too few
    // counts, a sign, 256 as one past the limit, and a space after the digit.
    const struct {
        const char *text;
        bool ok;
        int axes, buttons, hats;
        const char *name;
    } cases[] = {
        {"2:12:1", true, 2, 12, 1, ""},
        {"6:32:4:Wheel", true, 6, 32, 4, "Wheel"},
        {"0:0:0:Pad: two", true, 0, 0, 0, "Pad: two"},
        {"1:2:3:", true, 1, 2, 3, ""},
        {"1:2", false, 0, 0, 0, ""},
        {"", false, 0, 0, 0, ""},
        {"a:1:1", false, 0, 0, 0, ""},
        {"-1:1:1", false, 0, 0, 0, ""},
        {"1:256:1", false, 0, 0, 0, ""},
        {"1 :1:1", false, 0, 0, 0, ""},
    };
    for (const auto &c : cases) {
        const auto spec = ParseVirtualJoystick(c.text);
        ASSERT_EQ(spec.has_value(), c.ok) << c.text;
        // A refused text has no fields to compare.
        if (!spec) continue;
        EXPECT_EQ(spec->axes, c.axes) << c.text;
        EXPECT_EQ(spec->buttons, c.buttons) << c.text;
        EXPECT_EQ(spec->hats, c.hats) << c.text;
        EXPECT_EQ(spec->name, c.name) << c.text;
    }
}

} // namespace
} // namespace tovrak::test
