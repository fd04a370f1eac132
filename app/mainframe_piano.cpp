// The piano roll in the main window: its kind, its context menus, Sound
// Event, its properties, and the zoom and colours every piano roll shares.
#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "app/commandactions.h"
#include "app/mainframe.h"
#include "document/viewtypes.h"
#include "editors/piano.h"
#include "editors/pianoproperties.h"
#include "editors/pianosettings.h"
#include "editors/ui/pianopropertiesdialog.h"
#include "editors/ui/pianowidget.h"
#include "eventdialogs/groupforms.h"
#include "eventdialogs/ui/eventdialogs.h"
#include "platform/qt/qtclipboard.h"
#include "platform/settingsstore.h"
#include "views/selecttracks.h"
#include "views/ui/evtlistdialogs.h"
#include "windows/commandtable.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"

namespace kv {

namespace {

// With events selected: the event commands, Edit the default.
constexpr int32_t kSelectionMenu[] = {kCmdEventEdit, kCmdEventInsert, kCmdEditDelete, kCmdEditCut,
                                      kCmdEditCopy};
// Without: pasting, the tools, snapping and lengths in submenus, the track.
constexpr int32_t kEmptyMenuHead[] = {kCmdEditPaste, kCmdEditPasteHere, 0, kCmdToolSelect,
                                      kCmdToolDraw,  kCmdToolErase,     0, kCmdSnap};
// A 0 in these lists becomes a separator through the add helper in fillEmptyMenu; kSelectionMenu
// holds no 0 and is added without that helper.
constexpr int32_t kEmptyMenuTail[] = {kCmdSelectTracks, kCmdMute, kCmdSolo, 0, kCmdPianoRollProperties};

// The settings text is handed to ParseColor with 0x0000FF as the default colour.
uint32_t PlayLineColor(const std::string& text)
{
    return ParseColor(text, 0x0000FF);
}

}  // namespace

// The factory below runs once for each new piano roll window. It builds the CPiano core, gives it
// its services, wraps it in a PianoRollWidget, and returns both in the MadeWindow.
void CMainFrame::RegisterPianoRoll()
{
    m_windows->RegisterKind(kPiano, [this](CMidiDoc& doc) {
        // The shared values are read by the first piano roll; the window's
        // own flags by each.
        if (!m_pianoShared)
            m_pianoShared = std::make_unique<PianoShared>(ReadPianoShared(m_store, kProgramAppKey));
        // The flags are read from the store for every new window. That store is written when a
        // roll closes and when its properties are accepted, so a new roll starts from the last
        // flags saved.
        const PianoWindowFlags flags = ReadPianoFlags(m_store, kProgramAppKey);
        MadeWindow made;
        auto piano = std::make_unique<CPiano>(doc, *m_pianoShared, flags);
        // The first track shown comes from the active window's first track when that is above 0,
        // otherwise from the song's current track when that is above 0. If neither is, ShowTrack
        // is not called.
        const SongWindow* active = m_windows->ActiveWindow();
        if (active && !active->Tracks().empty() && active->Tracks().front() > 0)
            piano->ShowTrack(active->Tracks().front());
        else if (doc.song().currentTrack > 0)
            piano->ShowTrack(doc.song().currentTrack);
        piano->SetEventEditor(m_eventEditor.get());
        // This raw pointer is kept for editProperties. Moving the unique_ptr into made.view moves
        // only the owner, so the address stays the same.
        CPiano* core = piano.get();

        PianoServices s;
        // Running a command triggers its QAction, so the roll goes through the same path as the
        // menus. An id with no action does nothing.
        s.runCommand = [this](int32_t id) {
            if (QAction* action = m_commands->Action(id))
                action->trigger();
        };
        s.soundEvent = [this](int track, const Event& e) { SoundEvent(track, e); };
        s.fillSelectionMenu = [this](QMenu& menu) {
            for (int32_t id : kSelectionMenu)
                if (QAction* action = m_commands->Action(id))
                    menu.addAction(action);
            menu.setDefaultAction(m_commands->Action(kCmdEventEdit));
            // Refreshing after the actions are added brings their enabled and checked states up to
            // date before the menu opens.
            RefreshCommands();
        };
        s.fillEmptyMenu = [this](QMenu& menu) {
            // An id of 0 adds a separator, and an id with no action is skipped, so a missing
            // command leaves no gap.
            const auto add = [this](QMenu& to, int32_t id) {
                if (id == 0)
                    to.addSeparator();
                else if (QAction* action = m_commands->Action(id))
                    to.addAction(action);
            };
            for (int32_t id : kEmptyMenuHead)
                add(menu, id);
            QMenu* snap = menu.addMenu(tr("Snap &To"));
            add(*snap, kCmdSnapAuto);
            snap->addSeparator();
            // This loop relies on kCmdSnapWhole to kCmdSnapSixtyFourth being consecutive ids; the
            // note lengths below rely on the same.
            for (int32_t id = kCmdSnapWhole; id <= kCmdSnapSixtyFourth; ++id)
                add(*snap, id);
            QMenu* length = menu.addMenu(tr("&Length"));
            add(*length, kCmdNoteDotted);
            add(*length, kCmdNoteTriplet);
            length->addSeparator();
            for (int32_t id = kCmdNoteWhole; id <= kCmdNoteSixtyFourth; ++id)
                add(*length, id);
            length->addSeparator();
            add(*length, kCmdNoteNatural);
            add(*length, kCmdNoteAccidental);
            menu.addSeparator();
            add(menu, kCmdSelectTracks);
            for (int32_t id : kEmptyMenuTail)
                add(menu, id);
            RefreshCommands();
        };
        s.editProperties = [this, core] { return PianoProperties(*core); };
        // A zoom change in any roll makes every piano roll sync its zoom, since the zoom is
        // shared.
        s.zoomChanged = [this] { RedrawPianoRolls(true); };
        // The clipboard is looked up at each call, so the roll sees m_clipboard as it is at that
        // moment.
        s.clipboard = [this]() -> Clipboard* { return m_clipboard.get(); };
        s.sectionOnClipboard = [this] { return m_clipboardHasSection; };
        // tracks, current and follow go in and come out; on Cancel they keep their values and the
        // call returns false. With follow set, the choice is also applied to the song.
        s.selectTracks = [this](std::vector<int>& tracks, int& current, bool& follow) {
            SelectTracksForm form(m_doc.song(), tracks, current, follow);
            SelectTracksDialog dialog(form, this);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            tracks = form.Tracks();
            current = form.Current();
            follow = form.Follow();
            if (follow)
                form.ApplyToSong(m_doc);
            return true;
        };
        s.askPaste = [this](PasteForm& form) {
            PasteSelectionDialog dialog(form, this);
            return dialog.exec() == QDialog::Accepted;
        };
        s.icon = [this](const char* name) { return m_commands->Icon(name); };
        // The colour is read once, when the window is made; a later change to prLine does not
        // reach a roll that is already open.
        s.playLineColor = PlayLineColor(m_settings.prLine);
        // Closing a roll writes its own flags together with the shared values, and the next roll
        // made reads them.
        s.closed = [this](const CPiano& closing) {
            WritePianoSettings(m_store, kProgramAppKey, closing.Flags(), closing.Shared());
        };
        auto* widget = new PianoRollWidget(*piano, std::move(s));
        widget->resize(widget->sizeHint());
        made.view = std::move(piano);
        made.content = widget;
        return made;
    });
}

// Returns false on Cancel and changes nothing. On OK it updates the shared values, this roll's
// flags, the sound setting and this roll's status line, then saves and redraws.
bool CMainFrame::PianoProperties(CPiano& piano)
{
    PianoPropertiesForm form(piano.Flags(), piano.Shared(), m_settings.soundIt, piano.StatusLineShown());
    PianoPropertiesDialog dialog(form, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *m_pianoShared = form.Shared(*m_pianoShared);
    // form.Flags is given the current flags, which it starts from.
    piano.SetFlags(form.Flags(piano.Flags()));
    // soundIt is a program setting, so the settings are saved only when it actually changed.
    if (form.soundNotes != m_settings.soundIt) {
        m_settings.soundIt = form.soundNotes;
        SaveSettings();
    }
    // The status line is changed only in the frame whose view is this piano roll.
    for (CFrame* frame : m_windows->Frames())
        if (&frame->View() == &piano)
            if (auto* widget = qobject_cast<PianoRollWidget*>(frame->widget()))
                widget->ShowStatusLine(form.statusLine);
    WritePianoSettings(m_store, kProgramAppKey, piano.Flags(), *m_pianoShared);
    // Every roll is redrawn, not only this one, because the shared values may have changed.
    RedrawPianoRolls(false);
    return true;
}

// With zoom set, each piano roll syncs its zoom; otherwise each is redrawn. Frames of other kinds,
// and frames whose widget is not a PianoRollWidget, are skipped.
void CMainFrame::RedrawPianoRolls(bool zoom)
{
    for (CFrame* frame : m_windows->Frames()) {
        if (frame->View().ViewType() != kPiano)
            continue;
        if (auto* widget = qobject_cast<PianoRollWidget*>(frame->widget())) {
            if (zoom)
                widget->SyncZoom();
            else
                widget->Redraw();
        }
    }
}

}  // namespace kv
