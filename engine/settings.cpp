/*
 * Holds the engine's settings, the run-state reset and the entry points that set options and flags
 * or read run values. Each entry point first checks the connection, raw capture and whether a run
 * is active, then changes the shared Settings. The timer thread and input callbacks read those
 * settings, so most fields are atomics: the window thread writes them with release, or stores the
 * last field of a group with release after relaxed ones. Filter options go in two steps: options
 * build the window-thread scratch value currentFilter, then a commit option copies it into one of
 * the live filters.
 */
#include "engine/settings.h"

#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/player.h"

namespace kv::engine {

bool Settings::Chased(int controller) const
{
    // The chase set covers controllers 0..127 only; anything outside reads as not chased.
    if (controller < 0 || controller > 127)
        return false;
    // Two 64-bit words hold 128 bits: controller 70 is word 1 (70 >> 6), bit 6 (70 & 63).
    return (chased[controller >> 6].load(std::memory_order_acquire) >> (controller & 63)) & 1;
}

void Settings::SetChased(int controller, bool on)
{
    if (controller < 0 || controller > 127)
        return;
    // The atomic or/and changes one bit without a read-modify-write race against other bits of the
    // same word.
    uint64_t bit = uint64_t{1} << (controller & 63);
    if (on)
        chased[controller >> 6].fetch_or(bit, std::memory_order_acq_rel);
    else
        chased[controller >> 6].fetch_and(~bit, std::memory_order_acq_rel);
}

void Settings::ChaseDefault()
{
    // Data entry (6, 38) and the (N)RPN selectors (96..101) only make sense
    // in sequence, so chasing their last values alone would corrupt them.
    for (int c = 0; c < 128; ++c)
        SetChased(c, !(c == 6 || c == 38 || (c >= 96 && c <= 101)));
}

void Settings::LoadDefaults()
{
    // Every flag is cleared first, so only the codes listed here and in ConnectionDefaults end up
    // on.
    for (auto& f : flags)
        f.store(0, std::memory_order_relaxed);
    // Flag 1 (wait for a received Start) starts off: on, every run of a
    // caller that never touched it would be refused for want of a
    // synchronisation input.
    for (int code : {2, 3, 4, 6, 7, 10})
        SetFlag(code, true);
    ChaseDefault();
    syncMode.store(0, std::memory_order_relaxed);
    // Only bits the caller may set survive: SetOption masks this value to 16 bits as well.
    systemReportMask.store(0xE3FF, std::memory_order_relaxed);
    timerResolutionMs.store(1, std::memory_order_relaxed);
    inSysExSize = outSysExSize = 4096;
    patchCachingDisabled = false;
    timerMessage.store(ML_WINDOW_TIMER, std::memory_order_relaxed);
    echoFilter.store(kNoFilter, std::memory_order_relaxed);
    // Released after the relaxed stores above, so a reader that acquires interceptCount also sees
    // them.
    interceptCount.store(0, std::memory_order_release);
    // Channel 10, velocity 64: accent note 36, normal click note 56.
    metronomeNotes[0].store(9 | 36 << 8 | 64 << 16, std::memory_order_relaxed);
    // Packed as channel | note << 8 | velocity << 16, so 9 | 36 << 8 | 64 << 16 is 0x402409, with
    // channel counted from 0.
    metronomeNotes[1].store(9 | 56 << 8 | 64 << 16, std::memory_order_relaxed);
    // Runs last, so flags 2, 3 and 4 (set above) and the connection flags get their connection
    // values.
    ConnectionDefaults();
}

void Settings::ConnectionDefaults()
{
    // Flags not marked "kept" get their connection defaults; 0, 1, 6, 7 and
    // 10 carry over from the previous connection.
    static const int kOn[] = {2, 3, 4, 5, 9, 14, 17, 22, 23};
    static const int kOff[] = {8, 11, 12, 13, 15, 16, 18, 19, 20, 21, 24};
    for (int code : kOn)
        SetFlag(code, true);
    for (int code : kOff)
        SetFlag(code, false);
    usPerQuarter.store(500000, std::memory_order_relaxed);
    tempoScale.store(1000, std::memory_order_relaxed);
    timebase.store(120, std::memory_order_relaxed);
    startTicks.store(0, std::memory_order_relaxed);
    countIn.store(0, std::memory_order_relaxed);
    metronomeMode.store(0, std::memory_order_relaxed);
    currentFilter = kNoFilter;
    playedFilter.store(kNoFilter, std::memory_order_relaxed);
    recordedFilter.store(kNoFilter, std::memory_order_relaxed);
    // The release on this last filter store publishes the relaxed stores before it.
    recordFilter.store(kNoFilter, std::memory_order_release);
    // Each input channel maps to itself until remapped.
    for (int i = 0; i < 16; ++i)
        inputRemap[i].store(static_cast<uint8_t>(i), std::memory_order_relaxed);
}

void RunState::Reset()
{
    stopped.store(true, std::memory_order_relaxed);
    started.store(false, std::memory_order_relaxed);
    stopRequested.store(false, std::memory_order_relaxed);
    rawCapture.store(false, std::memory_order_relaxed);
    tracksAllocated.store(false, std::memory_order_relaxed);
    clockStartUs.store(0, std::memory_order_relaxed);
    clockTicks.store(0, std::memory_order_relaxed);
    lastEventTick.store(0, std::memory_order_relaxed);
    songTicks.store(0, std::memory_order_relaxed);
    // -1 marks that no start tick has been taken yet.
    startTick.store(-1, std::memory_order_relaxed);
    // Released last so a thread that acquires soloIndex sees the whole reset.
    soloIndex.store(0, std::memory_order_release);
    rawHandle = 0;
}

bool PassesFilter(uint32_t mask, uint8_t status, uint8_t data1, uint8_t data2)
{
    // A byte below 0x80 is a data byte, not a status, and never passes.
    if (status < 0x80)
        return false;
    // The class is the high nibble less 8: 0x80 note off is 0, 0x90 note on 1, 0xB0 control change
    // 3, 0xF0 and up 7.
    int cls = (status >> 4) - 8;
    if (cls == 1 && data2 == 0)
        cls = 0;  // note on with velocity 0 is a note off
    // A set bit in the low byte blocks that class.
    if (mask & (1u << cls))
        return false;
    // Control changes also need the controller number within the range in bits 16..23 (lowest) and
    // 24..31 (highest). With kNoFilter (0x7F000000) no class is blocked and the range is 0..127,
    // so 0xB0 with controller 7 passes.
    if (cls == 3) {
        uint32_t lowest = (mask >> 16) & 0xFF;
        uint32_t highest = (mask >> 24) & 0xFF;
        if (data1 < lowest || data1 > highest)
            return false;
    }
    return true;
}

namespace {

bool PortInRange(Engine& engine, int32_t value)
{
    // Ports run from 0 to OutputCount() - 1; a negative or larger value is rejected.
    return value >= 0 && value < engine.OutputCount();
}

// Codes that are also accepted while a run is active.
bool RunningAllowed(int32_t code)
{
    switch (code) {
        case kOptFilterLow:
        case kOptTrackFilter:
        case kOptMetronomePort:
        case kOptImmediatePort:
        case kOptClockPort:
        case kOptThruPort:
        case kOptPlayedFilter:
        case kOptRecordedFilter:
        case kOptRecordFilter:
        case kOptTempoScale:
        case kOptSystemReportMask:
        case kOptDefaultTrackPort:
            return true;
        default:
            return false;
    }
}

bool KnownOption(int32_t code)
{
    // Codes 0..61 are known except the unused gaps listed here.
    if (code < 0 || code > 61)
        return false;
    return !((code >= 36 && code <= 40) || code == 43 || (code >= 47 && code <= 51) ||
             (code >= 54 && code <= 57) || code == 60);
}

// The codes that only switch a flag: code -> (flag, on).
bool FlagOption(int32_t code, int* flag, bool* on)
{
    static const struct {
        int code, flag;
        bool on;
    } kTable[] = {
        {kOptThruOn, kFlagThru, true},
        {kOptThruOff, kFlagThru, false},
        {kOptRealTimeOn, kFlagRealTime, true},
        {kOptRealTimeOff, kFlagRealTime, false},
        {kOptClockOff, kFlagClockNotify, false},
        {kOptPlayedOff, kFlagPlayedNotify, false},
        {kOptRecordedOff, kFlagRecordedNotify, false},
        {kOptChaseNotifyOn, kFlagChaseNotify, true},
        {kOptChaseNotifyOff, kFlagChaseNotify, false},
        {kOptSendRealTimeOn, kFlagSendRealTime, true},
        {kOptSendRealTimeOff, kFlagSendRealTime, false},
        {kOptSendClockOn, kFlagSendClock, true},
        {kOptSendClockOff, kFlagSendClock, false},
        {kOptRecordSysExOn, kFlagRecordSysEx, true},
        {kOptRecordSysExOff, kFlagRecordSysEx, false},
        {kOptQueueOn, kFlagQueueMode, true},
        {kOptQueueOff, kFlagQueueMode, false},
    };
    // A linear search of the short table; a code not in it falls through to the option switch.
    for (const auto& row : kTable)
        if (row.code == code) {
            *flag = row.flag;
            *on = row.on;
            return true;
        }
    return false;
}

int32_t Fail(int32_t code)
{
    // Options report failure as 0 with the error set for the caller to fetch.
    SetError(code);
    return 0;
}

int32_t ApplyOption(Engine& engine, int32_t code, int32_t value)
{
    Settings& s = engine.Set();
    int flag;
    bool on;
    if (FlagOption(code, &flag, &on)) {
        s.SetFlag(flag, on);
        return 1;
    }
    switch (code) {
        case kOptSyncInternal:
        case kOptSyncMidiClock:
        case kOptSyncSmpte:
            // Time code is locked to afresh whenever it becomes the mode.
            if (code == kOptSyncSmpte && s.syncMode.load(std::memory_order_acquire) != 2)
                Player::Get().TimeCode().Reset(s.Flag(kFlagFreewheel));
            // The mode is the code's offset from kOptSyncInternal, so SMPTE is mode 2 and the
            // reset above runs only when switching into it from another mode.
            s.syncMode.store(code - kOptSyncInternal, std::memory_order_release);
            return 1;
        case kOptSyncSoftware:
            s.syncMode.store(3, std::memory_order_release);
            return 1;
        case kOptStartPosition: {
            // Multiplied in 64 bits so the product can be tested before it is narrowed: 20,000,000
            // at timebase 120 gives 2.4 billion and fails.
            int64_t ticks = int64_t{value} * s.timebase.load(std::memory_order_relaxed);
            // A start beyond the tick range would wrap into a negative position.
            if (value < 0 || ticks > INT32_MAX)
                return Fail(kErrInvalidRequest);
            s.startTicks.store(static_cast<int32_t>(ticks), std::memory_order_release);
            return 1;
        }
        case kOptFilterLow:
            if (value < 0 || value >= 256)
                return Fail(kErrInvalidRequest);
            // The value sets the class-block byte; bits 8..15 are cleared and the controller range
            // in the top 16 bits is kept.
            s.currentFilter = (s.currentFilter & 0xFFFF0000u) | static_cast<uint32_t>(value);
            return 1;
        case kOptTrackFilter:
            // Per-track filters belong to the tracks handed in for a run; with
            // none, there is no track of that id.
            if (!engine.Run().tracksAllocated.load(std::memory_order_acquire))
                return Fail(kErrInvalidRequest);
            {
                int32_t error = 0;
                // The copy reports an unknown track id through error rather than a return value.
                Player::Get().CopyFilterToTrack(value, s.currentFilter, &error);
                if (error != 0)
                    return Fail(error);
            }
            return 1;
        case kOptMetronomePort:
        case kOptImmediatePort:
        case kOptClockPort:
        case kOptThruPort:
        case kOptSysExPort:
            if (!PortInRange(engine, value))
                return Fail(kErrInvalidRequest);
            // The port role is the code's offset from kOptMetronomePort, so these five codes must
            // stay in that order.
            engine.SetRolePort(static_cast<PortRole>(code - kOptMetronomePort), value);
            return 1;
        case kOptPlayedFilter:
            // These four commit the scratch filter built by kOptFilterLow and kOptControllerRange
            // into the live filter the real-time code reads.
            s.playedFilter.store(s.currentFilter, std::memory_order_release);
            return 1;
        case kOptRecordedFilter:
            s.recordedFilter.store(s.currentFilter, std::memory_order_release);
            return 1;
        case kOptRecordFilter:
            s.recordFilter.store(s.currentFilter, std::memory_order_release);
            return 1;
        case kOptEchoFilter:
            s.echoFilter.store(s.currentFilter, std::memory_order_release);
            return 1;
        case kOptTimerResolution: {
            // Clamped rather than rejected: 0 becomes 1 ms and 80 becomes 50 ms.
            int32_t ms = value < 1 ? 1 : (value > 50 ? 50 : value);
            s.timerResolutionMs.store(ms, std::memory_order_release);
            return 1;
        }
        case kOptInSysExSize:
        case kOptOutSysExSize:
            // A buffer must at least hold F0 and F7; beyond a megabyte the
            // pools of 5 per port would take more memory than any dump needs.
            if (value < 2 || value > (1 << 20))
                return Fail(kErrInvalidRequest);
            (code == kOptInSysExSize ? s.inSysExSize : s.outSysExSize) = value;
            return 1;
        case kOptInSysExCount:
        case kOptOutSysExCount:
            // The count is accepted and ignored, since the pools always hold 5 buffers per port.
            return 1;  // always 5 buffers
        case kOptTempoScale:
            // The scale stays within 250..16000; the default is 1000.
            if (value < 250 || value > 16000)
                return Fail(kErrInvalidRequest);
            s.tempoScale.store(value, std::memory_order_release);
            return 1;
        case kOptSystemReportMask:
            s.systemReportMask.store(static_cast<uint32_t>(value) & 0xFFFF, std::memory_order_release);
            return 1;
        case kOptControllerRange: {
            // The low byte is the lowest controller and the next byte the highest: 0x4020 gives
            // range 32..64, stored in bits 16..23 and 24..31 of the scratch filter.
            uint32_t low = value & 0xFF, high = (value >> 8) & 0xFF;
            if (value < 0 || value > 0xFFFF || high < low)
                return Fail(kErrInvalidRequest);
            s.currentFilter = (s.currentFilter & 0xFFFFu) | (low << 16) | (high << 24);
            return 1;
        }
        case kOptChaseAdd:
        case kOptChaseRemove:
            if (value < 0 || value > 127)
                return Fail(kErrInvalidRequest);
            s.SetChased(value, code == kOptChaseAdd);
            return 1;
        case kOptTimerMessage:
            if (value < 0xC000 || value > 0xFFFF)
                return Fail(kErrInvalidRequest);
            s.timerMessage.store(static_cast<uint32_t>(value), std::memory_order_release);
            return 1;
        case kOptDefaultTrackPort:
            if (!PortInRange(engine, value))
                return Fail(kErrInvalidRequest);
            s.defaultTrackPort.store(value, std::memory_order_release);
            return 1;
        default:
            return Fail(kErrInvalidRequest);
    }
}

}  // namespace

int32_t SetOption(Engine& engine, int32_t code, int32_t value)
{
    // Patch caching is the one option taken before a connection exists and in any run state.
    if (code == kOptNoPatchCaching) {
        engine.Set().patchCachingDisabled = true;
        return 1;
    }
    // Checks go in this order, so raw capture is reported before an unknown code and an unknown
    // code before busy.
    if (!engine.RequireConnected())
        return 0;
    if (engine.Run().rawCapture.load(std::memory_order_acquire))
        return Fail(kErrRawMode);
    if (!KnownOption(code))
        return Fail(kErrInvalidRequest);
    if (engine.Run().Running() && !RunningAllowed(code))
        return Fail(kErrBusy);
    return ApplyOption(engine, code, value);
}

int32_t SetFlag(Engine& engine, int32_t code, int32_t value)
{
    if (!engine.RequireConnected())
        return 0;
    if (code < 0 || code >= kFlagCount)
        return Fail(kErrInvalidRequest);
    // Only the raw-notify flag may change during raw capture.
    if (code != kFlagRawNotify && engine.Run().rawCapture.load(std::memory_order_acquire))
        return Fail(kErrRawMode);
    // No flag changes while a run is active.
    if (engine.Run().Running())
        return Fail(kErrBusy);
    Settings& s = engine.Set();
    s.SetFlag(code, value != 0);
    // Switching this flag rewrites every bit of the chase set, replacing any per-controller
    // choices.
    if (code == kFlagChaseAllControllers)
        for (int c = 0; c < 128; ++c)
            s.SetChased(c, value != 0);
    return 1;
}

int32_t GetValue(Engine& engine, int32_t code)
{
    if (!engine.RequireConnected())
        return 0;
    RunState& run = engine.Run();
    switch (code) {
        case kValLastEventTick:
            return run.lastEventTick.load(std::memory_order_acquire);
        case kValClockMs: {
            // Before a run has started the clock reads 0.
            if (!run.started.load(std::memory_order_acquire))
                return 0;
            int64_t start = run.clockStartUs.load(std::memory_order_acquire);
            // Elapsed whole milliseconds since the run's clock start.
            return static_cast<int32_t>((engine.NowUs() - start) / 1000);
        }
        case kValSmpteTime: {
            int32_t error = kErrNone;
            TimeCodeLock::Action action;
            int32_t time = Player::Get().TimeCode().Read(engine.NowUs(), &error, &action);
            // Reading time code can ask for the run to stop, for example when the lock has been
            // lost.
            if (action == TimeCodeLock::kStopRun && run.Running())
                Player::Get().Stop();
            // A negative time is an error; its code comes from the read.
            if (time < 0)
                SetError(error);
            return time;
        }
        case kValLockSystemMs:
        case kValLockSmpte: {
            int64_t lockUs;
            uint32_t packed;
            // Without a lock both values return -1 with the waiting-for-SMPTE error set.
            if (!Player::Get().TimeCode().LockData(&lockUs, &packed)) {
                SetError(kErrWaitingSmpte);
                return -1;
            }
            // Milliseconds of the system clock, the time base of start-at.
            return code == kValLockSmpte
                       ? static_cast<int32_t>(packed)
                       : static_cast<int32_t>(static_cast<uint32_t>(engine.Now().ToSystemUs(lockUs) / 1000));
        }
        case kValClockTicks:
            return run.clockTicks.load(std::memory_order_acquire);
        case kValSmpteDeviation:
            return Player::Get().TimeCode().MeanDeviationUs();
        case kValSongTicks:
            return Player::Get().SongTicksNow();
        case kValEngineMs:
            // The engine's current time expressed in system-clock milliseconds.
            return static_cast<int32_t>(engine.Now().ToSystemUs(engine.NowUs()) / 1000);
        case kValStartTick:
            return run.startTick.load(std::memory_order_acquire);
        default:
            // An unknown value code returns -1 with the error set.
            SetError(kErrInvalidRequest);
            return -1;
    }
}

}  // namespace kv::engine
