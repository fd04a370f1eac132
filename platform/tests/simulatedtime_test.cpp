/*
 * Checks SimulatedTime, a clock that moves only by Advance, and SimulatedTimer, which fires at
 * each due time an Advance passes. Timers fire in due-time order, a tie going to the
 * earlier-created timer; the clock reads each due time while its handler runs; handlers may stop,
 * restart or destroy their own timer.
 */
#include "platform/simulatedtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

TEST(SimulatedTime, TimersFireInTheOrderOfTheirDueTimes)
{
    struct Case {
        const char* name;
        std::vector<int> intervals;  // timer i is named by its index
        std::vector<int64_t> advances;
        std::vector<std::string> expected;  // "timer@ms since start"
    };
    const Case cases[] = {
        {"not yet due", {100}, {99}, {}},
        {"due exactly", {100}, {100}, {"0@100"}},
        // One long step fires each interval that passed, at its own time.
        {"one step, three intervals", {100}, {350}, {"0@100", "0@200", "0@300"}},
        {"steps add up", {100}, {60, 60, 60, 60}, {"0@100", "0@200"}},
        // 0 at 30, 60, 90; 1 at 50, 100.
        {"two timers interleave", {30, 50}, {100}, {"0@30", "1@50", "0@60", "0@90", "1@100"}},
        // 1 at 25, 50; 0 at 50: both due at 50, the one created first fires first.
        {"a tie goes to the earlier timer", {50, 25}, {50}, {"1@25", "0@50", "1@50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedTime time(0);
        std::vector<std::string> log;
        std::vector<std::unique_ptr<SimulatedTimer>> timers;
        for (size_t i = 0; i < c.intervals.size(); ++i) {
            timers.push_back(std::make_unique<SimulatedTimer>(time));
            // i is copied into the handler; NowMs read at firing shows the clock set to the due
            // time, not to the end of the step.
            timers.back()->SetFired(
                [&log, &time, i] { log.push_back(std::to_string(i) + "@" + std::to_string(time.NowMs())); });
            ASSERT_TRUE(timers.back()->Start(c.intervals[i]));
        }
        int64_t total = 0;
        // Progress carries across calls: four steps of 60 reach 240 and fire at 100 and 200 only.
        for (int64_t step : c.advances) {
            time.Advance(step);
            total += step;
        }
        EXPECT_EQ(log, c.expected);
        // The clock ends at the sum of the steps whatever fired.
        EXPECT_EQ(time.NowMs(), total);
    }
}

TEST(SimulatedTime, AHandlerMayStopRestartOrDestroyItsTimer)
{
    SimulatedTime time(0);
    std::vector<std::string> log;
    auto stopper = std::make_unique<SimulatedTimer>(time);
    auto restarter = std::make_unique<SimulatedTimer>(time);
    auto doomed = std::make_unique<SimulatedTimer>(time);
    stopper->SetFired([&] {
        log.push_back("stop@" + std::to_string(time.NowMs()));
        stopper->Stop();
    });
    // Restarted from its first firing with a longer interval: 10, then 10+40.
    restarter->SetFired([&] {
        log.push_back("restart@" + std::to_string(time.NowMs()));
        // Restarting counts from now: the next firings come at 50 and 90, and 130 lies past the
        // 100 advanced.
        restarter->Start(40);
    });
    doomed->SetFired([&] {
        log.push_back("doomed@" + std::to_string(time.NowMs()));
        // The timer is destroyed from its own handler; the log shows it fired only once.
        doomed.reset();
    });
    ASSERT_TRUE(stopper->Start(20));
    ASSERT_TRUE(restarter->Start(10));
    ASSERT_TRUE(doomed->Start(15));
    time.Advance(100);
    EXPECT_EQ(log,
              (std::vector<std::string>{"restart@10", "doomed@15", "stop@20", "restart@50", "restart@90"}));
    EXPECT_FALSE(stopper->Running());
    EXPECT_EQ(doomed, nullptr);
}

TEST(SimulatedTime, StartFailsWithoutATimerOrWithoutAnInterval)
{
    SimulatedTime time;
    SimulatedTimer timer(time);
    int fired = 0;
    timer.SetFired([&] { ++fired; });
    // A zero interval would fire without end within one Advance.
    EXPECT_FALSE(timer.Start(0));
    EXPECT_FALSE(timer.Start(-5));
    // Stands for a timer that could not be had.
    timer.available = false;
    EXPECT_FALSE(timer.Start(100));
    time.Advance(1000);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer.Running());
    // Refused starts are not counted.
    EXPECT_EQ(timer.Starts(), 0);
}

}  // namespace
}  // namespace kv
