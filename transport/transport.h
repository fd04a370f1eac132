#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transport/enginebinding.h"
#include "transport/recordrun.h"
#include "transport/resettable.h"
#include "transport/transportcommands.h"
#include "transport/transporthost.h"

namespace kv {

class Messages;
struct Settings;
struct Song;

// The main window's transport: Play, Stop, Rewind, Fast Forward and the
// toggles, how a run is prepared and handed to the engine, the play position
// while playing, the end of a run, and mute, solo and edits reaching a song
// that plays. No window of its own: it reports through TransportHost.
//
// During a run a Track keeps the handle of the engine's copy of its data in
// reserved1 and the last event index shown in reserved2[1]; the engine names
// tracks by fileNumber, which the run's Pack makes 0..n-1 in table order.
class Transport : public EngineNotificationSink {
public:
    Transport(EngineBinding& engine, Song& song, Settings& settings, Messages& messages, TransportHost& host);

    // --- commands -------------------------------------------------------------
    // Runs a transport command; false for an id that is not the transport's
    // or a command that is disabled now.
    bool OnCommand(int32_t id);
    bool IsEnabled(int32_t id) const { return TransportEnabled(id, State()); }
    // The check mark of the toggles.
    bool IsChecked(int32_t id) const;
    TransportState State() const;

    void Play();
    // A run that records from the MIDI inputs; nothing while playing.
    void Record();
    void Stop();
    void PlayStop();  // Space
    void Rewind();
    void FastForward();

    bool IsPlaying() const { return m_playing; }
    bool IsRecording() const { return m_playing && m_recording; }
    // Whether the run shows its running time: it has started, and is not
    // waiting for an external clock.
    bool StartedDisplay() const { return m_startedDisplay; }
    // The reset strings of the configured ports, sent by Reset and at the
    // end of a run; unloaded after every configuration.
    ResetTable& Resets() { return m_resets; }
    // The ticks the last run counted in before its start: the count-in's
    // measures and the short lead every run has.
    int32_t CountInTicks() const { return m_countInTicks; }
    // The record result's check boxes as last used.
    bool MergeIntoTrack() const { return m_mergeIntoTrack; }
    bool DontTrim() const { return m_dontTrim; }
    int32_t LastStartPosition() const { return m_lastStart; }
    int32_t FastForwardScale() const { return m_fastForwardScale; }

    // --- while playing ----------------------------------------------------------
    // The program's idle processing. True when it wants to be called again at
    // once ("UpdateTimer" below 10 ms refreshes continuously).
    bool OnIdle();
    // Whether the idle processing is wanted now: playing with "UpdateTimer"
    // below 10 ms, where the engine sends no position ticks.
    bool RefreshesContinuously() const;
    // Clock position, track event marks, status bar time and engine errors.
    void RefreshPosition();
    // Hint kind 14 (mute or solo changed) while playing.
    void MuteSoloChanged();
    // The end of an undo step while playing (UndoHost::RefreshPlaying): the
    // changed tracks go to the engine again, deleted ones fall silent.
    void RefreshPlaying(const std::vector<int32_t>& droppedFileNumbers);

    // --- following another clock (SyncControl) -----------------------------------
    // A received Start or Continue: the running time shows from now on.
    void ShowStarted();
    // Set when a run is prepared to follow time code, until its start has
    // been scheduled.
    bool LockStartPending() const { return m_lockStartPending; }
    // Prepares and starts a run (recording when record) at the song tick
    // position, as Play or Record there would; false when it did not start.
    bool StartPlayingAt(bool record, int32_t position);
    // Moves the song position; the views follow.
    void GoToPosition(int32_t tick) { m_host.GoToTime(tick, false); }
    int32_t SongPosition() const { return m_host.SongPosition(); }
    void SetLockStartPending(bool pending) { m_lockStartPending = pending; }

    // --- EngineNotificationSink ---------------------------------------------
    void OnEngineNotification(const MidiLibMessage& message) override;
    void NotificationsTaken() override;

private:
    void StartPlaying(bool record);
    bool PrepareRun(bool record);
    void TakeInRecording();
    void PushRunSettings();
    void SetMetronome(bool record);
    bool StartRun(int32_t startAt, int32_t position);
    void SchedulePunch();
    void EndOfRun(int32_t position);
    void RewindFrom(int32_t position);
    void Failed();
    void SetPlaying(bool playing);
    void ShowStatusTime(const std::string& text);
    std::string PositionText(int32_t clockTicks);
    void ShowEngineError();

    EngineBinding& m_engine;
    ResetTable m_resets;
    Song& m_song;
    Settings& m_settings;
    Messages& m_messages;
    TransportHost& m_host;

    bool m_playing = false;
    bool m_rewindRequested = false;
    bool m_startedDisplay = false;
    bool m_lockStartPending = false;
    int32_t m_fastForwardScale = 1000;
    int32_t m_lastStart = 0;
    std::string m_statusTime;

    RecordRun m_record;
    bool m_recording = false;  // the run records
    int32_t m_countInTicks = 0;
    bool m_mergeIntoTrack = false;
    bool m_dontTrim = false;
};

// The status bar time at rest.
inline constexpr const char* kZeroClockText = "0:00:00.000";
inline constexpr const char* kWaitingText = "Waiting...";
inline constexpr const char* kStoppedText = "Stopped";

}  // namespace kv
