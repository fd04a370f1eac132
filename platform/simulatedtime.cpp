#include "platform/simulatedtime.h"

#include <algorithm>

namespace kv {

SimulatedTime::~SimulatedTime()
{
    for (SimulatedTimer* t : m_timers)
        t->m_time = nullptr;
}

void SimulatedTime::Add(SimulatedTimer* timer)
{
    m_timers.push_back(timer);
}

void SimulatedTime::Remove(SimulatedTimer* timer)
{
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), timer), m_timers.end());
}

SimulatedTimer* SimulatedTime::NextDue(int64_t until) const
{
    SimulatedTimer* next = nullptr;
    for (SimulatedTimer* t : m_timers)
        if (t->m_running && t->m_due <= until && (next == nullptr || t->m_due < next->m_due))
            next = t;
    return next;
}

void SimulatedTime::Advance(int64_t ms)
{
    const int64_t until = m_now + std::max<int64_t>(ms, 0);
    // Looked up afresh after every firing: a handler may start, stop, create
    // or destroy timers.
    while (SimulatedTimer* t = NextDue(until)) {
        m_now = t->m_due;
        t->FireDue();
    }
    m_now = until;
}

SimulatedTimer::SimulatedTimer(SimulatedTime& time) : m_time(&time)
{
    time.Add(this);
}

SimulatedTimer::~SimulatedTimer()
{
    if (m_time)
        m_time->Remove(this);
}

bool SimulatedTimer::Start(int intervalMs)
{
    if (!available || intervalMs <= 0 || m_time == nullptr)
        return false;
    m_running = true;
    m_interval = intervalMs;
    m_due = m_time->NowMs() + intervalMs;
    ++m_starts;
    return true;
}

void SimulatedTimer::FireDue()
{
    // The next due time is set before the handler runs, so a restart or a
    // stop inside it wins.
    m_due += m_interval;
    ++m_firings;
    Fire();
}

}  // namespace kv
