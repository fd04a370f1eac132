/*
 * Runs the song through the engine's MIDI library and keeps the window in step with it. Commands
 * arrive at OnCommand. Play and Record go through StartPlaying: PrepareRun packs every track,
 * checks that a run may start, and pushes the settings and metronome, then StartRun loads the
 * track streams and calls Go; any false return is undone by Failed. Engine reports arrive at
 * OnEngineNotification, and a stop report ends the run in EndOfRun, which moves the song position
 * and, after a recording, takes in the take. m_playing gates most methods, and while it is set,
 * RefreshPosition, MuteSoloChanged and RefreshPlaying carry the clock and song edits between
 * engine and window.
 */
#include "transport/transport.h"

#include <algorithm>

#include "platform/messages.h"
#include "settings/settings.h"
#include "song/pack.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/timebase.h"
#include "song/timeconvert.h"
#include "song/timetext.h"
#include "transport/patchwarning.h"
#include "transport/recordresult.h"
#include "transport/recordtake.h"
#include "transport/resets.h"

namespace kv {

namespace {

// The synchronisation option of each "SyncMode".
int32_t SyncOption(int32_t syncMode)
{
    // Maps SyncMode 0 to 3 onto its option, and any other value falls back to index 0: SyncMode 2
    // gives kOptSyncSmpte, while SyncMode 7 or -1 gives kOptSyncInternal.
    static const int32_t kOptions[] = {kOptSyncInternal, kOptSyncMidiClock, kOptSyncSmpte, kOptSyncSoftware};
    return kOptions[syncMode >= 0 && syncMode <= 3 ? syncMode : 0];
}

// A stream holding only a zero delta and the end-of-track meta event; RefreshPlaying puts it in
// place of a dropped track so its file number plays nothing.
constexpr uint8_t kEmptyTrack[] = {0x00, 0xFF, 0x2F, 0x00};
// Every status class filtered out but controllers (bit 3) and program
// changes (bit 4).
constexpr int32_t kProgramsAndControllersOnly = kFilterAll & ~(1 << 3 | 1 << 4);

// Packs the low controller into bits 0-7 and the high one above them: (0, 127) gives 127 << 8 =
// 32512, and (0, 0) gives 0.
int32_t ControllerRange(int low, int high)
{
    return low | high << 8;
}

}  // namespace

Transport::Transport(EngineBinding& engine, Song& song, Settings& settings, Messages& messages,
                     TransportHost& host)
    : m_engine(engine),
      m_song(song),
      m_settings(settings),
      m_messages(messages),
      m_host(host),
      m_record(engine, settings, messages)
{
}

// --- commands --------------------------------------------------------------------

TransportState Transport::State() const
{
    return {m_playing, m_engine.EngineBusy(), m_settings.realTime};
}

// Only the four toggling commands can show as checked; each reads back the field that OnCommand
// flips for it.
bool Transport::IsChecked(int32_t id) const
{
    switch (id) {
        case kCmdAutoReset:
            return m_settings.aReset;
        case kCmdAutoRewind:
            return m_settings.aRewind;
        case kCmdQuickPlay:
            return m_settings.fastPlay;
        case kCmdPatchCache:
            return m_settings.patchCache;
        default:
            return false;
    }
}

bool Transport::OnCommand(int32_t id)
{
    // A disabled id returns false with no effect, the same as an id the switch does not handle.
    if (!IsEnabled(id))
        return false;
    switch (id) {
        case kCmdPlay:
            Play();
            break;
        case kCmdRecord:
            Record();
            break;
        case kCmdStop:
            Stop();
            break;
        case kCmdPlayStop:
            PlayStop();
            break;
        case kCmdRewind:
            Rewind();
            break;
        case kCmdFastForward:
            FastForward();
            break;
        case kCmdGoTo:
            m_host.FocusPositionField();
            break;
        case kCmdJumpFrom:
            m_host.GoToTime(m_song.from, true);
            break;
        case kCmdJumpTo:
            m_host.GoToTime(m_song.to, true);
            break;
        case kCmdReset:
            // A manual reset passes false, while the automatic reset at the end of a run passes
            // true.
            SendResets(m_engine, m_settings, m_resets, m_messages, false);
            break;
        case kCmdAutoReset:
            m_settings.aReset = !m_settings.aReset;
            break;
        case kCmdAutoRewind:
            m_settings.aRewind = !m_settings.aRewind;
            break;
        case kCmdQuickPlay:
            m_settings.fastPlay = !m_settings.fastPlay;
            break;
        case kCmdPatchCache:
            m_settings.patchCache = !m_settings.patchCache;
            break;
        default:
            return false;
    }
    return true;
}

void Transport::PlayStop()
{
    if (m_playing)
        Stop();
    else
        Play();
}

// --- play --------------------------------------------------------------------------

void Transport::Play()
{
    // Play quietly refuses while the engine is busy; Record leaves that check to PrepareRun, which
    // reports it.
    if (m_playing || m_engine.EngineBusy())
        return;
    StartPlaying(false);
}

void Transport::Record()
{
    if (m_playing)
        return;
    StartPlaying(true);
}

void Transport::StartPlaying(bool record)
{
    // Set before PrepareRun because StartRun reads it to schedule the punch, and Failed clears it
    // again.
    m_recording = record;
    if (!PrepareRun(record)) {
        Failed();
        return;
    }
    // Sync mode 2 always starts the engine at position 0; the other modes start at the window's
    // position, with a negative position clamped to 0.
    const int32_t position = m_settings.syncMode == 2 ? 0 : std::max(m_host.SongPosition(), 0);
    if (!StartRun(0, position)) {
        Failed();
        return;
    }
    // A real-time run shows the waiting text until RefreshPosition sees the engine clock move.
    if (m_settings.realTime)
        ShowStatusTime(kWaitingText);
}

void Transport::Failed()
{
    // Releases what StartRun's AllocTracks and AddTrack took, and only when a library exists and
    // is connected.
    if (const MidiLibrary* lib = m_engine.Lib(); lib && m_engine.Connected())
        lib->ReleaseTracks();
    // After the engine let go of the record stream's blocks.
    m_record.Reset();
    m_recording = false;
    // Undoes the busy and playing flags that PrepareRun sets, so the next Play is not refused; the
    // -1 position is the same one EndOfRun sends.
    m_engine.SetEngineBusy(false);
    SetPlaying(false);
    m_host.PlayPosition(-1);
}

bool Transport::PrepareRun(bool record)
{
    // Packs every track before any check so the streams are ready for StartRun; SetProgress(0, 0)
    // then clears the progress display.
    for (int i = 0; i < m_song.trackCount; ++i) {
        m_messages.SetProgress(i, m_song.trackCount);
        Pack(m_song, i, true);
    }
    m_messages.SetProgress(0, 0);
    // Each check shows its own message and stops at the first failure; these early returns come
    // before the busy and playing flags are set.
    if (record && m_song.trackCount >= kMaxTracks) {
        m_messages.ShowInfo(325);
        return false;
    }
    if (m_host.StepRecording()) {
        m_messages.ShowInfo(326);
        return false;
    }
    if (m_engine.EngineBusy()) {
        m_messages.ShowInfo(327);
        return false;
    }
    if (!m_engine.Connect(kConnectReport))
        return false;
    // A take needs a conductor track to go beside; track 1 becomes current.
    if (record && m_song.trackCount == 0 && CreateTrackZero(m_song))
        Pack(m_song, 0, true);
    const MidiLibrary& lib = *m_engine.Lib();
    // The engine would take any timebase, but its timer period and the
    // clock messages assume a playable one.
    if (!IsPlayableTimebase(m_song.timebase) || !lib.SetTimebase(m_song.timebase)) {
        m_messages.ShowInfo(328, m_song.timebase);
        return false;
    }
    // From here on the engine is marked busy and playing is on, so a later false return, such as a
    // failed m_record.SetUp, relies on Failed to clear them.
    PushRunSettings();
    m_engine.SetEngineBusy(true);
    SetPlaying(true);
    m_startedDisplay = false;
    int32_t position = m_host.SongPosition();
    if (position < 0) {
        position = 0;
        m_host.GoToTime(0, false);
    }
    // m_lastStart is where rewinds go back to; the fast-forward scale of 1000 is the base that
    // FastForward doubles.
    m_lastStart = position;
    m_fastForwardScale = 1000;
    m_rewindRequested = false;
    lib.SetTempo(500000);
    SetMetronome(record);
    if (record && !m_record.SetUp())
        return false;
    ShowStatusTime(m_settings.syncMode == 0 ? kZeroClockText : kWaitingText);
    m_lockStartPending = m_settings.syncMode == 2;
    if (m_settings.syncMode == 2)
        m_messages.SetPrompt(370);
    return true;
}

void Transport::PushRunSettings()
{
    const MidiLibrary& lib = *m_engine.Lib();
    const Settings& s = m_settings;
    // Copies the settings to the engine at every start, so changes made between runs take effect
    // at the next Play.
    lib.SetOption(kOptClockPort, s.rtPort);
    lib.SetFlag(kFlagThru, s.thru);
    lib.SetFlag(kFlagRealTime, s.realTime);
    lib.SetOption(SyncOption(s.syncMode), 0);
    // Only program changes and controller 0 pass the played-event and
    // recorded-event notification filters.
    lib.SetOption(kOptFilterLow, kProgramsAndControllersOnly);
    // The range 0..0 is in place while the two notification filters are set, and is then put back
    // to 0..127.
    lib.SetOption(kOptControllerRange, ControllerRange(0, 0));
    lib.SetOption(kOptPlayedFilter, 0);
    lib.SetOption(kOptRecordedFilter, 0);
    lib.SetOption(kOptControllerRange, ControllerRange(0, 127));
    // The played, recorded, chase and clock notifications are switched off; only the meta
    // notification is turned on below.
    for (int32_t flag : {kFlagPlayedNotify, kFlagRecordedNotify, kFlagChaseNotify, kFlagClockNotify})
        lib.SetFlag(flag, 0);
    lib.SetFlag(kFlagSendSongPosition, s.sendSPP);
    lib.SetFlag(kFlagSendRealTime, s.sendRT);
    lib.SetFlag(kFlagSendClock, s.sendClk);
    lib.SetFlag(kFlagMetaNotify, 1);
    // Outside real time this flag is left as the engine already has it.
    if (s.realTime)
        lib.SetFlag(kFlagFollowSongPosition, s.useSPP);
    lib.SetFlag(kFlagChase, s.chase);
    lib.SetFlag(kFlagChaseSysEx, s.chSysex);
    lib.SetFlag(kFlagFreewheel, s.freeWhl);
    lib.SetFlag(kFlagPatchCaching, s.patchCache);
}

void Transport::SetMetronome(bool record)
{
    const MidiLibrary& lib = *m_engine.Lib();
    const Settings& s = m_settings;
    const int32_t timebase = m_song.timebase;
    // A measure defaults to four beats: at timebase 480 it is 1920 ticks, unless a time signature
    // found for tick 0 gives its own length.
    int32_t measure = 4 * timebase;
    if (!m_song.timeSigMap.entries.empty())
        measure =
            MeasureTicks(m_song.timeSigMap.entries[size_t(FindTimeSig(m_song.timeSigMap, 0))], timebase);
    // With cntRec set, a plain playback gets no count-in measures; otherwise a negative countIn
    // counts as 0.
    const int32_t measures = s.cntRec && !record ? 0 : std::max(s.countIn, 0);
    // At timebase 480 with two measures of 1920 ticks, the count-in is 3840 + 20 = 3860 ticks;
    // with sendClk and no measures, it is a single beat of 480.
    const int32_t countIn = s.sendClk && measures == 0 ? timebase : measures * measure + timebase / 24;
    // With recOnly set, the metronome is off (mode 0) unless this run records.
    const int32_t mode = !s.recOnly || record ? s.metro : 0;
    m_countInTicks = countIn;
    lib.SetMetronome(countIn, mode);
    lib.SetMetronomeNote(0, s.metCh1, s.metNt1, s.metVc1);
    lib.SetMetronomeNote(1, s.metCh2, s.metNt2, s.metVc2);
    lib.SetOption(kOptMetronomePort, s.metPort);
    lib.SetOption(kOptTimerResolution, s.timer);
    // A metronome port or velocity the engine refuses leaves the run as it
    // is; its error must not reach the status bar as the run's.
    lib.GetError(nullptr, 0);
}

bool Transport::StartRun(int32_t startAt, int32_t position)
{
    const MidiLibrary& lib = *m_engine.Lib();
    m_host.PlayPosition(-2);
    // Always allocates kMaxTracks slots, whatever the song's track count.
    if (!lib.AllocTracks(kMaxTracks)) {
        ShowEngineError();
        return false;
    }
    lib.TrackCommand(kTrackCmdStartPosition, 0, position);
    for (int i = 0; i < m_song.trackCount; ++i) {
        Track& t = m_song.tracks[i];
        if (!t.HasStream())
            continue;
        m_messages.SetProgress(i, m_song.trackCount);
        // The low filter in force when AddTrack runs decides the filter a track is added with, so
        // a muted track loads with every status class filtered out; it is reset to 0 after the
        // loop.
        lib.SetOption(kOptFilterLow, t.muteFlags != 0 ? kFilterAll : 0);
        // Resets the stored event index and the window's mark; RefreshPosition then sends a mark
        // only when the engine's index differs from the stored one.
        t.reserved2[1] = -2;
        m_host.TrackEventMark(i, -2);
        const uint32_t handle = lib.AddTrack(t.stream.data(), uint32_t(t.streamSize), t.fileNumber);
        // The handle is kept in reserved1; 0 means the track was not loaded, and SchedulePunch and
        // RefreshPosition skip such tracks.
        t.reserved1 = int32_t(handle);
        if (handle == 0) {
            m_messages.SetProgress(0, 0);
            m_messages.ShowInfo(332, i, m_engine.GetError());
            return false;
        }
    }
    m_messages.SetProgress(0, 0);
    lib.SetOption(kOptFilterLow, 0);
    // A startAt of 0 sends no start-at command; StartPlaying always passes 0.
    if (startAt != 0 && !lib.TrackCommand(kTrackCmdStartAt, 0, startAt)) {
        ShowEngineError();
        return false;
    }
    m_host.PlayPosition(position);
    // Outside real time the display counts from the start, but in real time it waits for the
    // engine clock.
    m_startedDisplay = !m_settings.realTime;
    {
        // The wait cursor covers only the Go call.
        WaitCursor wait(m_messages);
        if (!lib.Go()) {
            ShowEngineError();
            return false;
        }
    }
    if (m_settings.warnCache)
        WarnUncachedPatches(m_engine, m_messages, m_settings.patchBse);
    // At 10 ms or more the engine's position timer drives refreshes; below that,
    // RefreshesContinuously makes OnIdle do them.
    if (m_settings.updateTimer >= 10)
        lib.SetPositionTimer(uint32_t(m_settings.updateTimer));
    if (m_recording) {
        SchedulePunch();
        m_record.Started();
    }
    return true;
}

void Transport::SchedulePunch()
{
    // The engine takes scheduled filter changes only once the run is going;
    // they are queued to its timer before the first tick is played.
    const MidiLibrary& lib = *m_engine.Lib();
    // A punch range that is empty or reversed (from >= to) schedules nothing.
    if (m_song.from >= m_song.to)
        return;
    for (int i = 0; i < m_song.trackCount; ++i) {
        const Track& t = m_song.tracks[i];
        // Muted tracks are skipped because they are already fully filtered, as are tracks that are
        // unloaded or not flagged for punching.
        if (!t.HasStream() || t.reserved1 == 0 || t.punchFlag == 0 || t.muteFlags != 0)
            continue;
        // A punched track falls silent from the punch-in to the punch-out
        // point while recording.
        lib.SetOption(kOptFilterLow, kFilterAll);
        // Each scheduled command takes the low filter current when it is sent: all classes
        // filtered at from, none at to. The option is reset to 0 after each pair so that later
        // track loads are not filtered.
        lib.TrackCommand(kTrackCmdScheduleFilter, t.fileNumber, m_song.from);
        lib.SetOption(kOptFilterLow, 0);
        lib.TrackCommand(kTrackCmdScheduleFilter, t.fileNumber, m_song.to);
    }
}

void Transport::ShowEngineError()
{
    std::string text;
    m_engine.GetError(&text);
    m_messages.ShowInfoText("%s", text);
}

// --- stop, rewind, fast forward ----------------------------------------------------

void Transport::Stop()
{
    // Stop only asks the engine to stop; the run ends when the stop report reaches EndOfRun. A
    // kErrCannotStop failure is not shown.
    const MidiLibrary* lib = m_engine.Lib();
    if (lib == nullptr || !m_engine.Connected())
        return;
    if (!lib->Stop()) {
        const int32_t code = m_engine.GetError();
        if (code != kErrCannotStop)
            m_messages.ShowInfo(322, code);
    }
}

void Transport::Rewind()
{
    if (m_playing) {
        // While playing, a rewind only flags the request and stops; EndOfRun then goes back to
        // m_lastStart.
        m_rewindRequested = true;
        Stop();
        return;
    }
    RewindFrom(m_host.SongPosition());
}

void Transport::RewindFrom(int32_t position)
{
    // With m_lastStart at 960, a rewind from 2000 goes to 960, and a rewind from 960 or 500 goes
    // to 0, so a second rewind reaches the song start.
    m_host.GoToTime(m_lastStart < position ? m_lastStart : 0, false);
}

void Transport::FastForward()
{
    if (m_playing) {
        // Each press while playing steps the scale 1000 → 2000 → 4000 and then back to 1000.
        m_fastForwardScale = m_fastForwardScale >= 4000 ? 1000 : m_fastForwardScale * 2;
        if (const MidiLibrary* lib = m_engine.Lib())
            lib->SetOption(kOptTempoScale, m_fastForwardScale);
        return;
    }
    const int32_t position = m_host.SongPosition();
    // When stopped, it jumps forward to the last start if the position is before it, and otherwise
    // to the song's end.
    m_host.GoToTime(position < m_lastStart ? m_lastStart : SongLength(m_song), false);
}

// --- the end of a run ----------------------------------------------------------------

void Transport::EndOfRun(int32_t position)
{
    // A stop report with no run of ours (a stop while already stopped, a
    // report left from a run another window ended) has nothing to end, and
    // must not move the song position.
    if (!m_playing)
        return;
    if (const MidiLibrary* lib = m_engine.Lib())
        lib->ReleaseTracks();
    // Releases the tracks and renews the connection before the flags are cleared and the window is
    // told the run is over.
    m_engine.Connect(kConnectRenew);
    m_engine.SetEngineBusy(false);
    SetPlaying(false);
    m_host.PlayPosition(-1);
    for (int i = 0; i < m_song.trackCount; ++i) {
        // Clears each track's stored event index and its mark, the counterpart of the -2 that
        // StartRun sets.
        m_song.tracks[i].reserved2[1] = -1;
        m_host.TrackEventMark(i, -1);
    }
    if (m_settings.aReset)
        SendResets(m_engine, m_settings, m_resets, m_messages, true);
    // Sync mode 3 leaves the song position where it is.
    if (m_settings.syncMode != 3) {
        // The run went from the last start to position, so a rewind goes
        // back to that start; a run stopped in its count-in ends before its
        // start (a negative clock position) and goes back there too.
        if (m_rewindRequested || m_settings.aRewind)
            m_host.GoToTime(m_lastStart, false);
        else
            m_host.GoToTime(position, false);
    }
    m_rewindRequested = false;
    // When the display never left the waiting text, or in SMPTE sync, the status time goes back to
    // zero.
    if (!m_startedDisplay || m_settings.syncMode == 2)
        ShowStatusTime(kZeroClockText);
    if (m_recording) {
        // The flag is cleared before the take is taken in, so later recording notifications are
        // ignored.
        m_recording = false;
        TakeInRecording();
    }
}

void Transport::TakeInRecording()
{
    // When Finish fails, nothing more happens here.
    if (!m_record.Finish())
        return;
    RecordTake take;
    // If the take cannot be built or holds nothing, the message is shown, the record stream is
    // reset and the song is announced as replaced.
    if (!take.Build(m_song, m_record.TakeBytes()) || take.Count() == 0) {
        m_messages.ShowInfo(333);
        m_record.Reset();
        Notify(m_song, kNotifySongReplaced, 0, 0);
        return;
    }
    RecordResultForm form = MakeRecordResultForm(m_song, take, m_mergeIntoTrack, m_dontTrim);
    const RecordChoice choice = m_host.RecordResult(form);
    // The merge and no-trim choices are kept for the next take, whichever button closed the form.
    m_mergeIntoTrack = form.merge;
    m_dontTrim = form.noTrim;
    switch (choice) {
        case RecordChoice::Ok:
            ApplyRecordResult(m_song, take, form);
            break;
        case RecordChoice::Retry:
            // With automatic rewind the end of the run went back already.
            if (!m_settings.aRewind)
                RewindFrom(m_host.SongPosition());
            // A retry posts the record command to the host rather than recording again from inside
            // this report.
            m_host.PostCommand(kCmdRecord);
            break;
        case RecordChoice::Cancel:
            break;
    }
}

void Transport::SetPlaying(bool playing)
{
    // Only a real change is reported to the host.
    if (m_playing == playing)
        return;
    m_playing = playing;
    m_host.PlayingChanged(playing);
}

// --- notifications -------------------------------------------------------------------

void Transport::OnEngineNotification(const MidiLibMessage& m)
{
    switch (m.message) {
        case ML_STOPPED:
            // The stop report carries the position the run ended at in lParam.
            EndOfRun(m.lParam);
            break;
        case ML_CLOCK:
            if (m_playing)
                m_host.PlayPosition(m.lParam);
            break;
        case ML_TEMPO:
            m_host.TempoBox(m.lParam);
            break;
        case ML_RECORD_BUFFER:
            // A buffer that the record run refuses stops the whole run.
            if (m_recording && !m_record.OnBuffer(uint32_t(m.wParam), m.lParam))
                Stop();
            break;
        case ML_RECORD_FULL:
            if (m_recording) {
                Stop();
                m_messages.ShowInfo(324);
            }
            break;
        case ML_RECORD_ENDED:
            // Only the end of the input stream counts; an end report from any other stream is
            // ignored.
            if (m_recording && m.wParam == RecordRun::kInputStream)
                m_record.OnEnded(m.lParam);
            break;
        default:
            // ML_POSITION_TICK and everything else only wake the display,
            // which NotificationsTaken refreshes once per wake-up.
            break;
    }
}

void Transport::NotificationsTaken()
{
    if (m_playing)
        RefreshPosition();
}

bool Transport::RefreshesContinuously() const
{
    // An update timer below 10 ms means no position timer was set, so idle time drives the
    // refreshes.
    return m_playing && m_settings.updateTimer < 10;
}

bool Transport::OnIdle()
{
    if (!m_playing)
        return false;
    RefreshPosition();
    return RefreshesContinuously();
}

void Transport::RefreshPosition()
{
    const MidiLibrary* lib = m_engine.Lib();
    if (!m_playing || lib == nullptr || !m_engine.Connected())
        return;
    // Reads the engine clock once and uses it for both the play position and the status time.
    const int32_t clock = lib->GetValue(kValClockTicks);
    m_host.PlayPosition(clock);
    for (int i = 0; i < m_song.trackCount; ++i) {
        Track& t = m_song.tracks[i];
        if (!t.HasStream() || t.reserved1 == 0)
            continue;
        const int32_t index = lib->GetTrackEventIndex(t.fileNumber);
        // Negative indices are ignored, and a mark goes to the window only when the index changed.
        if (index >= 0 && index != t.reserved2[1]) {
            t.reserved2[1] = index;
            m_host.TrackEventMark(i, index);
        }
    }
    // In real time the display switches from waiting once the engine's millisecond clock is above
    // 0, and it never switches back during the run.
    if (m_settings.realTime && !m_startedDisplay && lib->GetValue(kValClockMs) > 0)
        m_startedDisplay = true;
    ShowStatusTime(m_startedDisplay || !m_settings.realTime ? PositionText(clock) : kWaitingText);
    std::string text;
    const int32_t code = m_engine.GetError(&text);
    // Other engine errors go to the status bar; these four codes are kept out of it.
    if (code != kErrNone && code != kErrCannotStop && code != kErrWaitingSmpte && code != kErrFilesMissing)
        m_host.StatusMessage(text);
}

std::string Transport::PositionText(int32_t clock)
{
    const MidiLibrary& lib = *m_engine.Lib();
    switch (m_settings.syncMode) {
        case 2: {
            const int32_t smpte = lib.GetValue(kValSmpteTime);
            // A value of -1 means no SMPTE time is known yet; a lost SMPTE error then shows the
            // stopped text instead of waiting.
            if (smpte != -1)
                return FormatSmpte(uint32_t(smpte));
            return m_engine.GetError() == kErrLostSmpte ? kStoppedText : kWaitingText;
        }
        case 3:
            // Once the external software has started the run, its time line
            // is SMPTE time.
            if (lib.GetValue(kValStartTick) < 0)
                return kWaitingText;
            // A negative clock during the count-in is clamped to 0, so the time shown starts at
            // the song's SMPTE offset.
            return FormatSmpte(MsToSmpte(m_song.smpteOffset,
                                         TickToMs(m_song.tempoMap, m_song.timebase, std::max(clock, 0))));
        default:
            return FormatClock(TickToMs(m_song.tempoMap, m_song.timebase, std::max(clock, 0)));
    }
}

bool Transport::StartPlayingAt(bool record, int32_t position)
{
    // Returns true at once if a run is already going; otherwise it reports whether StartPlaying
    // actually started one.
    if (m_playing)
        return true;
    m_host.GoToTime(std::max(position, 0), false);
    StartPlaying(record);
    return m_playing;
}

void Transport::ShowStarted()
{
    m_startedDisplay = true;
    ShowStatusTime(kZeroClockText);
}

void Transport::ShowStatusTime(const std::string& text)
{
    // Repeats of the same text are not sent to the host again.
    if (text == m_statusTime)
        return;
    m_statusTime = text;
    m_host.StatusTime(text);
}

// --- changes while playing -----------------------------------------------------------

void Transport::MuteSoloChanged()
{
    const MidiLibrary* lib = m_engine.Lib();
    if (!m_playing || lib == nullptr)
        return;
    for (int i = 0; i < m_song.trackCount; ++i) {
        const Track& t = m_song.tracks[i];
        // Pushes each loaded track's mute state to the running engine: all classes filtered when
        // muted, and none otherwise.
        if (t.HasStream() && t.fileNumber >= 0)
            lib->TrackCommand(kTrackCmdFilter, t.fileNumber, t.muteFlags != 0 ? kFilterAll : 0);
    }
}

void Transport::RefreshPlaying(const std::vector<int32_t>& droppedFileNumbers)
{
    const MidiLibrary* lib = m_engine.Lib();
    if (!m_playing || lib == nullptr)
        return;
    // Dropped tracks are silenced first and then swapped for the empty stream, so their file
    // numbers stay valid but play nothing.
    for (int32_t fileNumber : droppedFileNumbers) {
        lib->TrackCommand(kTrackCmdFilter, fileNumber, kFilterAll);
        lib->ReplaceTrack(kEmptyTrack, sizeof kEmptyTrack, fileNumber);
    }
    for (int i = 0; i < m_song.trackCount; ++i) {
        Track& t = m_song.tracks[i];
        // Only changed tracks and tracks without a file number are repacked; a non-zero Pack
        // result or an empty stream skips the track, and a zero handle keeps the old one in
        // reserved1.
        if (!t.changed && t.fileNumber >= 0)
            continue;
        if (Pack(m_song, i, false) != 0 || !t.HasStream())
            continue;
        if (const uint32_t handle = lib->ReplaceTrack(t.stream.data(), uint32_t(t.streamSize), t.fileNumber))
            t.reserved1 = int32_t(handle);
    }
}

}  // namespace kv
