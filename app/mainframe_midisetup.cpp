// The main window's MIDI set-up: the MIDI Configure and MIDI Options sheets,
// Remote Control and its setup dialog. The sheets are skins over the
// transport's cores; this file runs them and applies what they chose.
#include <QDialog>

#include "app/mainframe.h"
#include "app/mainremote.h"
#include "libraries/patchlibrary.h"
#include "platform/settingsstore.h"
#include "platform/qt/qtmessages.h"
#include "settings/programfolder.h"
#include "song/mapbuild.h"
#include "song/notify.h"
#include "song/timetext.h"
#include "transport/inputremap.h"
#include "transport/midiconfigure.h"
#include "transport/midioptions.h"
#include "transport/programtransport.h"
#include "transport/recordoptions.h"
#include "transport/resetpage.h"
#include "transport/resets.h"
#include "transport/resettable.h"
#include "transport/ui/midiconfiguredialog.h"
#include "transport/ui/midioptionsdialog.h"
#include "transport/ui/remotesetupdialog.h"
#include "windows/commandtable.h"

namespace kv {

std::optional<CommandState> CMainFrame::QueryMidiSetup(int32_t id) const
{
    // The three set-up sheets need a transport whose engine is not busy.
    const bool free = m_transport && !m_transport->EngineBusy();
    switch (id) {
        case kCmdMidiConfigure:
        case kCmdMidiOptions:
        case kCmdRemoteSetup:
            return CommandState{free, false};
        case kCmdRemoteControl:
            // Remote Control needs a remote; its second field comes from m_settings.automate.
            return CommandState{m_remote != nullptr, m_settings.automate};
        default:
            return std::nullopt;
    }
}

void CMainFrame::RunMidiSetup(int32_t id)
{
    // A disabled command does nothing, and an id this method does not know falls back to a
    // default-constructed state.
    if (!QueryMidiSetup(id).value_or(CommandState{}).enabled)
        return;
    switch (id) {
        case kCmdMidiConfigure:
            MidiConfigure();
            break;
        case kCmdMidiOptions:
            MidiOptions();
            break;
        case kCmdRemoteControl:
            // The remote is given the engine's library only while the engine is connected,
            // otherwise null.
            m_remote->Remote().Toggle(m_transport->Engine().Connected() ? m_transport->Engine().Lib()
                                                                        : nullptr);
            SaveSettings();
            break;
        case kCmdRemoteSetup:
            RemoteSetup();
            break;
        default:
            break;
    }
    RefreshCommands();
}

std::vector<std::string> CMainFrame::OutputPortNames() const
{
    const EngineBinding& engine = m_transport->Engine();
    // With no library loaded there are no output names.
    return engine.Lib() ? ReadConfiguredDevices(*engine.Lib(), engine.OutputCount()).outputs
                        : std::vector<std::string>{};
}

void CMainFrame::Connected()
{
    // The input remap is applied again after each connection.
    m_recordOptions->ApplyRemap();
    if (m_remote)
        m_remote->Remote().SetUpEngine(m_transport->Engine().Lib());
}

void CMainFrame::MidiConfigure()
{
    EngineBinding& engine = m_transport->Engine();
    if (!engine.EnsureLoaded())
        return;
    const MidiLibrary& lib = *engine.Lib();
    // The connection is dropped while the sheet is open, and any pending error is read off so the
    // check after Cancel sees only what Reconfigure reports.
    engine.Connect(kConnectDrop);
    engine.GetError();
    // The current configuration is kept so Cancel can put it back.
    const std::string kept = engine.CurrentConfig();
    MidiConfigurePages pages(EngineDeviceNames(lib, 1), EngineDeviceNames(lib, 0),
                             ReadConfiguredDevices(lib, engine.OutputCount()));
    MidiConfigureDialog dialog(
        pages,
        [this](const MidiConfigurePages& chosen) { return m_transport->ConfigureDevices(chosen.Chosen()); },
        this);
    if (dialog.exec() == QDialog::Accepted) {
        engine.Connect(kConnectEnsure);
        engine.ApplyMidiSettings(true);
        // After new devices, the patch library gets the new output names and reloads its
        // assignments, and the song is redrawn.
        if (m_patches) {
            m_patches->SetPorts(OutputPortNames());
            m_patches->LoadAssignments();
        }
        m_doc.Notify(kNotifySongReplaced);
        SaveSettings();
    } else {
        // On Cancel the kept configuration is restored; devices in use are reported before
        // reconnecting.
        engine.Reconfigure(kept, false);
        std::string text;
        if (engine.GetError(&text) == kErrDevicesInUse)
            m_messages.ShowInfoText("%s", text);
        engine.Connect(kConnectEnsure);
    }
    RefreshCommands();
}

void CMainFrame::MidiOptions()
{
    EngineBinding& engine = m_transport->Engine();
    ResetTable& table = m_transport->Core().Resets();
    table.SetStore(&m_store);
    // The reset table is loaded on first use only.
    if (!table.Loaded())
        LoadResetTable(engine, table);
    MidiOptionsForm form = ReadMidiOptions(m_settings, m_doc.song().smpteOffset);
    ResetPageForm resets(table);
    MidiOptionsDialog dialog(form, resets, table, resets.PortLines(), m_messages, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    uint32_t offset = m_doc.song().smpteOffset;
    // The offset is changed on a copy, and the song is marked modified only when ApplyMidiOptions
    // reports a change.
    if (ApplyMidiOptions(form, m_settings, offset)) {
        m_doc.song().smpteOffset = offset;
        m_doc.SetModified();
    }
    // The reset table is saved only if its page was opened.
    if (dialog.ResetPageOpened()) {
        table.Save();
        m_store.Sync();
    }
    m_doc.Notify(kNotifySongReplaced);
    m_recordOptions->ApplyRemap();
    engine.ApplyMidiSettings(true);
    SaveSettings();
    RefreshCommands();
}

void CMainFrame::RemoteSetup()
{
    RemoteControl& remote = m_remote->Remote();
    EngineBinding& engine = m_transport->Engine();
    // If the engine cannot connect, the remote is set up with a null library.
    const MidiLibrary* lib = engine.Connect(kConnectEnsure) ? engine.Lib() : nullptr;
    // The messages arrive as they are sent while the dialog is open.
    remote.BeginSetup(lib);
    // While the dialog is open, all 16 channels map to themselves, so captured messages arrive
    // unchanged.
    ApplyInputRemap(lib,
                    InputRemap{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, m_settings.thruPort});
    // The dialog edits copies of the assignments and the wave setting; they are stored only on OK.
    RemoteAssignments assignments = remote.Assignments();
    bool soundWave = m_settings.soundWave;
    const TimeParams params = TimeParamsOf(m_doc.song(), m_settings.middleC);
    RemoteSetupDialog dialog(
        assignments, soundWave, m_settings.patchBse, [params](int key) { return NoteName(params, key, 0); },
        [&remote, lib](std::function<void(RemoteTrigger)> handler) {
            remote.SetCapture(lib, std::move(handler));
        },
        m_messages, this);
    if (dialog.exec() == QDialog::Accepted) {
        remote.Assignments() = assignments;
        m_settings.soundWave = soundWave;
        WriteRemoteAssignments(m_store, assignments);
        SaveSettings();
    }
    // This runs whether or not OK was pressed, and the record options' remap then replaces the
    // one-to-one remap set above.
    remote.SetUpEngine(lib);
    m_recordOptions->ApplyRemap();
}

}  // namespace kv
