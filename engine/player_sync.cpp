// Following another clock: the synchronisation input's real-time and time
// code messages, start-at and the clock offset. The input callback decides
// what a message means; what changes the run's timing is handed through a
// ring to the timer thread, which owns those values.

#include <algorithm>

#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/player.h"
#include "engine/recorder.h"

namespace kv::engine {

namespace {

// The tempo range MidiLibSetTempo accepts: clocks 1 µs or 10 s apart
// follow at its limits instead of stopping the song or racing through it.
constexpr int64_t kFastestTempo = 171249;
constexpr int64_t kSlowestTempo = 7500000;

int32_t Fail(int32_t code)
{
    SetError(code);
    return 0;
}

}  // namespace

bool Player::Waiting() const
{
    const RunState& run = m_engine.Run();
    return run.Running() && !run.started.load(std::memory_order_acquire);
}

void Player::ResetSync(int32_t mode, bool external)
{
    m_follow = mode == 1;
    if (m_follow)
        m_scale = 1000;
    m_startUs = -1;
    m_preRoll = 0;
    m_startAtUs.store(-1, std::memory_order_relaxed);
    m_offsetUs.store(0, std::memory_order_relaxed);
    m_lastRunUs = 0;
    m_clockUs[0] = m_clockUs[1] = -1;
    m_syncHead.store(m_syncTail.load(std::memory_order_acquire), std::memory_order_release);
    if (mode == 2)
        m_timeCode.Reset(Flag(kFlagFreewheel));
    m_external.store(external, std::memory_order_release);
}

// Real-time: no allocation, no lock, no wait.
int64_t Player::RunNow(int64_t clockUs)
{
    int64_t now = std::max(clockUs + m_offsetUs.load(std::memory_order_acquire), m_lastRunUs);
    m_lastRunUs = now;
    return now;
}

int32_t Player::SetClockOffset(int32_t ms)
{
    m_offsetUs.store(int64_t{ms} * 1000, std::memory_order_release);
    Poke();
    return 1;
}

int32_t Player::StartAt(int32_t systemMs)
{
    RunState& run = m_engine.Run();
    if (!run.Running() || run.started.load(std::memory_order_acquire))
        return Fail(kErrBusy);
    // The 32 bits of the time are read as the millisecond nearest to now
    // that has them, so the clock may have run for any number of days. The
    // time is the system's, which the engine's clock may have drifted from
    // while following an audio server.
    const Clock& clock = m_engine.Now();
    int64_t nowUs = clock.ToSystemUs(m_engine.NowUs());
    int64_t nowMs = nowUs / 1000;
    int64_t targetMs =
        nowMs + static_cast<int32_t>(static_cast<uint32_t>(systemMs) - static_cast<uint32_t>(nowMs));
    if (targetMs * 1000 <= nowUs)
        return Fail(kErrInvalidRequest);
    m_startAtUs.store(clock.FromSystemUs(targetMs * 1000) + m_offsetUs.load(std::memory_order_acquire),
                      std::memory_order_release);
    run.started.store(true, std::memory_order_release);
    Poke();
    return 1;
}

// Real-time: no allocation, no lock, no wait.
void Player::StartAtPosition(int64_t startUs, int64_t now)
{
    m_startUs = startUs;
    m_startPos = m_engine.Set().startTicks.load(std::memory_order_acquire);
    m_songPos = m_anchorTick = m_startPos;
    m_ticksSinceAnchor = 0;
    int64_t r = ((m_startPos % m_ticksPerClock) + m_ticksPerClock) % m_ticksPerClock;
    m_clockPos = m_startPos - (r == 0 ? m_ticksPerClock : r);
    m_startPending = true;
    m_engine.Run().lastEventTick.store(static_cast<int32_t>(m_songPos), std::memory_order_relaxed);
    // Pre-roll: the clock runs whole clocks ahead of the start, so that a
    // device that follows our clock knows the tempo when the song starts.
    // They fall on the grid of the start's clock, which goes out with Start
    // (or Continue) as the run starts; one that is not ahead of now is left
    // out.
    m_preRoll = 0;
    if (!Flag(kFlagSendClock))
        return;
    int64_t n = UsToTicks(startUs - now) / m_ticksPerClock - 1;
    while (n > 0 && PreRollUs(n) <= now)
        --n;
    m_preRoll = std::max<int64_t>(n, 0);
}

int64_t Player::PreRollUs(int64_t clocks) const
{
    return m_startUs - TicksToUs(clocks * m_ticksPerClock);
}

// Sends the pre-roll clocks that are due; the time of the next, or never.
// Real-time: no allocation, no lock, no wait.
int64_t Player::PreRoll(int64_t now)
{
    if (m_preRoll <= 0)
        return kNever;
    int clockPort = m_engine.RolePort(kClockPort);
    for (; m_preRoll > 0 && PreRollUs(m_preRoll) <= now; --m_preRoll) {
        m_queues.SetPlaybackDue(ClockUs(PreRollUs(m_preRoll)));
        m_queues.Enqueue(OutputQueues::kPlayback, clockPort, 0xF8);
    }
    m_queues.SetPlaybackDue(-1);
    m_queues.Drain(m_engine);
    return m_preRoll > 0 ? PreRollUs(m_preRoll) : kNever;
}

// Real-time: no allocation, no lock, no wait.
void Player::TakeStart(int64_t startUs)
{
    RunState& run = m_engine.Run();
    m_startTaken = true;
    m_anchorUs = startUs;
    run.startTick.store(static_cast<int32_t>(m_startPos), std::memory_order_release);
    run.clockStartUs.store(ClockUs(startUs), std::memory_order_release);
    m_nextClockUs = NextClockUs();
    PickCurrent();
    Publish(true);
    // Placed past every track's end while waiting: nothing to play.
    if (m_unfinished.load(std::memory_order_relaxed) == 0 && !Recorder::Get().Recording())
        run.stopRequested.store(true, std::memory_order_release);
}

// Real-time: no allocation, no lock, no wait.
bool Player::PushSync(const SyncMessage& m)
{
    uint32_t tail = m_syncTail.load(std::memory_order_relaxed);
    if (tail - m_syncHead.load(std::memory_order_acquire) >= kSyncSlots)
        return false;  // a flood the timer cannot keep up with: dropped
    m_sync[tail % kSyncSlots] = m;
    // release: the timer thread that sees the tail sees the message.
    m_syncTail.store(tail + 1, std::memory_order_release);
    return true;
}

void Player::SyncReceived(uint8_t status, uint8_t data1, uint8_t data2, int64_t timeUs)
{
    Player& p = Get();
    Engine& engine = p.m_engine;
    int32_t mode = engine.Set().syncMode.load(std::memory_order_acquire);
    bool running = engine.Run().Running();
    bool external = p.m_external.load(std::memory_order_acquire);
    switch (status) {
        case 0xF1: {
            // Time code is followed while stopped too: a lock may start a run.
            if (mode != 2)
                return;
            // A lock lost in the last run is no reason to ignore the code
            // now: between runs it is looked for again.
            if (!running && p.m_timeCode.Current() == TimeCodeLock::kLost)
                p.m_timeCode.Reset(engine.Set().Flag(kFlagFreewheel));
            TimeCodeLock::Action a = p.m_timeCode.QuarterFrame(data1, timeUs);
            if (a == TimeCodeLock::kPostLocked)
                engine.Notify(ML_SMPTE_LOCKED, 0, static_cast<int32_t>(p.m_timeCode.Time()));
            if (a == TimeCodeLock::kStopRun && running) {
                SetError(kErrLostSmpte);
                p.Stop();
            }
            return;
        }
        case 0xFA:
        case 0xFB:
            if (!external)
                return;  // only reported
            break;
        case 0xF2:
            if (!external || !engine.Set().Flag(kFlagFollowSongPosition))
                return;
            break;
        case 0xF8:
            if (mode != 1)
                return;
            break;
        default:
            return;
    }
    if (!running)
        return;
    int64_t runUs = timeUs + p.m_offsetUs.load(std::memory_order_acquire);
    if (p.PushSync({status, data1, data2, runUs}))
        p.Poke();
}

// Real-time: no allocation, no lock, no wait.
void Player::TakeSync()
{
    uint32_t head = m_syncHead.load(std::memory_order_relaxed);
    uint32_t tail = m_syncTail.load(std::memory_order_acquire);
    for (; head != tail; ++head) {
        const SyncMessage& m = m_sync[head % kSyncSlots];
        if (m.status == 0xF8)
            SyncClock(m.timeUs);
        else if (m.status == 0xF2)
            SyncPointer(m.data1 | m.data2 << 7);
        else
            SyncStart(m.timeUs);
    }
    m_syncHead.store(head, std::memory_order_release);
}

// Real-time: no allocation, no lock, no wait.
void Player::SyncStart(int64_t timeUs)
{
    RunState& run = m_engine.Run();
    if (!run.started.load(std::memory_order_acquire)) {
        // The song starts one clock after the Start, where the sender's
        // first clock falls: the anchor stands a clock back, and the first
        // received clock (or the own clock grid) brings it forward.
        m_anchorTick = m_startPos - m_ticksPerClock;
        run.started.store(true, std::memory_order_release);
        TakeStart(timeUs);
        return;
    }
    if (m_follow && m_startTaken) {
        // A Start while following restarts the timing from this moment;
        // the position stays where the clocks brought it.
        m_anchorUs = std::max(timeUs, m_anchorUs);
        PickCurrent();
        Publish(true);
    }
}

// Real-time: no allocation, no lock, no wait.
void Player::SyncPointer(int64_t value)
{
    if (m_engine.Run().started.load(std::memory_order_acquire))
        return;
    // Sixteenth notes; with a timebase that is a multiple of 24 the
    // position falls on the clock grid.
    int64_t position = value * m_timebase / 4;
    // Every track stands where a run started there would have it: with the
    // controllers and programs before the position chased, so the song
    // sounds right from the first note.
    int n = m_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i) {
        if (m_tracks[i].loopCount < 1)
            continue;
        SetFinished(m_tracks[i], false);
        Chase(m_tracks[i], position);
    }
    m_startPos = m_songPos = m_anchorTick = position;
    m_engine.Set().startTicks.store(static_cast<int32_t>(position), std::memory_order_release);
    m_ticksSinceAnchor = 0;
    m_clockPos = position - m_ticksPerClock;
    m_startPending = true;
    m_engine.Run().lastEventTick.store(static_cast<int32_t>(position), std::memory_order_relaxed);
    m_engine.Run().clockTicks.store(static_cast<int32_t>(m_clockPos), std::memory_order_relaxed);
    PickCurrent();
    m_queues.Drain(m_engine);
}

// Real-time: no allocation, no lock, no wait.
void Player::SyncClock(int64_t timeUs)
{
    if (m_clockUs[1] >= 0 && timeUs >= m_clockUs[1]) {
        // Two clock intervals are a twelfth of a quarter note.
        m_tempo =
            static_cast<uint32_t>(std::clamp((timeUs - m_clockUs[1]) * 12, kFastestTempo, kSlowestTempo));
        m_engine.Set().usPerQuarter.store(m_tempo, std::memory_order_release);
    }
    m_clockUs[1] = m_clockUs[0];
    m_clockUs[0] = timeUs;
    if (!m_startTaken)
        return;
    m_anchorUs = std::max(timeUs, m_anchorUs);
    m_anchorTick += m_ticksPerClock;
    m_clockPos = m_anchorTick;
    m_ticksSinceAnchor = m_songPos - m_anchorTick;
    m_engine.Run().clockTicks.store(static_cast<int32_t>(m_clockPos), std::memory_order_relaxed);
    PickCurrent();
    Publish(true);
}

}  // namespace kv::engine
