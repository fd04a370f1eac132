#include "engine/followclock.h"

#include <gtest/gtest.h>

namespace kv::engine::testing {
namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kPeriod = 256;  // 5333.33 us of frames

// A server whose audio clock runs ppm parts per million slow against the
// system's: each cycle of 256 frames takes that much more system time.
struct Server {
    SimClock system;
    FollowClock clock{system};
    uint32_t frame = 0;
    int64_t startUs = 0;
    int64_t cycle = 0;
    double ppm = 0;

    explicit Server(uint32_t firstFrame, double slowPpm = 0) : frame(firstFrame), ppm(slowPpm)
    {
        startUs = system.NowUs();
    }
    // System time of cycle n's first frame, to the nearest microsecond.
    int64_t CycleUs(int64_t n) const
    {
        return startUs + static_cast<int64_t>(n * (kPeriod * 1e6 / kRate) * (1 + ppm * 1e-6) + 0.5);
    }
    int64_t SpanUs() const { return CycleUs(cycle + 1) - CycleUs(cycle); }
    // The process thread's call at the start of a cycle.
    void Cycle() { clock.Follow({frame, CycleUs(cycle), CycleUs(cycle + 1), kPeriod}, kRate); }
    // Moves the system clock to the next cycle's start.
    void NextCycle()
    {
        system.Advance(CycleUs(cycle + 1) - system.NowUs());
        ++cycle;
        frame += kPeriod;
    }
};

// Following keeps time by frames: a minute of a server 1000 ppm slow is 60 s
// of engine time (to a frame) and 60.06 s of the system's; going in and out
// of following never makes the time jump, and the 32-bit frame count wraps
// on the way without a trace.
TEST(FollowClock, KeepsTimeByFramesAndHandsOverWithoutAJump)
{
    struct Case {
        const char* name;
        uint32_t firstFrame;
        double slowPpm;
    };
    const Case cases[] = {
        {"exact server", 1000, 0},
        {"slow server", 1000, 1000},
        {"fast server", 1000, -1000},
        {"frames wrap", 0xFFFFFFFFu - 100 * kPeriod, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server s(c.firstFrame, c.slowPpm);
        s.system.Advance(1234);  // into the cycle before following starts
        const int64_t before = s.clock.NowUs();
        EXPECT_EQ(before, s.system.NowUs());
        s.Cycle();
        // Taken up where the system's clock stood: within a microsecond.
        EXPECT_NEAR(s.clock.NowUs(), before, 1);
        const int64_t startUs = s.clock.UsAtFrame(s.clock.Extend(s.frame));
        const int64_t systemStart = s.CycleUs(0);
        const int cycles = 60 * kRate / kPeriod;  // 11,250: one minute
        for (int i = 0; i < cycles; ++i) {
            s.NextCycle();
            s.Cycle();
        }
        const int64_t engineMinute = s.clock.UsAtFrame(s.clock.Extend(s.frame)) - startUs;
        EXPECT_NEAR(engineMinute, 60000000, 1);
        EXPECT_NEAR(s.system.NowUs() - systemStart, 60000000 * (1 + c.slowPpm * 1e-6), 2);
        EXPECT_NEAR(s.clock.NowUs() - startUs, 60000000, 1);
        // The engine's time of a frame maps back to that frame.
        EXPECT_EQ(s.clock.Extend(s.frame), s.clock.FrameAtUs(s.clock.UsAtFrame(s.clock.Extend(s.frame))));
        // System times convert both ways through the drift.
        const int64_t engineNow = s.clock.NowUs();
        EXPECT_EQ(s.clock.ToSystemUs(engineNow), s.system.NowUs());
        EXPECT_EQ(s.clock.FromSystemUs(s.system.NowUs() + 5000), engineNow + 5000);
        // Handed back: the time goes on from where the frames brought it.
        s.system.Advance(100);
        const int64_t last = s.clock.NowUs();
        s.clock.Leave();
        EXPECT_FALSE(s.clock.Following());
        EXPECT_EQ(s.clock.NowUs(), last);
        s.system.Advance(1000000);
        EXPECT_EQ(s.clock.NowUs(), last + 1000000);
    }
}

// A cycle the server places earlier than the last one foretold (its
// smoothing corrected after an overrun) may not take the time back.
TEST(FollowClock, NeverRunsBackwards)
{
    Server s(5000);
    s.Cycle();
    s.NextCycle();
    s.Cycle();
    s.system.Advance(5000);
    const int64_t seen = s.clock.NowUs();
    // The next cycle claims its first frame came 3 ms later than the line
    // of the cycle before puts it: the frames now stand 3 ms behind.
    s.clock.Follow({s.frame + kPeriod, s.CycleUs(s.cycle + 1) + 3000, s.CycleUs(s.cycle + 2) + 3000, kPeriod},
                   kRate);
    EXPECT_GE(s.clock.NowUs(), seen);
    s.system.Advance(10000);
    EXPECT_GT(s.clock.NowUs(), seen);
}

// Cycles that would divide by zero are not followed.
TEST(FollowClock, IgnoresEmptyCycles)
{
    SimClock system;
    FollowClock clock{system};
    const FrameCycle bad[] = {
        {0, 1000, 1000, 256},  // no time
        {0, 1000, 900, 256},   // time backwards
        {0, 1000, 6000, 0},    // no frames
    };
    for (const FrameCycle& c : bad)
        clock.Follow(c, kRate);
    clock.Follow({0, 1000, 6000, 256}, 0);
    EXPECT_FALSE(clock.Following());
    EXPECT_EQ(clock.NowUs(), system.NowUs());
}

}  // namespace
}  // namespace kv::engine::testing
