#pragma once

#include <atomic>
#include <cstdint>

#include "engine/clock.h"

namespace kv::engine {

// One audio cycle of a server that counts frames: its first frame, the
// system-clock times of that frame and of the next cycle's first frame
// (smoothed by the server against the audio clock), and its length.
struct FrameCycle {
    uint32_t firstFrame = 0;
    int64_t firstUs = 0;
    int64_t nextUs = 0;
    uint32_t frames = 0;
};

// The engine's real clock. It reads the system's monotonic clock until an
// audio server's frame clock is followed; from then on a microsecond is
// 1/1,000,000 of a second of the server's frames, so that what is timed on
// the engine's clock keeps in step with the audio for any length of run,
// whatever the audio clock's error against the system's. Going from one to
// the other never makes the time jump, and it never runs backwards.
//
// The frames are those the server numbers in 32 bits; the clock extends them
// to 64, so it may follow for any number of days.
class FollowClock final : public Clock {
public:
    // system: the system's monotonic clock (tests hand in simulated time).
    explicit FollowClock(const Clock& system) : m_system(system) {}
    int64_t NowUs() const override;
    int64_t ToSystemUs(int64_t us) const override;
    int64_t FromSystemUs(int64_t systemUs) const override;

    // The server's process thread, once a cycle, while the clock is to
    // follow it: the first call takes up its frames where the clock stands.
    // Real-time: no allocation, no lock, no wait (a cycle that meets Leave
    // half done is skipped).
    void Follow(const FrameCycle& cycle, uint32_t rate);
    // Back to the system clock from where the frames had brought it.
    void Leave();
    bool Following() const;

    // While following: the frame, extended, an engine time falls on (to the
    // nearest), and the engine time of an extended frame. Frames of the last
    // cycle given are extended by Extend.
    int64_t FrameAtUs(int64_t us) const;
    int64_t UsAtFrame(int64_t frame) const;
    int64_t Extend(uint32_t frame) const;

private:
    struct State {
        bool following = false;
        int64_t offsetUs = 0;    // not following: engine minus system time
        int64_t firstFrame = 0;  // extended
        int64_t firstUs = 0;
        int64_t spanUs = 1;
        uint32_t frames = 1;
        uint32_t rate = 1;
        int64_t baseFrame = 0;  // this frame is engine time baseUs
        int64_t baseUs = 0;
    };
    State Read() const;
    void Write(const State& s);
    static int64_t TimeAt(const State& s, int64_t systemUs);
    int64_t Monotonic(int64_t us) const;

    const Clock& m_system;
    // A sequence lock: odd while a writer is inside.
    std::atomic<uint32_t> m_sequence{0};
    std::atomic<bool> m_following{false};
    std::atomic<int64_t> m_offsetUs{0};
    std::atomic<int64_t> m_firstFrame{0};
    std::atomic<int64_t> m_firstUs{0};
    std::atomic<int64_t> m_spanUs{1};
    std::atomic<uint32_t> m_frames{1};
    std::atomic<uint32_t> m_rate{1};
    std::atomic<int64_t> m_baseFrame{0};
    std::atomic<int64_t> m_baseUs{0};
    std::atomic_flag m_writing = ATOMIC_FLAG_INIT;
    // The latest time handed out: readers never see one earlier.
    mutable std::atomic<int64_t> m_lastUs{INT64_MIN};
};

}  // namespace kv::engine
