#pragma once

#include <cstdint>
#include <vector>

#include "platform/timer.h"

namespace kv {

class SimulatedTimer;

// Time that moves only when a test says so, with the timers that run on it:
// Advance fires each timer as often as its interval passed, all of them in
// the order of their due times (the earlier subscribed first on a tie), with
// NowMs at each firing's due time.
class SimulatedTime : public MonotonicClock {
public:
    explicit SimulatedTime(int64_t startMs = 1000) : m_now(startMs) {}
    ~SimulatedTime() override;
    SimulatedTime(const SimulatedTime&) = delete;
    SimulatedTime& operator=(const SimulatedTime&) = delete;

    int64_t NowMs() const override { return m_now; }
    void Advance(int64_t ms);

private:
    friend class SimulatedTimer;
    void Add(SimulatedTimer* timer);
    void Remove(SimulatedTimer* timer);
    SimulatedTimer* NextDue(int64_t until) const;

    int64_t m_now;
    std::vector<SimulatedTimer*> m_timers;  // in order of creation
};

class SimulatedTimer : public Timer {
public:
    explicit SimulatedTimer(SimulatedTime& time);
    ~SimulatedTimer() override;
    SimulatedTimer(const SimulatedTimer&) = delete;
    SimulatedTimer& operator=(const SimulatedTimer&) = delete;

    bool Start(int intervalMs) override;
    void Stop() override { m_running = false; }

    bool Running() const { return m_running; }
    int IntervalMs() const { return m_interval; }
    int64_t DueMs() const { return m_due; }
    int Starts() const { return m_starts; }
    int Firings() const { return m_firings; }
    // False: Start fails as when the window system has no timer left.
    bool available = true;

private:
    friend class SimulatedTime;
    void FireDue();

    SimulatedTime* m_time;
    bool m_running = false;
    int m_interval = 0;
    int64_t m_due = 0;
    int m_starts = 0;
    int m_firings = 0;
};

}  // namespace kv
