/*
 * Draws the track list over a CTrkList core and turns Qt keys, clicks and scrolling into calls on
 * that core, while the core calls back through the TrkListHost methods for redraws, cell edits and
 * program services. Column widths live in SharedTrkListWidths, which the header, painting, hit
 * testing and scroll ranges all read; header drags write into it and resizes refit it. The
 * vertical scroll bar's value is the first row shown, the horizontal one's a pixel offset. A
 * single QLineEdit floats over a cell while editing, and a changed text goes to the core through
 * ApplyEdit when it is hidden.
 */
#include "views/ui/trklistview.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "platform/settingsstore.h"
#include "transport/transportcommands.h"
#include "views/trklistcolumns.h"

namespace kv {

namespace {

// The rows from a to b, both included, in either order.
std::vector<int> RowsBetween(int a, int b)
{
    std::vector<int> rows;
    // Example: RowsBetween(5, 2) gives 2, 3, 4, 5; equal ends give one row.
    for (int r = std::min(a, b); r <= std::max(a, b); ++r)
        rows.push_back(r);
    return rows;
}

}  // namespace

TrkListView::TrkListView(CTrkList& list, TrkListServices services, QWidget* parent)
    : QAbstractScrollArea(parent), m_list(list), m_services(std::move(services))
{
    setObjectName("trkList");
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // A model without rows exists only to give the header its titles and alignments, taken from
    // the same column table the painter uses.
    m_headerModel = new QStandardItemModel(0, kTrkColumnCount, this);
    for (int c = 0; c < kTrkColumnCount; ++c) {
        m_headerModel->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(TrkColumnOf(c).title));
        m_headerModel->setHeaderData(
            c, Qt::Horizontal,
            int(TrkColumnOf(c).align == CellAlign::kRight ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter,
            Qt::TextAlignmentRole);
    }
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setObjectName("trkListHeader");
    m_header->setModel(m_headerModel);
    m_header->setSectionsClickable(false);
    m_header->setStretchLastSection(false);
    m_header->setMinimumSectionSize(4);
    // The top viewport margin leaves room for the header, which SyncHeader places over it.
    setViewportMargins(0, m_header->sizeHint().height(), 0, 0);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // SyncHeader sets every section from the shared widths; this guard stops those calls from
        // writing the same widths back and redrawing once per column.
        if (m_syncingHeader)
            return;
        SharedTrkListWidths().SetWidth(column, width);
        UpdateScrollRange();
        viewport()->update();
    });

    // Parented to the viewport so BeginEdit can place it in viewport coordinates.
    m_edit = new QLineEdit(viewport());
    m_edit->setObjectName("trkListEdit");
    m_edit->hide();
    // The filter lets eventFilter end the edit on focus loss and take navigation keys back to the
    // list.
    m_edit->installEventFilter(this);

    // From here the core may call back into this view; the destructor clears the host so the core
    // is not left holding a destroyed widget.
    m_list.SetHost(this);
    SyncHeader();
    UpdateScrollRange();
}

TrkListView::~TrkListView()
{
    m_list.SetHost(nullptr);
}

int TrkListView::TitleWidth(int column) const
{
    return m_header->sectionSizeHint(column);
}

int TrkListView::RowHeight() const
{
    // RowAt, VisibleRows, BeginEdit and paintEvent all step rows by this height.
    return fontMetrics().height() + 2;
}

QSize TrkListView::sizeHint() const
{
    // Every column and the scroll bar; ten rows under the header.
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return QSize(SharedTrkListWidths().Total() + scroll + 2 * frameWidth(),
                 m_header->sizeHint().height() + 10 * RowHeight() + 21);
}

int TrkListView::VisibleRows() const
{
    // Whole rows only, and at least one so paging still moves on a viewport shorter than a row.
    // Example: 200 px with 18 px rows gives 11.
    return std::max(viewport()->height() / RowHeight(), 1);
}

int TrkListView::RowAt(int y) const
{
    // Example: scrolled to row 40 with 18 px rows, y = 50 gives 40 + 2 = 42; -1 when y is negative
    // or past the last row.
    const int row = verticalScrollBar()->value() + y / RowHeight();
    return y >= 0 && row < m_list.RowCount() ? row : -1;
}

int TrkListView::ColumnAt(int x) const
{
    // Viewport x is shifted by the scroll offset into content x before the column lookup.
    return SharedTrkListWidths().ColumnAt(x + horizontalScrollBar()->value());
}

void TrkListView::SyncHeader()
{
    m_syncingHeader = true;
    for (int c = 0; c < kTrkColumnCount; ++c)
        m_header->resizeSection(c, SharedTrkListWidths().Width(c));
    m_syncingHeader = false;
    // The header sits inside the frame, as wide as the viewport, and is scrolled with the
    // horizontal bar.
    m_header->setGeometry(frameWidth(), frameWidth(), viewport()->width(), m_header->sizeHint().height());
    m_header->setOffset(horizontalScrollBar()->value());
}

void TrkListView::UpdateScrollRange()
{
    // The maximum is the last first-row that still fills the viewport. Example: 30 rows with 11
    // visible gives 0..19; fewer rows than fit give 0..0.
    verticalScrollBar()->setRange(0, std::max(m_list.RowCount() - VisibleRows(), 0));
    verticalScrollBar()->setPageStep(VisibleRows());
    // Horizontal scrolling is in pixels: how far the columns exceed the viewport.
    horizontalScrollBar()->setRange(0, std::max(SharedTrkListWidths().Total() - viewport()->width(), 0));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

std::vector<int> TrkListView::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_list.RowCount(); ++row)
        if (m_list.RowSelected(row))
            rows.push_back(row);
    return rows;
}

// --- what the core asks ---------------------------------------------------------------

void TrkListView::Redraw()
{
    // The row count may have changed, so the range is redone before repainting.
    UpdateScrollRange();
    viewport()->update();
}

void TrkListView::BeginEdit(int row, int column, const std::string& text, int limit)
{
    // Scrolled first, because x and y below are taken from the scroll values once the row is in
    // view.
    EnsureVisible(row);
    const TrkListWidths& w = SharedTrkListWidths();
    const int cw = fontMetrics().averageCharWidth();
    const int x = w.Left(column) - horizontalScrollBar()->value() + cw;
    const int y = (row - verticalScrollBar()->value()) * RowHeight();
    m_editColumn = column;
    m_edit->setMaxLength(limit);
    m_edit->setText(QString::fromUtf8(text.c_str()));
    // Inset by one average character each side, as paintEvent insets the text, and never narrower
    // than one character.
    m_edit->setGeometry(x, y, std::max(w.Width(column) - 2 * cw, cw), RowHeight());
    m_edit->selectAll();
    // Cleared after setText so EndEdit applies the text only once the user changes it or
    // keyPressEvent marks it.
    m_edit->setModified(false);
    m_edit->show();
    m_edit->setFocus();
}

void TrkListView::OpenSelectPatch(int port, int channel, int program, int bank)
{
    // ChangePatch runs only when the service exists and reports a choice; program and bank come
    // back through its references.
    if (m_services.selectPatch && m_services.selectPatch(port, channel, program, bank))
        m_list.ChangePatch(program, bank);
}

void TrkListView::OpenEventList()
{
    if (m_services.openEventList)
        m_services.openEventList();
}

void TrkListView::PlayStop()
{
    if (m_services.runCommand)
        m_services.runCommand(kCmdPlayStop);
}

std::string TrkListView::PatchText(int port, int channel, int program, int bank) const
{
    // Without the service the program number alone is shown.
    return m_services.patchText ? m_services.patchText(port, channel, program, bank)
                                : std::to_string(program);
}

int TrkListView::PatchSetOf(int port, int channel) const
{
    return m_services.patchSetOf ? m_services.patchSetOf(port, channel) : -1;
}

int TrkListView::OutputPortCount() const
{
    return m_services.outputPortCount ? m_services.outputPortCount() : 1;
}

void TrkListView::SendPatch(int port, int channel, int program, int bank)
{
    if (m_services.sendPatch)
        m_services.sendPatch(port, channel, program, bank);
}

bool TrkListView::CopyTracks()
{
    return m_services.copyTracks && m_services.copyTracks();
}

void TrkListView::PasteTracks()
{
    if (m_services.pasteTracks)
        m_services.pasteTracks();
}

// --- the edit field ----------------------------------------------------------------

void TrkListView::EndEdit()
{
    if (!m_edit->isVisible())
        return;
    // Hiding the focused field moves focus and the FocusOut re-enters EndEdit; hiding first makes
    // that call return at the top.
    m_edit->hide();
    if (m_edit->isModified()) {
        // Cleared before applying, so a repeated call cannot apply the same text twice.
        m_edit->setModified(false);
        const QByteArray text = m_edit->text().toUtf8();
        m_list.ApplyEdit(m_editColumn, std::string(text.constData(), size_t(text.size())));
    }
}

bool TrkListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit)
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        EndEdit();
        return false;
    }
    // While the field is shown the main window's keys are off: Ins, Del,
    // letters and the rest reach the field.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key to the field as a KeyPress instead of
        // firing a shortcut.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Escape:
            // Escape drops the typed text: with the flag cleared EndEdit only hides the field.
            m_edit->setModified(false);
            EndEdit();
            setFocus();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EndEdit();
            setFocus();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Back to the list, which then takes the key as its own.
            EndEdit();
            setFocus();
            // The same event is fed to the list, so Up moves the caret and Tab the column once the
            // edit is applied.
            keyPressEvent(key);
            return true;
        default:
            return false;
    }
}

// --- keys and mouse -------------------------------------------------------------------

bool TrkListView::event(QEvent* event)
{
    // Space is the list's before it is the main window's Play/Stop: in add
    // mode it selects.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only bare Space; with a modifier it still reaches the window's shortcuts.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TrkListView::focusNextPrevChild(bool)
{
    // Returning false keeps Tab and Backtab out of focus chaining so they arrive in keyPressEvent.
    return false;  // Tab moves between the columns
}

void TrkListView::focusInEvent(QFocusEvent* event)
{
    m_list.EndAddMode();
    QAbstractScrollArea::focusInEvent(event);
}

void TrkListView::focusOutEvent(QFocusEvent* event)
{
    m_list.EndAddMode();
    QAbstractScrollArea::focusOutEvent(event);
}

void TrkListView::keyPressEvent(QKeyEvent* event)
{
    using Key = CTrkList::Key;
    // Only Shift and Ctrl are kept for StepCaret and the Shift+F8 test; plain F8 is swallowed with
    // no action.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Right:
            m_list.OnKey(Key::kTab);
            return;
        case Qt::Key_Backtab:
        case Qt::Key_Left:
            m_list.OnKey(Key::kLeft);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_list.OnKey(Key::kEnter);
            return;
        case Qt::Key_Insert:
            m_list.OnKey(Key::kInsert);
            return;
        case Qt::Key_Delete:
            m_list.OnKey(Key::kDelete);
            return;
        case Qt::Key_F8:
            if (mods == Qt::ShiftModifier)
                m_list.OnKey(Key::kShiftF8);
            return;
        case Qt::Key_Space:
            m_list.OnKey(Key::kSpace);
            return;
        case Qt::Key_Up:
            StepCaret(-1, mods);
            return;
        case Qt::Key_Down:
            StepCaret(1, mods);
            return;
        case Qt::Key_PageUp:
            StepCaret(-VisibleRows(), mods);
            return;
        case Qt::Key_PageDown:
            StepCaret(VisibleRows(), mods);
            return;
        case Qt::Key_Home:
            // Home and End step by the whole row count, which the clamp in StepCaret turns into
            // the first or last row.
            StepCaret(-m_list.RowCount(), mods);
            return;
        case Qt::Key_End:
            StepCaret(m_list.RowCount(), mods);
            return;
        default:
            break;
    }
    const QString text = event->text();
    // Printable ASCII from '!' to '~' only, without Ctrl or Alt; space is handled above.
    if (text.size() == 1 && text[0].unicode() >= 33 && text[0].unicode() <= 126 &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Typing replaces the cell's text.
        if (m_list.OnChar(char(text[0].unicode())) && m_edit->isVisible()) {
            m_edit->setText(text);
            m_edit->setModified(true);
        }
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TrkListView::StepCaret(int rows, Qt::KeyboardModifiers modifiers)
{
    // Example: caret on row 3 of 10, PageDown with 11 visible rows gives 14, clamped to 9.
    const int row = std::clamp(m_list.CaretRow() + rows, 0, m_list.RowCount() - 1);
    EnsureVisible(row);
    // In add mode only the caret moves; selection and anchor stay.
    if (m_list.AddMode()) {
        m_list.MoveCaret(row);
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        m_list.SelectRows(RowsBetween(m_anchor, row), row);
        return;
    }
    // A plain move makes the new row the anchor for a later Shift range.
    m_anchor = row;
    m_list.SelectRows({row}, row);
}

void TrkListView::ClickRow(int row, Qt::KeyboardModifiers modifiers)
{
    // Shift+click selects from the anchor to the clicked row and leaves the anchor in place.
    if (modifiers & Qt::ShiftModifier) {
        m_list.SelectRows(RowsBetween(m_anchor, row), row);
        return;
    }
    m_anchor = row;
    // Ctrl+click toggles the row in the current selection and makes it the caret.
    if (modifiers & Qt::ControlModifier) {
        std::vector<int> rows = SelectedRows();
        const auto it = std::find(rows.begin(), rows.end(), row);
        if (it == rows.end())
            rows.push_back(row);
        else
            rows.erase(it);
        m_list.SelectRows(rows, row);
        return;
    }
    m_list.SelectRows({row}, row);
}

void TrkListView::EnsureVisible(int row)
{
    QScrollBar* bar = verticalScrollBar();
    // Scrolls just far enough. Example: top at 10, 11 rows visible, row 25 sets the top to 15.
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + VisibleRows())
        bar->setValue(row - VisibleRows() + 1);
}

void TrkListView::mousePressEvent(QMouseEvent* event)
{
    EndEdit();  // a changed field is applied first
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const int column = ColumnAt(p.x());
    // The column is pressed even when the click falls below the last row.
    if (column >= 0)
        m_list.PressCell(column);
    const int row = RowAt(p.y());
    if (row >= 0)
        ClickRow(row, event->modifiers());
    viewport()->update();
}

void TrkListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && RowAt(event->position().toPoint().y()) >= 0)
        m_list.DoubleClick();
}

void TrkListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The menu opens on release of the right button with no other button held, and only over a
    // row.
    if (event->button() != Qt::RightButton || event->buttons() != Qt::NoButton ||
        RowAt(event->position().toPoint().y()) < 0)
        return;
    QMenu menu(this);
    menu.setObjectName("trkListMenu");
    if (m_services.fillContextMenu)
        m_services.fillContextMenu(menu);
    // With no service or nothing added, no menu is shown.
    if (!menu.isEmpty())
        menu.exec(event->globalPosition().toPoint());
}

void TrkListView::scrollContentsBy(int dx, int dy)
{
    // Scrolling moves the cell from under the field, so an open edit is ended, and applied if
    // changed, first.
    EndEdit();
    m_header->setOffset(horizontalScrollBar()->value());
    QAbstractScrollArea::scrollContentsBy(dx, dy);
}

void TrkListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Name and Instrument take what is left over.
    SharedTrkListWidths().Fit(viewport()->width() + verticalScrollBar()->width(),
                              verticalScrollBar()->width(), fontMetrics().averageCharWidth());
    // Header and scroll range are redone after Fit because both read the refitted widths.
    SyncHeader();
    UpdateScrollRange();
}

void TrkListView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const TrkListWidths& w = SharedTrkListWidths();
    const int cw = fontMetrics().averageCharWidth();
    const int height = RowHeight();
    const int first = verticalScrollBar()->value();
    const int dx = -horizontalScrollBar()->value();
    // Cleared first, so space below the last row shows the base colour.
    painter.fillRect(viewport()->rect(), pal.base());
    // Drawing stops after the last row or at the first row starting below the viewport, so a
    // partly shown bottom row is still drawn.
    for (int row = first; row < m_list.RowCount() && (row - first) * height < viewport()->height(); ++row) {
        const int y = (row - first) * height;
        const bool selected = m_list.RowSelected(row);
        for (int c = 0; c < kTrkColumnCount; ++c) {
            const QRect cell(w.Left(c) + dx, y, w.Width(c), height);
            // In a selected row only the current column's cell is lit.
            const bool lit = selected && c == m_list.CurrentColumn();
            if (lit)
                painter.fillRect(cell, pal.highlight());
            painter.setPen(lit ? pal.highlightedText().color() : pal.text().color());
            const QRect text = cell.adjusted(cw, 0, -cw, 0);
            const Qt::Alignment align =
                (TrkColumnOf(c).align == CellAlign::kRight ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter;
            painter.drawText(text, int(align) | Qt::TextSingleLine,
                             QString::fromUtf8(m_list.CellText(row, c).c_str()));
        }
        // The focus frame marks the caret's current cell, only while the list has focus.
        if (row == m_list.CaretRow() && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            const int c = m_list.CurrentColumn();
            focus.rect = QRect(w.Left(c) + dx, y, w.Width(c), height);
            focus.backgroundColor = pal.base().color();
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

}  // namespace kv
