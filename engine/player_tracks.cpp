// Track preparation on the window thread: adding, scanning, the chase to the
// start position, locating, per-track commands, replacement and release.

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/blocks.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/patchcache.h"
#include "engine/player.h"
#include "engine/sysexout.h"

namespace kv::engine {

namespace {

// Records the error code and returns 0, so a caller can write `return Fail(code);` or use it as
// the false end of a `||` chain, as ValidateCommand does: the chain yields true when a test passes
// and otherwise sets the error and yields false.
int32_t Fail(int32_t code)
{
    SetError(code);
    return 0;
}

// The caller masks off the channel nibble first. Only the note off, note on and polyphonic
// pressure classes count, so ChaseEvent never replays notes while chasing.
bool IsChannelVoice(uint8_t cls)
{
    return cls == 0x80 || cls == 0x90 || cls == 0xA0;
}

// Copies data into a new engine block, locked; 0 when there is no memory.
uint32_t CopyToBlock(const void* data, uint32_t count, const uint8_t** address)
{
    // The block stays locked until FreeBlock unlocks it, so the address handed back stays valid
    // while a track reads from it.
    uint32_t handle = Blocks().Alloc(count);
    if (handle == 0)
        return 0;
    uint8_t* bytes = Blocks().Lock(handle);
    memcpy(bytes, data, count);
    *address = bytes;
    return handle;
}

// Handle 0 stands for no block throughout this file: CopyToBlock returns it on failure and
// ResetRecord stores it. It is skipped, and otherwise the lock CopyToBlock took is dropped before
// the block is freed.
void FreeBlock(uint32_t handle)
{
    if (handle == 0)
        return;
    Blocks().Unlock(handle);
    Blocks().Free(handle);
}

// Puts a record into its empty state: no data, no port chosen (-1), one loop, no held notes, and
// no pending replacement, continuation or scheduled filter change. The caller sets trackId, filter
// and controller masks.
void ResetRecord(PlayTrack& t)
{
    t.start = t.readPos = t.endPos = nullptr;
    t.block = t.ownBlock = t.byteLength = 0;
    t.eventIndex.store(-1, std::memory_order_relaxed);
    t.port = -1;
    t.tickLength = 0;
    t.loopCount = t.loopsLeft = 1;
    t.startOffset = 0;
    t.timeToNext = t.endGap = t.passTick = 0;
    t.finished.store(false, std::memory_order_relaxed);
    t.conductor = false;
    t.replacement.store(nullptr, std::memory_order_relaxed);
    for (auto& h : t.heldNotes)
        h.store(0, std::memory_order_relaxed);
    t.queuedBlock.store(0, std::memory_order_relaxed);
    t.takenBlock.store(0, std::memory_order_relaxed);
    t.change1Tick = t.change2Tick = 0;
    t.change1Filter = t.change2Filter = kNoChange;
    t.transpose = 0;
    t.channel = kNoChannel;
    t.runningStatus = 0;
    t.velocityOffset = 0;
}

}  // namespace

PlayTrack* Player::Find(int32_t trackId) const
{
    int i = FindIndex(trackId);
    return i < 0 ? nullptr : &m_tracks[i];
}

int Player::FindIndex(int32_t trackId) const
{
    int n = m_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (m_tracks[i].trackId.load(std::memory_order_relaxed) == trackId)
            return i;
    return -1;
}

// Real-time: no allocation, no lock, no wait.
void Player::SetFinished(PlayTrack& t, bool finished)
{
    // The early return keeps m_unfinished equal to the number of records whose flag is false.
    // Three tracks added give 3, and one finishing gives 2. A second SetFinished(t, true) on that
    // track leaves it at 2 instead of counting it twice.
    if (t.finished.load(std::memory_order_relaxed) == finished)
        return;
    t.finished.store(finished, std::memory_order_relaxed);
    m_unfinished.fetch_add(finished ? -1 : 1, std::memory_order_relaxed);
}

int32_t Player::AllocTracks(int32_t count)
{
    // The table is allocated once. A second call fails until ReleaseTracks has dropped the table.
    if (m_tracks)
        return Fail(kErrTooManyTracks);
    auto* table = new (std::nothrow) PlayTrack[count];
    if (table == nullptr)
        return Fail(kErrMemory);
    m_tracks.reset(table);
    m_capacity = count;
    m_sppTick = -1;
    m_count.store(0, std::memory_order_release);
    m_unfinished.store(0, std::memory_order_relaxed);
    for (auto& c : m_scheduledChanges)
        c.store(0, std::memory_order_relaxed);
    // Handlers 3 and 6 let the engine later call ReleaseContinuation and FreeReplacement with
    // their packed arguments. tracksAllocated is published last, after the table and counters are
    // ready.
    m_engine.SetWorkHandler(3, &Player::ReleaseContinuation);
    m_engine.SetWorkHandler(6, &Player::FreeReplacement);
    m_engine.Run().tracksAllocated.store(true, std::memory_order_release);
    return 1;
}

uint32_t Player::AddTrack(const void* data, uint32_t count, int32_t trackId)
{
    int n = m_count.load(std::memory_order_relaxed);
    // Tracks are appended at index n until the capacity given to AllocTracks is used up.
    if (!m_tracks || n >= m_capacity)
        return Fail(kErrTooManyTracks);
    const uint8_t* bytes;
    // The engine keeps its own copy, so the caller's buffer is not needed after the call.
    uint32_t handle = CopyToBlock(data, count, &bytes);
    if (handle == 0)
        return Fail(kErrMemory);
    PlayTrack& t = m_tracks[n];
    ResetRecord(t);
    t.start = t.readPos = bytes;
    t.endPos = bytes + count;
    t.block = t.ownBlock = handle;
    t.byteLength = count;
    t.trackId.store(trackId, std::memory_order_relaxed);
    t.filter = m_engine.Set().currentFilter;
    t.controllers[0] = m_defaultControllers[0];
    t.controllers[1] = m_defaultControllers[1];
    // The first track added is the conductor, and the timing set-up below runs only for it.
    t.conductor = n == 0;
    m_unfinished.fetch_add(1, std::memory_order_relaxed);
    // The record is counted before the scan and the chase, so Find and FindIndex see it from here
    // on, and m_unfinished already includes it.
    m_count.store(n + 1, std::memory_order_release);
    if (t.conductor) {
        if (Flag(kFlagSendSongPosition))
            SongPositionPointer();
        // The timebase is clamped to at least 1 so the divisions below never divide by zero.
        m_timebase = std::max(m_engine.Set().timebase.load(std::memory_order_acquire), 1);
        // At 24 clocks per beat, a timebase of 480 gives 20 ticks per clock. A timebase under 24
        // still gives 1.
        m_ticksPerClock = std::max(m_timebase / 24, 1);
        m_tsPending = false;
        m_metaTempoPending = false;
        // Beat and measure start at one beat and four beats. m_tsPending and m_metaTempoPending
        // are cleared for the new conductor.
        m_beat = m_timebase;
        m_measure = 4 * m_timebase;
    }
    ScanResult scan;
    ScanTrack(t, m_engine.OutputCount(), &scan);
    if (t.conductor) {
        m_fastestTempo = scan.fastestTempo;
        // fastestTempo is in microseconds per beat, so 500000 gives 120 bpm, and a track without
        // tempo events is taken as 100 bpm. The tick period in ms truncates. At 100 bpm and
        // timebase 96 it is 60000 / 9600 = 6; at 120 bpm and 480 it is 60000 / 57600 = 1. It is
        // then raised to the timer resolution if that is larger.
        int64_t bpm = scan.fastestTempo ? 60000000 / scan.fastestTempo : 100;
        int64_t period = 60000 / (std::max<int64_t>(bpm, 1) * std::max(m_timebase, 1));
        m_periodMs = static_cast<int32_t>(
            std::max<int64_t>(period, m_engine.Set().timerResolutionMs.load(std::memory_order_acquire)));
    }
    // The scan may choose the port. Failing that the default track port is used, and a port
    // outside the outputs falls back to 0.
    if (t.port < 0)
        t.port = m_engine.Set().defaultTrackPort.load(std::memory_order_acquire);
    if (t.port < 0 || t.port >= m_engine.OutputCount())
        t.port = 0;
    // The system exclusive pools are set up with the first track.
    if (n == 0)
        SysExOut::Get().AllocatePools();
    PatchCache::Get().RequestTrack(t);
    // The new track is brought to the configured start tick with its controllers and programs
    // already sent, and playback continues from there.
    Chase(t, m_engine.Set().startTicks.load(std::memory_order_acquire));
    return handle;
}

// Real-time: no allocation, no lock, no wait.
void Player::SendChased(PlayTrack& t, uint32_t message, bool playing)
{
    // The packed message has status in the low byte, then data1 and data2. The held-note
    // bookkeeping sees every chased message before it is sent.
    UpdateHeldNotes(t, message & 0xFF, (message >> 8) & 0xFF, (message >> 16) & 0xFF);
    if (!playing) {
        SendNow(OutputQueues::kImmediate, t.port, message);
        return;
    }
    // On the playback ring, behind nothing of this track: it leaves before
    // the track's next event. A full ring is emptied once first.
    if (!m_queues.Enqueue(OutputQueues::kPlayback, t.port, message)) {
        m_queues.Drain(m_engine);
        m_queues.Enqueue(OutputQueues::kPlayback, t.port, message);
    }
}

// Real-time: no allocation, no lock, no wait.
void Player::ChaseCache(PlayTrack& t, ChaseState& state, uint32_t message, bool playing)
{
    // Keeps only the latest message per status byte, and for controllers per status and controller
    // number. Ten volume changes on one channel (status 0xB0, controller 7) before the target
    // collapse into the last one, which keeps the slot of the first. Once kChaseCache slots are
    // used, new keys are sent straight away instead.
    uint8_t status = message & 0xFF;
    bool controller = (status & 0xF0) == 0xB0;
    for (int i = 0; i < state.cached; ++i) {
        uint32_t m = state.cache[i];
        if ((m & 0xFF) == status && (!controller || ((m >> 8) & 0xFF) == ((message >> 8) & 0xFF))) {
            state.cache[i] = message;
            return;
        }
    }
    if (state.cached < kChaseCache)
        state.cache[state.cached++] = message;
    else
        SendChased(t, message, playing);
}

// Real-time: no allocation, no lock, no wait.
void Player::ChaseEnd(PlayTrack& t, ChaseState& state, bool playing)
{
    // Flushes the cache in slot order, so the survivors go out in first-seen order. Resetting
    // cached lets the state be reused.
    for (int i = 0; i < state.cached; ++i)
        SendChased(t, state.cache[i], playing);
    state.cached = 0;
}

// A dump chased while stopped goes out as a one-off message on the
// track's port, which stays the system exclusive port afterwards; it is
// not recorded as sent.
void Player::ChaseSysEx(const PlayTrack& t, const TrackEvent& e)
{
    // reserve is the only step that can throw. Once it succeeds the insert below fits, so a failed
    // allocation drops the dump and reports kErrMemory.
    std::vector<uint8_t> copy;
    try {
        copy.reserve(e.length + 1);
    } catch (const std::bad_alloc&) {
        SetError(kErrMemory);
        return;
    }
    // For status 0xF0 that byte is put in front of the data. Other statuses send the data as it
    // is.
    if (e.status == 0xF0)
        copy.push_back(0xF0);
    copy.insert(copy.end(), e.data, e.data + e.length);
    // An empty dump sends nothing and leaves the system exclusive port as it was.
    if (copy.empty())
        return;
    m_engine.SetRolePort(kSysExPort, t.port);
    // A nonzero result from SendOneOff is an error code and is recorded.
    if (int32_t error =
            SysExOut::Get().SendOneOff(t.port, copy.data(), static_cast<uint32_t>(copy.size()), false))
        SetError(error);
}

// Real-time: no allocation, no lock, no wait.
void Player::ChaseEvent(PlayTrack& t, const TrackEvent& e, ChaseState& state, bool playing)
{
    // Short messages are skipped when chasing is off, when they are notes or polyphonic pressure,
    // or when Transform rejects them. Controllers for which Chased(data1) is false go out at once
    // in file order. All other short messages go through the cache.
    if (e.kind == TrackEvent::kShort) {
        uint8_t cls = e.status & 0xF0;
        if (!Flag(kFlagChase) || IsChannelVoice(cls))
            return;
        uint32_t message;
        if (!Transform(t, e, &message))
            return;
        if (cls != 0xB0 || m_engine.Set().Chased(e.data1))
            ChaseCache(t, state, message, playing);
        else
            SendChased(t, message, playing);
        // When notification is on, every chased short message is reported as played, including
        // those held in the cache.
        if (Flag(kFlagChaseNotify))
            ReportPlayed(t, message);
    } else if (e.kind == TrackEvent::kSysEx) {
        // A dump is chased only with its flag set and filter bit 0x80 clear. While playing it uses
        // the normal SendSysEx path, while stopped ChaseSysEx.
        if (Flag(kFlagChaseSysEx) && !(t.filter & 0x80)) {
            if (playing)
                SendSysEx(t, e);
            else
                ChaseSysEx(t, e);
        }
    } else {
        // Meta events always reach PlayMeta in chase mode, whatever the chase flags say.
        PlayMeta(t, e, true);
    }
}

// Real-time: no allocation, no lock, no wait.
void Player::ChaseUnsilenced(PlayTrack& t, bool playing)
{
    // A finished track or one without data has nothing to replay.
    if (t.finished.load(std::memory_order_relaxed) || t.start == nullptr)
        return;
    // A scratch reader walks the current pass from its start up to the
    // track's next event; the track itself does not move. The walk costs
    // what reading that part of the pass costs, once per un-mute.
    PlayTrack reader;
    reader.start = reader.readPos = t.start;
    reader.endPos = t.endPos;
    ChaseState state;
    int64_t delta;
    TrackEvent e;
    // Meta events are left out: the conductor's tempo and time signature
    // are in force already, and reached records were reported when read.
    while (reader.readPos < t.readPos && ReadDelta(reader, &delta) && reader.readPos < t.readPos &&
           ReadEvent(reader, &e))
        if (e.kind != TrackEvent::kMeta)
            ChaseEvent(t, e, state, playing);
    ChaseEnd(t, state, playing);
}

// Real-time: no allocation, no lock, no wait.
void Player::SetFilter(PlayTrack& t, uint32_t filter, bool playing)
{
    // A low filter byte of 0xFF means the track is silenced. Becoming silenced while playing ends
    // its held notes at once. Leaving silence replays the controllers and programs of the current
    // pass, so the track resumes sounding as if it had never been muted.
    bool wasSilenced = (t.filter & 0xFF) == 0xFF;
    t.filter = filter;
    bool silenced = (filter & 0xFF) == 0xFF;
    if (silenced && playing)
        SendHeldOffs(t, OutputQueues::kImmediate);
    else if (wasSilenced && !silenced)
        ChaseUnsilenced(t, playing);
}

// Rewinds the track to the start of the loop pass that holds target, whole
// passes before it skipped; false (and the track finished) when it plays no
// pass at all.
// Real-time: no allocation, no lock, no wait.
bool Player::StartPassAt(PlayTrack& t, int64_t target)
{
    // Example: startOffset 0, tickLength 1000, loopCount 3, target 2500. passTick goes 0, then
    // 1000 with loopsLeft 2, then 2000 with loopsLeft 1. The loop stops while loopsLeft is 1, so
    // the last pass is never skipped, even when the target lies beyond it.
    Rewind(t);
    t.passTick = t.startOffset;
    t.loopsLeft = t.loopCount;
    if (t.loopCount < 1) {
        t.readPos = t.endPos;
        SetFinished(t, true);
        return false;
    }
    while (t.loopsLeft > 1 && t.passTick + t.tickLength <= target) {
        t.passTick += t.tickLength;
        --t.loopsLeft;
    }
    return true;
}

void Player::Chase(PlayTrack& t, int64_t target)
{
    if (!StartPassAt(t, target))
        return;
    bool chaseOn = Flag(kFlagChase);
    bool chaseSysEx = Flag(kFlagChaseSysEx);
    ChaseState state;
    int64_t delta;
    TrackEvent e;
    for (;;) {
        // Running out of data before the target finishes the track.
        if (!ReadDelta(t, &delta)) {
            SetFinished(t, true);
            break;
        }
        // An event beyond the target stays unread. passTick then holds its time, which later gives
        // timeToNext.
        if (t.passTick + delta > target) {
            t.passTick += delta;
            break;
        }
        t.passTick += delta;
        // Reader position, event index and running status are saved so an event at the target can
        // be un-read. Without the running status, a following running-status event would decode
        // with the wrong status.
        const uint8_t* before = t.readPos;
        int32_t indexBefore = t.eventIndex.load(std::memory_order_relaxed);
        uint8_t statusBefore = t.runningStatus;
        bool illegal = false;
        if (!ReadEvent(t, &e, &illegal)) {
            // Bad data is reported, and in every case the track stops here as finished.
            if (illegal)
                SetError(kErrIllegalData);
            SetFinished(t, true);
            break;
        }
        // An event exactly at the target is left for playback unless both chase flags are on. With
        // both flags on, it is still left if it is a note on, or if OwnRecordType gives 0 or a
        // non-negative type outside 0x01, 0x12 to 0x14 and 0x20 to 0x23. Any other event at the
        // target is chased.
        if (t.passTick == target) {
            int own = OwnRecordType(e);
            bool ownTaken = own == 0x01 || (own >= 0x12 && own <= 0x14) || (own >= 0x20 && own <= 0x23);
            bool leave = !chaseOn || !chaseSysEx ||
                         (e.kind == TrackEvent::kShort && (e.status & 0xF0) == 0x90) || own == 0x00 ||
                         (own >= 0 && !ownTaken);
            if (leave) {
                t.readPos = before;
                t.eventIndex.store(indexBefore, std::memory_order_relaxed);
                t.runningStatus = statusBefore;
                break;
            }
        }
        // Events before the target are chased as if stopped, so they are sent immediately.
        ChaseEvent(t, e, state, false);
    }
    if (!t.finished.load(std::memory_order_relaxed)) {
        // With target 960 and the next event at 1000, timeToNext is 40 ticks.
        t.timeToNext = t.passTick - target;
        if (t.timeToNext < 0)
            SetFinished(t, true);
    }
    // The cache is flushed even when the track finished during the chase.
    ChaseEnd(t, state, false);
}

// Real-time: no allocation, no lock, no wait.
void Player::Locate(PlayTrack& t, int64_t target, int64_t reference)
{
    // The flag is cleared first so a finished track can be relocated; StartPassAt and the reads
    // below set it again if needed. Unlike Chase, this sends nothing. Only the conductor's meta
    // events before the target are applied.
    SetFinished(t, false);
    if (!StartPassAt(t, target))
        return;
    int64_t delta;
    TrackEvent e;
    for (;;) {
        if (!ReadDelta(t, &delta)) {
            SetFinished(t, true);
            return;
        }
        t.passTick += delta;
        // The test comes before ReadEvent, so an event at or after the target stays unread for
        // playback.
        if (t.passTick >= target)
            break;
        if (!ReadEvent(t, &e)) {
            SetFinished(t, true);
            return;
        }
        if (t.conductor && e.kind == TrackEvent::kMeta)
            ConductorMeta(t, e);
    }
    // The wait is counted from reference, not target. With the next event at 1020 and reference
    // 1000 it is 20. If the reference already lies past the event, the track counts as finished.
    t.timeToNext = t.passTick - reference;
    if (t.timeToNext < 0)
        SetFinished(t, true);
}

uint32_t Player::ReplaceTrack(const void* data, uint32_t count, int32_t trackId)
{
    // An unknown trackId gets a record: a new one while capacity remains, otherwise the first
    // finished record with no pending replacement, which is renamed to the new id. With neither
    // available the call fails.
    if (!m_tracks)
        return Fail(kErrIllegalData);
    int index = FindIndex(trackId);
    int n = m_count.load(std::memory_order_relaxed);
    if (index < 0) {
        if (n < m_capacity) {
            PlayTrack& fresh = m_tracks[n];
            ResetRecord(fresh);
            // The new record starts finished and m_unfinished is not raised, which matches its
            // flag. It stays empty until the replacement is taken.
            fresh.finished.store(true, std::memory_order_relaxed);
            fresh.trackId.store(trackId, std::memory_order_relaxed);
            fresh.filter = m_engine.Set().currentFilter;
            fresh.controllers[0] = m_defaultControllers[0];
            fresh.controllers[1] = m_defaultControllers[1];
            fresh.port = 0;
            index = n;
            // release: the timer thread that sees the count sees the record.
            m_count.store(n + 1, std::memory_order_release);
        } else {
            for (int i = 0; i < n && index < 0; ++i)
                if (m_tracks[i].finished.load(std::memory_order_relaxed) &&
                    m_tracks[i].replacement.load(std::memory_order_acquire) == nullptr)
                    index = i;
            if (index < 0)
                return Fail(kErrIllegalData);
            m_tracks[index].trackId.store(trackId, std::memory_order_relaxed);
        }
    }
    PlayTrack& t = m_tracks[index];
    // One replacement per track can be pending. A second call fails with kErrTooManyTimers until
    // the first has been taken.
    if (t.replacement.load(std::memory_order_acquire) != nullptr)
        return Fail(kErrTooManyTimers);
    auto* rep = new (std::nothrow) Replacement;
    if (rep == nullptr)
        return Fail(kErrMemory);
    const uint8_t* bytes;
    uint32_t handle = CopyToBlock(data, count, &bytes);
    if (handle == 0) {
        delete rep;
        return Fail(kErrMemory);
    }
    // The new data is scanned in a scratch record so the live record is not touched. Its length,
    // loop count, port, offsets and transpose are carried over in the Replacement.
    PlayTrack scratch;
    scratch.start = scratch.readPos = bytes;
    scratch.endPos = bytes + count;
    // The conductor is decided by index 0, as in AddTrack.
    scratch.conductor = index == 0;
    ScanResult scan;
    ScanTrack(scratch, m_engine.OutputCount(), &scan);
    if (scratch.port < 0)
        scratch.port = m_engine.Set().defaultTrackPort.load(std::memory_order_acquire);
    if (scratch.port < 0 || scratch.port >= m_engine.OutputCount())
        scratch.port = 0;
    rep->data = bytes;
    rep->block = handle;
    rep->byteLength = count;
    rep->tickLength = scratch.tickLength;
    rep->loopCount = scratch.loopCount;
    rep->port = scratch.port;
    rep->startOffset = scratch.startOffset;
    rep->velocityOffset = scratch.velocityOffset;
    rep->transpose = scratch.transpose;
    // release: the timer thread that takes the record sees it complete.
    t.replacement.store(rep, std::memory_order_release);
    // The flag is stored after the pointer, so a reader that sees the flag finds the record in
    // place. Poke then wakes the timer side.
    m_replacePending.store(true, std::memory_order_release);
    Poke();
    return handle;
}

void Player::FreeReplacement(intptr_t pointer)
{
    // Work handler 6. Only oldBlock and the record itself are freed here; rep->block is left
    // alone. A null argument does nothing.
    auto* rep = reinterpret_cast<Replacement*>(pointer);
    if (rep == nullptr)
        return;
    FreeBlock(rep->oldBlock);
    delete rep;
}

void Player::ReleaseContinuation(intptr_t pointer)
{
    // Work handler 3. It works on the Player from Get(). The argument packs the track index in
    // bits 33 and up, an own flag in bit 32 and the block handle in the low 32 bits. Index 2, own,
    // handle 0x1234 arrive as (2 << 33) | (1 << 32) | 0x1234.
    Player& p = Get();
    int index = static_cast<int>(pointer >> 33);
    bool own = (pointer >> 32) & 1;
    auto old = static_cast<uint32_t>(pointer & 0xFFFFFFFF);
    // The engine's own copy of the first pass is freed; a program block
    // is unlocked and handed back.
    if (own) {
        FreeBlock(old);
    } else {
        Blocks().Unlock(old);
        p.m_engine.Notify(ML_RECORD_BUFFER, static_cast<int32_t>(old), -1);
    }
    // The index is checked against the current table before takenBlock is cleared. Clearing it
    // lets QueueContinuation accept the next block for that track.
    if (p.m_tracks && index >= 0 && index < p.m_count.load(std::memory_order_acquire))
        p.m_tracks[index].takenBlock.store(0, std::memory_order_release);
}

int32_t Player::QueueContinuation(uint32_t handle, int32_t trackId)
{
    PlayTrack* t = m_tracks ? Find(trackId) : nullptr;
    if (t == nullptr)
        return Fail(kErrInvalidRequest);
    // A new block is refused while one already taken is still in use by the track.
    if (t->takenBlock.load(std::memory_order_acquire) != 0)
        return Fail(kErrAlreadyRecording);
    // The program's block is locked here and stays locked until the track is done with it or it is
    // displaced.
    if (Blocks().Lock(handle) == nullptr)
        return Fail(kErrMemory);
    // acq_rel: the timer thread that takes the handle sees the lock above.
    uint32_t old = t->queuedBlock.exchange(handle, std::memory_order_acq_rel);
    // A block that was queued but not yet taken is displaced: the latest call wins and the older
    // one is unlocked.
    if (old != 0)
        Blocks().Unlock(old);
    return 1;
}

// Real-time: no allocation, no lock, no wait.
void Player::SendHeldOffs(PlayTrack& t, OutputQueues::Ring ring)
{
    for (auto& h : t.heldNotes) {
        // The exchange clears each entry as it is read, so a note is ended at most once even if
        // this runs again.
        uint16_t held = h.exchange(0, std::memory_order_relaxed);
        if (held != 0)
            m_queues.Enqueue(ring, t.port, held);  // the entry's status and key, velocity 0
    }
}

int32_t Player::ReleaseTracks()
{
    // Pending note offs are flushed first; INT64_MAX takes all of them. Tracks are then released
    // from last to first.
    SendPendingOffs(INT64_MAX);
    int n = m_count.load(std::memory_order_acquire);
    for (int i = n - 1; i >= 0; --i) {
        PlayTrack& t = m_tracks[i];
        SendHeldOffs(t, OutputQueues::kImmediate);
        // A block that is not the track's own copy belongs to the program, so it is only unlocked;
        // the own copy is also freed.
        if (t.block != 0 && t.block != t.ownBlock)
            Blocks().Unlock(t.block);
        FreeBlock(t.ownBlock);
        t.block = t.ownBlock = 0;
        if (uint32_t q = t.queuedBlock.exchange(0, std::memory_order_acq_rel))
            Blocks().Unlock(q);
        t.takenBlock.store(0, std::memory_order_relaxed);  // it is t.block, unlocked above
        // A replacement never taken is dropped together with its data block.
        if (Replacement* rep = t.replacement.exchange(nullptr, std::memory_order_acq_rel)) {
            FreeBlock(rep->block);
            delete rep;
        }
    }
    // Output is drained before the pools, patch cache and table go, and the flags are reset last.
    // The call always returns 1.
    DrainOrRetry();
    SysExOut::Get().ReleasePools();
    PatchCache::Get().Clear();
    m_tracks.reset();
    m_capacity = 0;
    m_count.store(0, std::memory_order_release);
    m_unfinished.store(0, std::memory_order_relaxed);
    m_soloOn.store(false, std::memory_order_relaxed);
    m_engine.Run().tracksAllocated.store(false, std::memory_order_release);
    return 1;
}

// --- per-track commands

bool Player::ValidateCommand(int32_t command, int32_t value, int index)
{
    RunState& run = m_engine.Run();
    bool started = run.started.load(std::memory_order_acquire);
    switch (command) {
        case kTrackCmdFilter:
        case kTrackCmdTranspose:
        case kTrackCmdVelocity:
        case kTrackCmdSolo:
        case kTrackCmdControllerOff:
        case kTrackCmdControllerOn:
            // Only the controller commands check their value: 0 to 127 names one controller and
            // 256 names all of them. The other commands in this group accept any value here.
            return (command != kTrackCmdControllerOff && command != kTrackCmdControllerOn) ||
                   (value >= 0 && value <= 127) || value == 256 || Fail(kErrInvalidRequest);
        case kTrackCmdChannel:
            // A low byte of 0xFF means no channel. Otherwise bits 4 to 7 must be clear, so 5
            // passes and 16 fails.
            return (value & 0xFF) == 0xFF || (value & 0xF0) == 0 || Fail(kErrInvalidRequest);
        case kTrackCmdLoops:
            return (value >= 1 && value <= 1000) || Fail(kErrInvalidRequest);
        case kTrackCmdScheduleFilter: {
            if (!run.Running())
                return Fail(kErrBusy);
            // Each track has two scheduled-change slots. The compare-exchange loop reserves one so
            // that concurrent callers cannot exceed two. The slot is given back when ApplyCommand
            // drops a change, or by TrackCommand when the queue is full.
            std::atomic<int32_t>& used = m_scheduledChanges[index];
            int32_t n = used.load(std::memory_order_acquire);
            do {
                if (n >= 2)
                    return Fail(kErrInvalidRequest);
            } while (!used.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel));
            return true;
        }
        case kTrackCmdStartOffset:
        case kTrackCmdEndGap:
            // Start offset and end gap are accepted only before the run starts. Locate needs a run
            // that is running but not yet started.
            return !started || Fail(kErrBusy);
        case kTrackCmdLocate:
            return (run.Running() && !started) || Fail(kErrBusy);
        default:
            return Fail(kErrInvalidRequest);
    }
}

int32_t Player::TrackCommand(int32_t command, int32_t trackId, int32_t value)
{
    RunState& run = m_engine.Run();
    switch (command) {
        // The commands in this switch are global and need no track. For channel transpose, trackId
        // is a channel, 0 to 15, or -1 for all.
        case kTrackCmdStartPosition:
            if (run.started.load(std::memory_order_acquire))
                return Fail(kErrBusy);
            if (value < 0)
                return Fail(kErrInvalidRequest);
            m_engine.Set().startTicks.store(value, std::memory_order_release);
            return 1;
        case kTrackCmdStartAt:
            return StartAt(value);
        case kTrackCmdClockOffset:
            return SetClockOffset(value);
        case kTrackCmdChannelTranspose:
            if (trackId < -1 || trackId > 15)
                return Fail(kErrInvalidRequest);
            for (int c = 0; c < 16; ++c)
                if (trackId == -1 || trackId == c)
                    m_channelTranspose[c].store(static_cast<int8_t>(value), std::memory_order_relaxed);
            return 1;
        case kTrackCmdDefaultControllerOff:
        case kTrackCmdDefaultControllerOn:
            if (!((value >= 0 && value <= 127) || value == 256))
                return Fail(kErrInvalidRequest);
            // These masks are copied into tracks added or created later. Controller c is bit c &
            // 63 of word c >> 6, so controller 70 is word 1, bit 6.
            for (int c = 0; c < 128; ++c)
                if (value == 256 || value == c) {
                    uint64_t bit = uint64_t{1} << (c & 63);
                    if (command == kTrackCmdDefaultControllerOn)
                        m_defaultControllers[c >> 6] |= bit;
                    else
                        m_defaultControllers[c >> 6] &= ~bit;
                }
            return 1;
        default:
            break;
    }
    int index = m_tracks ? FindIndex(trackId) : -1;
    if (index < 0) {
        // Solo with an unknown id turns solo off and succeeds.
        if (command == kTrackCmdSolo) {
            m_soloOn.store(false, std::memory_order_release);
            return 1;
        }
        return Fail(kErrInvalidRequest);
    }
    if (!ValidateCommand(command, value, index))
        return 0;
    PlayTrack& t = m_tracks[index];
    if (command == kTrackCmdStartOffset) {
        // A finished track ignores the offset and still reports success.
        if (t.finished.load(std::memory_order_relaxed))
            return 1;
        int64_t offset = int64_t{t.startOffset} + value;
        // Both the offset and the wait to the next event must stay valid. With startOffset 100 and
        // timeToNext 30, a value of -20 gives 80 and 10. A value of -50 would leave timeToNext at
        // -20 and is rejected.
        if (offset < 0 || offset > INT32_MAX || t.timeToNext + value < 0)
            return Fail(kErrInvalidRequest);
        t.startOffset = static_cast<int32_t>(offset);
        t.timeToNext += value;
        return 1;
    }
    if (command == kTrackCmdEndGap) {
        // The value is the full length. With tickLength 1920 and value 2400, endGap becomes 480.
        if (value < t.tickLength)
            return Fail(kErrInvalidRequest);
        t.endGap = value - t.tickLength;
        return 1;
    }
    if (command == kTrackCmdLocate) {
        // Placed as a run started at that tick would have it: with the
        // controllers and programs before it chased.
        SetFinished(t, false);
        Chase(t, value);
        return 1;
    }
    if (command == kTrackCmdSolo) {
        m_soloId.store(trackId, std::memory_order_relaxed);
        m_soloOn.store(true, std::memory_order_release);
        return 1;
    }
    // The remaining commands are applied directly when not running. While running they go through
    // a ring of kCommandSlots entries; tail minus head stays correct in unsigned arithmetic when
    // the counters wrap.
    Command c{command, index, value, m_engine.Set().currentFilter};
    if (!run.Running()) {
        ApplyCommand(c);
        return 1;
    }
    uint32_t tail = m_commandTail.load(std::memory_order_relaxed);
    if (tail - m_commandHead.load(std::memory_order_acquire) >= kCommandSlots) {
        // A rejected scheduled change gives back the slot ValidateCommand reserved.
        if (command == kTrackCmdScheduleFilter)
            m_scheduledChanges[index].fetch_sub(1, std::memory_order_acq_rel);
        return Fail(kErrBusy);
    }
    // The command is written before the tail is published.
    m_commands[tail % kCommandSlots] = c;
    // release: the timer thread that sees the tail sees the command.
    m_commandTail.store(tail + 1, std::memory_order_release);
    Poke();
    return 1;
}

void Player::CopyFilterToTrack(int32_t trackId, uint32_t mask, int32_t* error)
{
    // Errors go out through *error, which is left unchanged on success.
    int index = m_tracks ? FindIndex(trackId) : -1;
    if (index < 0) {
        *error = kErrInvalidRequest;
        return;
    }
    // The mask replaces the whole filter. As a direct filter setting, it then cancels both
    // scheduled changes.
    Command c{kCopyFilter, index, 0, mask};
    if (!m_engine.Run().Running()) {
        ApplyCommand(c);
        return;
    }
    uint32_t tail = m_commandTail.load(std::memory_order_relaxed);
    if (tail - m_commandHead.load(std::memory_order_acquire) >= kCommandSlots) {
        *error = kErrBusy;
        return;
    }
    m_commands[tail % kCommandSlots] = c;
    m_commandTail.store(tail + 1, std::memory_order_release);
    Poke();
}

// Real-time: no allocation, no lock, no wait.
void Player::ApplyCommand(const Command& c)
{
    PlayTrack& t = m_tracks[c.track];
    bool running = m_engine.Run().Running();
    // A change1Tick of 0 means no change is scheduled. Otherwise the earliest change is cancelled,
    // the second moves up, and the track's slot is given back.
    auto dropFirstChange = [&] {
        if (t.change1Tick == 0)
            return;
        t.change1Tick = t.change2Tick;
        t.change1Filter = t.change2Filter;
        t.change2Tick = 0;
        t.change2Filter = kNoChange;
        m_scheduledChanges[c.track].fetch_sub(1, std::memory_order_acq_rel);
    };
    switch (c.command) {
        case kTrackCmdFilter:
            // The high 16 bits of the filter are kept, bits 8 to 15 are cleared, and the low byte
            // takes the value.
            SetFilter(t, (t.filter & 0xFFFF0000u) | (static_cast<uint32_t>(c.value) & 0xFF), running);
            dropFirstChange();
            break;
        case kCopyFilter:
            SetFilter(t, c.mask, running);
            dropFirstChange();
            dropFirstChange();
            break;
        case kTrackCmdTranspose:
            t.transpose = static_cast<int8_t>(c.value);
            break;
        case kTrackCmdChannel:
            t.channel = (c.value & 0xFF) == 0xFF ? kNoChannel : static_cast<uint8_t>(c.value & 0x0F);
            break;
        case kTrackCmdVelocity:
            t.velocityOffset = static_cast<int8_t>(c.value);
            break;
        case kTrackCmdLoops:
            // Only loopsLeft changes. The next Chase or Locate restores it from loopCount through
            // StartPassAt.
            t.loopsLeft = c.value;
            break;
        case kTrackCmdScheduleFilter:
            // Equal times keep the order given: the later command goes second.
            if (t.change1Tick == 0) {
                t.change1Tick = c.value;
                t.change1Filter = c.mask;
            } else if (c.value < t.change1Tick) {
                t.change2Tick = t.change1Tick;
                t.change2Filter = t.change1Filter;
                t.change1Tick = c.value;
                t.change1Filter = c.mask;
            } else {
                t.change2Tick = c.value;
                t.change2Filter = c.mask;
            }
            break;
        case kTrackCmdControllerOff:
        case kTrackCmdControllerOn:
            // Same bit layout as the default controllers, but on this track's own copy.
            for (int k = 0; k < 128; ++k)
                if (c.value == 256 || c.value == k) {
                    uint64_t bit = uint64_t{1} << (k & 63);
                    if (c.command == kTrackCmdControllerOn)
                        t.controllers[k >> 6] |= bit;
                    else
                        t.controllers[k >> 6] &= ~bit;
                }
            break;
        default:
            break;
    }
}

int32_t Player::EventIndex(int32_t trackId) const
{
    PlayTrack* t = m_tracks ? Find(trackId) : nullptr;
    if (t == nullptr) {
        // An unknown id gives -1 and sets an error. A record also holds -1 until its first event
        // is read.
        SetError(kErrInvalidRequest);
        return -1;
    }
    return t->eventIndex.load(std::memory_order_relaxed);
}

int32_t Player::CountHeldNotes(int32_t trackId) const
{
    PlayTrack* t = m_tracks ? Find(trackId) : nullptr;
    // An unknown id gives -1 and sets an error.
    if (t == nullptr) {
        SetError(kErrInvalidRequest);
        return -1;
    }
    return t->HeldCount();
}

}  // namespace kv::engine
