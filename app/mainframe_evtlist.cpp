// The event list in the main window: its kind, the event dialogs and their
// edits shared by every event window, the selection clipboard, sounding the
// event moved to, and the list's properties.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "app/commandactions.h"
#include "app/mainframe.h"
#include "document/viewtypes.h"
#include "eventdialogs/eventeditor.h"
#include "eventdialogs/ui/eventdialogs.h"
#include "libraries/patchlibrary.h"
#include "platform/qt/qtclipboard.h"
#include "platform/qt/qtmessages.h"
#include "platform/settingsstore.h"
#include "song/channelset.h"
#include "transport/programtransport.h"
#include "views/evtlist.h"
#include "views/evtlistprops.h"
#include "views/soundevent.h"
#include "views/ui/evtlistdialogs.h"
#include "views/ui/evtlistview.h"
#include "windows/commandtable.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"

namespace kv {

namespace {

// The event list's context menu, in its order.
constexpr int32_t kContextCommands[] = {kCmdEventEdit, kCmdEventInsert,        kCmdEditDelete,   kCmdEditCut,
                                        kCmdEditCopy,  kCmdEditPaste,          kCmdSelectTracks, kCmdMute,
                                        kCmdSolo,      kCmdEventListProperties};

// The song's selected tracks with the next-track row; track 0 when none.
std::vector<int> SelectedRows(const Song& song)
{
    std::vector<int> tracks;
    // The bound reaches trackCount, one past the last used track, so the empty next-track row can
    // be selected too, and kMaxTracks caps it so the loop stays inside the tracks array. With
    // trackCount 3, tracks 0 to 3 are checked.
    for (int t = 0; t < std::min(song.trackCount + 1, kMaxTracks); ++t)
        if (song.tracks[t].trackSelected)
            tracks.push_back(t);
    // A new list needs at least one track, so with nothing selected it opens on track 0.
    if (tracks.empty())
        tracks.push_back(0);
    return tracks;
}

// The engine counts the events it sent from -1 (none yet): the index of
// the last one sent, plus one, is how many went out. Below 0 stays none.
int32_t PlayedCount(int32_t engineIndex)
{
    // For example, engine index 4 gives 5 events sent, while -1 or any lower value gives -1 rather
    // than 0.
    return engineIndex < 0 ? -1 : engineIndex + 1;
}

}  // namespace

void CMainFrame::TrackEventPlayed(int track, int32_t engineIndex)
{
    // Only the event lists follow the playing event; without one the
    // document is not asked to work out an index on every refresh.
    if (!m_windows || m_windows->Registry().Count(kEvtList) == 0)
        return;
    // The document is given a count, not the engine's raw index, which is why PlayedCount runs
    // first.
    m_doc.EventPlayed(track, PlayedCount(engineIndex));
}

void CMainFrame::RegisterEventList()
{
    // The dialogs and editor are made once and shared: every list built by the kind's factory
    // below is handed the same *m_eventEditor.
    m_eventDialogs = std::make_unique<QtEventDialogs>(this, m_messages);
    m_eventEditor = std::make_unique<EventEditor>(m_doc.song(), m_messages);
    m_eventEditor->SetDialogs(m_eventDialogs.get());
    // Wave support gets a null wave set when there is no transport.
    m_eventEditor->SetWaveSupport(m_clipboard.get(), m_transport ? &m_transport->Waves() : nullptr);
    m_eventEditor->SetPatchBase(m_settings.patchBse);
    // The bank is looked up from the track's port at each call, so a later port change is seen.
    m_eventEditor->SetDefaultBank([this](int track, int channel) {
        const Track& t = m_doc.song().tracks[track];
        return DefaultBankFor(m_doc.song(), t.port, channel);
    });
    EventEditor::PatchNames names;
    // The patch library is loaded on first use, so an event list that never shows patch names does
    // not load it.
    names.library = [this] {
        if (!m_patches)
            LoadAssignments();
        return m_patches.get();
    };
    names.sortByName = [this] { return m_settings.sortPatch; };
    // Settings are saved only when the sort order actually changed.
    names.closed = [this](bool sortByName, bool setAssigned) {
        if (sortByName != m_settings.sortPatch) {
            m_settings.sortPatch = sortByName;
            SaveSettings();
        }
        // Another set assigned: every patch name on screen may read differently.
        if (setAssigned)
            m_doc.Notify(kNotifySongReplaced, -1, 0);
    };
    m_eventEditor->SetPatchNames(std::move(names));
    m_windows->RegisterKind(kEvtList, [this](CMidiDoc& doc) {
        // The shared properties are read from the store once, when the first event list is made,
        // and not on every later one.
        if (!m_evtListPropertiesRead) {
            SharedEvtListProperties().Read(m_store, kProgramAppKey);
            m_evtListPropertiesRead = true;
        }
        TrackSet set;
        const SongWindow* active = m_windows->ActiveWindow();
        // An event list opens on the active window's tracks unless that window is the track list
        // or has none; then the song's selected rows are used. If the active window is itself an
        // event list, its current track is kept rather than its first.
        if (active && active->ViewType() != kTrkList && !active->Tracks().empty()) {
            set.tracks = active->Tracks();
            set.current = active->Tracks().front();
            if (active->ViewType() == kEvtList)
                set.current = static_cast<const CEvtList*>(active)->CurrentTrack();
        } else {
            set.tracks = SelectedRows(doc.song());
            set.current = doc.song().currentTrack;
        }
        // Only the first event list made while none is open follows the song; lists opened beside
        // it are fixed to their tracks.
        const bool follow = m_windows->Registry().Count(kEvtList) == 0;
        // The patch base is set again here, since the setting may have changed after registration.
        m_eventEditor->SetPatchBase(m_settings.patchBse);
        MadeWindow made;
        auto list = std::make_unique<CEvtList>(doc, m_messages, *m_eventEditor, set, follow);
        // The view is built on *list before the list is moved into made.view; moving the
        // unique_ptr leaves the list object where it is, so the view's reference stays valid.
        auto* view = new EvtListView(*list, EventListServices(*list));
        view->resize(view->sizeHint());
        made.view = std::move(list);
        made.content = view;
        return made;
    });
}

void CMainFrame::SoundEvent(int track, const Event& e)
{
    if (!m_transport)
        return;
    // The sounder and its single-shot timer are made on the first sound. The sounder asks for a
    // note end after ms milliseconds by starting the timer, whose timeout calls EndNote.
    if (!m_sounder) {
        m_soundTimer = new QTimer(this);
        m_soundTimer->setSingleShot(true);
        connect(m_soundTimer, &QTimer::timeout, this, [this] { m_sounder->EndNote(); });
        m_sounder =
            std::make_unique<EventSounder>(m_transport->Engine(), m_doc.channelSets(), [this](int ms) {
                m_soundTimer->start(ms);
                return true;
            });
    }
    // The event sounds on the port of the track it belongs to.
    m_sounder->Sound(e, m_doc.song().tracks[track].port);
}

EvtListServices CMainFrame::EventListServices(CEvtList& list)
{
    EvtListServices s;
    // Play/Stop goes through the command's action, so it takes the same path as the menu item.
    s.playStop = [this] {
        if (QAction* action = m_commands->Action(kCmdPlayStop))
            action->trigger();
    };
    s.soundOn = [this] { return m_settings.soundIt; };
    s.soundEvent = [this](int track, const Event& e) { SoundEvent(track, e); };
    s.playing = [this] { return m_doc.IsPlaying(); };
    s.lastPlayed = [this](int track) {
        // The engine's last-sent index is read from the track's reserved2[1] and turned into a
        // count the same way TrackEventPlayed does.
        const int32_t engineIndex = m_doc.song().tracks[track].reserved2[1];
        return m_doc.PlayedIndex(track, PlayedCount(engineIndex));
    };
    s.songPosition = [this] { return m_doc.NowTime(); };
    s.showCurrentTrack = [this, &list](int track) {
        // The track selector is moved only for the active list, and only when the track has an
        // entry in it.
        if (m_windows->ActiveWindow() == &list && m_selectTrack && track < m_selectTrack->count())
            m_selectTrack->setCurrentIndex(track);
    };
    s.clipboard = [this]() -> Clipboard* { return m_clipboard.get(); };
    s.askPaste = [this](PasteForm& form) {
        PasteSelectionDialog dialog(form, this);
        return dialog.exec() == QDialog::Accepted;
    };
    s.selectTracks = [this](SelectTracksForm& form) {
        SelectTracksDialog dialog(form, this);
        return dialog.exec() == QDialog::Accepted;
    };
    s.editProperties = [this] {
        // The dialog edits a copy; the shared properties change only on OK, after which the copy
        // is written to the store and every event list frame is repainted.
        EvtListProperties copy = SharedEvtListProperties();
        EvtListPropertiesDialog dialog(copy, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        SharedEvtListProperties() = copy;
        copy.Write(m_store, kProgramAppKey);
        // Every event list shows the new columns and colours.
        for (CFrame* frame : m_windows->Frames())
            if (frame->View().ViewType() == kEvtList)
                frame->widget()->update();
        return true;
    };
    s.names = [this] {
        EvtRowNames names;
        names.patchText = [this](int port, int channel, int program, int bank) {
            // Without a library the number is shown with the patch base added: program 0 with base
            // 1 reads "Patch #1".
            if (!m_patches)
                return "Patch #" + std::to_string(program + m_settings.patchBse);
            return m_patches->PatchName(port, channel, program, bank, false, m_settings.patchBse);
        };
        names.keyName = [this](int port, int channel, int program, int bank, int key) {
            if (!m_patches)
                return std::string();
            const std::string numbered = m_patches->KeyName(port, channel, program, bank, key, true);
            // Everything up to the first colon is dropped. With no colon, find gives npos, npos +
            // 1 wraps to 0, and the whole name is kept.
            return numbered.substr(numbered.find(':') + 1);
        };
        names.waveName = [this](int wave) {
            const WaveTable& waves = m_doc.song().waves;
            // A wave number out of range gives an empty name.
            return wave >= 0 && wave < waves.Count() ? waves.waves[size_t(wave)].name : std::string();
        };
        return names;
    };
    s.fillContextMenu = [this](QMenu& menu) {
        for (int32_t id : kContextCommands)
            if (QAction* action = m_commands->Action(id))
                menu.addAction(action);
        // Command states are refreshed after the actions are added, so the menu shows them enabled
        // or disabled as they are now.
        RefreshCommands();
    };
    return s;
}

bool CMainFrame::TrackSelectorToEventList(int track)
{
    SongWindow* active = m_windows ? m_windows->ActiveWindow() : nullptr;
    if (active == nullptr || active->ViewType() != kEvtList)
        return false;
    auto* list = static_cast<CEvtList*>(active);
    // A list that follows the song returns false and is not reset here.
    if (list->Follows())
        return false;
    list->Reset(track);
    return true;
}

}  // namespace kv
