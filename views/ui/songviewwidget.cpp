/*
 * Paints the song view's grid and forwards input to the CSongView core, which holds the metrics,
 * scroll position, cursor and drag state. The widget registers as the core's host. The core calls
 * back Redraw, the scroll-timer calls and ShowContextMenu, while the widget feeds it metrics, the
 * viewport size, keys and mouse positions in viewport pixels. Both scroll bars mirror the core's
 * first column and row, with m_syncing blocking the write-back. Paint draws the header, the fixed
 * columns, cell marks from cached pixmaps, the grid lines and the cursor's focus rectangle with
 * whatever painter it is given, so it can draw into an image as well as the viewport.
 */
#include "views/ui/songviewwidget.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <algorithm>

#include "controls/ui/kvplib.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "transport/transportcommands.h"

namespace kv {

namespace {

QRect ToQRect(const ViewRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

// Fills the core's modifier pair, Shift first and then Ctrl. Other modifiers are dropped.
CSongView::Modifiers ModsOf(Qt::KeyboardModifiers mods)
{
    return {(mods & Qt::ShiftModifier) != 0, (mods & Qt::ControlModifier) != 0};
}

}  // namespace

// The timer is created in the initializer list, so it exists before it is connected below.
SongViewWidget::SongViewWidget(CSongView& view, SongViewServices services, QWidget* parent)
    : QAbstractScrollArea(parent), m_view(view), m_services(std::move(services)), m_timer(new QTimer(this))
{
    setObjectName("songView");
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_timer->setInterval(kScrollTimerMs);
    // Each tick lets the core scroll during a drag. The core starts and stops the timer through
    // StartScrollTimer and StopScrollTimer.
    connect(m_timer, &QTimer::timeout, this, [this] { m_view.ScrollTimerTick(); });
    m_view.SetHost(this);
    // Runs once here so the core has metrics and a view size before sizeHint or the first paint.
    Measure();
}

SongViewWidget::~SongViewWidget()
{
    // Unregisters so the core stops calling back into a destroyed widget.
    m_view.SetHost(nullptr);
}

// The cell is as wide as the widest mark plus a character: the marks are
// drawn about two thirds of the text height across.
void SongViewWidget::Measure()
{
    const QFontMetrics fm = fontMetrics();
    SongViewMetrics metrics;
    metrics.charWidth = std::max(fm.averageCharWidth(), 1);
    metrics.textHeight = std::max(fm.height(), 1);
    // A 15 pixel text height and 7 pixel characters give 10 + 7 = 17 pixel cells.
    metrics.cellWidth = metrics.textHeight * 2 / 3 + metrics.charWidth;
    m_view.SetMetrics(metrics);
    m_view.SetViewSize(viewport()->width(), viewport()->height());
    // Resyncs the bars because the new cell size changes the core's pages and columns.
    SyncScrollBars();
}

QSize SongViewWidget::sizeHint() const
{
    const SongViewMetrics& m = m_view.Metrics();
    // Leaves room for 32 cells beside the fixed columns, and for 18 rows.
    return QSize(m_view.MeasureLeft() + 32 * m.cellWidth, (m_view.RowHeight()) * 18);
}

void SongViewWidget::SyncScrollBars()
{
    // While the flag is set, scrollContentsBy ignores the value changes caused by setting ranges
    // and values.
    m_syncing = true;
    // Uses the last column minus one as the maximum, never below 0.
    horizontalScrollBar()->setRange(0, std::max(m_view.LastColumn() - 1, 0));
    horizontalScrollBar()->setPageStep(m_view.HorizontalPage());
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setValue(m_view.FirstColumn());
    verticalScrollBar()->setRange(0, std::max(m_view.RowCount() - 1, 0));
    verticalScrollBar()->setPageStep(m_view.VerticalPage());
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setValue(m_view.FirstRow());
    m_syncing = false;
}

// --- SongViewHost ------------------------------------------------------------

void SongViewWidget::Redraw()
{
    // Every redraw resyncs both bars, because the core may have scrolled.
    SyncScrollBars();
    viewport()->update();
}

void SongViewWidget::StartScrollTimer()
{
    m_timer->start();
}

void SongViewWidget::StopScrollTimer()
{
    m_timer->stop();
}

// Qt keeps sending the mouse to the viewport while the button that was
// pressed on it is held, which is all the capture the drag needs.
void SongViewWidget::SetMouseCapture(bool) {}

void SongViewWidget::ShowContextMenu(int x, int y)
{
    // Shows nothing without a menu service. The core's coordinates are relative to the viewport
    // and are mapped to global ones for exec.
    if (!m_services.fillContextMenu)
        return;
    QMenu menu(this);
    m_services.fillContextMenu(menu);
    menu.exec(viewport()->mapToGlobal(QPoint(x, y)));
}

void SongViewWidget::PlayStop()
{
    // Sent as kCmdPlayStop through the command service. Without that service, nothing happens.
    if (m_services.runCommand)
        m_services.runCommand(kCmdPlayStop);
}

// --- events ------------------------------------------------------------------

bool SongViewWidget::event(QEvent* event)
{
    // Space is the view's Play/Stop before any shortcut sees it.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override claims the key, so Qt delivers plain Space to keyPressEvent
        // instead of firing a shortcut. Space with any modifier is left alone.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void SongViewWidget::changeEvent(QEvent* event)
{
    // A new font changes the character width and text height, so the metrics, view size and bars
    // are rebuilt.
    if (event->type() == QEvent::FontChange)
        Measure();
    QAbstractScrollArea::changeEvent(event);
}

void SongViewWidget::focusOutEvent(QFocusEvent* event)
{
    // Losing focus drops any drag, so it cannot continue without mouse events.
    m_view.CancelDrag();
    QAbstractScrollArea::focusOutEvent(event);
}

void SongViewWidget::keyPressEvent(QKeyEvent* event)
{
    using Key = CSongView::Key;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // Only Shift is passed on, so Ctrl+Left acts as Left.
    switch (event->key()) {
        case Qt::Key_Left:
            m_view.OnKey(Key::kLeft, shift);
            return;
        case Qt::Key_Right:
            m_view.OnKey(Key::kRight, shift);
            return;
        case Qt::Key_Up:
            m_view.OnKey(Key::kUp, shift);
            return;
        case Qt::Key_Down:
            m_view.OnKey(Key::kDown, shift);
            return;
        case Qt::Key_Home:
            m_view.OnKey(Key::kHome, shift);
            return;
        case Qt::Key_End:
            m_view.OnKey(Key::kEnd, shift);
            return;
        case Qt::Key_PageUp:
            m_view.OnKey(Key::kPageUp, shift);
            return;
        case Qt::Key_PageDown:
            m_view.OnKey(Key::kPageDown, shift);
            return;
        case Qt::Key_Space:
            m_view.OnKey(Key::kSpace, shift);
            return;
        case Qt::Key_Escape:
            // Escape cancels a drag and is not passed on to the base class.
            m_view.CancelDrag();
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
}

void SongViewWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A right press counts only when right is the only button held, so pressing right during a
    // left drag does nothing.
    if (event->button() == Qt::LeftButton)
        m_view.LeftPress(p.x(), p.y(), ModsOf(event->modifiers()));
    else if (event->button() == Qt::RightButton && event->buttons() == Qt::RightButton)
        m_view.RightPress(p.x(), p.y(), ModsOf(event->modifiers()));
}

void SongViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_view.MouseMove(p.x(), p.y());
}

void SongViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A right release counts only once no button is left held.
    if (event->button() == Qt::LeftButton)
        m_view.LeftRelease();
    else if (event->button() == Qt::RightButton && event->buttons() == Qt::NoButton)
        m_view.RightRelease(p.x(), p.y(), ModsOf(event->modifiers()));
}

void SongViewWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The core gets the viewport's size, which leaves out the scroll bars and frame.
    m_view.SetViewSize(viewport()->width(), viewport()->height());
    SyncScrollBars();
}

void SongViewWidget::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    // Both axes are read from the bars on any scroll, whichever bar moved.
    m_view.ScrollToRow(verticalScrollBar()->value());
    m_view.ScrollToColumn(horizontalScrollBar()->value());
    viewport()->update();
}

// --- drawing -----------------------------------------------------------------

// The marks as the shapes their symbol characters stand for: a small
// diamond where no event starts, a large one where some do, an empty and a
// filled square for the same inside the selected section.
void SongViewWidget::DrawMark(QPainter& painter, const QRect& cell, CellMark mark)
{
    const QPointF c = QRectF(cell).center();
    // Marks are centred in the cell at 60 percent of the text height, with a 4 pixel minimum. A 15
    // pixel text gives 9, so the small diamond reaches 2.25 pixels from its centre and the large
    // one 4.5.
    const qreal size = std::max<qreal>(m_view.Metrics().textHeight * 0.6, 4.0);
    const QColor ink = palette().color(QPalette::WindowText);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    switch (mark) {
        case CellMark::kEmpty:
        case CellMark::kStarts: {
            const qreal r = mark == CellMark::kEmpty ? size / 4 : size / 2;
            const QPointF pts[4] = {
                {c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}};
            painter.drawPolygon(pts, 4);
            break;
        }
        case CellMark::kEmptyInSection:
            // The hollow square uses a 1 pixel pen. Its rectangle is inset by half a pixel and
            // made one pixel smaller, so the line falls on whole pixels.
            painter.setPen(QPen(ink, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(c.x() - size / 2 + 0.5, c.y() - size / 2 + 0.5, size - 1, size - 1));
            break;
        case CellMark::kStartsInSection:
            painter.drawRect(QRectF(c.x() - size / 2, c.y() - size / 2, size, size));
            break;
    }
}

// Keeps the four marks as pixmaps and redraws them only when the cell size or the text colour
// changes. A returned reference stays valid until the next rebuild.
const QPixmap& SongViewWidget::MarkPixmap(CellMark mark)
{
    const QSize size(m_view.Metrics().cellWidth, m_view.RowHeight());
    const QRgb ink = palette().color(QPalette::WindowText).rgba();
    if (size != m_markSize || ink != m_markInk) {
        m_markSize = size;
        m_markInk = ink;
        const CellMark marks[4] = {CellMark::kEmpty, CellMark::kStarts, CellMark::kEmptyInSection,
                                   CellMark::kStartsInSection};
        // Drawn at the device pixel ratio so marks stay sharp: a ratio of 2 with 17 by 18 cells
        // gives 34 by 36 pixel images.
        const qreal ratio = devicePixelRatioF();
        for (int i = 0; i < 4; ++i) {
            QPixmap pixmap(size * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing, true);
            DrawMark(p, QRect(QPoint(0, 0), size), marks[i]);
            m_marks[i] = pixmap;
        }
    }
    switch (mark) {
        case CellMark::kEmpty:
            return m_marks[0];
        case CellMark::kStarts:
            return m_marks[1];
        case CellMark::kEmptyInSection:
            return m_marks[2];
        case CellMark::kStartsInSection:
            return m_marks[3];
    }
    // Not reached for the four marks. It keeps every path returning.
    return m_marks[0];
}

void SongViewWidget::Paint(QPainter& painter)
{
    const QPalette& pal = palette();
    const SongViewMetrics& m = m_view.Metrics();
    const int cw = m.charWidth;
    const int width = viewport()->width(), height = viewport()->height();
    const int header = m_view.HeaderHeight();
    const int rowHeight = m_view.RowHeight();
    // The number column ends at 3.5 character widths and the name column at 20.5. With cw 7 these
    // are 24 and 143 pixels.
    const int numberRight = cw * 7 / 2, nameRight = cw * 41 / 2;
    Song& song = m_view.Document().song();
    painter.fillRect(QRect(0, 0, width, height), pal.window());
    painter.setPen(pal.color(QPalette::WindowText));

    // The header: the titles of the fixed columns and the measure numbers.
    const QRect numberTitle(0, 0, numberRight, header),
        nameTitle(numberRight, 0, nameRight - numberRight, header);
    Draw3DFrame(painter, numberTitle, true, false, false, false);
    Draw3DFrame(painter, nameTitle, true, false, false, false);
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(numberTitle.adjusted(0, 0, -cw / 2, 0), Qt::AlignRight | Qt::AlignVCenter, "#");
    painter.drawText(nameTitle.adjusted(cw / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "Name");
    painter.save();
    // Measure groups and the play mark are clipped to the right of the name column, so scrolled
    // measures do not cover the fixed titles.
    painter.setClipRect(QRect(nameRight, 0, width - nameRight, height));
    for (const HeaderGroup& g : m_view.HeaderGroups()) {
        const QRect r = ToQRect(g.rect);
        Draw3DFrame(painter, r, true, false, false, false);
        // A negative number means the group shows no number.
        if (g.number >= 0) {
            painter.setPen(pal.color(QPalette::ButtonText));
            painter.drawText(r.adjusted(cw / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(g.number));
        }
    }
    if (m_view.PlayMarkShown()) {
        const int32_t column = m_view.PlayMarkColumn();
        QRect mark = ToQRect(m_view.CellRect(m_view.FirstRow(), column));
        mark.setTop(0);
        mark.setHeight(header);
        // XOR with white inverts the header over the play column. The mode is set back to
        // SourceOver at once so later drawing blends normally.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(mark, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.restore();

    // The rows: the fixed cells, then the marks of the visible measures.
    const int32_t first = m_view.FirstColumn();
    // One more than the visible columns, to cover the partly shown column at the right edge.
    const int32_t columns = m_view.VisibleColumns() + 1;
    std::vector<bool> inSection(size_t(columns), false);
    const TimeParams p = TimeParamsOf(song);
    // Section membership is worked out once per column rather than for each row.
    for (int32_t k = 0; k < columns; ++k)
        inSection[size_t(k)] = ColumnInSection(p, first + k, song.from, song.to);
    painter.setClipRect(QRect(0, header + 1, width, height));
    // Rows are drawn until one starts below the viewport. Rows past the last track still get their
    // fixed-column frames but no text or marks.
    for (int row = m_view.FirstRow();; ++row) {
        const int y = m_view.CellRect(row, first).y;
        if (y >= height)
            break;
        const QRect number(0, y, numberRight, rowHeight),
            name(numberRight, y, nameRight - numberRight, rowHeight);
        Draw3DFrame(painter, number, true, false, false, false);
        Draw3DFrame(painter, name, true, false, false, false);
        if (row >= m_view.RowCount() || row >= song.trackCount)
            continue;
        const Track& t = song.tracks[row];
        painter.setPen(pal.color(QPalette::ButtonText));
        painter.drawText(number.adjusted(0, 0, -cw / 2, 0), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(row));
        painter.drawText(name.adjusted(cw / 2, 0, -cw / 2, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdString(t.name));
        // CellMarkOf turns each measure's entry, and whether the cell is in the section, into one
        // of the four marks. Only tracks with trackSelected set show section marks.
        const std::span<const uint8_t> map = MeasureMap(song, row);
        painter.save();
        // Marks are clipped to the right of the name column and below the header.
        painter.setClipRect(QRect(nameRight + 1, header + 1, width, height));
        for (int32_t k = 0; k < columns; ++k) {
            const QRect cell = ToQRect(m_view.CellRect(row, first + k));
            painter.drawPixmap(cell.topLeft(), MarkPixmap(CellMarkOf(
                                                   map, first + k, t.trackSelected && inSection[size_t(k)])));
        }
        painter.restore();
    }

    // The lines: after each fixed column, at every cell boundary, under the header.
    painter.setClipping(false);
    // Lines in the text colour, faint, so that they sit back in either palette.
    QColor line = pal.color(QPalette::WindowText);
    // Alpha 70 of 255 is roughly 27 percent opacity.
    line.setAlpha(70);
    painter.setPen(line);
    for (int32_t k = 0; k <= columns; ++k) {
        const int x = m_view.CellRect(0, first + k).x;
        // k runs to columns, so the right edge of the last partial cell is included. Only lines
        // between the name column and the viewport's right edge are drawn.
        if (x > nameRight && x < width)
            painter.drawLine(x, header + 1, x, height);
    }
    painter.drawLine(nameRight, 0, nameRight, height);
    painter.drawLine(numberRight, header + 1, numberRight, height);
    painter.drawLine(0, header, width, header);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The rectangle is inset one pixel inside the cursor cell, so it does not sit on the grid
        // lines.
        focus.rect =
            ToQRect(m_view.CellRect(m_view.CursorRow(), m_view.CursorColumn())).adjusted(1, 1, -1, -1);
        focus.backgroundColor = pal.window().color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void SongViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // Routes through Paint, which the benchmarks also call with an image's painter.
    Paint(painter);
}

}  // namespace kv
