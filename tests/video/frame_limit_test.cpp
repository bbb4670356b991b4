// The frame-rate cap's timeline: swaps keep their places one step apart, a swap that is late
// by less than a step is made up, and a longer delay starts the timeline anew.
#include "video/frame_limit.h"

#include <gtest/gtest.h>

namespace tovrak::video {
namespace {

TEST(FrameLimitTest, PlacesSwapsOnTheTimeline) {
    const struct {
        const char *name;
        uint64_t planned, now;
        uint64_t start, next;
    } cases[] = {
        {"first swap", 0, 500, 500, 600},
        {"early: waits for its place", 1000, 940, 1000, 1100},
        {"on time", 1000, 1000, 1000, 1100},
        {"a little late: the next keeps its place", 1000, 1060, 1000, 1100},
        {"a whole step late", 1000, 1100, 1000, 1100},
        {"later: starts anew", 1000, 1101, 1101, 1201},
        {"after a long pause", 1000, 90000, 90000, 90100},
    };
    for (const auto &c : cases) {
        const FrameSlot slot = PlaceFrame(c.planned, c.now, 100);
        EXPECT_EQ(slot.start, c.start) << c.name;
        EXPECT_EQ(slot.next, c.next) << c.name;
    }
}

TEST(FrameLimitTest, NegativeRatesAreRefused) {
    EXPECT_TRUE(SetFrameRateLimit(30));
    EXPECT_FALSE(SetFrameRateLimit(-1));
    EXPECT_EQ(GetFrameRateLimit(), 30);
    EXPECT_TRUE(SetFrameRateLimit(0));
    EXPECT_EQ(GetFrameRateLimit(), 0);
}

} // namespace
} // namespace tovrak::video
