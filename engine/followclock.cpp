#include "engine/followclock.h"

#include <algorithm>

namespace kv::engine {

namespace {

// a * b / c to the nearest, halves away from zero; c > 0. The products of
// frames and microseconds over days need more than 64 bits.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c)
{
    const __int128 num = static_cast<__int128>(a) * b;
    const __int128 q = num >= 0 ? (num + c / 2) / c : -((-num + c / 2) / c);
    return static_cast<int64_t>(q);
}

}  // namespace

FollowClock::State FollowClock::Read() const
{
    State s;
    for (;;) {
        const uint32_t before = m_sequence.load(std::memory_order_acquire);
        if (before & 1u)
            continue;
        s.following = m_following.load(std::memory_order_relaxed);
        s.offsetUs = m_offsetUs.load(std::memory_order_relaxed);
        s.firstFrame = m_firstFrame.load(std::memory_order_relaxed);
        s.firstUs = m_firstUs.load(std::memory_order_relaxed);
        s.spanUs = m_spanUs.load(std::memory_order_relaxed);
        s.frames = m_frames.load(std::memory_order_relaxed);
        s.rate = m_rate.load(std::memory_order_relaxed);
        s.baseFrame = m_baseFrame.load(std::memory_order_relaxed);
        s.baseUs = m_baseUs.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_sequence.load(std::memory_order_relaxed) == before)
            return s;
    }
}

void FollowClock::Write(const State& s)
{
    const uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
    m_sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_following.store(s.following, std::memory_order_relaxed);
    m_offsetUs.store(s.offsetUs, std::memory_order_relaxed);
    m_firstFrame.store(s.firstFrame, std::memory_order_relaxed);
    m_firstUs.store(s.firstUs, std::memory_order_relaxed);
    m_spanUs.store(s.spanUs, std::memory_order_relaxed);
    m_frames.store(s.frames, std::memory_order_relaxed);
    m_rate.store(s.rate, std::memory_order_relaxed);
    m_baseFrame.store(s.baseFrame, std::memory_order_relaxed);
    m_baseUs.store(s.baseUs, std::memory_order_relaxed);
    m_sequence.store(sequence + 2, std::memory_order_release);
}

// The engine time at a system time: the cycle's line from system time to
// frames (extended either way at its rate), then frames to microseconds at
// the server's nominal rate.
int64_t FollowClock::TimeAt(const State& s, int64_t systemUs)
{
    if (!s.following)
        return systemUs + s.offsetUs;
    // Frames since the base, in 1/spanUs parts of a frame.
    const __int128 parts = static_cast<__int128>(s.firstFrame - s.baseFrame) * s.spanUs +
                           static_cast<__int128>(systemUs - s.firstUs) * s.frames;
    const __int128 den = static_cast<__int128>(s.spanUs) * s.rate;
    const __int128 num = parts * 1000000;
    // Rounded down, so that the time of a frame is the same whichever way
    // it is reached.
    __int128 q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    return s.baseUs + static_cast<int64_t>(q);
}

int64_t FollowClock::Monotonic(int64_t us) const
{
    int64_t last = m_lastUs.load(std::memory_order_relaxed);
    while (us > last && !m_lastUs.compare_exchange_weak(last, us, std::memory_order_relaxed)) {
    }
    return std::max(us, last);
}

int64_t FollowClock::NowUs() const
{
    return Monotonic(TimeAt(Read(), m_system.NowUs()));
}

int64_t FollowClock::ToSystemUs(int64_t us) const
{
    // The clocks differ by at most parts per million of the time between,
    // so the difference now serves for any time near it.
    const int64_t system = m_system.NowUs();
    return us - (TimeAt(Read(), system) - system);
}

int64_t FollowClock::FromSystemUs(int64_t systemUs) const
{
    const int64_t system = m_system.NowUs();
    return systemUs + (TimeAt(Read(), system) - system);
}

void FollowClock::Follow(const FrameCycle& cycle, uint32_t rate)
{
    if (rate == 0 || cycle.frames == 0 || cycle.nextUs <= cycle.firstUs)
        return;
    if (m_writing.test_and_set(std::memory_order_acquire))
        return;
    State s = Read();
    const int64_t extended =
        s.following
            ? s.firstFrame + static_cast<int32_t>(cycle.firstFrame - static_cast<uint32_t>(s.firstFrame))
            : int64_t{cycle.firstFrame};
    if (!s.following) {
        // Take up the frames where the clock stands at this cycle's start.
        s.baseUs = TimeAt(s, cycle.firstUs);
        s.baseFrame = extended;
        s.following = true;
    }
    s.firstFrame = extended;
    s.firstUs = cycle.firstUs;
    s.spanUs = cycle.nextUs - cycle.firstUs;
    s.frames = cycle.frames;
    s.rate = rate;
    Write(s);
    m_writing.clear(std::memory_order_release);
}

void FollowClock::Leave()
{
    while (m_writing.test_and_set(std::memory_order_acquire)) {
    }
    State s = Read();
    if (s.following) {
        const int64_t system = m_system.NowUs();
        s.offsetUs = TimeAt(s, system) - system;
        s.following = false;
        Write(s);
    }
    m_writing.clear(std::memory_order_release);
}

bool FollowClock::Following() const
{
    return Read().following;
}

int64_t FollowClock::FrameAtUs(int64_t us) const
{
    const State s = Read();
    return s.baseFrame + MulDivRound(us - s.baseUs, s.rate, 1000000);
}

int64_t FollowClock::UsAtFrame(int64_t frame) const
{
    const State s = Read();
    const int64_t num = (frame - s.baseFrame) * 1000000;
    const int64_t rate = std::max<int64_t>(s.rate, 1);
    return s.baseUs + (num >= 0 ? num / rate : -((-num + rate - 1) / rate));
}

int64_t FollowClock::Extend(uint32_t frame) const
{
    const State s = Read();
    return s.firstFrame + static_cast<int32_t>(frame - static_cast<uint32_t>(s.firstFrame));
}

}  // namespace kv::engine
