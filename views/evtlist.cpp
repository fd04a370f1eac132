/*
 * Shows the events of a set of tracks as one list of rows in time order, read through a merged
 * index that row queries bring up to date (RowCount calls EnsureIndex). A row's index entry yields
 * its position in the set and the event's index in that track, and selection changes go through
 * SetOne, ToggleOne or ClearAll on the song. Caret, anchor, add mode and the drag range drive
 * keyboard and mouse selection, while document hints mark the index dirty, reset the view or move
 * the caret. Commands act on the whole set, mostly through the EventEditor, and the optional host
 * is asked for drawing, sound and dialogs.
 */
#include "views/evtlist.h"

#include <algorithm>

#include "clipboard/copysection.h"
#include "clipboard/pastesection.h"
#include "document/mididoc.h"
#include "document/viewtypes.h"
#include "eventdialogs/eventeditor.h"
#include "eventdialogs/groupforms.h"
#include "platform/messages.h"
#include "song/mapbuild.h"
#include "song/selection.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "trackops/trackcommands.h"
#include "views/evtlistprops.h"
#include "views/selecttracks.h"
#include "windows/commandtable.h"

namespace kv {
namespace {

// Each kind is subscribed by the constructor; OnHint handles most by name, passes 13 to
// PlayingEvent, and answers the rest with a redraw.
constexpr int kHints[] = {kNotifySongReplaced,
                          kNotifyCurrentTrack,
                          kNotifyTrackChanged,
                          kNotifyEventsChanged,
                          kNotifyEventDeleted,
                          kNotifyEventInserted,
                          kNotifyShowEvent,
                          kNotifyGoToTime,
                          kNotifySelectionChanged,
                          10,
                          13,
                          15,
                          19};

// The song's selected tracks with the next-track row, track 0 when none:
// the set of a window that follows the current track.
std::vector<int> SongSelection(const Song& song)
{
    std::vector<int> tracks;
    // One row past trackCount is scanned, capped at kMaxTracks: with trackCount 17, tracks 0 to 17
    // are checked.
    const int rows = std::min(song.trackCount + 1, kMaxTracks);
    for (int t = 0; t < rows; ++t)
        if (song.tracks[t].trackSelected)
            tracks.push_back(t);
    // An empty selection still leaves the window one track, 0.
    if (tracks.empty())
        tracks.push_back(0);
    return tracks;
}

}  // namespace

// Subscribes, then makes sure the set is not empty (track 0 when it is) before
// Set().CurrentTrack() and Reset read it.
CEvtList::CEvtList(CMidiDoc& doc, Messages& messages, EventEditor& editor, const TrackSet& set, bool follow)
    : SongWindow(doc, kEvtList), m_messages(messages), m_editor(editor), m_follow(follow)
{
    for (int kind : kHints)
        Subscribe(kind);
    SetTracks(set.tracks.empty() ? std::vector<int>{0} : set.tracks);
    m_current = Set().CurrentTrack();
    Reset(m_current);
}

// --- the set and its rows ------------------------------------------------------

int CEvtList::PositionOf(int track) const
{
    const std::vector<int>& tracks = Tracks();
    // A linear search; -1 means the track is not in the set, which callers use as their membership
    // test.
    const auto it = std::find(tracks.begin(), tracks.end(), track);
    return it == tracks.end() ? -1 : int(it - tracks.begin());
}

void CEvtList::EnsureIndex()
{
    Song& song = Document().song();
    // A track whose events are not built gets LockNotes, and an Unlock when that succeeds, before
    // the index reads its events.
    for (int t : Tracks())
        if (!song.tracks[t].eventsBuilt && LockNotes(song, t, false))
            Unlock(song, t, false);
    m_index.Ensure(song, Tracks());
}

int32_t CEvtList::RowCount()
{
    // Row queries go through here, which is how SelectRows and RowTrack get a current index before
    // At.
    EnsureIndex();
    return m_index.Size();
}

void CEvtList::SetRowsShown(int32_t rows)
{
    // At least one row, so paging always moves; the top row is then re-clamped to the new window
    // size.
    m_rowsShown = std::max(rows, 1);
    ScrollTo(FirstRow());
}

int32_t CEvtList::LastFirstRow()
{
    // The last top row that still fills the window: 100 rows with 20 shown gives 80; fewer rows
    // than shown gives 0.
    return std::max(RowCount() - m_rowsShown, 0);
}

void CEvtList::ScrollTo(int32_t row)
{
    SetTopRow(std::clamp(row, 0, LastFirstRow()));
}

int32_t CEvtList::RowAtY(int y, int lineHeight) const
{
    if (y < 0 || lineHeight <= 0)
        return -1;
    // No upper bound: y 45 with 15-pixel lines and first row 10 gives row 13 even past the last
    // row, so callers check against RowCount.
    return FirstRow() + y / lineHeight;
}

int CEvtList::RowTrack(int32_t row)
{
    if (row < 0 || row >= RowCount())
        return -1;
    // The entry's set position maps back to a track number through Tracks().
    return Tracks()[size_t(MergedIndex::PositionOf(m_index.At(row)))];
}

int32_t CEvtList::RowIndex(int32_t row)
{
    if (row < 0 || row >= RowCount())
        return -1;
    return MergedIndex::IndexOf(m_index.At(row));
}

bool CEvtList::RowSelected(int32_t row)
{
    const int track = RowTrack(row);
    return track >= 0 && Document().song().tracks[track].events[size_t(RowIndex(row))].Selected();
}

int CEvtList::RowKindSlot(int32_t row)
{
    const int track = RowTrack(row);
    // The high nibble of the status byte, or 0 outside the list: status 0x93 gives 9.
    return track < 0 ? 0 : Document().song().tracks[track].events[size_t(RowIndex(row))].status >> 4;
}

EvtRowLayout CEvtList::Layout(int rowChars) const
{
    const EvtListProperties& p = SharedEvtListProperties();
    EvtRowLayout layout;
    // A track column only when the set has more than one track.
    layout.trackColumn = Tracks().size() > 1;
    layout.elapsed = p.elapsed;
    layout.smpte = p.smpte;
    layout.rowChars = rowChars;
    return layout;
}

EvtRowText CEvtList::RowText(int32_t row, int rowChars)
{
    const int track = RowTrack(row);
    if (track < 0)
        return {};
    const Song& song = Document().song();
    // Names come from the host when there is one, otherwise they are empty.
    return MakeEvtRow(song, track, song.tracks[track].events[size_t(RowIndex(row))], TimeParamsOf(song),
                      Layout(rowChars), m_host ? m_host->Names() : EvtRowNames{});
}

int CEvtList::SelectedEventCount() const
{
    const Song& song = Document().song();
    int count = 0;
    for (int t : Tracks())
        count += song.tracks[t].selectedCount;
    return count;
}

void CEvtList::Redraw()
{
    if (m_host)
        m_host->Redraw();
}

void CEvtList::UpdateScrollRange()
{
    // The top row is re-clamped to the new row count before the host is told the range changed.
    ScrollTo(FirstRow());
    if (m_host)
        m_host->ScrollRangeChanged();
}

// --- reset, time and playing ---------------------------------------------------

void CEvtList::Reset(int track)
{
    // A track outside the set replaces the whole set with just that track.
    if (PositionOf(track) < 0)
        SetTracks({track});
    m_current = track;
    // Dirty, so the next RowCount rebuilds the index for the current set.
    m_index.MarkDirty();
    m_caret = 0;
    m_anchor = -1;
    m_playing = -1;
    UpdateScrollRange();
    // With a selection the caret goes to its first row in merged order; max keeps a -1 from
    // FirstSelectedRow out.
    if (SelectedEventCount() > 0)
        m_caret = std::max(FirstSelectedRow(), 0);
    ScrollTo(m_caret);
    Redraw();
    // While playing, each non-empty track's last played event is highlighted again; otherwise the
    // list is brought to the song position.
    if (m_host && m_host->Playing()) {
        for (int t : Tracks())
            if (Document().song().tracks[t].eventCount > 0)
                PlayingEvent(t, m_host->LastPlayed(t));
    } else if (m_host) {
        ShowTime(m_host->SongPosition());
    }
    if (m_host)
        m_host->ShowCurrentTrack(m_current);
}

void CEvtList::ShowTime(Tick time)
{
    EnsureIndex();
    if (m_index.Size() == 0)
        return;
    // A time past the last event clamps to the last row.
    const int32_t row =
        std::min(m_index.FirstRowAtOrAfter(Document().song(), Tracks(), time), m_index.Size() - 1);
    // Scrolls only when the row is off screen, so a visible row leaves the list where it is.
    if (row < FirstRow() || row >= FirstRow() + m_rowsShown) {
        ScrollTo(row);
        Redraw();
    }
}

void CEvtList::PlayingEvent(int track, int32_t index)
{
    // A negative index clears the playing row, redrawing only when one was shown.
    if (index < 0) {
        if (m_playing >= 0) {
            m_playing = -1;
            Redraw();
        }
        return;
    }
    EnsureIndex();
    const int32_t row = m_index.RowOf(Document().song(), Tracks(), PositionOf(track), index);
    // An event not found in the index, or the row already playing, changes nothing.
    if (row < 0 || row == m_playing)
        return;
    const bool oldVisible = m_playing >= FirstRow() && m_playing < FirstRow() + m_rowsShown;
    const bool newOutside = row < FirstRow() || row >= FirstRow() + m_rowsShown;
    // The user scrolled the previous playing row away, or is picking rows in
    // add mode: the list stays where it is.
    if ((m_playing < 0 || oldVisible) && !m_addMode && newOutside)
        ScrollTo(row);
    m_playing = row;
    Redraw();
}

// --- the caret and the selection -------------------------------------------------

void CEvtList::MoveCaret(int32_t r, bool sound)
{
    if (r < 0 || r >= RowCount())
        return;
    m_caret = r;
    // Keeps the caret in view: with first row 10 and 20 rows shown, r 35 scrolls to 16 so r
    // becomes the bottom row.
    if (r < FirstRow())
        ScrollTo(r);
    else if (r >= FirstRow() + m_rowsShown)
        ScrollTo(r - m_rowsShown + 1);
    // Only a sounding move plays the event (when the host's sound is on) and asks the document to
    // show it.
    if (sound) {
        const int track = RowTrack(r);
        const int32_t index = RowIndex(r);
        if (m_host && m_host->SoundOn())
            m_host->SoundEvent(track, Document().song().tracks[track].events[size_t(index)]);
        Document().ShowEvent(track, index);
    }
    Redraw();
}

void CEvtList::DeselectAll()
{
    Song& song = Document().song();
    for (int t : Tracks())
        if (song.tracks[t].selectedCount > 0)
            ClearAll(song, t);
}

void CEvtList::SelectRows(int32_t a, int32_t b, bool on)
{
    Song& song = Document().song();
    // Bounds may come in either order and are clipped to the rows: a 7, b 3 covers rows 3 to 7.
    // The RowCount call here also brings the index up to date before At.
    const int32_t lo = std::max(std::min(a, b), 0);
    const int32_t hi = std::min(std::max(a, b), RowCount() - 1);
    for (int32_t r = lo; r <= hi; ++r) {
        const uint32_t e = m_index.At(r);
        SetOne(song, Tracks()[size_t(MergedIndex::PositionOf(e))], MergedIndex::IndexOf(e), on);
    }
}

int32_t CEvtList::FirstSelectedRow()
{
    EnsureIndex();
    const Song& song = Document().song();
    int32_t first = -1;
    for (size_t p = 0; p < Tracks().size(); ++p) {
        const Track& t = song.tracks[Tracks()[p]];
        if (t.selectedCount <= 0)
            continue;
        // Each track's first selected event is looked up in the index; the smallest row over the
        // set wins, -1 when nothing is selected.
        const int32_t row = m_index.RowOf(song, Tracks(), int(p), t.firstSelected);
        if (row >= 0 && (first < 0 || row < first))
            first = row;
    }
    return first;
}

void CEvtList::StepTo(int32_t r, bool shift)
{
    const int32_t count = RowCount();
    if (count == 0)
        return;
    r = std::clamp(r, 0, count - 1);
    // In add mode a step moves caret and anchor only and leaves the selection as it is.
    if (m_addMode) {
        m_anchor = r;
        MoveCaret(r, true);
        return;
    }
    DeselectAll();
    // Shift extends from the anchor, which stays put; a plain step selects one row and makes it
    // the anchor.
    if (shift && m_anchor >= 0) {
        SelectRows(m_anchor, r, true);
    } else {
        SelectRows(r, r, true);
        m_anchor = r;
    }
    MoveCaret(r, true);
}

void CEvtList::OnKey(Key key, bool shift)
{
    // A page is one row less than the window so one row stays in view: 20 rows shown pages by 19.
    const int32_t page = std::max(m_rowsShown - 1, 1);
    switch (key) {
        case Key::kUp:
            StepTo(m_caret - 1, shift);
            return;
        case Key::kDown:
            StepTo(m_caret + 1, shift);
            return;
        case Key::kPageUp:
            StepTo(m_caret - page, shift);
            return;
        case Key::kPageDown:
            StepTo(m_caret + page, shift);
            return;
        case Key::kHome:
            StepTo(0, shift);
            return;
        case Key::kEnd:
            StepTo(RowCount() - 1, shift);
            return;
        case Key::kSpace:
            // Outside add mode Space plays or stops; in add mode it toggles the caret's event and
            // makes it the anchor.
            if (!m_addMode) {
                if (m_host)
                    m_host->PlayStop();
                return;
            }
            if (m_caret < RowCount()) {
                ToggleOne(Document().song(), RowTrack(m_caret), RowIndex(m_caret));
                m_anchor = m_caret;
            }
            Redraw();
            return;
        case Key::kShiftF8:
            m_addMode = !m_addMode;
            Redraw();
            return;
        case Key::kEnter:
            // Edit runs only when QueryCommand enables it, that is with at least one selected
            // event.
            if (QueryCommand(kCmdEventEdit)->enabled)
                RunCommand(kCmdEventEdit);
            return;
        case Key::kInsert:
            RunCommand(kCmdEventInsert);
            return;
        case Key::kDelete:
            // Delete does nothing without a selected event in the set.
            if (SelectedEventCount() > 0)
                RunContextCommand(kCmdEditDelete);
            return;
    }
}

void CEvtList::MousePress(int32_t row, Press how)
{
    // Any press leaves add mode, even one outside the rows.
    m_addMode = false;
    if (row < 0 || row >= RowCount())
        return;
    switch (how) {
        case Press::kShift:
            // Shift without an anchor falls through to a plain press.
            if (m_anchor >= 0) {
                DeselectAll();
                SelectRows(m_anchor, row, true);
                MoveCaret(row, true);
                break;
            }
            [[fallthrough]];
        case Press::kPlain:
            DeselectAll();
            SelectRows(row, row, true);
            m_anchor = row;
            MoveCaret(row, true);
            break;
        case Press::kCtrl:
            ToggleOne(Document().song(), RowTrack(row), RowIndex(row));
            m_anchor = row;
            MoveCaret(row, true);
            break;
    }
    // The drag's moving end starts at the anchor.
    m_dragging = true;
    m_dragEnd = m_anchor;
    m_autoScroll = 0;
}

void CEvtList::MouseDrag(int32_t row)
{
    if (!m_dragging)
        return;
    m_autoScroll = 0;
    row = std::clamp(row, 0, RowCount() - 1);
    if (row == m_dragEnd || m_anchor < 0)
        return;
    // The old anchor-to-end range is cleared before the new one is set, so the range can shrink:
    // anchor 5, end 9 and row 7 clear 5 to 9 and select 5 to 7.
    SelectRows(m_anchor, m_dragEnd, false);
    SelectRows(m_anchor, row, true);
    m_dragEnd = row;
    MoveCaret(row, true);
}

void CEvtList::MouseOutside(int direction)
{
    // Only the sign of direction is kept.
    if (m_dragging)
        m_autoScroll = direction < 0 ? -1 : 1;
}

bool CEvtList::AutoScrollTick()
{
    // False when there is nothing to scroll; otherwise it scrolls one row and stretches the range
    // to the edge row now shown.
    if (!m_dragging || m_autoScroll == 0 || m_anchor < 0)
        return false;
    ScrollTo(FirstRow() + m_autoScroll);
    // The range runs to the first or last row shown, never past the last event.
    const int32_t row =
        m_autoScroll < 0 ? FirstRow() : std::min(FirstRow() + m_rowsShown - 1, RowCount() - 1);
    if (row != m_dragEnd) {
        SelectRows(m_anchor, m_dragEnd, false);
        SelectRows(m_anchor, row, true);
        m_dragEnd = row;
    }
    // The caret follows without sounding the event.
    MoveCaret(row, false);
    return true;
}

void CEvtList::MouseRelease()
{
    m_dragging = false;
    m_autoScroll = 0;
}

void CEvtList::DoubleClick()
{
    if (QueryCommand(kCmdEventEdit)->enabled)
        RunCommand(kCmdEventEdit);
}

// --- hints -----------------------------------------------------------------------

void CEvtList::FollowSongSelection()
{
    SetTracks(SongSelection(Document().song()));
}

void CEvtList::OnHint(const CNotify& hint)
{
    // Most cases ignore hints for tracks outside the set; a negative track is never in it.
    const bool inSet = hint.track >= 0 && PositionOf(hint.track) >= 0;
    switch (hint.kind) {
        case kNotifySongReplaced:
            Reset(m_current);
            return;
        case kNotifyCurrentTrack:
            if (m_follow) {
                // A following window takes the song's selected tracks, then resets on the hint's
                // track or, without one, the song's current track.
                FollowSongSelection();
                Reset(hint.track >= 0 ? hint.track : Document().song().currentTrack);
            }
            return;
        case kNotifyTrackChanged:
            if (inSet)
                Reset(hint.track);
            return;
        case kNotifyEventsChanged:
            if (!inSet)
                return;
            // A zero a rebuilds the index; otherwise only the drawing is renewed.
            if (!hint.a)
                m_index.MarkDirty();
            Redraw();
            return;
        case kNotifyEventDeleted:
            if (!inSet)
                return;
            m_index.MarkDirty();
            UpdateScrollRange();
            Redraw();
            return;
        case kNotifyEventInserted:
            if (!inSet)
                return;
            m_index.MarkDirty();
            UpdateScrollRange();
            // UpdateScrollRange's RowCount rebuilds the dirty index before RowOf reads it;
            // MoveCaret ignores a -1 row.
            MoveCaret(m_index.RowOf(Document().song(), Tracks(), PositionOf(hint.track), hint.a), false);
            return;
        case kNotifyShowEvent:
            if (inSet) {
                // Nothing here marks the index dirty, so it is brought up to date before RowOf.
                EnsureIndex();
                MoveCaret(m_index.RowOf(Document().song(), Tracks(), PositionOf(hint.track), hint.a), false);
            }
            return;
        case kNotifyGoToTime:
            ShowTime(hint.a);
            return;
        case 13:
            if (inSet)
                PlayingEvent(hint.track, hint.a);
            return;
        default:
            // Selection changes redraw only when they concern the set; any other unnamed kind
            // always redraws.
            if (hint.kind != kNotifySelectionChanged || inSet)
                Redraw();
            return;
    }
}

// --- commands ----------------------------------------------------------------------

void CEvtList::OfferContext(ActiveContext& context) const
{
    // The active context names the whole set, the current track and this view as the events
    // target.
    context.selectedTracks = Tracks();
    context.currentTrack = m_current;
    context.editTarget = EditTarget::kEvents;
    context.events = this;
}

void CEvtList::RunContextCommand(int32_t id)
{
    CMidiDoc& doc = Document();
    switch (id) {
        case kCmdEditCut:
        case kCmdEditCopy:
            if (Clipboard* clipboard = m_host ? m_host->SelectionClipboard() : nullptr)
                CopySection(doc, Tracks(), 0, 0, SectionMode::Selection, *clipboard, id == kCmdEditCut);
            break;
        case kCmdEditPaste: {
            Clipboard* clipboard = m_host ? m_host->SelectionClipboard() : nullptr;
            // The paste dialog starts at the song's From time; nothing is pasted without a
            // clipboard or when the host's dialog declines.
            PasteForm form(TimeParamsOf(doc.song()), doc.song().from);
            if (clipboard && m_host->AskPaste(form))
                PasteSelection(doc, Tracks(), form.start.value.value, form.useTrackChannel, *clipboard);
            break;
        }
        case kCmdEditDelete:
        case kCmdEditClear: {
            // The caret row is kept before the delete changes the rows.
            const int32_t caret = m_caret;
            m_editor.DeleteSelected(Set());
            // The event now at the caret's row becomes the selection.
            if (RowCount() > 0) {
                // Clipped to the new last row: caret 10 with 8 rows left selects row 7.
                const int32_t row = std::min(caret, RowCount() - 1);
                SelectRows(row, row, true);
                m_anchor = row;
                MoveCaret(row, false);
            }
            break;
        }
        case kCmdMute:
            MuteTracks(doc, Tracks());
            break;
        case kCmdSolo:
            SoloTracks(doc, Tracks());
            break;
        default:
            break;
    }
}

std::optional<CommandState> CEvtList::QueryCommand(int32_t id)
{
    // No state for ids outside this list; Arpeggio and Tie need two selected events, Tie also the
    // editor's CanTie.
    const int selected = SelectedEventCount();
    switch (id) {
        case kCmdEventEdit:
        case kCmdEventSlide:
        case kCmdEventNextSelected:
        case kCmdEventPreviousSelected:
        case kCmdEventChord:
            return CommandState{selected > 0, false};
        case kCmdEventArpeggio:
            return CommandState{selected > 1, false};
        case kCmdEventTieNotes:
            return CommandState{selected > 1 && m_editor.CanTie(Set()), false};
        case kCmdEventInsert:
        case kCmdEventSearch:
        case kCmdEventNext:
        case kCmdEventPrevious:
        case kCmdSetFromTime:
        case kCmdSetToTime:
        case kCmdSelectTracks:
        case kCmdEventListProperties:
            return CommandState{true, false};
        default:
            return std::nullopt;
    }
}

void CEvtList::NextSelected(bool forward)
{
    const int32_t count = RowCount();
    // find walks from the given row in the chosen direction and returns -1 past either end.
    const auto find = [&](int32_t from) -> int32_t {
        for (int32_t r = from; r >= 0 && r < count; r += forward ? 1 : -1)
            if (RowSelected(r))
                return r;
        return -1;
    };
    int32_t row = find(m_caret + (forward ? 1 : -1));
    if (row < 0) {
        // A non-zero answer ends the search; zero searches again from the other end.
        if (m_messages.AskYesNo(forward ? 308 : 342) != 0)
            return;
        row = find(forward ? 0 : count - 1);
    }
    if (row >= 0)
        MoveCaret(row, true);
}

void CEvtList::RunCommand(int32_t id)
{
    CMidiDoc& doc = Document();
    Song& song = doc.song();
    // Both are -1 when the caret is not on a row, as in an empty list.
    const int caretTrack = RowTrack(m_caret);
    const int32_t caretIndex = RowIndex(m_caret);
    switch (id) {
        case kCmdEventEdit:
            // More than one selected event edits the group; otherwise the caret's event alone.
            if (SelectedEventCount() > 1)
                m_editor.EditGroup(Set());
            else if (caretTrack >= 0)
                m_editor.Edit(Set(), caretTrack, caretIndex);
            return;
        case kCmdEventInsert:
            // An empty list inserts into the current track with index -1.
            if (caretTrack >= 0)
                m_editor.Insert(Set(), caretTrack, caretIndex);
            else
                m_editor.Insert(Set(), m_current, -1);
            return;
        case kCmdEventSearch:
        case kCmdEventNext:
        case kCmdEventPrevious: {
            // Only Search asks for a kind first; Next and Previous search with the editor's kind
            // as it stands.
            if (id == kCmdEventSearch && !m_editor.AskSearchKind())
                return;
            const bool forward = id != kCmdEventPrevious;
            const int32_t count = RowCount();
            // The scan starts one row past the caret and stops at the list's end without wrapping;
            // a match becomes the only selection.
            for (int32_t r = m_caret + (forward ? 1 : -1); r >= 0 && r < count; r += forward ? 1 : -1) {
                if (m_editor.MatchesSearch(song.tracks[RowTrack(r)].events[size_t(RowIndex(r))])) {
                    DeselectAll();
                    SelectRows(r, r, true);
                    m_anchor = r;
                    MoveCaret(r, true);
                    return;
                }
            }
            m_messages.ShowInfo(227);
            return;
        }
        case kCmdEventNextSelected:
        case kCmdEventPreviousSelected:
            NextSelected(id == kCmdEventNextSelected);
            return;
        case kCmdEventSlide: {
            if (caretTrack < 0)
                return;
            // Every track's first event at or after the caret's row in merged order.
            std::vector<std::pair<int, int32_t>> from;
            std::vector<bool> seen(Tracks().size(), false);
            // The scan stops once every track in the set has an entry: with three tracks, as soon
            // as three positions have been seen.
            for (int32_t r = m_caret; r < RowCount() && from.size() < Tracks().size(); ++r) {
                const int p = MergedIndex::PositionOf(m_index.At(r));
                if (!seen[size_t(p)]) {
                    seen[size_t(p)] = true;
                    from.push_back({Tracks()[size_t(p)], MergedIndex::IndexOf(m_index.At(r))});
                }
            }
            // The slide is measured from the caret event's time.
            m_editor.Slide(Set(), song.tracks[caretTrack].events[size_t(caretIndex)].time, from);
            return;
        }
        case kCmdEventChord:
        case kCmdEventArpeggio: {
            std::vector<std::pair<int, int32_t>> events;
            // Selected events in merged order, starting at the first selected row.
            for (int32_t r = std::max(FirstSelectedRow(), 0); r < RowCount(); ++r)
                if (RowSelected(r))
                    events.push_back({RowTrack(r), RowIndex(r)});
            if (id == kCmdEventChord)
                m_editor.Chord(Set(), events);
            else
                m_editor.Arpeggio(Set(), events);
            return;
        }
        case kCmdEventTieNotes:
            m_editor.TieNotes(Set());
            return;
        case kCmdSetFromTime:
        case kCmdSetToTime: {
            if (caretTrack < 0)
                return;
            const Tick t = song.tracks[caretTrack].events[size_t(caretIndex)].time;
            // From and To stay ordered: with From 0 and To 480, setting From at 960 gives From 960
            // and To 960.
            if (id == kCmdSetFromTime) {
                song.from = t;
                song.to = std::max(song.to, t);
            } else {
                song.to = t;
                song.from = std::min(song.from, t);
            }
            doc.FromToChanged();
            return;
        }
        case kCmdSelectTracks: {
            SelectTracksForm form(song, Tracks(), m_current, m_follow);
            // A cancelled or missing dialog leaves the set, current track and follow flag as they
            // were.
            if (!m_host || !m_host->SelectTracks(form))
                return;
            SetTracks(form.Tracks());
            m_current = form.Current();
            m_follow = form.Follow();
            // A following window writes its choice back to the song before resetting.
            if (m_follow) {
                form.ApplyToSong(doc);
                Reset(m_current);
            } else {
                Reset(m_current);
            }
            return;
        }
        case kCmdEventListProperties:
            if (m_host && m_host->EditProperties())
                Redraw();
            return;
        default:
            return;
    }
}

}  // namespace kv
