/*
 * Tests the engine's window timers and its notification queue against a fake window, mostly under
 * a simulated clock whose Advance takes microseconds. A window timer posts one asynchronous
 * message after its period. Only 16 timers can wait at once, and each one that fires frees its
 * slot. Queued notifications are counted against a limit, and the queue wakes the window once
 * until it is drained. Clock and solo notifications can be merged, and a mode posts straight to
 * the window. Each failure is read back through MidiLibGetError right after the call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/tests/enginefixture.h"

namespace kv::engine::testing {
namespace {

class EngineSimulatedTest : public EngineTest {
protected:
    // Runs the base setup before pointing the engine at the simulated clock, so deadlines pass
    // only when a test calls clock.Advance, not with wall time.
    void SetUp() override
    {
        EngineTest::SetUp();
        engine.UseClock(&clock);
    }
    // Lives as long as the fixture, so the engine's pointer to it stays valid for the whole test.
    SimClock clock;
};

using EngineWindowTimerTest = EngineSimulatedTest;

// 50 ms is 50000 us: nothing at 49999, one post at 50000 with wParam 0 and lParam the value, then
// no repeat within another second.
TEST_F(EngineWindowTimerTest, FiresOnceWithItsValueAfterItsPeriod)
{
    ASSERT_EQ(MidiLibSetWindowTimer(window->Id(), 50, 1234), 1);
    clock.Advance(49999);
    EXPECT_EQ(window->CountPosted(ML_WINDOW_TIMER), 0u);
    clock.Advance(1);
    auto posted = window->TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, ML_WINDOW_TIMER);
    EXPECT_EQ(posted[0].wParam, 0);
    EXPECT_EQ(posted[0].lParam, 1234);
    EXPECT_FALSE(posted[0].sync);
    clock.Advance(1000000);
    EXPECT_TRUE(window->TakePosted().empty());
}

// A zero period is raised to 1 ms: nothing at 999 us, one post at 1000 us.
TEST_F(EngineWindowTimerTest, ZeroMillisecondsFiresAfterOne)
{
    ASSERT_EQ(MidiLibSetWindowTimer(window->Id(), 0, 5), 1);
    clock.Advance(999);
    EXPECT_EQ(window->CountPosted(ML_WINDOW_TIMER), 0u);
    clock.Advance(1);
    EXPECT_EQ(window->CountPosted(ML_WINDOW_TIMER), 1u);
}

// Periods run from 10 to 25 ms. The seventeenth set fails with kErrTooManyTimers until the 10 ms
// timer has fired.
TEST_F(EngineWindowTimerTest, SeventeenthTimerFailsWith16AndAFiredSlotIsFreeAgain)
{
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(MidiLibSetWindowTimer(window->Id(), 10 + i, i), 1);
    EXPECT_EQ(MidiLibSetWindowTimer(window->Id(), 10, 99), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrTooManyTimers);
    clock.Advance(10000);  // the first (10 ms) fires and frees its slot
    EXPECT_EQ(MidiLibSetWindowTimer(window->Id(), 10, 99), 1);
    clock.Advance(100000);
    auto posted = window->TakePosted();
    ASSERT_EQ(posted.size(), 17u);
    // Deadline order: value 0 at 10 ms first; value 15 at 25 ms last, after
    // the seventeenth timer, due at 10 + 10 = 20 ms.
    EXPECT_EQ(posted[0].lParam, 0);
    EXPECT_EQ(posted[16].lParam, 15);
}

// Option kOptTimerMessage replaces ML_WINDOW_TIMER as the posted message number. Window id 0 and
// an id with no window behind it are both refused with kErrInvalidRequest.
TEST_F(EngineWindowTimerTest, MessageNumberFollowsOption58AndNeedsARealWindow)
{
    ConfigureAndConnect(("D0," + loopOut).c_str());
    ASSERT_EQ(MidiLibSetOption(kOptTimerMessage, 0xC123), 1);
    ASSERT_EQ(MidiLibSetWindowTimer(window->Id(), 1, 7), 1);
    clock.Advance(1000);
    auto posted = window->TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, 0xC123u);
    EXPECT_EQ(MidiLibSetWindowTimer(0, 1, 7), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    EXPECT_EQ(MidiLibSetWindowTimer(4242, 1, 7), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
}

// Uses the real clock and timer thread. It polls up to 2500 times 2 ms, about 5 s, and resets the
// singleton at both ends so no timer leaks into other tests.
TEST(EngineRealTimerTest, WindowTimerFiresOnTheTimerThread)
{
    Engine& engine = Engine::Get();
    engine.ResetForTests();
    FakeWindow window(3);
    ASSERT_EQ(MidiLibSetWindowTimer(3, 5, 77), 1);
    // Generous: only that it fires, not when.
    for (int i = 0; i < 2500 && window.CountPosted(ML_WINDOW_TIMER) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto posted = window.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].lParam, 77);
    engine.ResetForTests();
}

using EngineQueueTest = EngineSimulatedTest;

// 127 notifications fit; the 128th is dropped with kErrTooMuchData. The work notification then
// takes the oldest slot (wParam 0), leaving 126 entries, wParam 1 to 126. The handler adds 5 while
// TakeAll drains. The static pointer lets the captureless lambda reach the local count.
TEST_F(EngineQueueTest, FullQueueDropsWith17WhileWorkStillFindsRoom)
{
    ConfigureAndConnect(("D0," + loopOut).c_str());
    int performed = 0;
    static int* counter;
    counter = &performed;
    engine.SetWorkHandler(6, [](intptr_t p) { *counter += static_cast<int>(p); });
    for (int i = 0; i < 127; ++i)
        engine.Notify(ML_EVENT_PLAYED, i, 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), 0);
    engine.Notify(ML_EVENT_PLAYED, 127, 0);  // the 128th
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrTooMuchData);
    engine.Notify(ML_ENGINE_WORK, 6, 5);
    // Work replaced the oldest notification; it runs before anything is taken.
    auto all = TakeAll();
    EXPECT_EQ(performed, 5);
    ASSERT_EQ(all.size(), 126u);
    EXPECT_EQ(all.front().wParam, 1);
    EXPECT_EQ(all.back().wParam, 126);
}

// With coalescing, the ten clocks become one entry holding the last position, 10 x 120 = 1200. It
// is delivered after both queued tempo messages.
TEST_F(EngineQueueTest, CoalescedClockArrivesOnceWithTheLatestPositionAfterTheQueue)
{
    ConfigureAndConnect(("D0," + loopOut).c_str());
    ASSERT_EQ(MidiLibSetFlag(kFlagCoalesceClock, 1), 1);
    engine.Notify(ML_TEMPO, 1000, 120);
    for (int i = 1; i <= 10; ++i)
        engine.Notify(ML_CLOCK, 0, i * 120);
    engine.Notify(ML_TEMPO, 1000, 60);
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].message, ML_TEMPO);
    EXPECT_EQ(all[1].message, ML_TEMPO);
    EXPECT_EQ(all[2].message, ML_CLOCK);
    EXPECT_EQ(all[2].lParam, 1200);
}

TEST_F(EngineQueueTest, ClockIsQueuedWhenNotCoalescing)
{
    ConfigureAndConnect(("D0," + loopOut).c_str());
    for (int i = 1; i <= 3; ++i)
        engine.Notify(ML_CLOCK, 0, i);
    EXPECT_EQ(TakeAll().size(), 3u);
}

// While the window reports other messages waiting, only raw data comes out. Afterwards the two
// solo notifications arrive as one, with wParam read from soloIndex (42), followed by the clock at
// 480.
TEST_F(EngineQueueTest, WaitingWindowMessagesHoldBackClockAndSoloButNotRawData)
{
    ConfigureAndConnect(("D0," + loopOut).c_str());
    ASSERT_EQ(MidiLibSetFlag(kFlagCoalesceClock, 1), 1);
    engine.Run().soloIndex.store(42);
    engine.Notify(ML_CLOCK, 0, 480);
    engine.Notify(ML_SOLO_EVENT, 0, 0);
    engine.Notify(ML_SOLO_EVENT, 0, 0);
    engine.Notify(ML_RAW_DATA, 0, 0);
    window->otherMessagesWaiting = true;
    MidiLibMessage m;
    ASSERT_EQ(MidiLibGetMessage(&m), 1);
    EXPECT_EQ(m.message, ML_RAW_DATA);
    EXPECT_EQ(MidiLibGetMessage(&m), 0);
    window->otherMessagesWaiting = false;
    ASSERT_EQ(MidiLibGetMessage(&m), 1);
    EXPECT_EQ(m.message, ML_SOLO_EVENT);
    EXPECT_EQ(m.wParam, 42);
    ASSERT_EQ(MidiLibGetMessage(&m), 1);
    EXPECT_EQ(m.message, ML_CLOCK);
    EXPECT_EQ(m.lParam, 480);
    EXPECT_EQ(MidiLibGetMessage(&m), 0);
}

// A second notification posts no second ML_QUEUE_READY. Rewake re-posts only once 100 ms (100000
// us) have passed. After TakeAll finds the queue empty, the next notification posts again.
TEST_F(EngineQueueTest, OneWakeUpUntilTheQueueIsFoundEmptyAndARewakeAfter100Ms)
{
    ConfigureAndConnect(("D0," + loopOut).c_str());
    engine.Notify(ML_TEMPO, 1000, 120);
    engine.Notify(ML_TEMPO, 1000, 121);
    EXPECT_EQ(window->CountPosted(ML_QUEUE_READY), 1u);
    EXPECT_TRUE(engine.WakeOutstanding());
    clock.Advance(99999);
    engine.Rewake();
    EXPECT_EQ(window->CountPosted(ML_QUEUE_READY), 1u);
    clock.Advance(1);
    engine.Rewake();
    EXPECT_EQ(window->CountPosted(ML_QUEUE_READY), 2u);
    TakeAll();
    EXPECT_FALSE(engine.WakeOutstanding());
    engine.Notify(ML_TEMPO, 1000, 122);
    EXPECT_EQ(window->CountPosted(ML_QUEUE_READY), 3u);
}

// A refused post leaves no wake-up outstanding, so the next notification tries again.
TEST_F(EngineQueueTest, RefusedWakeUpIsTriedAgainByTheNextNotification)
{
    ConfigureAndConnect(("D0," + loopOut).c_str());
    window->refuse = true;
    engine.Notify(ML_TEMPO, 1000, 120);
    EXPECT_FALSE(engine.WakeOutstanding());
    window->refuse = false;
    engine.Notify(ML_TEMPO, 1000, 121);
    EXPECT_EQ(window->CountPosted(ML_QUEUE_READY), 1u);
}

// With kOptQueueOff, notifications are posted to the window directly. A refused post sets
// kErrPostFailed, and GetMessage is an invalid request in this mode. After connecting with 0, no
// window remains and a notification sets kErrNoWindow.
TEST_F(EngineQueueTest, DirectModePostsToTheWindowAndReportsFailures)
{
    ConfigureAndConnect(("D0," + loopOut).c_str());
    ASSERT_EQ(MidiLibSetOption(kOptQueueOff, 0), 1);
    engine.Notify(ML_TEMPO, 1000, 120);
    auto posted = window->TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, ML_TEMPO);
    window->refuse = true;
    engine.Notify(ML_TEMPO, 1000, 120);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrPostFailed);
    MidiLibMessage m;
    EXPECT_EQ(MidiLibGetMessage(&m), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    window->refuse = false;
    ASSERT_EQ(MidiLibConnect(0), 1);
    ASSERT_EQ(MidiLibSetOption(kOptQueueOff, 0), 1);
    // Clears the error left by reconnecting, so the next check sees only the notification's
    // result.
    MidiLibGetError(nullptr, 0);
    engine.Notify(ML_TEMPO, 1000, 120);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrNoWindow);
}

// A null record is refused with kErrInvalidRequest rather than written to.
TEST_F(EngineQueueTest, GetMessageRefusesANullRecord)
{
    ConfigureAndConnect(("D0," + loopOut).c_str());
    EXPECT_EQ(MidiLibGetMessage(nullptr), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
}

}  // namespace
}  // namespace kv::engine::testing
