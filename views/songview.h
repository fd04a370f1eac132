#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "views/songmeasures.h"
#include "windows/songwindow.h"

namespace kv {

class Clipboard;

// What the song view asks of its skin and of the program.
class SongViewHost {
public:
    virtual ~SongViewHost() = default;
    // The grid, the scroll ranges or the positions changed: draw again.
    virtual void Redraw() = 0;
    // The 75 ms timer that scrolls while a drag is outside the rows.
    virtual void StartScrollTimer() = 0;
    virtual void StopScrollTimer() = 0;
    virtual void SetMouseCapture(bool capture) = 0;
    virtual void ShowContextMenu(int x, int y) = 0;
    // The transport's Play/Stop.
    virtual void PlayStop() = 0;
};

// The sizes the grid is laid out in: the interface font's average character
// width and text height, and the width of a cell (the widest mark glyph plus
// a character width), as the skin measures them.
struct SongViewMetrics {
    int charWidth = 8;
    int textHeight = 16;
    int cellWidth = 20;
};

// A rectangle of the view, in pixels.
struct ViewRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ViewRect&) const = default;
};

// One group of the measure numbers over the measure area: four columns
// from a column index that is a multiple of 4, or the empty frame over the
// columns before the first group (number -1).
struct HeaderGroup {
    ViewRect rect;
    int32_t number = -1;
    bool operator==(const HeaderGroup&) const = default;
};

// Where a point of the view lies.
struct SongViewHit {
    enum class Area { kNumber, kName, kMeasures };
    Area area = Area::kMeasures;
    bool header = false;  // in the header row
    int row = 0;          // the track of the row (from the first row shown)
    int32_t column = 0;   // the measure column (measure area only)
};

// The song view (CSongView): one row per track, one column per measure, a
// mark in each cell for whether an event starts in that measure; the rows
// and From..To chosen with the mouse or the keys; the Edit commands on the
// selected tracks' From..To section. The skin draws what this decides and
// passes its mouse, keys, timer and scroll bars here.
class CSongView : public SongWindow {
public:
    CSongView(CMidiDoc& doc, Clipboard* clipboard);

    void SetHost(SongViewHost* host) { m_host = host; }
    std::string Subject() const override { return "Song View"; }

    // --- layout ------------------------------------------------------------
    void SetMetrics(const SongViewMetrics& metrics);
    const SongViewMetrics& Metrics() const { return m_metrics; }
    void SetViewSize(int width, int height);
    int RowHeight() const { return m_metrics.textHeight + 2; }
    int HeaderHeight() const { return m_metrics.textHeight + 2; }
    int NameLeft() const { return 4 * m_metrics.charWidth; }
    int MeasureLeft() const { return 21 * m_metrics.charWidth; }
    // The whole rows and cells the view has room for (at least 1).
    int VisibleRows() const;
    int VisibleColumns() const;

    int32_t FirstColumn() const { return m_firstColumn; }
    int32_t LastColumn() const { return m_lastColumn; }
    int FirstRow() const { return m_firstRow; }
    int RowCount() const { return m_rowCount; }
    // Scroll bars: horizontal 0..last column - 1 by columns, vertical
    // 0..trackCount - 1 by rows. A horizontal scroll tells every view to go
    // to the new first column's measure.
    void ScrollToColumn(int32_t column);
    void ScrollToRow(int row);
    int HorizontalPage() const { return VisibleColumns(); }
    int VerticalPage() const { return std::max(VisibleRows() - 2, 1); }

    // --- geometry ----------------------------------------------------------
    SongViewHit HitTest(int x, int y) const;
    // The cell of a track's row (rows from the first shown) and a column.
    ViewRect CellRect(int row, int32_t column) const;
    std::vector<HeaderGroup> HeaderGroups() const;
    // The mark of a track's cell; builds the track's MeasureMap.
    CellMark Mark(int track, int32_t column);

    // --- mouse ---------------------------------------------------------------
    struct Modifiers {
        bool shift = false;
        bool ctrl = false;
    };
    void LeftPress(int x, int y, Modifiers mods);
    void MouseMove(int x, int y);
    void LeftRelease();
    // The scroll timer's tick: scrolls towards the pointer, then drags there.
    void ScrollTimerTick();
    void RightPress(int x, int y, Modifiers mods);
    void RightRelease(int x, int y, Modifiers mods);
    // The view lost the focus or the mouse: the drag and its timer end.
    void CancelDrag();
    bool Dragging() const { return m_captured; }

    // --- keys ----------------------------------------------------------------
    // The cell cursor moves as a click on the cell would; with Shift it
    // extends From..To and the rows from where the selection started, as a
    // drag over the cells would.
    enum class Key { kLeft, kRight, kUp, kDown, kHome, kEnd, kPageUp, kPageDown, kSpace };
    void OnKey(Key key, bool shift);
    int32_t CursorColumn() const { return m_drag.column; }
    int CursorRow() const { return m_drag.row; }

    // --- play mark -----------------------------------------------------------
    // The start of the measure that holds the play position; -1 none.
    int32_t PlayMark() const { return m_playMark; }
    // The mark's header cell is drawn inverted.
    bool PlayMarkShown() const;
    int32_t PlayMarkColumn() const;

    // --- commands ------------------------------------------------------------
    void OfferContext(ActiveContext& context) const override;
    void RunContextCommand(int32_t id) override;
    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;

protected:
    void OnHint(const CNotify& hint) override;

private:
    enum class DragMode { kRows, kMeasures, kCells };
    struct Drag {
        DragMode mode = DragMode::kCells;
        int32_t anchorColumn = 0;
        int anchorRow = 0;
        int32_t column = 0;
        int row = 0;
    };

    void Update(bool rows);
    void Redraw();
    int RowAt(int y) const;
    int32_t ColumnAt(int x) const;
    bool ColumnVisible(int32_t column) const;
    void SetFirstColumn(int32_t column);
    // From..To over the measures of two columns, either way round; kind 12
    // when they changed. False when they stayed.
    bool SetSection(int32_t a, int32_t b);
    void SelectRowRange(int a, int b);
    void DragTo(int x, int y);
    bool OutsideRows(int x, int y) const;
    void StopTimer();
    void OnPlayPosition(int32_t position);
    void RunSectionCommand(int32_t id);

    Clipboard* m_clipboard;
    SongViewHost* m_host = nullptr;
    SongViewMetrics m_metrics;
    int m_width = 0;
    int m_height = 0;
    int32_t m_firstColumn = 0;
    int32_t m_lastColumn = 0;
    int m_firstRow = 0;
    int m_rowCount = 0;
    Drag m_drag;
    bool m_captured = false;
    bool m_timer = false;
    int m_pointerX = 0;
    int m_pointerY = 0;
    int32_t m_playMark = -1;
    bool m_markDrawn = false;
};

}  // namespace kv
