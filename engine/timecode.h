#pragma once

#include <atomic>
#include <cstdint>

namespace kv::engine {

// Packed time code: bits 0-4 frames, 8-13 seconds, 16-21 minutes, 24-28
// hours, 29-30 the frame-rate code (0 = 24, 1 = 25, 2 = 30 drop frame,
// 3 = 30 frames per second). Quarter frame n carries bits 4n..4n+3.
inline constexpr uint32_t kRateShift = 29;

// Microseconds of one 8-message cycle (two frames) at a frame-rate code.
int64_t CycleUs(int rateCode);

// Whether a packed time names a real frame at its own rate.
bool ValidTimeCode(uint32_t packed);

// Locks to received MIDI time code. The input callback feeds it quarter
// frames; the window thread reads the time (and may declare the signal gone)
// through Read. Every value the two threads share is a single atomic word;
// the nibbles and the last index belong to the input callback alone.
//
// A lock needs a whole cycle, indexes 0 to 7 in order with no gap: a time
// assembled from nibbles of two different frames is never reported. Once
// locked, each cycle must start within 3 ms of where the previous one
// predicts; a late or early cycle is a drop-out that has eight cycles to
// come good, and 400 ms without any cycle means the signal is gone.
class TimeCodeLock {
public:
    enum State : int32_t { kWaiting = 0, kLocked = 1, kLost = 2, kDropOut = 3 };
    // What the caller must do after a quarter frame or a read.
    enum Action { kNone, kPostLocked, kStopRun };

    static constexpr int64_t kToleranceUs = 3000;
    static constexpr int64_t kSignalGoneUs = 400000;
    static constexpr int64_t kReadGraceUs = 50000;
    static constexpr int kDropOutCycles = 8;

    // A run begins waiting; freewheel turns every fault into waiting again
    // instead of losing the lock for good. Any thread: the nibbles the
    // input callback owns are cleared by it, at its next quarter frame.
    void Reset(bool freewheel);

    // Real-time: no allocation, no lock, no wait.
    Action QuarterFrame(uint8_t data, int64_t timeUs);

    // The time code now (value 3): the packed time, or -1 with *error set to
    // 28 (lost) or 29 (waiting). May end the lock (kStopRun).
    int32_t Read(int64_t nowUs, int32_t* error, Action* action);

    State Current() const { return static_cast<State>(m_state.load(std::memory_order_acquire)); }
    uint32_t Time() const { return m_time.load(std::memory_order_acquire); }
    // Values 6 and 7: the engine time of the cycle whose time was captured
    // first after locking, and that time; false before they exist.
    bool LockData(int64_t* engineUs, uint32_t* packed) const;
    // Value 5: the mean deviation of the accepted cycles in microseconds.
    int32_t MeanDeviationUs() const;

private:
    // Real-time: no allocation, no lock, no wait.
    Action Unlocked(int index, int64_t timeUs);
    Action Locked(int index, int64_t timeUs);
    Action Fault();
    uint32_t Assemble() const;

    std::atomic<int32_t> m_state{kWaiting};
    std::atomic<int64_t> m_cycleStartUs{-1};
    std::atomic<uint32_t> m_time{0};
    std::atomic<int64_t> m_lockUs{-1};
    std::atomic<uint32_t> m_lockTime{0};
    std::atomic<bool> m_lockPending{false};
    std::atomic<bool> m_lockCaptured{false};
    std::atomic<int64_t> m_deadlineUs{0};
    std::atomic<int64_t> m_deviationSumUs{0};
    std::atomic<int64_t> m_deviationCount{0};
    std::atomic<bool> m_freewheel{false};
    std::atomic<bool> m_restart{false};
    int m_last = 7;
    uint8_t m_nibbles[8] = {};
};

}  // namespace kv::engine
