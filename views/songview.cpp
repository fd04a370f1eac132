/*
 * Implements the song view: a grid of track rows by measure columns, scrolled by a first row and a
 * first column. Mouse presses, drags and keys set the song's From..To section and track selection
 * through the document, which notifies its views in return. A Drag record keeps the anchor and the
 * moving end, and a scroll timer moves the view while the pointer is held outside the grid.
 * Document hints update the last column, drop outdated measure maps or move the play mark. Section
 * commands act on the selected tracks between From and To. Drawing, mouse capture, timers and
 * menus go through m_host, which may be null and is checked before every use.
 */
#include "views/songview.h"

#include <algorithm>
#include <limits>

#include "clipboard/copysection.h"
#include "clipboard/pastesection.h"
#include "clipboard/sectioncommands.h"
#include "document/mididoc.h"
#include "document/viewtypes.h"
#include "song/mapbuild.h"
#include "song/measuretime.h"
#include "song/song.h"
#include "trackops/clearsection.h"
#include "trackops/trackcommands.h"
#include "windows/activecontext.h"
#include "windows/commandtable.h"
#include "windows/timegrid.h"

namespace kv {
namespace {

// The hints the view follows.
constexpr int kHints[] = {kNotifySongReplaced,
                          kNotifyCurrentTrack,
                          kNotifyTrackChanged,
                          kNotifyPlayPosition,
                          kNotifyGoToTime,
                          10,
                          11,
                          12};

// The last column any song has: measure 9999.
int32_t MaxColumn(const Song& song)
{
    return std::max(kLastMeasure - song.firstMeasure, 0);
}

int FloorDiv(int64_t a, int64_t b)
{
    // Rounds toward minus infinity, so a pixel just above the rows gives row -1, not 0: -1 / 20
    // gives -1. The result is clamped to the int range.
    const int64_t q = a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
    return int(std::clamp<int64_t>(q, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Pixels far off the view stay far off without overflowing a painter's
// 32-bit coordinates.
int Pixel(int64_t x)
{
    return int(std::clamp<int64_t>(x, -kFarPixel, kFarPixel));
}

}  // namespace

CSongView::CSongView(CMidiDoc& doc, Clipboard* clipboard) : SongWindow(doc, kSongView), m_clipboard(clipboard)
{
    for (int kind : kHints)
        Subscribe(kind);
    // The keyboard cursor and the row anchor start on the current track.
    m_drag.row = m_drag.anchorRow = doc.song().currentTrack;
    // Update must come first: SetFirstColumn clamps against m_lastColumn, which Update sets.
    Update(true);
    // Opened at the measure of the song position.
    SetFirstColumn(ColumnOf(TimeParamsOf(doc.song()), std::max(doc.NowTime(), 0)));
}

// --- layout ------------------------------------------------------------------

void CSongView::SetMetrics(const SongViewMetrics& metrics)
{
    m_metrics = metrics;
    // Widths and heights are kept at least 1 because the geometry code divides by them.
    m_metrics.charWidth = std::max(m_metrics.charWidth, 1);
    m_metrics.textHeight = std::max(m_metrics.textHeight, 1);
    m_metrics.cellWidth = std::max(m_metrics.cellWidth, 1);
    Redraw();
}

void CSongView::SetViewSize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
}

int CSongView::VisibleRows() const
{
    // Rows start one pixel below the header; at least one row always counts as visible.
    return std::max((m_height - HeaderHeight() - 1) / RowHeight(), 1);
}

int CSongView::VisibleColumns() const
{
    // Cells begin half a character left of MeasureLeft, so half a character is added back. Width
    // 500, MeasureLeft 300, charWidth 8 and cellWidth 20 give (200 + 4) / 20 = 10 columns.
    return std::max((m_width - MeasureLeft() + m_metrics.charWidth / 2) / m_metrics.cellWidth, 1);
}

void CSongView::Update(bool rows)
{
    Song& song = Document().song();
    m_lastColumn = kv::LastColumn(song);
    if (rows)
        m_rowCount = song.trackCount;
    // Keeps the first column at most one before the song's last column, and the first row within
    // the tracks.
    m_firstColumn = std::clamp(m_firstColumn, 0, std::max(m_lastColumn - 1, 0));
    m_firstRow = std::clamp(m_firstRow, 0, std::max(song.trackCount - 1, 0));
    Redraw();
}

void CSongView::Redraw()
{
    if (m_host)
        m_host->Redraw();
}

void CSongView::SetFirstColumn(int32_t column)
{
    m_firstColumn = std::clamp(column, 0, std::max(m_lastColumn, 0));
}

void CSongView::ScrollToColumn(int32_t column)
{
    // The document's time is moved to the first tick of the new first column only when scrolling
    // actually changed it.
    const int32_t before = m_firstColumn;
    SetFirstColumn(column);
    if (m_firstColumn == before)
        return;
    Redraw();
    Document().GoToTime(false, ColumnSpan(TimeParamsOf(Document().song()), m_firstColumn).first);
}

void CSongView::ScrollToRow(int row)
{
    const int before = m_firstRow;
    m_firstRow = std::clamp(row, 0, std::max(Document().song().trackCount - 1, 0));
    if (m_firstRow != before)
        Redraw();
}

// --- geometry ----------------------------------------------------------------

int CSongView::RowAt(int y) const
{
    // The header and its line come first, so y values above the rows give rows before m_firstRow.
    return m_firstRow + FloorDiv(int64_t(y) - HeaderHeight() - 1, RowHeight());
}

int32_t CSongView::ColumnAt(int x) const
{
    const int64_t k = int64_t(m_firstColumn) +
                      FloorDiv(int64_t(x) - MeasureLeft() + m_metrics.charWidth / 2, m_metrics.cellWidth);
    // Clamped to 0..MaxColumn, so a point left of the measures still names a column.
    return int32_t(std::clamp<int64_t>(k, 0, MaxColumn(Document().song())));
}

bool CSongView::ColumnVisible(int32_t column) const
{
    return column >= m_firstColumn && column < m_firstColumn + VisibleColumns();
}

SongViewHit CSongView::HitTest(int x, int y) const
{
    SongViewHit hit;
    const int cw = m_metrics.charWidth;
    // The separating lines run half a character right of each fixed column.
    if (2 * int64_t(x) < 7 * int64_t(cw))
        hit.area = SongViewHit::Area::kNumber;
    else if (2 * int64_t(x) < 41 * int64_t(cw))
        hit.area = SongViewHit::Area::kName;
    // The header's bottom pixel (y equal to HeaderHeight) still counts as the header.
    hit.header = y <= HeaderHeight();
    hit.row = RowAt(y);
    hit.column = ColumnAt(x);
    return hit;
}

ViewRect CSongView::CellRect(int row, int32_t column) const
{
    ViewRect r;
    // Cells sit half a character left of MeasureLeft, the same offset used in ColumnAt. Pixel
    // keeps far rows and columns inside 32-bit coordinates.
    r.x = Pixel(int64_t(MeasureLeft()) - m_metrics.charWidth / 2 +
                (int64_t(column) - m_firstColumn) * m_metrics.cellWidth);
    r.y = Pixel(int64_t(HeaderHeight()) + 1 + (int64_t(row) - m_firstRow) * RowHeight());
    r.width = m_metrics.cellWidth;
    r.height = RowHeight();
    return r;
}

std::vector<HeaderGroup> CSongView::HeaderGroups() const
{
    std::vector<HeaderGroup> groups;
    // Header groups span four columns each, starting on multiples of 4. With m_firstColumn 5, a
    // leading group 5..8 numbered -1 comes first, then 8..12 numbered firstMeasure + 8. end
    // reaches one column past the view so the last partial group is framed too.
    const int32_t end = m_firstColumn + VisibleColumns() + 1;
    const int32_t first = (m_firstColumn + 3) / 4 * 4;
    const auto frame = [&](int32_t from, int32_t to, int32_t number) {
        const ViewRect a = CellRect(m_firstRow, from), b = CellRect(m_firstRow, to);
        groups.push_back({{a.x, 0, b.x - a.x, HeaderHeight()}, number});
    };
    if (first > m_firstColumn)
        frame(m_firstColumn, first, -1);
    const int32_t firstMeasure = Document().song().firstMeasure;
    for (int32_t g = first; g < end; g += 4)
        frame(g, g + 4, firstMeasure + g);
    return groups;
}

CellMark CSongView::Mark(int track, int32_t column)
{
    Song& song = Document().song();
    if (track < 0 || track >= song.trackCount)
        return CellMark::kEmpty;
    // Only selected tracks show the section marks. MeasureMap builds the track's map on first use.
    const bool inSection =
        song.tracks[track].trackSelected && ColumnInSection(TimeParamsOf(song), column, song.from, song.to);
    return CellMarkOf(MeasureMap(song, track), column, inSection);
}

// --- selection ---------------------------------------------------------------

bool CSongView::SetSection(int32_t a, int32_t b)
{
    Song& song = Document().song();
    const TimeParams p = TimeParamsOf(song);
    // The section runs from the first tick of the lower column to the last tick of the higher one.
    // An unchanged section returns false, so callers can skip the redraw and FromToChanged.
    const Tick from = ColumnSpan(p, std::min(a, b)).first;
    const Tick to = ColumnSpan(p, std::max(a, b)).last;
    if (from == song.from && to == song.to)
        return false;
    song.from = from;
    song.to = to;
    Document().FromToChanged();
    return true;
}

void CSongView::SelectRowRange(int a, int b)
{
    CMidiDoc& doc = Document();
    Song& song = doc.song();
    const int lo = std::min(a, b), hi = std::max(a, b);
    for (int i = 0; i < song.trackCount; ++i) {
        // Calling this with (-1, -1) deselects every track. Only tracks whose flag changes are
        // reported.
        const int32_t want = i >= lo && i <= hi ? 1 : 0;
        if (song.tracks[i].trackSelected != want) {
            song.tracks[i].trackSelected = want;
            doc.TrackListSelection(i);
        }
    }
    // The current track changes only when the range is a single existing row.
    if (lo == hi && lo >= 0 && lo < song.trackCount)
        doc.CurrentTrackChanged(lo, true);
}

// --- mouse -------------------------------------------------------------------

void CSongView::LeftPress(int x, int y, Modifiers mods)
{
    CMidiDoc& doc = Document();
    Song& song = doc.song();
    const bool anySelected = !SelectedSectionTracks(song).empty();
    m_pointerX = x;
    m_pointerY = y;
    // Shift extends from the existing drag anchors, but only when some track is already selected;
    // the drag keeps its mode.
    if (mods.shift && anySelected) {
        m_captured = true;
        if (m_host)
            m_host->SetMouseCapture(true);
        DragTo(x, y);
        return;
    }
    const SongViewHit hit = HitTest(x, y);
    // A press in the row area but outside every track clears the whole selection and starts no
    // drag.
    if (!hit.header && (hit.row >= song.trackCount || hit.row < 0)) {
        SelectRowRange(-1, -1);
        Redraw();
        return;
    }
    if (hit.area == SongViewHit::Area::kMeasures) {
        // Ctrl toggles a single track without touching the section, and only when a selection
        // already exists.
        if (!hit.header && mods.ctrl && anySelected) {
            Track& t = song.tracks[hit.row];
            t.trackSelected = t.trackSelected ? 0 : 1;
            doc.TrackListSelection(hit.row);
            Redraw();
            return;
        }
        SetSection(hit.column, hit.column);
        if (hit.header) {
            SelectRowRange(0, song.trackCount - 1);
            // A header press selects every track and starts a measures drag; the row fields of the
            // drag stay as they were.
            m_drag = {DragMode::kMeasures, hit.column, m_drag.anchorRow, hit.column, m_drag.row};
        } else {
            doc.CurrentTrackChanged(hit.row, true);
            m_drag = {DragMode::kCells, hit.column, hit.row, hit.column, hit.row};
        }
    } else {
        // Resets the section to the whole song, calling FromToChanged only when it actually
        // changes.
        const auto wholeSong = [&] {
            if (song.from != 0 || song.to != kOpenEnd) {
                song.from = 0;
                song.to = kOpenEnd;
                doc.FromToChanged();
            }
        };
        if (hit.header) {
            wholeSong();
            SelectRowRange(0, song.trackCount - 1);
            Redraw();
            return;
        }
        if (mods.ctrl && anySelected) {
            Track& t = song.tracks[hit.row];
            t.trackSelected = t.trackSelected ? 0 : 1;
            doc.TrackListSelection(hit.row);
        } else {
            wholeSong();
            SelectRowRange(hit.row, hit.row);
        }
        // A row drag keeps the column fields, so a later Shift+arrow still uses the old column
        // anchor.
        m_drag = {DragMode::kRows, m_drag.anchorColumn, hit.row, m_drag.column, hit.row};
    }
    m_captured = true;
    if (m_host)
        m_host->SetMouseCapture(true);
    Redraw();
}

bool CSongView::OutsideRows(int x, int y) const
{
    const int top = HeaderHeight() + 1;
    const int bottom = top + VisibleRows() * RowHeight();
    // A measures drag ignores the vertical bounds and a rows drag ignores the horizontal ones, so
    // each scrolls only along its own axis.
    const bool vertical = m_drag.mode != DragMode::kMeasures && (y < top || y >= bottom);
    const bool horizontal =
        m_drag.mode != DragMode::kRows && (x < MeasureLeft() - m_metrics.charWidth / 2 || x >= m_width);
    return vertical || horizontal;
}

void CSongView::MouseMove(int x, int y)
{
    if (!m_captured)
        return;
    m_pointerX = x;
    m_pointerY = y;
    // Outside the grid, the drag is not moved here; the timer is started once and ScrollTimerTick
    // does the dragging.
    if (OutsideRows(x, y)) {
        if (!m_timer && m_host)
            m_host->StartScrollTimer();
        m_timer = true;
        return;
    }
    StopTimer();
    DragTo(x, y);
}

void CSongView::ScrollTimerTick()
{
    if (!m_captured) {
        StopTimer();
        return;
    }
    const int x = m_pointerX, y = m_pointerY;
    const int top = HeaderHeight() + 1;
    const int bottom = top + VisibleRows() * RowHeight();
    // Each tick scrolls one row or one column toward the pointer, on the axes the drag mode uses.
    if (m_drag.mode != DragMode::kMeasures) {
        if (y < top)
            ScrollToRow(m_firstRow - 1);
        else if (y >= bottom)
            ScrollToRow(m_firstRow + 1);
    }
    const int left = MeasureLeft() - m_metrics.charWidth / 2;
    if (m_drag.mode != DragMode::kRows) {
        if (x < left)
            ScrollToColumn(m_firstColumn - 1);
        else if (x >= m_width)
            ScrollToColumn(m_firstColumn + 1);
    }
    // Drag at the pointer held to the nearest visible cell.
    const int cx = std::clamp(x, left, left + VisibleColumns() * m_metrics.cellWidth - 1);
    const int cy = std::clamp(y, top, bottom - 1);
    // A rows drag uses the raw x and a measures drag the raw y, since those axes do not matter to
    // them.
    DragTo(m_drag.mode == DragMode::kRows ? x : cx, m_drag.mode == DragMode::kMeasures ? y : cy);
}

void CSongView::DragTo(int x, int y)
{
    Song& song = Document().song();
    const int r = RowAt(y);
    const int32_t k = ColumnAt(x);
    switch (m_drag.mode) {
        case DragMode::kRows:
            if (r >= 0 && r < song.trackCount && r != m_drag.row) {
                SelectRowRange(r, m_drag.anchorRow);
                m_drag.row = r;
                Redraw();
            }
            break;
        case DragMode::kMeasures:
            // Columns left of the first visible one are ignored, so a measures drag never moves
            // its end off the view's left edge.
            if (k < m_firstColumn)
                break;
            if (SetSection(m_drag.anchorColumn, k)) {
                m_drag.column = k;
                Redraw();
            }
            break;
        case DragMode::kCells:
            // A cell drag ignores pointers left of the measures, on the header or below the
            // tracks, and pointers still on the same cell.
            if (x < MeasureLeft() - m_metrics.charWidth / 2 || y <= HeaderHeight() || r < 0 ||
                r >= song.trackCount || (k == m_drag.column && r == m_drag.row))
                break;
            SetSection(m_drag.anchorColumn, k);
            m_drag.column = k;
            m_drag.row = r;
            SelectRowRange(m_drag.anchorRow, r);
            Redraw();
            break;
    }
}

void CSongView::StopTimer()
{
    if (m_timer && m_host)
        m_host->StopScrollTimer();
    m_timer = false;
}

void CSongView::CancelDrag()
{
    StopTimer();
    if (m_captured && m_host)
        m_host->SetMouseCapture(false);
    m_captured = false;
}

void CSongView::LeftRelease()
{
    if (!m_captured)
        return;
    CancelDrag();
    CMidiDoc& doc = Document();
    Song& song = doc.song();
    const std::vector<int> selected = SelectedSectionTracks(song);
    if (selected.empty())
        return;
    // The current track moves to the first selected track when it is not selected itself. With
    // exactly one selected track, that track is then made current with the second argument true.
    if (!song.tracks[song.currentTrack].trackSelected)
        doc.CurrentTrackChanged(selected.front(), false);
    if (doc.SelectedTrackCount(true) == 1)
        doc.CurrentTrackChanged(selected.front(), true);
    Redraw();
}

void CSongView::RightPress(int x, int y, Modifiers mods)
{
    const SongViewHit hit = HitTest(x, y);
    // Only a plain press on the measures header acts, and only when no drag is running; it moves
    // the song time to that column's first tick.
    if (mods.shift || mods.ctrl || m_captured || !hit.header || hit.area != SongViewHit::Area::kMeasures)
        return;
    Document().GoToTime(false, ColumnSpan(TimeParamsOf(Document().song()), hit.column).first);
}

void CSongView::RightRelease(int x, int y, Modifiers mods)
{
    const SongViewHit hit = HitTest(x, y);
    // The context menu opens only for a plain release on a track row while no drag is running.
    if (mods.shift || mods.ctrl || m_captured || hit.header || hit.row < 0 ||
        hit.row >= Document().song().trackCount)
        return;
    if (m_host)
        m_host->ShowContextMenu(x, y);
}

// --- keys --------------------------------------------------------------------

void CSongView::OnKey(Key key, bool shift)
{
    // Space is handled before the track-count check, so play and stop work in a song without
    // tracks.
    if (key == Key::kSpace) {
        if (m_host)
            m_host->PlayStop();
        return;
    }
    CMidiDoc& doc = Document();
    Song& song = doc.song();
    if (song.trackCount <= 0)
        return;
    // The cursor is the drag's moving end, clamped to the song's columns and tracks.
    int32_t column = std::clamp(m_drag.column, 0, MaxColumn(song));
    int row = std::clamp(m_drag.row, 0, song.trackCount - 1);
    switch (key) {
        case Key::kLeft:
            column = std::max(column - 1, 0);
            break;
        case Key::kRight:
            column = std::min(column + 1, MaxColumn(song));
            break;
        case Key::kUp:
            row = std::max(row - 1, 0);
            break;
        case Key::kDown:
            row = std::min(row + 1, song.trackCount - 1);
            break;
        case Key::kHome:
            column = 0;
            break;
        case Key::kEnd:
            // End goes to the song's last column, not to measure 9999.
            column = m_lastColumn;
            break;
        case Key::kPageUp:
            row = std::max(row - VerticalPage(), 0);
            break;
        case Key::kPageDown:
            row = std::min(row + VerticalPage(), song.trackCount - 1);
            break;
        case Key::kSpace:
            break;
    }
    // Shift extends only when a cell drag set the anchors. Otherwise the cell becomes the new
    // section, the current track and both anchors.
    if (shift && m_drag.mode == DragMode::kCells) {
        SetSection(m_drag.anchorColumn, column);
        SelectRowRange(m_drag.anchorRow, row);
    } else {
        SetSection(column, column);
        doc.CurrentTrackChanged(row, true);
        m_drag.anchorColumn = column;
        m_drag.anchorRow = row;
    }
    m_drag.mode = DragMode::kCells;
    m_drag.column = column;
    m_drag.row = row;
    // The cursor stays in view.
    if (!ColumnVisible(column))
        ScrollToColumn(column < m_firstColumn ? column : column - VisibleColumns() + 1);
    if (row < m_firstRow)
        ScrollToRow(row);
    else if (row >= m_firstRow + VisibleRows())
        ScrollToRow(row - VisibleRows() + 1);
    Redraw();
}

// --- play mark ---------------------------------------------------------------

int32_t CSongView::PlayMarkColumn() const
{
    return m_playMark >= 0 ? ColumnOf(TimeParamsOf(Document().song()), m_playMark) : -1;
}

bool CSongView::PlayMarkShown() const
{
    return m_markDrawn && m_playMark >= 0 && ColumnVisible(PlayMarkColumn());
}

void CSongView::OnPlayPosition(int32_t position)
{
    const TimeParams p = TimeParamsOf(Document().song());
    // -2 removes the mark. Other negative positions mean no mark (-1), and non-negative ones are
    // passed through MeasureStartTick, so the mark only changes when the measure does.
    if (position == -2) {
        m_playMark = -1;
        m_markDrawn = false;
        Redraw();
        return;
    }
    if (position >= 0)
        position = MeasureStartTick(p, position);
    else
        position = -1;
    if (position == m_playMark)
        return;
    const bool oldVisible = m_playMark >= 0 && ColumnVisible(ColumnOf(p, m_playMark));
    m_markDrawn = false;
    // The view follows and draws the mark only when no drag is running, the old mark was visible
    // or absent, and the new position is a real one. Otherwise m_markDrawn stays false until the
    // next change.
    if (!m_captured && (oldVisible || m_playMark < 0) && position >= 0) {
        const int32_t column = ColumnOf(p, position);
        if (!ColumnVisible(column))
            SetFirstColumn(column);
        m_markDrawn = true;
    }
    m_playMark = position;
    Redraw();
}

// --- hints -------------------------------------------------------------------

void CSongView::OnHint(const CNotify& hint)
{
    Song& song = Document().song();
    switch (hint.kind) {
        case kNotifySongReplaced:
            // A non-zero hint.a also resets the cursor to column 0 on the current track.
            if (hint.a)
                m_drag = Drag{DragMode::kCells, 0, song.currentTrack, 0, song.currentTrack};
            Update(true);
            break;
        case 10:
            // The measures moved: every map is out of date.
            for (int i = 0; i < kMaxTracks; ++i)
                song.tracks[i].aux.clear();
            Update(false);
            break;
        case kNotifyTrackChanged:
            // Only the last column is recomputed here; the scroll position is not clamped again.
            m_lastColumn = kv::LastColumn(song);
            Redraw();
            break;
        case kNotifyPlayPosition:
            OnPlayPosition(hint.a);
            break;
        case kNotifyGoToTime: {
            // Scrolls only when the time's column is not already visible.
            const int32_t column = ColumnOf(TimeParamsOf(song), std::max(hint.a, 0));
            if (!ColumnVisible(column)) {
                SetFirstColumn(column);
                Redraw();
            }
            break;
        }
        default:  // 1, 11, 12: the selection, the current track, From..To
            Redraw();
            break;
    }
}

// --- commands ----------------------------------------------------------------

void CSongView::OfferContext(ActiveContext& context) const
{
    const Song& song = Document().song();
    context.selectedTracks = SelectedSectionTracks(song);
    // With no track selected there is no current track in the context either.
    context.currentTrack = context.selectedTracks.empty() ? -1 : song.currentTrack;
    context.from = song.from;
    context.to = song.to;
    context.editTarget = EditTarget::kSection;
    // No event list is offered: commands edit the From..To section of the selected tracks.
    context.events = nullptr;
}

void CSongView::RunContextCommand(int32_t id)
{
    CMidiDoc& doc = Document();
    const std::vector<int> set = SelectedSectionTracks(doc.song());
    switch (id) {
        // Mute and Solo act on the selected tracks; every other id goes through the section
        // command path.
        case kCmdMute:
            MuteTracks(doc, set);
            break;
        case kCmdSolo:
            SoloTracks(doc, set);
            break;
        default:
            RunSectionCommand(id);
            break;
    }
}

void CSongView::RunSectionCommand(int32_t id)
{
    CMidiDoc& doc = Document();
    Song& song = doc.song();
    const std::vector<int> set = SelectedSectionTracks(song);
    // Nothing happens without a selected track, whatever the command.
    if (set.empty())
        return;
    switch (id) {
        case kCmdEditCut:
            if (m_clipboard) {
                // Cut, paste and clear mark the document modified before they run, copy does not,
                // and nothing happens without a clipboard.
                doc.SetModified();
                CopySection(doc, set, song.from, song.to, SectionMode::Section, *m_clipboard, true);
            }
            break;
        case kCmdEditCopy:
            if (m_clipboard)
                CopySection(doc, set, song.from, song.to, SectionMode::Section, *m_clipboard, false);
            break;
        case kCmdEditPaste:
            if (m_clipboard) {
                doc.SetModified();
                PasteSection(doc, *m_clipboard);
            }
            break;
        case kCmdEditClear: {
            doc.SetModified();
            TrackSet tracks;
            tracks.tracks = set;
            tracks.current = song.currentTrack;
            RunClearSection(song, tracks, song.from, song.to);
            // After clearing, the views are told the song was replaced, with false as the
            // argument.
            doc.SongReplaced(false);
            break;
        }
        case kCmdEditDelete:
            DeleteSections(doc, set, song.from, song.to);
            break;
        case kCmdNewTrack:
            NewMeasures(doc, set, song.from, song.to);
            break;
        default:
            break;
    }
}

std::optional<CommandState> CSongView::QueryCommand(int32_t id)
{
    // New Track stands for New Measures while the song view is active.
    if (id != kCmdNewTrack)
        return std::nullopt;
    // The command is enabled only when tracks are selected. Every other id gives nullopt.
    return CommandState{!SelectedSectionTracks(Document().song()).empty(), false};
}

void CSongView::RunCommand(int32_t id)
{
    // Only the New Track id is run here; other commands reach the view through RunContextCommand.
    if (id == kCmdNewTrack)
        RunSectionCommand(id);
}

}  // namespace kv
