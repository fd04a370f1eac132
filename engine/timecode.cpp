/*
 * Decodes MIDI time code quarter frames into a packed time and keeps a lock state that two threads
 * share. The input callback passes each quarter frame to QuarterFrame, which stores its nibble,
 * checks that the index follows the previous one, and hands off to Unlocked or Locked. Unlocked
 * waits for a whole 0-to-7 cycle that assembles to a valid time. Locked checks where each new
 * cycle starts against the cycle length, adding up deviations or opening a drop-out window. Read,
 * on the window thread, reports the time or ends the lock, and Reset asks the callback through
 * m_restart to clear the nibbles it owns.
 */
#include "engine/timecode.h"

namespace kv::engine {

int64_t CycleUs(int rateCode)
{
    // Two frames: 2/24 s, 2/25 s, 2/29.97 s, 2/30 s.
    static const int64_t kCycleUs[4] = {83333, 80000, 66733, 66667};
    // The mask keeps the index in 0..3 even when bit 31 of a packed time comes along with the rate
    // code; for example, code 1 (25 fps) gives 80000 us, which is 2/25 s.
    return kCycleUs[rateCode & 3];
}

bool ValidTimeCode(uint32_t packed)
{
    static const uint32_t kFrames[4] = {24, 25, 30, 30};
    // Frames take 5 bits, so 0..31 can be read, and only the rate's own limit rejects a value; for
    // example, frames 25 at rate code 1 fails because 25 < 25 is false.
    uint32_t frames = packed & 0x1F, seconds = (packed >> 8) & 0x3F, minutes = (packed >> 16) & 0x3F;
    uint32_t hours = (packed >> 24) & 0x1F;
    return frames < kFrames[(packed >> kRateShift) & 3] && seconds < 60 && minutes < 60 && hours < 24;
}

void TimeCodeLock::Reset(bool freewheel)
{
    m_freewheel.store(freewheel, std::memory_order_relaxed);
    // The restart flag is raised before the shared values are cleared, and the state is stored
    // last with release, so a thread that acquires kWaiting also sees the cleared values.
    m_restart.store(true, std::memory_order_release);
    m_time.store(0, std::memory_order_relaxed);
    // -1 means no lock time has been captured since this reset.
    m_lockUs.store(-1, std::memory_order_relaxed);
    m_lockTime.store(0, std::memory_order_relaxed);
    m_lockPending.store(false, std::memory_order_relaxed);
    m_lockCaptured.store(false, std::memory_order_relaxed);
    m_deadlineUs.store(0, std::memory_order_relaxed);
    m_deviationSumUs.store(0, std::memory_order_relaxed);
    m_deviationCount.store(0, std::memory_order_relaxed);
    m_cycleStartUs.store(-1, std::memory_order_relaxed);
    m_state.store(kWaiting, std::memory_order_release);
}

uint32_t TimeCodeLock::Assemble() const
{
    // Only the bits each nibble defines: the unused high bits of frames,
    // seconds, minutes and hours would otherwise make a time of 99 hours.
    static const uint8_t kMask[8] = {0xF, 0x1, 0xF, 0x3, 0xF, 0x3, 0xF, 0x7};
    uint32_t packed = 0;
    // Nibble i lands at bits 4i..4i+3; for example, nibble 7 holding 0x6 sets bits 29 and 30,
    // which is rate code 3.
    for (int i = 0; i < 8; ++i)
        packed |= uint32_t{static_cast<uint8_t>(m_nibbles[i] & kMask[i])} << (4 * i);
    return packed;
}

TimeCodeLock::Action TimeCodeLock::Fault()
{
    // Clearing the cycle start means no lock can form until a fresh index 0 arrives.
    m_cycleStartUs.store(-1, std::memory_order_relaxed);
    if (m_freewheel.load(std::memory_order_relaxed)) {
        m_state.store(kWaiting, std::memory_order_release);
        return kNone;
    }
    m_state.store(kLost, std::memory_order_release);
    return kStopRun;
}

TimeCodeLock::Action TimeCodeLock::QuarterFrame(uint8_t data, int64_t timeUs)
{
    // exchange consumes the request once; the nibbles are cleared here because only this thread
    // writes them, and m_last = 7 makes index 0 the next expected one.
    if (m_restart.exchange(false, std::memory_order_acq_rel)) {
        m_last = 7;
        for (uint8_t& n : m_nibbles)
            n = 0;
    }
    int index = data >> 4 & 7;
    State state = Current();
    // Once lost, quarter frames are ignored until Reset.
    if (state == kLost)
        return kNone;
    // A drop-out expires only when a quarter frame arrives after its deadline; before that, it
    // falls through to Unlocked, so one clean cycle locks again.
    if (state == kDropOut && timeUs > m_deadlineUs.load(std::memory_order_relaxed)) {
        m_state.store(kLost, std::memory_order_release);
        return kStopRun;
    }
    // For example, a last index of 7 followed by index 0 counts as following, because (7 + 1) % 8
    // = 0.
    bool follows = index == (m_last + 1) % 8;
    m_last = index;
    m_nibbles[index] = data & 0x0F;
    if (state == kLocked)
        return follows ? Locked(index, timeUs) : Fault();
    // A gap discards the partial cycle, so Unlocked never assembles nibbles from two different
    // frames.
    if (!follows)
        m_cycleStartUs.store(-1, std::memory_order_relaxed);
    return Unlocked(index, timeUs);
}

TimeCodeLock::Action TimeCodeLock::Unlocked(int index, int64_t timeUs)
{
    if (index == 0) {
        m_cycleStartUs.store(timeUs, std::memory_order_relaxed);
        return kNone;
    }
    // A cycle start exists only if every index from 0 to here followed without a gap, because any
    // gap clears it.
    if (index != 7 || m_cycleStartUs.load(std::memory_order_relaxed) < 0)
        return kNone;
    uint32_t time = Assemble();
    if (!ValidTimeCode(time)) {
        m_cycleStartUs.store(-1, std::memory_order_relaxed);
        return kNone;
    }
    m_time.store(time, std::memory_order_relaxed);
    // Only the first lock after Reset is captured; a lock regained after a drop-out leaves values
    // 6 and 7 as they were.
    if (!m_lockCaptured.load(std::memory_order_relaxed))
        m_lockPending.store(true, std::memory_order_relaxed);
    m_state.store(kLocked, std::memory_order_release);
    return kPostLocked;
}

TimeCodeLock::Action TimeCodeLock::Locked(int index, int64_t timeUs)
{
    // This is the engine time at which the current cycle's index 0 arrived.
    int64_t start = m_cycleStartUs.load(std::memory_order_relaxed);
    if (index == 7) {
        uint32_t time = Assemble();
        if (!ValidTimeCode(time))
            return Fault();
        m_time.store(time, std::memory_order_relaxed);
        if (m_lockPending.load(std::memory_order_relaxed)) {
            m_lockTime.store(time, std::memory_order_relaxed);
            // The captured engine time is the start of the cycle whose time was just assembled.
            m_lockUs.store(start, std::memory_order_relaxed);
            m_lockPending.store(false, std::memory_order_relaxed);
            // release: a reader that sees the flag sees both values.
            m_lockCaptured.store(true, std::memory_order_release);
        }
        return kNone;
    }
    if (index != 0)
        return kNone;
    int64_t cycle = CycleUs(static_cast<int>(m_time.load(std::memory_order_relaxed) >> kRateShift));
    // For example, at 25 fps with start 1,000,000 us, a next index 0 at 1,081,000 gives 81,000 -
    // 80,000 = 1,000 us, which is within tolerance.
    int64_t deviation = timeUs - cycle - start;
    if (deviation >= -kToleranceUs && deviation <= kToleranceUs) {
        m_deviationSumUs.fetch_add(deviation, std::memory_order_relaxed);
        m_deviationCount.fetch_add(1, std::memory_order_relaxed);
        m_cycleStartUs.store(timeUs, std::memory_order_relaxed);
        return kNone;
    }
    if (m_freewheel.load(std::memory_order_relaxed))
        return Fault();
    // For example, with start 1,000,000 at 25 fps, the deadline is 1,000,000 + 8 * 80,000 =
    // 1,640,000 us.
    m_deadlineUs.store(start + kDropOutCycles * cycle, std::memory_order_relaxed);
    m_cycleStartUs.store(-1, std::memory_order_relaxed);
    m_state.store(kDropOut, std::memory_order_release);
    return kNone;
}

int32_t TimeCodeLock::Read(int64_t nowUs, int32_t* error, Action* action)
{
    *action = kNone;
    switch (Current()) {
        case kLocked:
            // Locked holds only while the last cycle started less than 400 ms ago.
            if (nowUs - m_cycleStartUs.load(std::memory_order_relaxed) < kSignalGoneUs)
                return static_cast<int32_t>(Time());
            break;
        case kDropOut:
            if (nowUs <= m_deadlineUs.load(std::memory_order_relaxed) + kReadGraceUs)
                return static_cast<int32_t>(Time());
            break;
        case kWaiting:
            *error = 29;
            return -1;
        default:
            *error = 28;
            return -1;
    }
    // The signal is gone.
    if (m_freewheel.load(std::memory_order_relaxed) && Current() == kLocked) {
        m_cycleStartUs.store(-1, std::memory_order_relaxed);
        m_state.store(kWaiting, std::memory_order_release);
        *error = 29;
        return -1;
    }
    m_state.store(kLost, std::memory_order_release);
    *action = kStopRun;
    *error = 28;
    return -1;
}

bool TimeCodeLock::LockData(int64_t* engineUs, uint32_t* packed) const
{
    // The acquire load pairs with the release store in Locked, so the two values read next belong
    // to the same capture.
    if (Current() != kLocked || !m_lockCaptured.load(std::memory_order_acquire))
        return false;
    *engineUs = m_lockUs.load(std::memory_order_relaxed);
    *packed = m_lockTime.load(std::memory_order_relaxed);
    return true;
}

int32_t TimeCodeLock::MeanDeviationUs() const
{
    int64_t count = m_deviationCount.load(std::memory_order_relaxed);
    // Integer division truncates toward zero; for example, a sum of -5 over 2 cycles gives -2.
    return count == 0 ? 0 : static_cast<int32_t>(m_deviationSumUs.load(std::memory_order_relaxed) / count);
}

}  // namespace kv::engine
