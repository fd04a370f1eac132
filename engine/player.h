#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/outqueues.h"
#include "engine/playtrack.h"
#include "engine/timecode.h"

namespace kv::engine {

class Engine;

inline constexpr int kMaxPendingOffs = 128;
inline constexpr int kChaseCache = 64;
inline constexpr int kCommandSlots = 256;
inline constexpr int64_t kNever = INT64_MAX / 4;

// The playback side of the engine: the track table, its preparation and
// chase, and the scheduler that the timer thread runs. Exports call it on
// the window thread; while a run is active the track table belongs to the
// timer thread, and the window thread reaches it only through the command
// ring, the replacement records and the atomics marked so.
//
// Time inside is kept in microseconds and every due time is computed from
// the last tempo anchor, so rounding never accumulates: an event's time is
// anchorUs + TicksToUs(ticks since the anchor), exact to a microsecond.
class Player {
public:
    static Player& Get();

    // --- window thread, exports (state checks done by the caller)
    int32_t AllocTracks(int32_t count);
    uint32_t AddTrack(const void* data, uint32_t count, int32_t trackId);
    uint32_t ReplaceTrack(const void* data, uint32_t count, int32_t trackId);
    int32_t TrackCommand(int32_t command, int32_t trackId, int32_t value);
    int32_t QueueContinuation(uint32_t handle, int32_t trackId);
    int32_t Go();
    int32_t Stop();
    int32_t ReleaseTracks();
    int32_t EventIndex(int32_t trackId) const;
    int32_t CountHeldNotes(int32_t trackId) const;
    int32_t SetPositionTimer(uint32_t ms);
    void TempoChanged();  // MidiLibSetTempo or option 34 while running
    void CopyFilterToTrack(int32_t trackId, uint32_t mask, int32_t* error);
    int32_t SongTicksNow() const;
    bool HasTracks() const { return m_count.load(std::memory_order_acquire) > 0; }
    // Any thread but the timer's: queues a short message and drains, retrying
    // every millisecond while the device is busy. Every short message goes
    // through the rings, so one device is never written from two threads at
    // once. False (error 17) when the ring is full.
    bool SendNow(OutputQueues::Ring ring, int port, uint32_t message);
    // Stops the timer and frees everything (disconnection, shutdown, tests).
    void Reset();

    // --- synchronisation (player_sync.cpp)
    // Command 48: a waiting run starts at a system time in milliseconds
    // (the engine clock's milliseconds; the nearest such time to now with
    // these 32 bits). Error 11 once started, 10 when the time is not ahead.
    int32_t StartAt(int32_t systemMs);
    // Command 60: milliseconds added to every engine time the run reads.
    int32_t SetClockOffset(int32_t ms);
    // The system messages of the synchronisation input, on its callback.
    // Real-time: no allocation, no lock, no wait.
    static void SyncReceived(uint8_t status, uint8_t data1, uint8_t data2, int64_t timeUs);
    TimeCodeLock& TimeCode() { return m_timeCode; }
    // The run waits for a received Start, a time-code start or start-at.
    bool Waiting() const;
    // --- inspection for tests and tools
    int32_t PeriodMs() const { return m_periodMs; }
    OutputQueues& Queues() { return m_queues; }
    // Real-time: no allocation, no lock, no wait.
    int64_t TicksToUs(int64_t ticks) const;
    // The song tick at an engine time, for recording: counted from the
    // latest tempo anchor with the tempo since it; before the clock starts,
    // the run's first tick. Any thread.
    // Real-time: no allocation, no lock, no wait.
    int64_t RecordTick(int64_t timeUs) const;

private:
    Player();
    static constexpr int32_t kCopyFilter = 1000;  // option 14
    struct Command {
        int32_t command, track, value;
        uint32_t mask;
    };
    struct PendingOff {
        int64_t tick;
        uint32_t message;
        int32_t port;
    };

    // preparation (window thread)
    PlayTrack* Find(int32_t trackId) const;
    int FindIndex(int32_t trackId) const;
    bool StartPassAt(PlayTrack& t, int64_t target);
    // The chase keeps the last message of each status (and controller) here
    // and sends them when it ends.
    struct ChaseState {
        uint32_t cache[kChaseCache];
        int cached = 0;
    };
    void Chase(PlayTrack& t, int64_t target);
    // The chase's rule for one event read before the point chased to;
    // playing says it runs on the timer thread during a run.
    // Real-time: no allocation, no lock, no wait.
    void ChaseEvent(PlayTrack& t, const TrackEvent& e, ChaseState& state, bool playing);
    void ChaseCache(PlayTrack& t, ChaseState& state, uint32_t message, bool playing);
    void ChaseEnd(PlayTrack& t, ChaseState& state, bool playing);
    // Sends what the chase took, entered in the held-note table like every
    // short message sent for a track.
    // Real-time: no allocation, no lock, no wait.
    void SendChased(PlayTrack& t, uint32_t message, bool playing);
    // A silenced track became audible: what a start at its place would
    // have chased goes out before its next event.
    // Real-time: no allocation, no lock, no wait.
    void ChaseUnsilenced(PlayTrack& t, bool playing);
    // Filter changes go through here, so that a track that stops being
    // silenced is chased and one that starts is silenced.
    // Real-time: no allocation, no lock, no wait.
    void SetFilter(PlayTrack& t, uint32_t filter, bool playing);
    // Places the track at its first event at or after target; timeToNext is
    // counted from reference.
    void Locate(PlayTrack& t, int64_t target, int64_t reference);
    bool ValidateCommand(int32_t command, int32_t value, int index);
    void ApplyCommand(const Command& c);
    void SetFinished(PlayTrack& t, bool finished);
    // Wakes the timer at once for work the window thread handed over.
    void Poke();
    void SendHeldOffs(PlayTrack& t, OutputQueues::Ring ring);
    void SongPositionPointer();
    void DrainOrRetry();
    static void FreeReplacement(intptr_t pointer);
    static void ReleaseContinuation(intptr_t pointer);

    // synchronisation (timer thread, player_sync.cpp)
    struct SyncMessage {
        uint8_t status, data1, data2;
        int64_t timeUs;
    };
    static constexpr uint32_t kSyncSlots = 512;
    // Real-time: no allocation, no lock, no wait.
    bool PushSync(const SyncMessage& m);
    void TakeSync();
    void SyncStart(int64_t timeUs);
    void SyncPointer(int64_t value);
    void SyncClock(int64_t timeUs);
    void ResetSync(int32_t mode, bool external);
    // The clock starts at a run time (now or earlier).
    void TakeStart(int64_t startUs);
    // Start-at: the start position set while waiting becomes the run's.
    void StartAtPosition(int64_t startUs, int64_t now);
    int64_t PreRollUs(int64_t clocks) const;
    int64_t PreRoll(int64_t now);
    // The engine time the run reads: the clock plus the clock offset, never
    // going back.
    int64_t RunNow(int64_t clockUs);
    int64_t ClockUs(int64_t runUs) const { return runUs - m_offsetUs.load(std::memory_order_relaxed); }
    int64_t NextClockUs() const { return m_follow ? kNever : TickUs(m_clockPos + m_ticksPerClock); }

    // scheduler (timer thread)
    static void TimerFired(void* context, int slot, int64_t nowUs);
    static void RetryFired(void* context, int slot, int64_t nowUs);
    void OnTimer(int64_t nowUs);
    void StopSequence(int64_t now);
    void ClockStep();
    bool EventStep();
    void PlayEvent(PlayTrack& t, const TrackEvent& e);
    // The output form of a channel message, false when the track does not
    // let it through (controller set, filter).
    bool Transform(const PlayTrack& t, const TrackEvent& e, uint32_t* message) const;
    void ReportPlayed(const PlayTrack& t, uint32_t value);
    void SendSysEx(const PlayTrack& t, const TrackEvent& e);
    void ChaseSysEx(const PlayTrack& t, const TrackEvent& e);
    void PlayMeta(PlayTrack& t, const TrackEvent& e, bool chasing);
    void ConductorMeta(PlayTrack& t, const TrackEvent& e);
    void NextDelta(PlayTrack& t);
    void EndOfPass(PlayTrack& t);
    void ApplyTempo();
    void FilterChanges(PlayTrack& t);
    void PerformReplacements();
    void TakeCommands();
    void PickCurrent();
    int64_t UsToTicks(int64_t us) const;
    void Rearm(int64_t nowUs);
    // Sends the pending note-offs due at or before tick.
    void SendPendingOffs(int64_t tick);
    int64_t TickUs(int64_t tick) const { return m_anchorUs + TicksToUs(tick - m_anchorTick); }
    int64_t PendingOffTick() const;
    bool Flag(int code) const;

    Engine& m_engine;
    OutputQueues m_queues;
    std::unique_ptr<PlayTrack[]> m_tracks;
    std::atomic<int32_t> m_count{0};
    int32_t m_capacity = 0;
    std::atomic<int> m_unfinished{0};

    // Engine-wide track settings.
    std::atomic<int8_t> m_channelTranspose[16] = {};
    uint64_t m_defaultControllers[2] = {~0ull, ~0ull};
    std::atomic<bool> m_soloOn{false};
    std::atomic<int32_t> m_soloId{0};

    // Window thread to timer thread.
    Command m_commands[kCommandSlots] = {};
    std::atomic<uint32_t> m_commandHead{0}, m_commandTail{0};
    std::atomic<bool> m_replacePending{false};
    std::atomic<bool> m_tempoPending{false};
    std::atomic<int32_t> m_positionMs{0};
    std::atomic<bool> m_positionSet{false};
    std::atomic<int32_t> m_scheduledChanges[256] = {};  // per track index, 0..2

    // Timer.
    std::atomic<int> m_slot{-1};
    std::atomic<int> m_retrySlot{-1};
    std::atomic<bool> m_shutdown{false};
    std::atomic<int> m_inCallback{0};
    int32_t m_periodMs = 1;
    uint32_t m_fastestTempo = 0;

    // Tempo and timing (timer thread while running).
    int32_t m_timebase = 120;
    int32_t m_ticksPerClock = 5;
    uint32_t m_tempo = 500000;
    uint32_t m_scale = 1000;
    bool m_metaTempoPending = false;
    uint32_t m_metaTempo = 0;
    int64_t m_beat = 120, m_measure = 480, m_tsTick = 0;
    bool m_tsPending = false;
    int64_t m_pendBeat = 0, m_pendMeasure = 0, m_pendTsTick = 0;
    int64_t m_startPos = 0;
    bool m_startTaken = false;
    // Start or Continue still to go out at the first clock at or after the
    // start; the Song Position sent before the run (-1: none), where the
    // device will stand.
    bool m_startPending = false;
    int64_t m_sppTick = -1;
    int64_t m_anchorUs = 0;
    int64_t m_anchorTick = 0;
    int64_t m_ticksSinceAnchor = 0;
    int64_t m_songPos = 0;
    int64_t m_clockPos = 0;
    int64_t m_nextClockUs = 0;
    int64_t m_nextEventUs = 0;
    int64_t m_nextPositionUs = 0;
    int64_t m_lastWakeUs = 0;
    int m_current = -1;
    bool m_clickPending = false;
    int64_t m_clickOffPos = 0;
    uint32_t m_clickOff = 0;
    PendingOff m_pendingOffs[kMaxPendingOffs] = {};
    int m_pendingOffCount = 0;
    // Media-control command texts on their way to the window thread.
    static constexpr int kMediaSlots = 16;
    static constexpr size_t kMediaTextSize = 256;
    char m_mediaText[kMediaSlots][kMediaTextSize] = {};
    uint32_t m_mediaNext = 0;
    // Published for the window thread's interpolated position and the
    // input callbacks' record times, under the sequence word (Publish).
    void Publish(bool started);
    std::atomic<uint32_t> m_pubSeq{0};
    std::atomic<int64_t> m_pubAnchorUs{0}, m_pubAnchorTick{0};
    std::atomic<uint32_t> m_pubTempo{500000}, m_pubScale{1000};
    std::atomic<int32_t> m_pubTimebase{120};

    // Synchronisation. The ring carries the synchronisation input's
    // messages to the timer thread, which owns every value they change;
    // one input produces, the timer consumes.
    SyncMessage m_sync[kSyncSlots] = {};
    std::atomic<uint32_t> m_syncHead{0}, m_syncTail{0};
    TimeCodeLock m_timeCode;
    std::atomic<bool> m_external{false};   // waits for a received Start or Continue
    std::atomic<int64_t> m_startAtUs{-1};  // start-at handed over (run time)
    std::atomic<int64_t> m_offsetUs{0};
    int64_t m_lastRunUs = 0;
    bool m_follow = false;            // mode 1: received clocks drive the song
    int64_t m_preRoll = 0;            // clocks still to send before a start-at
    int64_t m_startUs = -1;           // when a waiting run starts (run time); -1 now
    int64_t m_clockUs[2] = {-1, -1};  // the last two received clocks
};

}  // namespace kv::engine
