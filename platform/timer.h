#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace kv {

// A repeating timer on the main thread: the window system's timer in the
// program, simulated time in tests. Fires once per interval until stopped;
// a late turn of the event loop may merge several intervals into one firing,
// so whoever needs the time asks a MonotonicClock rather than counting.
class Timer {
public:
    virtual ~Timer() = default;

    // Called on the main thread each time the interval has passed. The
    // handler may stop or restart the timer; destroying it from inside is
    // left to deleteLater-style deferral by the owner.
    void SetFired(std::function<void()> fired) { m_fired = std::move(fired); }
    // Starts, or restarts from now, with this interval; false when no timer
    // could be had or intervalMs is not positive (a zero interval would fire
    // on every turn of the event loop).
    virtual bool Start(int intervalMs) = 0;
    virtual void Stop() = 0;

protected:
    void Fire()
    {
        // A copy: the handler may replace itself with SetFired.
        if (auto fired = m_fired)
            fired();
    }

private:
    std::function<void()> m_fired;
};

// Milliseconds from an arbitrary start that never go back, so a change of
// the wall time neither hurries nor delays what is measured on it.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual int64_t NowMs() const = 0;
};

// The system's steady clock.
class SteadyClockMs : public MonotonicClock {
public:
    int64_t NowMs() const override;
};

}  // namespace kv
