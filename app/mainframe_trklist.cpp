// The track list in the main window: the song's main window, opened with the
// song and kept open while the program runs; closing the last one closes the
// song.
#include <QAction>
#include <QMenu>
#include <algorithm>

#include "app/commandactions.h"
#include "app/mainframe.h"
#include "clipboard/trackclip.h"
#include "document/viewtypes.h"
#include "libraries/patchlibrary.h"
#include "libraries/ui/selectpatchdialog.h"
#include "platform/qt/qtclipboard.h"
#include "platform/qt/qtmessages.h"
#include "platform/settingsstore.h"
#include "trackops/trackcommands.h"
#include "transport/programtransport.h"
#include "transport/sendprogram.h"
#include "views/trklist.h"
#include "views/trklistcolumns.h"
#include "views/ui/trklistview.h"
#include "windows/commandtable.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"
#include "windows/windowcommands.h"

namespace kv {

namespace {

// The "New Window" submenu of the track list's context menu, in its order.
constexpr int kNewWindowKinds[] = {kEvtList,    kPiano, kScore,      kSongView, kKeyboard,
                                   kStepRecord, kMixer, kController, kDrumView};
// The commands follow the New Window submenu, after a single separator.
constexpr int32_t kContextCommands[] = {kCmdEditCut,    kCmdEditCopy, kCmdEditPaste, kCmdEditClear,
                                        kCmdEditDelete, kCmdSolo,     kCmdMute};

}  // namespace

// Every track list shares one set of column widths. The first list made initialises them from its
// font's average character width, the store, and its column title widths.
void CMainFrame::RegisterTrackList()
{
    m_windows->RegisterKind(kTrkList, [this](CMidiDoc& doc) {
        MadeWindow made;
        auto list = std::make_unique<CTrkList>(doc, m_messages, m_settings.patchBse);
        auto* view = new TrkListView(*list, TrackListServices());
        if (!SharedTrkListWidths().Initialised())
            SharedTrkListWidths().Initialise(view->fontMetrics().averageCharWidth(), m_store, kProgramAppKey,
                                             [view](int column) { return view->TitleWidth(column); });
        view->resize(view->sizeHint());
        made.view = std::move(list);
        made.content = view;
        // The window registry asks this hook before the list may close.
        made.mayClose = [this] { return MayCloseTrackList(); };
        return made;
    });
}

TrkListServices CMainFrame::TrackListServices()
{
    TrkListServices s;
    // Without a patch library the name is just the number. For example, program 0 with a base of 1
    // gives "Patch #1".
    s.patchText = [this](int port, int channel, int program, int bank) {
        if (!m_patches)
            return "Patch #" + std::to_string(program + m_settings.patchBse);
        return m_patches->PatchName(port, channel, program, bank, false, m_settings.patchBse);
    };
    s.patchSetOf = [this](int port, int channel) {
        return m_patches ? m_patches->AssignedSet(port, channel) : -1;
    };
    // At least one port is reported, even with no transport or an engine with no outputs.
    s.outputPortCount = [this] {
        return m_transport ? std::max<int>(m_transport->Engine().OutputCount(), 1) : 1;
    };
    s.sendPatch = [this](int port, int channel, int program, int bank) {
        if (m_transport)
            SendProgram(m_transport->Engine(), m_doc.channelSets(), port, channel, program, bank);
    };
    // program and bank are changed only when a patch is chosen, and the call returns whether one
    // was.
    s.selectPatch = [this](int port, int channel, int& program, int& bank) {
        if (!m_patches)
            LoadAssignments();
        SelectPatchArgs args;
        args.port = port;
        args.channel = channel;
        args.program = program;
        args.bank = bank;
        args.patchBase = m_settings.patchBse;
        args.sortByName = m_settings.sortPatch;
        // Each patch the user picks sounds at once on the track's port and channel.
        args.sound = [this, port, channel](int p, int b) {
            if (m_transport)
                SendProgram(m_transport->Engine(), m_doc.channelSets(), port, channel, p, b);
        };
        const bool chosen = SelectPatch(this, *m_patches, args);
        // A change of sort order is saved even when the dialog is cancelled.
        if (args.sortByName != m_settings.sortPatch) {
            m_settings.sortPatch = args.sortByName;
            SaveSettings();
        }
        // Another set assigned: every patch name on screen may read differently.
        if (args.assignmentChanged)
            m_doc.Notify(kNotifySongReplaced, -1, 0);
        if (chosen) {
            program = args.program;
            bank = args.bank;
        }
        return chosen;
    };
    // Returns false when there is no clipboard or the copy fails.
    s.copyTracks = [this] {
        return m_clipboard && CopyTracks(m_doc, SelectedTracks(m_doc.song()), *m_clipboard);
    };
    s.pasteTracks = [this] {
        if (m_clipboard)
            PasteTracks(m_doc, *m_clipboard);
    };
    s.runCommand = [this](int32_t id) {
        if (QAction* action = m_commands->Action(id))
            action->trigger();
    };
    // The event list opens only if the registry allows another one.
    s.openEventList = [this] {
        if (m_windows->CanCreate(kEvtList))
            m_windows->Open(kEvtList);
    };
    s.fillContextMenu = [this](QMenu& menu) {
        QMenu* windows = menu.addMenu(tr("New Window"));
        for (int kind : kNewWindowKinds)
            if (QAction* action = m_commands->Action(CommandOfViewType(kind)))
                windows->addAction(action);
        menu.addSeparator();
        for (int32_t id : kContextCommands)
            if (QAction* action = m_commands->Action(id))
                menu.addAction(action);
        RefreshCommands();
    };
    return s;
}

// Any track list but the last may close.
bool CMainFrame::MayCloseTrackList()
{
    if (m_windows->Registry().Count(kTrkList) > 1)
        return true;
    // The last track list is the song's window: closing it closes the song,
    // and the list stays to show the new, empty one.
    FileNew();
    // Refusing keeps this window open, so it shows the empty song that FileNew made.
    return false;
}

// Opens a track list only when none is open.
void CMainFrame::EnsureTrackList()
{
    if (m_windows->Registry().Count(kTrkList) == 0)
        m_windows->Open(kTrkList);
}

// Gives every open track list the current patch base and repaints it, so the patch numbers shown
// follow the setting.
void CMainFrame::ApplyPatchBase()
{
    for (CFrame* frame : m_windows->Frames())
        if (frame->View().ViewType() == kTrkList) {
            static_cast<CTrkList&>(frame->View()).SetPatchBase(m_settings.patchBse);
            frame->widget()->update();
        }
}

}  // namespace kv
