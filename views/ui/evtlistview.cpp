/*
 * Draws the event list in a scroll area and passes input to the CEvtList core, which owns the
 * rows, caret, selection and first row. The view registers itself as the core's host, so the core
 * calls back Redraw, ScrollRangeChanged and the service wrappers. Each wrapper does nothing, or
 * returns false, -1, 0, null or empty names, when its service function is empty. The vertical
 * scroll bar mirrors the core's first row, and m_syncing keeps the bar's own scroll callback from
 * writing a value back into the core. Two timers drive the drag auto-scroll and the blinking caret
 * of add mode.
 */
#include "views/ui/evtlistview.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <algorithm>

#include "views/evtlistprops.h"

namespace kv {
namespace {

// The auto-scroll of a drag past the rows, and the blink of the caret's
// focus rectangle in add mode.
constexpr int kAutoScrollMs = 50;
constexpr int kBlinkMs = 500;

QColor ColorOf(uint32_t rgb)
{
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// A palette is dark when its base lightness is below 128 of 255. A base of lightness 40 counts as
// dark; one of 200 does not.
bool DarkPalette(const QPalette& pal)
{
    return pal.base().color().lightness() < 128;
}

}  // namespace

// The host is set before Reset, so any callback Reset makes already reaches this view.
EvtListView::EvtListView(CEvtList& list, EvtListServices services, QWidget* parent)
    : QAbstractScrollArea(parent), m_list(list), m_services(std::move(services))
{
    setObjectName("evtList");
    // Columns are counted in character widths: every character must take
    // one, or a velocity of 100 is cut to ".00".
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With tracking off, mouseMoveEvent arrives only while a button is held.
    viewport()->setMouseTracking(false);
    m_autoScroll = new QTimer(this);
    m_autoScroll->setInterval(kAutoScrollMs);
    // The auto-scroll keeps ticking until the core returns false.
    connect(m_autoScroll, &QTimer::timeout, this, [this] {
        if (!m_list.AutoScrollTick())
            m_autoScroll->stop();
    });
    m_blink = new QTimer(this);
    m_blink->setInterval(kBlinkMs);
    // Each tick flips the caret's visibility and repaints. paintEvent shows the focus rectangle
    // only in the on half.
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        viewport()->update();
    });
    m_list.SetHost(this);
    m_list.Reset(m_list.CurrentTrack());
}

EvtListView::~EvtListView()
{
    // Unregisters so that the core, which is held by reference and can outlive the view, no longer
    // calls back into it.
    m_list.SetHost(nullptr);
}

int EvtListView::RowHeight() const
{
    // Adds two pixels to the font height: a 16 pixel font gives 18 pixel rows.
    return fontMetrics().height() + 2;
}

QSize EvtListView::sizeHint() const
{
    // 80 average characters by 15 lines.
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With an average width of 7, a scroll bar of 16 and a frame of 1, the width is 560 + 16 + 2 =
    // 578 pixels.
    return QSize(80 * fontMetrics().averageCharWidth() + scroll + 2 * frameWidth(),
                 15 * RowHeight() + 2 * frameWidth());
}

int32_t EvtListView::RowAt(int y) const
{
    return m_list.RowAtY(y, RowHeight());
}

int EvtListView::RowChars() const
{
    // Gives the width in whole characters, rounded down. The max keeps a zero average width from
    // dividing by zero.
    return viewport()->width() / std::max(fontMetrics().averageCharWidth(), 1);
}

void EvtListView::SyncScrollBar()
{
    // setRange and setValue can move the bar and call scrollContentsBy. The flag stops that call
    // from scrolling the core to a value it has just supplied.
    m_syncing = true;
    QScrollBar* bar = verticalScrollBar();
    // The range ends at the largest first row the core allows. The page step is the number of rows
    // shown.
    bar->setRange(0, m_list.LastFirstRow());
    bar->setPageStep(m_list.RowsShown());
    bar->setValue(m_list.FirstRow());
    m_syncing = false;
}

void EvtListView::Redraw()
{
    // Starts or stops the blink timer only when add mode has changed. Resetting m_blinkOn to true
    // makes the caret show at once.
    if (m_list.AddMode() != m_blink->isActive()) {
        m_blinkOn = true;
        if (m_list.AddMode())
            m_blink->start();
        else
            m_blink->stop();
    }
    // Skips resetting the range and page step when the first row has not moved.
    if (verticalScrollBar()->value() != m_list.FirstRow())
        SyncScrollBar();
    viewport()->update();
}

void EvtListView::ScrollRangeChanged()
{
    SyncScrollBar();
}

void EvtListView::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    // The deltas are ignored: the core takes the bar's value as its first row, and every visible
    // row is repainted from it.
    m_list.ScrollTo(verticalScrollBar()->value());
    viewport()->update();
}

void EvtListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Counts the whole rows that fit, at least 1. For example, 300 pixels at 18 per row gives 16.
    // The partial row is still painted but not counted.
    m_list.SetRowsShown(std::max(viewport()->height() / RowHeight(), 1));
    SyncScrollBar();
}

void EvtListView::PlayStop()
{
    if (m_services.playStop)
        m_services.playStop();
}

void EvtListView::SoundEvent(int track, const Event& e)
{
    if (m_services.soundEvent)
        m_services.soundEvent(track, e);
}

bool EvtListView::SoundOn() const
{
    // Both parts must hold, so an empty function counts as false instead of being called.
    return m_services.soundOn && m_services.soundOn();
}

bool EvtListView::Playing() const
{
    return m_services.playing && m_services.playing();
}

int32_t EvtListView::LastPlayed(int track) const
{
    return m_services.lastPlayed ? m_services.lastPlayed(track) : -1;
}

int32_t EvtListView::SongPosition() const
{
    return m_services.songPosition ? m_services.songPosition() : 0;
}

void EvtListView::ShowCurrentTrack(int track)
{
    if (m_services.showCurrentTrack)
        m_services.showCurrentTrack(track);
}

Clipboard* EvtListView::SelectionClipboard()
{
    return m_services.clipboard ? m_services.clipboard() : nullptr;
}

bool EvtListView::AskPaste(PasteForm& form)
{
    return m_services.askPaste && m_services.askPaste(form);
}

bool EvtListView::SelectTracks(SelectTracksForm& form)
{
    return m_services.selectTracks && m_services.selectTracks(form);
}

bool EvtListView::EditProperties()
{
    return m_services.editProperties && m_services.editProperties();
}

EvtRowNames EvtListView::Names() const
{
    return m_services.names ? m_services.names() : EvtRowNames{};
}

void EvtListView::focusInEvent(QFocusEvent* event)
{
    // Regaining focus ends add mode. The Redraw that follows then stops the blink timer.
    m_list.EndAddMode();
    QAbstractScrollArea::focusInEvent(event);
    Redraw();
}

void EvtListView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Only repaints, so the caret's focus rectangle, which is drawn only while focused,
    // disappears.
    viewport()->update();
}

void EvtListView::keyPressEvent(QKeyEvent* event)
{
    using K = CEvtList::Key;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    K key;
    switch (event->key()) {
        case Qt::Key_Up:
            key = K::kUp;
            break;
        case Qt::Key_Down:
            key = K::kDown;
            break;
        case Qt::Key_PageUp:
            key = K::kPageUp;
            break;
        case Qt::Key_PageDown:
            key = K::kPageDown;
            break;
        case Qt::Key_Home:
            key = K::kHome;
            break;
        case Qt::Key_End:
            key = K::kEnd;
            break;
        case Qt::Key_Space:
            key = K::kSpace;
            break;
        case Qt::Key_F8:
            // Only Shift+F8 reaches the core. Plain F8 goes to the base class like any unmapped
            // key.
            if (!shift) {
                QAbstractScrollArea::keyPressEvent(event);
                return;
            }
            key = K::kShiftF8;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = K::kEnter;
            break;
        case Qt::Key_Insert:
            key = K::kInsert;
            break;
        case Qt::Key_Delete:
            key = K::kDelete;
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    m_list.OnKey(key, shift);
}

void EvtListView::mousePressEvent(QMouseEvent* event)
{
    // Takes focus first, so the caret set by the press is drawn with its focus rectangle.
    setFocus(Qt::MouseFocusReason);
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl wins over Shift when both are held.
    const CEvtList::Press how = mods & Qt::ControlModifier ? CEvtList::Press::kCtrl
                                : mods & Qt::ShiftModifier ? CEvtList::Press::kShift
                                                           : CEvtList::Press::kPlain;
    m_list.MousePress(RowAt(int(event->position().y())), how);
}

void EvtListView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves count only during a drag that the core started on press.
    if (!m_list.Dragging())
        return;
    const int y = int(event->position().y());
    // Outside the viewport, the core is told the direction and the timer scrolls: y = -5 gives -1,
    // and y equal to the viewport height gives +1. Back inside, the timer stops and the drag
    // follows the row under the pointer.
    if (y < 0 || y >= viewport()->height()) {
        m_list.MouseOutside(y < 0 ? -1 : +1);
        if (!m_autoScroll->isActive())
            m_autoScroll->start();
        return;
    }
    m_autoScroll->stop();
    m_list.MouseDrag(RowAt(y));
}

void EvtListView::mouseReleaseEvent(QMouseEvent* event)
{
    // Any auto-scroll and drag end before the menu opens, so the menu's blocking exec does not run
    // during a drag.
    m_autoScroll->stop();
    m_list.MouseRelease();
    if (event->button() == Qt::RightButton && m_services.fillContextMenu) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("EvtList"));
        m_services.fillContextMenu(menu);
        menu.exec(event->globalPosition().toPoint());
    }
}

void EvtListView::mouseDoubleClickEvent(QMouseEvent*)
{
    m_list.DoubleClick();
}

void EvtListView::paintEvent(QPaintEvent*)
{
    // Draws rows from the first row onward. It stops after the last row or once a row would start
    // below the viewport, so a partly visible bottom row is still drawn. For each row it fills the
    // background, then draws the fields, then the caret's focus rectangle.
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const EvtListProperties& props = SharedEvtListProperties();
    const bool dark = DarkPalette(pal);
    // Default-constructed properties hold the shipped colours. They are compared against below to
    // find untouched slots.
    const EvtListProperties defaults;
    const int cw = std::max(fontMetrics().averageCharWidth(), 1);
    const int height = RowHeight();
    const int chars = RowChars();
    const int32_t first = m_list.FirstRow();
    const int32_t count = m_list.RowCount();
    painter.fillRect(viewport()->rect(), pal.base());
    for (int32_t row = first; row < count && (row - first) * height < viewport()->height(); ++row) {
        const QRect rect(0, (row - first) * height, viewport()->width(), height);
        // ColoringOf picks the highlight, a colour slot or the palette, from the row's kind, its
        // selection, whether it is playing, and the color setting.
        const RowColoring coloring = ColoringOf(m_list.RowKindSlot(row), m_list.RowSelected(row),
                                                row == m_list.PlayingRow(), props.color);
        QColor fg = pal.text().color(), bg = pal.base().color();
        if (coloring.source == RowColors::kHighlight) {
            fg = pal.highlightedText().color();
            bg = pal.highlight().color();
        } else if (coloring.source == RowColors::kSlot) {
            const size_t s = size_t(coloring.slot);
            fg = ColorOf(props.fg[s]);
            bg = ColorOf(props.bg[s]);
            // The shipped colours are for a light window: on a dark palette
            // an untouched white background follows the palette and dark
            // text is lightened to stay readable.
            if (dark && props.bg[s] == defaults.bg[s] && s < kEvtSlotSelected) {
                bg = pal.base().color();
                if (props.fg[s] == 0)
                    fg = pal.text().color();
                else if (fg.lightness() < 160)
                    fg.setHsl(fg.hslHue(), fg.hslSaturation(), 170);
            }
        }
        painter.fillRect(rect, bg);
        painter.setPen(fg);
        const EvtRowText text = m_list.RowText(row, chars);
        // A field with a positive width is right-aligned in f.width characters starting at
        // character f.x. For example, x 10 and width 4 with cw 7 covers pixels 70 to 98. Any other
        // field is left-aligned and runs to the row's right edge.
        for (const EvtRowField& f : text.Fields(m_list.Layout(chars))) {
            const QString s = QString::fromStdString(f.text);
            if (f.width > 0)
                painter.drawText(QRect(f.x * cw, rect.y(), f.width * cw, height),
                                 Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, s);
            else
                painter.drawText(QRect(f.x * cw, rect.y(), rect.width() - f.x * cw, height),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
        }
        // The caret row gets a focus rectangle only while the view has focus. In add mode it
        // appears only in the blink's on half.
        if (row == m_list.Caret() && hasFocus() && (!m_list.AddMode() || m_blinkOn)) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect;
            focus.backgroundColor = bg;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

}  // namespace kv
