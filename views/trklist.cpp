/*
 * Turns keys, typed characters, clicks and document hints into track list behaviour over the
 * song's tracks. The caret row, current column and add mode live here, while the selection lives
 * in each track's trackSelected flag and the current track in the song. Cell and edit text come
 * from TrkCellText and TrkEditText, and column rules from TrkColumnOf. Editing runs in two halves:
 * ActOnCell asks the host to BeginEdit, and the host later hands the text to ApplyEdit, which
 * writes it into every selected track under one undo step. The host pointer may be null, and each
 * host call is skipped then.
 */
#include "views/trklist.h"

#include <algorithm>

#include "document/mididoc.h"
#include "document/viewtypes.h"
#include "platform/messages.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "trackops/trackcommands.h"
#include "transport/transportcommands.h"
#include "views/trklistcells.h"
#include "views/trklistcolumns.h"
#include "windows/activecontext.h"
#include "windows/commandtable.h"

namespace kv {
namespace {

// The hints the list follows.
constexpr int kHints[] = {kNotifySongReplaced, kNotifyCurrentTrack, kNotifyTrackChanged, 10, 11, 14};

// A changed name, instrument or port: repacked on save, shown, and the next
// track grows the song when it is the one written.
void TrackFieldsChanged(Song& song, int track)
{
    // LockNotes with false decides the path: when it succeeds, the track is unlocked with true;
    // otherwise TrackChanged alone marks it.
    if (LockNotes(song, track, false))
        Unlock(song, track, true);
    else
        TrackChanged(song, track, true);
}

}  // namespace

CTrkList::CTrkList(CMidiDoc& doc, Messages& messages, int patchBase)
    : SongWindow(doc, kTrkList), m_messages(messages), m_patchBase(patchBase)
{
    for (int kind : kHints)
        Subscribe(kind);
    Rebuild();
}

int CTrkList::RowCount() const
{
    // One row per track plus the next, empty one, capped at kMaxTracks: 5 tracks give 6 rows,
    // while a full song shows no extra row.
    return std::min(Document().song().trackCount + 1, kMaxTracks);
}

bool CTrkList::RowSelected(int row) const
{
    // Rows outside 0..RowCount()-1 count as unselected rather than reading tracks beyond the list.
    return row >= 0 && row < RowCount() && Document().song().tracks[row].trackSelected != 0;
}

std::string CTrkList::CellText(int row, int column) const
{
    PatchTextFn patchText;
    // Without a host the function stays empty, and TrkCellText then shows the bare program number.
    if (m_host)
        patchText = [this](int port, int channel, int program, int bank) {
            return m_host->PatchText(port, channel, program, bank);
        };
    return TrkCellText(Document().song(), row, column, patchText);
}

void CTrkList::Redraw()
{
    // Keeps the caret inside the current rows, since the track count can shrink after the caret
    // was set.
    m_caret = std::clamp(m_caret, 0, RowCount() - 1);
    if (m_host)
        m_host->Redraw();
}

void CTrkList::Rebuild()
{
    CMidiDoc& doc = Document();
    const Song& song = doc.song();
    m_caret = song.currentTrack;
    const int selected = doc.SelectedTrackCount(true);
    // With nothing selected, or a single selection that is not the current track, the current
    // track is passed back with true, so the list starts with a selection that matches the current
    // track.
    if (selected == 0 || (selected == 1 && !song.tracks[song.currentTrack].trackSelected))
        doc.CurrentTrackChanged(song.currentTrack, true);
    Redraw();
}

void CTrkList::OnHint(const CNotify& hint)
{
    switch (hint.kind) {
        case kNotifySongReplaced:
            Rebuild();
            return;
        case kNotifyCurrentTrack:
            // The document selects the current track's row when it was not.
            m_caret = Document().song().currentTrack;
            Redraw();
            return;
        default:
            // The other subscribed hints only change cell contents, so a redraw, which also
            // re-clamps the caret, is enough.
            Redraw();
            return;
    }
}

void CTrkList::OnKey(Key key)
{
    switch (key) {
        case Key::kTab:
        case Key::kRight:
            // Columns wrap: Right from Events (8) gives (8 + 1) % 9 = 0, and Left from 0 gives (0
            // + 9 - 1) % 9 = 8.
            m_column = (m_column + 1) % kTrkColumnCount;
            break;
        case Key::kLeft:
            m_column = (m_column + kTrkColumnCount - 1) % kTrkColumnCount;
            break;
        case Key::kEnter:
            // Enter is code 13 to ActOnCell, which the mute column treats like a double click.
            ActOnCell(13);
            return;
        case Key::kInsert:
            // QueryCommand always returns a state for kCmdNewTrack, so the optional has a value
            // here; New Track runs only when that state is enabled.
            if (QueryCommand(kCmdNewTrack)->enabled)
                RunCommand(kCmdNewTrack);
            return;
        case Key::kDelete:
            // Delete acts only in the patch column; elsewhere it just redraws.
            if (m_column == kColPatch)
                ClearPatch(Document());
            break;
        case Key::kShiftF8:
            m_addMode = !m_addMode;
            return;
        case Key::kSpace:
            // Outside add mode Space is the transport's Play/Stop; in add mode it toggles the
            // caret row's selection and reports that row to the document.
            if (!m_addMode) {
                if (m_host)
                    m_host->PlayStop();
                return;
            }
            Document().song().tracks[m_caret].trackSelected ^= 1;
            Document().TrackListSelection(m_caret);
            break;
    }
    Redraw();
}

bool CTrkList::OnChar(char c)
{
    // Space, control characters and anything above '~' return false and are left to the caller.
    if (c < 33 || c > 126)
        return false;
    ActOnCell(c);
    // True only for editable columns, so the character goes on to replace the edit field's text;
    // in the mute column letters act as commands and stop here.
    return m_column != kColMute && TrkColumnOf(m_column).editable;
}

void CTrkList::PressCell(int column)
{
    if (column >= 0 && column < kTrkColumnCount)
        m_column = column;
}

void CTrkList::SelectRows(const std::vector<int>& rows, int caret)
{
    CMidiDoc& doc = Document();
    Song& song = doc.song();
    const int count = RowCount();
    m_caret = std::clamp(caret, 0, count - 1);
    std::vector<int> selected;
    // Each row's flag is set to whether the row appears in rows, and the document hears only about
    // rows whose flag actually changed.
    for (int row = 0; row < count; ++row) {
        const int want = std::find(rows.begin(), rows.end(), row) != rows.end() ? 1 : 0;
        if (want)
            selected.push_back(row);
        if (song.tracks[row].trackSelected != want) {
            song.tracks[row].trackSelected = want;
            doc.TrackListSelection(row);
        }
    }
    // Outside add mode the current track follows the selection: the caret row when it is selected,
    // else the first selected row, with true only for a single selection. Rows {2, 5} with caret 7
    // make track 2 current with false.
    if (!selected.empty() && !m_addMode) {
        const bool caretSelected = std::find(selected.begin(), selected.end(), m_caret) != selected.end();
        // Saved because CurrentTrackChanged may raise a kNotifyCurrentTrack hint, whose handler
        // moves the caret to the current track.
        const int caretRow = m_caret;
        doc.CurrentTrackChanged(caretSelected ? m_caret : selected.front(), selected.size() == 1);
        // The caret stays where the user put it, on a row left unselected too.
        m_caret = caretRow;
    }
    Redraw();
}

void CTrkList::MoveCaret(int row)
{
    m_caret = std::clamp(row, 0, RowCount() - 1);
    Redraw();
}

int CTrkList::EditTrack() const
{
    const Song& song = Document().song();
    // The current track supplies the edit text when it is selected; otherwise the caret row does,
    // which matters in add mode.
    return song.tracks[song.currentTrack].trackSelected ? song.currentTrack : m_caret;
}

bool CTrkList::PatchChecks()
{
    const Song& song = Document().song();
    const std::vector<int> set = SelectedTracks(song);
    // Checks run in order and stop at the first failure: no selection (249), a selected track on
    // several channels (250), then, with a host, selected tracks whose port and channel use
    // different patch-name sets (251).
    if (set.empty()) {
        m_messages.ShowInfo(249);
        return false;
    }
    for (int t : set) {
        if (song.tracks[t].channelMode == kSeveralChannels) {
            m_messages.ShowInfo(250);
            return false;
        }
    }
    if (m_host) {
        const Track& first = song.tracks[set.front()];
        const int firstSet = m_host->PatchSetOf(first.port, first.channel);
        for (int t : set) {
            if (m_host->PatchSetOf(song.tracks[t].port, song.tracks[t].channel) != firstSet) {
                m_messages.ShowInfo(251);
                return false;
            }
        }
    }
    return true;
}

void CTrkList::ActOnCell(int code)
{
    CMidiDoc& doc = Document();
    Song& song = doc.song();
    switch (m_column) {
        case kColMute:
            switch (code) {
                case 0:
                case 13:
                case 'M':
                case 'm':
                    // Double click, Enter and M mute the selection; O or S solo it; P flips each
                    // selected track's punch flag; any other character does nothing.
                    MuteTracks(doc, SelectedTracks(song));
                    break;
                case 'O':
                case 'o':
                case 'S':
                case 's':
                    SoloTracks(doc, SelectedTracks(song));
                    break;
                case 'P':
                case 'p':
                    for (int t : SelectedTracks(song))
                        song.tracks[t].punchFlag = !song.tracks[t].punchFlag;
                    // Punch flags are written directly here, so the document is then told of the
                    // change.
                    doc.MuteSoloChanged();
                    break;
                default:
                    break;
            }
            return;
        case kColNumber:
            if (m_host)
                m_host->OpenEventList();
            return;
        case kColTime:
        case kColEvents:
            return;
        case kColPatch:
            if (!PatchChecks())
                return;
            // A digit starts editing with that digit. Anything else, including 0 and 13, opens
            // Select Patch on the first selected track's patch, and the choice comes back through
            // ChangePatch.
            if (code < '0' || code > '9') {
                const Track& t = song.tracks[SelectedTracks(song).front()];
                if (m_host)
                    m_host->OpenSelectPatch(t.port, t.channel, t.program, t.bank);
                return;
            }
            break;
        default:
            break;
    }
    // Name, Instrument, Channel, Port and a digit in Patch arrive here; the edit opens on the
    // caret row with EditTrack's text and the column's character limit.
    if (m_host)
        m_host->BeginEdit(m_caret, m_column, TrkEditText(song, EditTrack(), m_column, m_patchBase),
                          TrkColumnOf(m_column).editLimit);
}

void CTrkList::ApplyEdit(int column, const std::string& text)
{
    if (!TrkColumnOf(column).editable)
        return;
    Song& song = Document().song();
    // A single undo step spans the change to every selected track, so one Undo reverts the whole
    // edit.
    UndoStep step(song, "Track List Changes");
    // The next track too: writing into it grows the song.
    const int rows = RowCount();
    for (int t = 0; t < rows; ++t)
        if (song.tracks[t].trackSelected)
            ApplyToTrack(t, column, text);
}

void CTrkList::ApplyToTrack(int track, int column, const std::string& text)
{
    Song& song = Document().song();
    Track& t = song.tracks[track];
    switch (column) {
        case kColName:
        case kColInstrument: {
            std::string& field = column == kColName ? t.name : t.instrument;
            // Unchanged text is skipped, so TrackFieldsChanged runs only on a real change.
            if (field == text)
                return;
            field = text;
            TrackFieldsChanged(song, track);
            return;
        }
        case kColChannel:
            // Channels are typed 1-based: "10" moves the track to channel index 9.
            MoveToChannel(song, track, ReadDecimal(text) - 1);
            return;
        case kColPort: {
            // At least one port is assumed, even without a host, so the clamp below always has a
            // valid range.
            const int ports = m_host ? std::max(m_host->OutputPortCount(), 1) : 1;
            // Ports are typed 1-based and held in range: "9" with 4 ports gives index 3, which is
            // shown as 4.
            const int port = std::clamp(ReadDecimal(text) - 1, 0, ports - 1);
            if (port == t.port)
                return;
            t.port = uint8_t(port);
            TrackFieldsChanged(song, track);
            return;
        }
        case kColPatch: {
            const TypedPatch patch = ParsePatchText(text, m_patchBase);
            if (patch.program == t.program && patch.bank == t.bank)
                return;
            // The patch is sent out only when SetTrackPatch reports it applied and a host exists.
            if (SetTrackPatch(song, track, patch.program, patch.bank) && m_host)
                m_host->SendPatch(t.port, t.channel, patch.program, patch.bank);
            return;
        }
        default:
            return;
    }
}

void CTrkList::ChangePatch(int program, int bank)
{
    Song& song = Document().song();
    // The wait cursor brackets the work, and the inner scope closes the undo step before the
    // cursor is restored.
    m_messages.WaitCursor(true);
    {
        UndoStep step(song, "Change Patch");
        for (int t : SelectedTracks(song))
            if (SetTrackPatch(song, t, program, bank) && m_host)
                m_host->SendPatch(song.tracks[t].port, song.tracks[t].channel, program, bank);
    }
    m_messages.WaitCursor(false);
}

void CTrkList::OfferContext(ActiveContext& context) const
{
    const Song& song = Document().song();
    context.selectedTracks = SelectedTracks(song);
    context.currentTrack = song.currentTrack;
    context.editTarget = EditTarget::kTracks;
    // Whole tracks are the edit target, so no event list is offered.
    context.events = nullptr;
}

void CTrkList::RunContextCommand(int32_t id)
{
    CMidiDoc& doc = Document();
    ActiveContext context;
    OfferContext(context);
    switch (id) {
        case kCmdEditCut:
            // Cut deletes only after the copy reached the clipboard; without a host it does
            // nothing.
            if (m_host && m_host->CopyTracks())
                DeleteSelectedTracks(doc);
            break;
        case kCmdEditCopy:
            if (m_host)
                m_host->CopyTracks();
            break;
        case kCmdEditPaste:
            if (m_host)
                m_host->PasteTracks();
            break;
        case kCmdEditClear:
            ClearSelectedTracks(doc);
            break;
        case kCmdEditDelete:
            DeleteSelectedTracks(doc);
            break;
        case kCmdMute:
            MuteTracks(doc, context.TrackSet());
            break;
        case kCmdSolo:
            SoloTracks(doc, context.TrackSet());
            break;
        default:
            break;
    }
}

std::optional<CommandState> CTrkList::QueryCommand(int32_t id)
{
    // Only New Track is answered here; every other id gets no state.
    if (id != kCmdNewTrack)
        return std::nullopt;
    const Song& song = Document().song();
    // Enabled only when the current track is above 0 and the song holds fewer than kMaxTracks
    // tracks.
    return CommandState{song.currentTrack > 0 && song.trackCount < kMaxTracks, false};
}

void CTrkList::RunCommand(int32_t id)
{
    if (id == kCmdNewTrack)
        NewTrack(Document());
}

}  // namespace kv
