#include "engine/devices/jacktiming.h"

#include <gtest/gtest.h>

namespace kv::engine::testing {
namespace {

// A 256-frame cycle at 48 kHz starting at frame 1000, 5333 us long.
constexpr JackCycle kCycle{1000, 1000000, 1005333, 256};

// Times map to the frames they fall on, rounded to the nearest, before,
// inside and past the cycle.
TEST(JackTiming, TimesMapToTheirNearestFrame)
{
    struct Case {
        int64_t us;
        uint32_t frame;
    };
    const Case cases[] = {
        {1000000, 1000},         // the cycle's first frame
        {1002666, 1128},         // half way: 127.99 frames rounds up
        {1000010, 1000},         // less than half a frame
        {1000011, 1001},         // more than half a frame
        {1005333, 1256},         // the next cycle's first frame
        {1005333 + 5333, 1512},  // a cycle further on
        {1000000 - 5333, 744},   // a cycle before
        {1000000 - 11, 999},     // just before the cycle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.us);
        EXPECT_EQ(FrameAtTime(kCycle, c.us), c.frame);
    }
    EXPECT_EQ(TimeAtFrame(kCycle, 1128), 1002667);  // 2666.5 us rounds up
    EXPECT_EQ(TimeAtFrame(kCycle, 744), 1000000 - 5333);
}

// Where a message goes inside the cycle: at its frame, not before the last
// one written (order), at once when late, and not at all when its frame
// lies in a later cycle; frames wrap at 32 bits.
TEST(JackTiming, OffsetsInsideAtTheEdgeAndPastTheCycle)
{
    struct Case {
        JackCycle cycle;
        uint32_t frame;
        int32_t floor;
        int32_t offset;
    };
    constexpr JackCycle kWrapping{0xFFFFFF00u, 0, 5333, 256};
    const Case cases[] = {
        {kCycle, 1000, 0, 0},      // the first frame
        {kCycle, 1128, 0, 128},    // inside
        {kCycle, 1255, 0, 255},    // the last frame
        {kCycle, 1256, 0, -1},     // the next cycle's
        {kCycle, 990, 0, 0},       // late: the cycle started after its frame
        {kCycle, 1100, 150, 150},  // behind one already written
        {kWrapping, 0xFFFFFF00u + 10, 0, 10},
        {kWrapping, 0xFFFFFF00u + 255, 0, 255},  // wrapped past zero
        {kWrapping, 0xFFFFFF00u + 300, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(OffsetInCycle(c.cycle, c.frame, c.floor), c.offset);
    }
}

}  // namespace
}  // namespace kv::engine::testing
