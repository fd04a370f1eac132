#pragma once

// What the main window calls to bind the MIDI engine and run the transport.
// One object, owned by the program for its whole life, created before the
// settings are read. The wiring in CMainFrame (or the program object):
//
//   start-up, before ReadSettings:
//     m_transport = std::make_unique<ProgramTransport>(messages, settings, doc.song(), host);
//     m_transport->SetWake([this] {   // engine threads: only queue
//         QMetaObject::invokeMethod(this, [this] { m_transport->OnWake(); }, Qt::QueuedConnection);
//     });
//     if (!ReadSettings(store, settings, true, folder, &m_transport->Setup()))
//         { m_transport->Shutdown(); return false; }   // 202/297 shown: the program ends
//   after the main window is shown:   m_transport->ConnectAtStartUp();
//   application activated:            m_transport->OnActivate();
//   each transport menu item/button:  m_transport->OnCommand(id)   (ids: transport/transportcommands.h)
//   updating the actions:             IsEnabled(id), IsChecked(id); texts and keys from TransportCommands()
//   the idle processing: OnWake already refreshes the position once per
//   wake-up; while RefreshesContinuously() (UpdateTimer below 10 ms), from
//   PlayingChanged(true) on, a timer calls
//                                     if (!m_transport->OnIdle()) timer.stop();
//   hint kind 14 while playing:       m_transport->MuteSoloChanged();
//   the document's UndoHost:          IsPlaying() -> m_transport->IsPlaying();
//                                     RefreshPlaying(song, dropped) -> m_transport->RefreshPlaying(dropped);
//   a window that takes engine notifications (record, sync, meters,
//   keyboard):                        Notifications().Subscribe(window, {ML_...}),
//                                     kept in a NotificationSubscription
//   exit, after WriteSettings:        m_transport->Shutdown();
//
// TransportHost (transport/transporthost.h) is the window's side, e.g.:
//   SongPosition()          -> doc.NowTime()
//   GoToTime(tick, select)  -> doc.SetNowTime(tick); doc.GoToTime(select, tick)   (hint 8)
//   PlayPosition(v)         -> doc.PlayState(v)                                  (hint 6)
//   TrackEventMark(t, i)    -> doc.EventPlayed(t, i + 1) while an event list is open (hint 13)
//   StatusTime(text)        -> status bar pane 32871, StatusMessage -> message pane
//   TempoBox(bpm)           -> the Play Controls Toolbar's tempo field
//   PlayingChanged(p)       -> doc.SetPlaying(p); refresh the actions
//   FocusPositionField()    -> focus the position field, select its text
//   StepRecording()         -> false until step recording exists
//   RecordResult(form)      -> the Record dialog (transport/ui/recordresultdialog.h)
//                              on form; its OK checks CheckRecordResult
//   PostCommand(id)         -> a queued OnCommand(id) (Retry records again)

#include <functional>
#include <memory>
#include <vector>

#include "settings/settings.h"
#include "transport/enginebinding.h"
#include "transport/midiconfigure.h"
#include "transport/notificationdispatcher.h"
#include "transport/synccontrol.h"
#include "transport/syncprotocol.h"
#include "transport/syncserverlink.h"
#include "transport/transport.h"
#include "transport/waveevents.h"
#include "transport/waveplayer.h"

namespace kv {

class ProgramTransport {
public:
    ProgramTransport(Messages& messages, Settings& settings, Song& song, TransportHost& host)
        : m_engine(messages, settings),
          m_transport(m_engine, song, settings, messages, host),
          m_sync(m_engine, m_transport, song, settings, messages),
          m_protocol(m_engine, m_transport, m_sync, song, settings, messages),
          m_link(m_protocol),
          m_settings(settings),
          m_waves(song, settings.waveCutOff,
                  [&host](int, const std::string& text) { host.StatusMessage(text); }),
          m_waveEvents(m_engine, song, m_transport, m_waves)
    {
        m_protocol.SetLink(&m_link);
        m_engine.SetSink(&m_notifications);
        // The transport also refreshes the position after every wake-up
        // (NotificationsTaken), whatever the wake-up brought.
        m_notifications.Subscribe(
            m_transport, {ML_STOPPED, ML_CLOCK, ML_TEMPO, ML_RECORD_BUFFER, ML_RECORD_FULL, ML_RECORD_ENDED});
        m_notifications.Subscribe(m_sync, {ML_SYSTEM_MESSAGE, ML_SMPTE_LOCKED});
        m_notifications.Subscribe(m_waveEvents, {ML_META_REACHED, ML_STOPPED});
    }
    ~ProgramTransport() { Shutdown(); }
    ProgramTransport(const ProgramTransport&) = delete;
    ProgramTransport& operator=(const ProgramTransport&) = delete;

    // Called on engine threads; must only queue a call of OnWake on the main
    // thread. Set before ReadSettings.
    void SetWake(std::function<void()> wake)
    {
        m_waves.SetWake(wake);
        m_engine.SetWake(std::move(wake));
    }
    // Handed to ReadSettings and WriteSettings.
    EngineSetup& Setup() { return m_engine; }

    void ConnectAtStartUp() { m_engine.Connect(kConnectRenew); }
    void OnActivate() { m_engine.Connect(kConnectEnsure); }
    // The engine's notifications, then the wave outputs' reports.
    void OnWake()
    {
        m_engine.OnWake();
        m_waves.Poll();
    }
    bool OnIdle() { return m_transport.OnIdle(); }
    bool RefreshesContinuously() const { return m_transport.RefreshesContinuously(); }
    void Shutdown()
    {
        m_waves.StopAllWaves();
        m_engine.Shutdown();
    }

    // The transport's commands and the clock sources. Following external
    // software with automatic start, Play, Record and Space ask it to start
    // the run, and Stop and Space while playing ask it to stop.
    bool OnCommand(int32_t id)
    {
        if (FindSyncCommand(id))
            return m_sync.OnCommand(id);
        if (m_settings.syncMode == 3 && m_transport.IsEnabled(id)) {
            const bool start = id == kCmdPlay || id == kCmdRecord || id == kCmdPlayStop;
            if (!m_transport.IsPlaying() && m_settings.autoStart && start)
                return m_protocol.StartFromProgram(id == kCmdRecord);
            if (m_transport.IsPlaying() && (id == kCmdStop || id == kCmdPlayStop) &&
                m_protocol.StopFromProgram())
                return true;
        }
        return m_transport.OnCommand(id);
    }
    bool IsEnabled(int32_t id) const
    {
        return FindSyncCommand(id) ? m_sync.IsEnabled(id) : m_transport.IsEnabled(id);
    }
    bool IsChecked(int32_t id) const
    {
        return FindSyncCommand(id) ? m_sync.IsChecked(id) : m_transport.IsChecked(id);
    }
    bool IsPlaying() const { return m_transport.IsPlaying(); }
    bool EngineBusy() const { return m_engine.EngineBusy(); }

    void MuteSoloChanged() { m_transport.MuteSoloChanged(); }
    void RefreshPlaying(const std::vector<int32_t>& droppedFileNumbers)
    {
        m_transport.RefreshPlaying(droppedFileNumbers);
    }
    // Makes the named output device the only output port (the start-up
    // offer of the built-in synthesiser, tests).
    bool ChooseOutput(const std::string& deviceName)
    {
        const bool chosen = m_engine.ChooseOutput(deviceName);
        m_transport.Resets().Unload();
        return chosen;
    }
    // The devices become the engine's configuration (the MIDI Configure
    // sheet's OK); the reset strings are loaded again for the new ports.
    bool ConfigureDevices(const ConfiguredDevices& devices)
    {
        const bool configured = m_engine.Reconfigure(BuildConfigString(devices));
        m_transport.Resets().Unload();
        return configured;
    }

    // Where every receiver of the engine's notifications subscribes; the
    // transport is one of them.
    NotificationDispatcher& Notifications() { return m_notifications; }
    EngineBinding& Engine() { return m_engine; }
    Transport& Core() { return m_transport; }
    // The waves of the song as they play; SetDevice chooses the output.
    WavePlayer& Waves() { return m_waves; }
    SyncControl& Sync() { return m_sync; }
    SyncProtocol& Protocol() { return m_protocol; }
    // The socket other programs reach the program on (SyncSocketPath());
    // its descriptors are watched and Poll runs when one is readable.
    bool ListenForPartners(const std::string& path) { return m_link.Listen(path); }
    SyncServer& PartnerServer() { return m_link.Server(); }

private:
    // Outlives the binding that hands it notifications.
    NotificationDispatcher m_notifications;
    EngineBinding m_engine;
    Transport m_transport;
    SyncControl m_sync;
    SyncProtocol m_protocol;
    ServerSyncLink m_link;
    Settings& m_settings;
    WavePlayer m_waves;
    WaveEvents m_waveEvents;
};

}  // namespace kv
