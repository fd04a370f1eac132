#include "engine/timecode.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/tests/playbackfixture.h"

namespace kv::engine::testing {
namespace {

// 01:02:03:04 at 25 frames per second.
constexpr uint32_t kTime = 4 | 3 << 8 | 2 << 16 | 1 << 24 | 1u << kRateShift;

uint8_t Quarter(int index, uint32_t packed)
{
    return static_cast<uint8_t>(index << 4 | ((packed >> (4 * index)) & 0x0F));
}

// Feeds whole cycles of eight quarter frames, the cycle starts given in ms;
// each cycle's messages are spread evenly over 80 ms from its start.
struct Feeder {
    TimeCodeLock& lock;
    std::vector<TimeCodeLock::Action> actions;
    void Frame(int index, int64_t ms, uint32_t packed = kTime)
    {
        actions.push_back(lock.QuarterFrame(Quarter(index, packed), ms * 1000));
    }
    void Cycle(int64_t startMs, uint32_t packed = kTime)
    {
        for (int i = 0; i < 8; ++i)
            Frame(i, startMs + i * 10, packed);
    }
    int Count(TimeCodeLock::Action a) const
    {
        int n = 0;
        for (auto x : actions)
            n += x == a;
        return n;
    }
};

// The lock comes at the first index 7 that ends a whole cycle 0..7, never
// at a 7 whose cycle began before the stream did, nor across a gap.
TEST(TimeCodeLockTest, LocksAtTheFirstIndexSevenEndingAWholeCycle)
{
    struct Case {
        std::vector<int> indexes;
        int lockedAt;  // position in the list, -1 for none
    };
    const Case cases[] = {
        {{4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7}, 11},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 7},
        {{0, 1, 2, 4, 5, 6, 7}, -1},                 // index 3 missing
        {{0, 1, 2, 3, 4, 5, 6, 7, 0}, 7},            // nothing after the lock
        {{7, 6, 5, 4, 3, 2, 1, 0, 7}, -1},           // backwards
        {{0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7}, 11},  // restarted cycle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indexes.size());
        TimeCodeLock lock;
        lock.Reset(false);
        int lockedAt = -1;
        for (size_t i = 0; i < c.indexes.size(); ++i)
            if (lock.QuarterFrame(Quarter(c.indexes[i], kTime), int64_t(i) * 10000) ==
                    TimeCodeLock::kPostLocked &&
                lockedAt < 0)
                lockedAt = static_cast<int>(i);
        EXPECT_EQ(lockedAt, c.lockedAt);
        if (c.lockedAt >= 0) {
            EXPECT_EQ(lock.Time(), kTime);
        }
    }
}

// Cycles 80 +- 3 ms apart keep the lock; a 90 ms cycle is a drop-out, which
// comes good with the next whole cycle; without one for 8 cycles after the
// last good start the lock is lost and the run must stop.
TEST(TimeCodeLockTest, CycleDeviationKeepsDropsOrLosesTheLock)
{
    struct Case {
        const char* name;
        std::vector<int64_t> cycleStarts;  // ms
        TimeCodeLock::State state;
        int stops;
    };
    const Case cases[] = {
        {"steady", {0, 80, 160, 240}, TimeCodeLock::kLocked, 0},
        {"within 3 ms", {0, 83, 160, 237, 320}, TimeCodeLock::kLocked, 0},
        {"90 ms", {0, 80, 170}, TimeCodeLock::kDropOut, 0},
        {"90 ms, then whole", {0, 80, 170, 250}, TimeCodeLock::kLocked, 0},
        {"4 ms late", {0, 84}, TimeCodeLock::kDropOut, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeCodeLock lock;
        lock.Reset(false);
        Feeder f{lock, {}};
        for (int64_t start : c.cycleStarts)
            f.Cycle(start);
        EXPECT_EQ(lock.Current(), c.state);
        EXPECT_EQ(f.Count(TimeCodeLock::kStopRun), c.stops);
    }

    // A drop-out at the cycle starting 90 ms after the last good one (80):
    // its deadline is 80 + 8 x 80 = 720 ms. Broken cycles until then keep
    // it waiting; the first quarter frame after it loses the lock.
    TimeCodeLock lock;
    lock.Reset(false);
    Feeder f{lock, {}};
    f.Cycle(0);
    f.Cycle(80);
    f.Frame(0, 170);
    EXPECT_EQ(lock.Current(), TimeCodeLock::kDropOut);
    for (int64_t ms = 180; ms <= 720; ms += 20)
        f.Frame(ms / 20 % 2 == 0 ? 2 : 5, ms);  // never a whole cycle
    EXPECT_EQ(lock.Current(), TimeCodeLock::kDropOut);
    EXPECT_EQ(f.Count(TimeCodeLock::kStopRun), 0);
    f.Frame(0, 721);
    EXPECT_EQ(lock.Current(), TimeCodeLock::kLost);
    EXPECT_EQ(f.Count(TimeCodeLock::kStopRun), 1);
}

// With freewheel a fault only returns to waiting: no stop, and the next
// whole cycle locks again.
TEST(TimeCodeLockTest, FreewheelTurnsFaultsIntoWaiting)
{
    TimeCodeLock lock;
    lock.Reset(true);
    Feeder f{lock, {}};
    f.Cycle(0);
    f.Frame(0, 80);
    f.Frame(3, 90);  // out of order
    EXPECT_EQ(lock.Current(), TimeCodeLock::kWaiting);
    f.Cycle(200);
    EXPECT_EQ(lock.Current(), TimeCodeLock::kLocked);
    f.Frame(0, 400);  // 200 ms cycle
    EXPECT_EQ(lock.Current(), TimeCodeLock::kWaiting);
    EXPECT_EQ(f.Count(TimeCodeLock::kStopRun), 0);
    EXPECT_EQ(f.Count(TimeCodeLock::kPostLocked), 2);
}

// Reading the time: the time while cycles come, nothing 400 ms after the
// last cycle start (lost, or waiting with freewheel), 28 or 29 as the error.
TEST(TimeCodeLockTest, ReadReportsTheTimeUntilTheSignalIsGone)
{
    struct Case {
        bool freewheel;
        int64_t readMs;
        int32_t value;
        int32_t error;
        TimeCodeLock::Action action;
    };
    const Case cases[] = {
        {false, 479, int32_t(kTime), 0, TimeCodeLock::kNone},  // cycle start 80
        {false, 480, -1, 28, TimeCodeLock::kStopRun},
        {true, 480, -1, 29, TimeCodeLock::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readMs);
        TimeCodeLock lock;
        lock.Reset(c.freewheel);
        Feeder f{lock, {}};
        int32_t error = 0;
        TimeCodeLock::Action action;
        EXPECT_EQ(lock.Read(0, &error, &action), -1);
        EXPECT_EQ(error, 29);
        f.Cycle(0);
        f.Frame(0, 80);
        error = 0;
        EXPECT_EQ(lock.Read(c.readMs * 1000, &error, &action), c.value);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(action, c.action);
    }
}

// The lock data (values 6 and 7) is captured at the first complete cycle
// after the lock, so a lock is reported before its data exists.
TEST(TimeCodeLockTest, LockDataFollowsTheLockByACycle)
{
    TimeCodeLock lock;
    lock.Reset(false);
    Feeder f{lock, {}};
    int64_t us;
    uint32_t packed;
    f.Cycle(0);
    EXPECT_EQ(lock.Current(), TimeCodeLock::kLocked);
    EXPECT_FALSE(lock.LockData(&us, &packed));
    const uint32_t next = kTime + 2;  // two frames on
    f.Cycle(81, next);
    ASSERT_TRUE(lock.LockData(&us, &packed));
    EXPECT_EQ(us, 81000);
    EXPECT_EQ(packed, next);
    EXPECT_EQ(lock.MeanDeviationUs(), 1000);
}

// Hostile nibbles: seconds, minutes or hours out of range, or frames beyond
// the rate, never lock.
TEST(TimeCodeLockTest, ImpossibleTimesNeverLock)
{
    const uint32_t cases[] = {
        kTime | 0x1F << 24,            // hour 31
        (kTime & ~0x3F00u) | 60 << 8,  // second 60
        (kTime & ~0x1Fu) | 25,         // frame 25 at 25 fps
    };
    for (uint32_t packed : cases) {
        SCOPED_TRACE(packed);
        TimeCodeLock lock;
        lock.Reset(false);
        Feeder f{lock, {}};
        f.Cycle(0, packed);
        f.Cycle(80, packed);
        EXPECT_EQ(lock.Current(), TimeCodeLock::kWaiting);
    }
}

// Through the engine: quarter frames on the synchronisation input in mode 2
// post the lock with its time, value 3 reads it, and a signal that goes
// away stops the run with error 28.
class TimeCodeRunTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine.UseClock(&clock);
        ConfigureAndConnect(("D" + loopIn + "," + capture + "," + loopOut).c_str());
        ASSERT_EQ(MidiLibSetTimebase(96), 1);
        ASSERT_EQ(MidiLibSetOption(kOptSyncSmpte, 0), 1);
    }
};

TEST_F(TimeCodeRunTest, QuarterFramesLockAndSilenceStopsTheRun)
{
    Add({TrackBuilder().Raw(0, {0x90, 60, 100}).Raw(96, {0x80, 60, 0}).End()});
    Go();
    EXPECT_EQ(MidiLibGetValue(kValSmpteTime), -1);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrWaitingSmpte);
    for (int i = 0; i < 8; ++i) {
        RunTo(10 + i * 10);
        uint8_t qf[2] = {0xF1, Quarter(i, kTime)};
        engine.SendToPort(1, qf, 2);
    }
    auto locked = Of(ML_SMPTE_LOCKED);
    ASSERT_EQ(locked.size(), 1u);
    EXPECT_EQ(uint32_t(locked[0].lParam), kTime);
    EXPECT_EQ(MidiLibGetValue(kValSmpteTime), int32_t(kTime));
    EXPECT_TRUE(Captured().empty());  // nothing plays before the start
    RunTo(500);
    EXPECT_EQ(MidiLibGetValue(kValSmpteTime), -1);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrLostSmpte);
    RunTo(600);
    EXPECT_FALSE(engine.Run().Running());
}

}  // namespace
}  // namespace kv::engine::testing
