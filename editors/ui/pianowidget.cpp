/*
 * Puts the piano roll core on screen with Qt. PianoRollWidget lays out a canvas, two scroll bars
 * and a status line with two zoom spins. It serves as the CPiano core's host, turning the core's
 * redraw, menu, sound and dialog requests into Qt calls or into the optional callbacks of
 * PianoServices. PianoCanvas hands paint, resize, keys and mouse to the widget, which drives the
 * core and then refreshes the focus rectangle, cursor and status text. Painting asks the core for
 * geometry, staff lines, bars and notes, and keeps the staff background in a pixmap tagged with
 * the core's background key. An m_syncing flag keeps control updates from feeding back into the
 * core.
 */
#include "editors/ui/pianowidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "controls/ui/kvplib.h"
#include "controls/ui/kvspinbutton.h"
#include "song/song.h"
#include "transport/transportcommands.h"
#include "windows/commandtable.h"

namespace kv {

namespace {

// The core's scroll for a scroll bar's action: steps and pages, the thumb
// for any other.
CPiano::Scroll ScrollOf(int action)
{
    // Every action not listed falls through to kThumb, including a drag, a jump to either end and
    // no action. The caller then hands over the slider position.
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return CPiano::Scroll::kLineBack;
        case QAbstractSlider::SliderSingleStepAdd:
            return CPiano::Scroll::kLineForward;
        case QAbstractSlider::SliderPageStepSub:
            return CPiano::Scroll::kPageBack;
        case QAbstractSlider::SliderPageStepAdd:
            return CPiano::Scroll::kPageForward;
        default:
            return CPiano::Scroll::kThumb;
    }
}

QRect ToQRect(const PixelRect& r)
{
    // PixelRect's right and bottom are exclusive, so left 10 and right 30 give width 20. Inverted
    // edges give an empty QRect rather than a negative size.
    return QRect(r.left, r.top, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0));
}

QColor ColorOf(uint32_t colorRef)
{
    // Colour refs keep red in the low byte, green next and blue in the third byte.
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

PianoModifiers ModsOf(Qt::KeyboardModifiers mods)
{
    // Only Shift and Control reach the core; Alt and Meta are dropped.
    return {(mods & Qt::ShiftModifier) != 0, (mods & Qt::ControlModifier) != 0};
}

// The dotted lines: every other pixel, as the dot pen style draws them.
QPen DottedPen()
{
    QPen pen(Qt::black, 1);
    // One pixel drawn and one skipped.
    pen.setDashPattern({1, 1});
    return pen;
}

// The keys the window takes before any shortcut of the main window does.
bool IsWindowKey(const QKeyEvent* key)
{
    // Keypad counts as no modifier, so keypad Enter is still the window's key. Any Shift or
    // Control press leaves the key to the shortcuts.
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return false;
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Insert:
        case Qt::Key_Delete:
        case Qt::Key_Space:
        case Qt::Key_Escape:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The client area: it paints through the widget and hands it the mouse and
// the keys.
class PianoCanvas : public QWidget {
public:
    explicit PianoCanvas(PianoRollWidget& owner) : QWidget(&owner), m_owner(owner)
    {
        setObjectName("pianoCanvas");
        // Strong focus lets both click and Tab give the canvas the keys.
        setFocusPolicy(Qt::StrongFocus);
        // Tracking sends moves with no button held, which keeps the cursor shape current over
        // notes and edges.
        setMouseTracking(true);
        // Qt does not clear the canvas before painting, so Paint must cover every pixel of the
        // client itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    bool event(QEvent* event) override
    {
        // Accepting the override makes Qt deliver the key as a key press to the canvas instead of
        // firing a matching shortcut.
        if (event->type() == QEvent::ShortcutOverride && IsWindowKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        m_owner.Paint(painter, event->rect());
    }
    void resizeEvent(QResizeEvent*) override { m_owner.CanvasResized(); }
    void keyPressEvent(QKeyEvent* event) override { m_owner.CanvasKey(event); }
    void mousePressEvent(QMouseEvent* event) override { m_owner.CanvasMouse(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { m_owner.CanvasMouse(event); }
    void mouseMoveEvent(QMouseEvent* event) override { m_owner.CanvasMouse(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_owner.CanvasMouse(event); }
    void focusOutEvent(QFocusEvent* event) override
    {
        // A menu of the window's own takes the focus while it is open.
        if (event->reason() != Qt::PopupFocusReason)
            m_owner.m_piano.CancelMode();
        QWidget::focusOutEvent(event);
    }

private:
    PianoRollWidget& m_owner;
};

// The status panes and zoom spins are children of m_status, so hiding the status line hides all of
// them.
PianoRollWidget::PianoRollWidget(CPiano& piano, PianoServices services, QWidget* parent)
    : QWidget(parent),
      m_piano(piano),
      m_services(std::move(services)),
      m_canvas(new PianoCanvas(*this)),
      m_hbar(new QScrollBar(Qt::Horizontal, this)),
      m_vbar(new QScrollBar(Qt::Vertical, this)),
      m_status(new QWidget(this)),
      m_text(new QLabel(m_status)),
      m_keyName(new QLabel(m_status)),
      m_xZoom(new KVSpinButton(spin::kVertical | spin::kHasEdit | spin::kOwnEdit, m_status)),
      m_yZoom(new KVSpinButton(spin::kVertical | spin::kHasEdit | spin::kOwnEdit, m_status))
{
    setObjectName("pianoRoll");
    m_hbar->setObjectName("pianoMeasures");
    m_vbar->setObjectName("pianoRows");
    m_status->setObjectName("pianoStatus");
    m_text->setObjectName("pianoStatusText");
    m_keyName->setObjectName("pianoKeyName");
    m_xZoom->setObjectName("pianoHorizontalZoom");
    m_yZoom->setObjectName("pianoVerticalZoom");
    m_xZoom->setToolTip(tr("Quarter notes across the window"));
    m_yZoom->setToolTip(tr("Row height"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_canvas, 0, 0);
    grid->addWidget(m_vbar, 0, 1);
    grid->addWidget(m_hbar, 1, 0);
    grid->addWidget(m_status, 2, 0, 1, 2);
    grid->setRowStretch(0, 1);
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The status line: the texts, the key signature at the left edge, then
    // the two square zoom spins.
    auto* row = new QHBoxLayout(m_status);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    for (QLabel* pane : {m_text, m_keyName}) {
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
    }
    m_text->setTextFormat(Qt::PlainText);
    m_text->setMinimumWidth(1);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_keyName->setAlignment(Qt::AlignCenter);
    // The fixed width fits a wide key name with a character of room on each side, so the pane does
    // not resize as the key changes.
    m_keyName->setFixedWidth(m_keyName->fontMetrics().horizontalAdvance("w G# Major w") + 6);
    row->addWidget(m_text, 1);
    row->addWidget(m_keyName);
    const int spinHeight = m_keyName->sizeHint().height();
    for (KVSpinButton* spin : {m_xZoom, m_yZoom}) {
        // Four digits wide plus one line height for the arrows, and one line high.
        spin->setFixedSize(spin->fontMetrics().horizontalAdvance("1288") + spinHeight, spinHeight);
        row->addWidget(spin);
    }
    // Both spins start from the shared settings. The vertical spin shows the row height as a zoom
    // step.
    m_xZoom->Setup(kMinXNote, kMaxXNote, m_piano.Shared().xNote);
    m_yZoom->Setup(0, kMaxYZoom, YZoomOf(m_piano.Shared().yNote));
    // Only value changes, arrow releases and leaving the edit commit a zoom, not each keystroke.
    // Both spins are read, so either one sends the pair.
    const auto zoomed = [this](int code) {
        if (m_syncing ||
            (code != spin::kValueChanged && code != spin::kArrowReleased && code != spin::kEditUnfocused))
            return;
        // The core then calls ZoomChanged, whose SyncZoom sets m_syncing around writing the spins
        // back.
        m_piano.SetZoom(m_xZoom->GetValue(), m_yZoom->GetValue());
    };
    connect(m_xZoom, &KVSpinButton::notify, this, zoomed);
    connect(m_yZoom, &KVSpinButton::notify, this, zoomed);

    connect(m_hbar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (m_syncing)
            return;
        // The core decides the new left measure, and the slider is set back to it. A clamped or
        // snapped scroll then shows where the window really is.
        m_piano.ScrollMeasures(ScrollOf(action), m_hbar->sliderPosition());
        m_hbar->setSliderPosition(m_piano.LeftMeasure());
    });
    connect(m_vbar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (m_syncing)
            return;
        m_piano.ScrollRows(ScrollOf(action), m_vbar->sliderPosition());
        // Rows are read back through the geometry's scroll bar value, as the range in
        // SyncScrollBars is.
        m_vbar->setSliderPosition(m_piano.Geometry().ScrollBarValue());
    });

    setFocusProxy(m_canvas);
    // The ruler is one text line tall plus 4 pixels for its frames.
    m_piano.SetRulerBottom(fontMetrics().height() + 4);
    // Two clicks count as one double click within twice the drag distance, at least 4 pixels.
    m_piano.SetDoubleClickSize(std::max(QApplication::startDragDistance() * 2, 4));
    // The core is attached last, after the spins, bars and ruler size are set. The two syncs then
    // show its state.
    m_piano.SetHost(this);
    SyncScrollBars();
    SyncStatus();
}

PianoRollWidget::~PianoRollWidget()
{
    // The services hear of the close while the core still has this host. The host is then cleared
    // so the core makes no call on a dead widget.
    if (m_services.closed)
        m_services.closed(m_piano);
    m_piano.SetHost(nullptr);
}

QWidget* PianoRollWidget::Canvas() const
{
    return m_canvas;
}

QSize PianoRollWidget::sizeHint() const
{
    return QSize(800, 500);
}

void PianoRollWidget::SetBackgroundCache(bool on)
{
    // Turning the cache either way drops the picture. Off, Paint draws the background line by
    // line; on, the picture is made anew.
    m_cacheOn = on;
    m_background = QPixmap();
    m_canvas->update();
}

void PianoRollWidget::SyncZoom()
{
    // The flag keeps the spins' notifications from calling SetZoom again with the values just
    // taken from the core.
    m_syncing = true;
    m_xZoom->SetValue(m_piano.Shared().xNote);
    m_yZoom->SetValue(YZoomOf(m_piano.Shared().yNote));
    m_syncing = false;
    // Sets the core's position to itself again after the zoom changed.
    m_piano.SetPosition(m_piano.Position());
    Redraw();
}

void PianoRollWidget::SyncStatus()
{
    QString text = QString::fromStdString(m_piano.StatusText());
    // The label is plain text, so tab stops become two spaces.
    text.replace('\t', "  ");
    // Text is set only when it changed, which spares a relayout on each mouse move.
    if (m_text->text() != text)
        m_text->setText(text);
    const QString key = QString::fromStdString(m_piano.KeyNameText());
    if (m_keyName->text() != key)
        m_keyName->setText(key);
}

void PianoRollWidget::ShowStatusLine(bool on)
{
    m_piano.ShowStatusLine(on);
    m_status->setVisible(on);
}

void PianoRollWidget::SyncScrollBars()
{
    // The flag makes the action handlers ignore anything raised while ranges and values are
    // rewritten.
    m_syncing = true;
    m_hbar->setRange(0, m_piano.MeasureScrollRange());
    // A page is 4 measures across and 5 row steps down.
    m_hbar->setPageStep(4);
    m_hbar->setValue(m_piano.LeftMeasure());
    const PianoGeometry g = m_piano.Geometry();
    m_vbar->setRange(g.MinPosition(), g.MaxPosition());
    m_vbar->setPageStep(5);
    m_vbar->setValue(g.ScrollBarValue());
    m_syncing = false;
}

void PianoRollWidget::CanvasResized()
{
    // The scroll ranges come from the core's geometry, so the new size must reach the core before
    // the bars sync.
    m_piano.SetClientSize(m_canvas->width(), m_canvas->height());
    SyncScrollBars();
    m_canvas->update();
}

// --- PianoHost ---------------------------------------------------------------------

void PianoRollWidget::Redraw()
{
    // A full redraw also resyncs the bars and status, since whatever made it may have moved the
    // window.
    SyncScrollBars();
    SyncStatus();
    m_canvas->update();
}

void PianoRollWidget::RedrawRect(const PixelRect& rect)
{
    // Only the given part of the canvas is queued for painting.
    m_canvas->update(ToQRect(rect));
}

void PianoRollWidget::Beep()
{
    // Qt's beep stands in for the platform's default sound.
    QApplication::beep();
}

// Qt keeps sending the mouse to the canvas while the button pressed on it
// is held, which is all the capture a gesture needs.
void PianoRollWidget::SetMouseCapture(bool) {}

void PianoRollWidget::ShowMenu(Menu which, int x, int y)
{
    // The gesture that ended shows its outcome while the menu is open.
    SyncStatus();
    m_canvas->update();
    QMenu menu(this);
    menu.setObjectName("pianoMenu");
    switch (which) {
        case Menu::kSelection:
            if (m_services.fillSelectionMenu)
                m_services.fillSelectionMenu(menu);
            break;
        case Menu::kEmpty:
            if (m_services.fillEmptyMenu)
                m_services.fillEmptyMenu(menu);
            break;
        // Move Here is the default action. The drop stays pending until one of the three actions
        // or closing the menu settles it.
        case Menu::kMoveCopy: {
            QAction* move = menu.addAction(tr("&Move Here"), this, [this] { m_piano.MoveHere(); });
            menu.addAction(tr("&Copy Here"), this, [this] { m_piano.CopyHere(); });
            menu.addSeparator();
            menu.addAction(tr("Cancel"), this, [this] { m_piano.CancelDrop(); });
            menu.setDefaultAction(move);
            // Closing the menu without a choice drops the drag too.
            connect(&menu, &QMenu::aboutToHide, this, [this] {
                // Queued, since aboutToHide comes before the chosen action fires. The cancel then
                // runs after Move Here or Copy Here, not before.
                QMetaObject::invokeMethod(
                    this, [this] { m_piano.CancelDrop(); }, Qt::QueuedConnection);
            });
            break;
        }
        case Menu::kPosition: {
            // The first position item becomes the default action.
            bool first = true;
            for (const CPiano::PositionItem& item : m_piano.PositionMenu()) {
                const int32_t id = item.id;
                QAction* a = menu.addAction(QString::fromStdString(item.text), this,
                                            [this, id] { m_piano.RunPositionCommand(id); });
                if (first)
                    menu.setDefaultAction(a);
                first = false;
            }
            menu.addSeparator();
            // Cancel has no slot: choosing it only closes the menu.
            menu.addAction(tr("Cancel"));
            break;
        }
    }
    // A menu with no filler callback stays empty and is not shown.
    if (menu.isEmpty())
        return;
    const QPoint global = m_canvas->mapToGlobal(QPoint(x, y));
    // menuRunner, when set, takes the place of the modal exec.
    if (menuRunner)
        menuRunner(menu, global);
    else
        menu.exec(global);
    // The chosen command has run by now, so status and canvas show its result.
    SyncStatus();
    m_canvas->update();
}

void PianoRollWidget::SoundEvent(int track, const Event& e)
{
    if (m_services.soundEvent)
        m_services.soundEvent(track, e);
}

void PianoRollWidget::NoteEntryChanged()
{
    // No mouse event arrives here, so the cursor's place is taken from the global position.
    const QPoint p = m_canvas->mapFromGlobal(QCursor::pos());
    ApplyCursor(p.x(), p.y());
}

void PianoRollWidget::PlayStop()
{
    if (m_services.runCommand)
        m_services.runCommand(kCmdPlayStop);
}

bool PianoRollWidget::EditProperties()
{
    // With no callback, properties are reported as not edited.
    return m_services.editProperties && m_services.editProperties();
}

void PianoRollWidget::ZoomChanged()
{
    SyncZoom();
    if (m_services.zoomChanged)
        m_services.zoomChanged();
}

Clipboard* PianoRollWidget::SelectionClipboard()
{
    // With no clipboard callback, the core gets null.
    return m_services.clipboard ? m_services.clipboard() : nullptr;
}

bool PianoRollWidget::SectionOnClipboard()
{
    return m_services.sectionOnClipboard && m_services.sectionOnClipboard();
}

bool PianoRollWidget::SelectTracks(std::vector<int>& tracks, int& current, bool& follow)
{
    return m_services.selectTracks && m_services.selectTracks(tracks, current, follow);
}

bool PianoRollWidget::AskPaste(PasteForm& form)
{
    return m_services.askPaste && m_services.askPaste(form);
}

// --- input ---------------------------------------------------------------------------

void PianoRollWidget::CanvasKey(QKeyEvent* event)
{
    using K = CPiano::Key;
    // Keys not listed go to QWidget's handler, which ignores them so the parent can have them.
    // Only handled keys refresh the status.
    switch (event->key()) {
        case Qt::Key_Up:
            m_piano.OnKey(K::kUp);
            break;
        case Qt::Key_Down:
            m_piano.OnKey(K::kDown);
            break;
        case Qt::Key_PageUp:
            m_piano.OnKey(K::kPageUp);
            break;
        case Qt::Key_PageDown:
            m_piano.OnKey(K::kPageDown);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_piano.OnKey(K::kEnter);
            break;
        case Qt::Key_Insert:
            m_piano.OnKey(K::kInsert);
            break;
        case Qt::Key_Delete:
            m_piano.OnKey(K::kDelete);
            break;
        case Qt::Key_Space:
            m_piano.OnKey(K::kSpace);
            break;
        case Qt::Key_Escape:
            m_piano.CancelMode();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    SyncStatus();
}

void PianoRollWidget::CanvasMouse(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The focus rectangle is taken before the core reacts, so both old and new places can be
    // repainted.
    const PixelRect oldFocus = m_piano.FocusRect();
    // Held means buttons still down besides the one that changed. Right pressed during a left drag
    // gives buttons left and right, button right, held left.
    const Qt::MouseButtons held = event->buttons() & ~event->button();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const bool dbl = event->type() == QEvent::MouseButtonDblClick;
            // A left press counts only when neither the right nor the middle button is down.
            if (event->button() == Qt::LeftButton && !(held & (Qt::RightButton | Qt::MiddleButton))) {
                const PianoGeometry g = m_piano.Geometry();
                // A double click on a note edits it; in the ruler it selects
                // whole measures.
                if (dbl && g.NoteArea().Contains(p.x(), p.y()) && m_piano.NoteAt(p.x(), p.y()) >= 0 &&
                    m_piano.Mode() == PianoRollMode::kSelect) {
                    // Editing runs only if the core reports the command enabled. The press is then
                    // used up and not passed on as a left press.
                    if (m_piano.QueryCommand(kCmdEventEdit)->enabled)
                        m_piano.RunCommand(kCmdEventEdit);
                    break;
                }
                m_piano.LeftPress(p.x(), p.y(), ModsOf(event->modifiers()), dbl);
            } else if (event->button() == Qt::RightButton && !(held & (Qt::LeftButton | Qt::MiddleButton))) {
                m_piano.RightPress(p.x(), p.y(), ModsOf(event->modifiers()));
            } else if (event->button() == Qt::RightButton) {
                // The right button during a drag: the other key of the row.
                m_piano.RightPress(p.x(), p.y(), ModsOf(event->modifiers()));
            } else if (event->button() == Qt::MiddleButton && !(held & (Qt::LeftButton | Qt::RightButton))) {
                m_piano.MiddlePress();
            }
            break;
        }
        case QEvent::MouseMove:
            m_piano.MouseMove(p.x(), p.y());
            break;
        case QEvent::MouseButtonRelease:
            // A left release counts unless the middle button is down. A right release counts only
            // with neither other button held.
            if (event->button() == Qt::LeftButton && !(held & Qt::MiddleButton))
                m_piano.LeftRelease(p.x(), p.y());
            else if (event->button() == Qt::RightButton && !(held & (Qt::LeftButton | Qt::MiddleButton)))
                m_piano.RightRelease(p.x(), p.y());
            break;
        default:
            break;
    }
    const PixelRect focus = m_piano.FocusRect();
    if (!(focus == oldFocus)) {
        // Each rectangle grows by a pixel on every side so its dashed edges are fully repainted.
        m_canvas->update(ToQRect(oldFocus).adjusted(-1, -1, 1, 1));
        m_canvas->update(ToQRect(focus).adjusted(-1, -1, 1, 1));
    }
    // The cursor and status follow every mouse event, since the gesture may have changed what lies
    // under the pointer.
    ApplyCursor(p.x(), p.y());
    SyncStatus();
}

QCursor PianoRollWidget::IconCursor(const char* icon, bool faded) const
{
    // Without an icon service, or with an empty icon, the cursor is a crosshair.
    if (!m_services.icon)
        return QCursor(Qt::CrossCursor);
    QPixmap picture = m_services.icon(icon).pixmap(24, 24);
    if (picture.isNull())
        return QCursor(Qt::CrossCursor);
    // Faded draws the icon at 40% opacity onto a transparent pixmap of the same size.
    if (faded) {
        QPixmap half(picture.size());
        half.fill(Qt::transparent);
        QPainter p(&half);
        p.setOpacity(0.4);
        p.drawPixmap(0, 0, picture);
        p.end();
        picture = half;
    }
    // The hotspot sits near the lower left corner of the icon.
    return QCursor(picture, 2, picture.height() - 3);
}

void PianoRollWidget::ApplyCursor(int x, int y)
{
    static const char* const kNoteIcons[] = {"kv-note-whole",  "kv-note-half", "kv-note-quarter",
                                             "kv-note-eighth", "kv-note-16th", "kv-note-32nd"};
    switch (m_piano.CursorAt(x, y)) {
        case CPiano::Cursor::kArrow:
            m_canvas->setCursor(Qt::ArrowCursor);
            return;
        case CPiano::Cursor::kSizeWE:
            m_canvas->setCursor(Qt::SizeHorCursor);
            return;
        case CPiano::Cursor::kOverNote:
            m_canvas->setCursor(Qt::SizeAllCursor);
            return;
        case CPiano::Cursor::kNotAllowed:
            m_canvas->setCursor(Qt::ForbiddenCursor);
            return;
        case CPiano::Cursor::kNoteValue: {
            // The note length is clamped to index the six icons, so 7 shows kv-note-32nd and -1
            // shows kv-note-whole.
            const int value = std::clamp(m_piano.Document().settings().noteLen, int32_t(0), int32_t(5));
            m_canvas->setCursor(IconCursor(kNoteIcons[value], false));
            return;
        }
        case CPiano::Cursor::kEraser:
            m_canvas->setCursor(IconCursor("kv-tool-erase", false));
            return;
        case CPiano::Cursor::kEraseNothing:
            m_canvas->setCursor(IconCursor("kv-tool-erase", true));
            return;
    }
}

// --- drawing ----------------------------------------------------------------------------

void PianoRollWidget::DrawBackground(QPainter& painter, const PianoGeometry& g)
{
    // The background is the white note area and its staff lines, and nothing else. The cached
    // picture holds just this.
    const PixelRect area = g.NoteArea();
    painter.fillRect(ToQRect(area), Qt::white);
    const QPen solid(Qt::black, 1);
    const QPen dotted = DottedPen();
    for (const StaffLine& line : PianoStaffLines(g, m_piano.Flags())) {
        painter.setPen(line.dotted ? dotted : solid);
        // Lines end at right - 1 because right is exclusive.
        painter.drawLine(area.left, line.y, area.right - 1, line.y);
    }
}

void PianoRollWidget::PaintRuler(QPainter& painter, const PianoGeometry& g)
{
    const QRect ruler = ToQRect(g.Ruler());
    painter.fillRect(ruler, palette().button());
    for (const RulerBox& box : PianoRulerBoxes(g)) {
        // Boxes are clipped to the ruler, and those wholly outside it are skipped.
        const QRect r = ToQRect(box.rect).intersected(ruler);
        if (r.isEmpty())
            continue;
        Draw3DFrame(painter, r, true, false, false, false);
        painter.save();
        // The number is clipped inside the frame so a narrow box does not paint over its border.
        painter.setClipRect(r.adjusted(1, 1, -1, -1));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(r, Qt::AlignCenter, QString::number(box.measure));
        painter.restore();
    }
}

void PianoRollWidget::PaintBars(QPainter& painter, const PianoGeometry& g)
{
    const PixelRect area = g.NoteArea();
    painter.setPen(QPen(Qt::black, 1));
    // The top edge of the note area is always drawn, even with no bars in view.
    painter.drawLine(area.left, area.top, area.right - 1, area.top);
    for (const BarLine& b : PianoBarLines(g)) {
        // Beats get a single line. Measure starts get a double line at x - 1 and x, red where the
        // key changes.
        if (!b.measureStart) {
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(b.x, area.top, b.x, area.bottom - 1);
            continue;
        }
        painter.setPen(QPen(b.keyChange ? Qt::red : Qt::black, 1));
        painter.drawLine(b.x - 1, area.top, b.x - 1, area.bottom - 1);
        painter.drawLine(b.x, area.top, b.x, area.bottom - 1);
    }
    if (g.HasVelocityStrip()) {
        const PixelRect strip = g.VelocityStrip();
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(strip.left, strip.top, strip.right - 1, strip.top);
        // A dotted middle line in the velocity strip.
        const int32_t middle = VelocityMiddleLine(g);
        painter.setPen(DottedPen());
        painter.drawLine(strip.left, middle, strip.right - 1, middle);
    }
}

void PianoRollWidget::PaintNotes(QPainter& painter, const PianoGeometry& g, const QRect& clip)
{
    const PixelRect area = g.NoteArea();
    const kv::Track& track = m_piano.Document().song().tracks[m_piano.Track()];
    // Ledger lines are drawn only when the dashed lines between clefs are off.
    const bool ledgers = !m_piano.Flags().dashes;
    const QPen outline(Qt::black, 1);
    for (const DrawnNote& n : m_piano.PaintNotes()) {
        // A note is skipped when the area it damages misses the part being painted.
        const QRect damage = ToQRect(m_piano.NoteDamage(n.rect));
        if (!damage.intersects(clip))
            continue;
        // n.index addresses the shown track's events.
        const Event& e = track.events[size_t(n.index)];
        const QColor color = ColorOf(n.color);
        if (ledgers) {
            painter.setPen(outline);
            for (int32_t y : PianoLedgerLines(g, e.data1, n.rect))
                painter.drawLine(n.rect.left - 1, y, n.rect.right, y);
        }
        // The body is drawn only when the note lies wholly inside the note area. Its ledger lines
        // above are drawn either way.
        if (n.rect.top >= area.top && n.rect.bottom <= area.bottom) {
            const QRect r = ToQRect(n.rect);
            painter.fillRect(r, color);
            painter.setPen(outline);
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (g.HasVelocityStrip()) {
            // Two pixels wide, so that a line on a beat stays readable.
            const int32_t top = VelocityLineTop(g, e.data2);
            // Each bar runs from the velocity's height down to the strip's bottom. Selected notes
            // are black and others take the note's colour.
            painter.fillRect(QRect(n.rect.left, top, 2, g.VelocityStrip().bottom - top),
                             n.selected ? QColor(Qt::black) : color);
        }
    }
}

void PianoRollWidget::Paint(QPainter& painter, const QRect& clip)
{
    // Painting follows a fixed order: white client, ruler, background, bars, clipped notes, then
    // the inverted focus rectangle and play line on top.
    const PianoGeometry g = m_piano.Geometry();
    const PixelRect area = g.NoteArea();
    const QRect client(0, 0, g.Width(), g.Height());
    painter.setClipRect(clip);
    // The rows between the ruler and the note area, and the strip.
    painter.fillRect(client, Qt::white);
    PaintRuler(painter, g);

    // The staff background from its picture, made again when what it shows
    // changed; drawn line by line when no picture can be had.
    const PianoBackgroundKey key = m_piano.BackgroundKey();
    // The picture is dropped when the cache is off or the core's key no longer matches the one it
    // was drawn for.
    if (!m_cacheOn || !(key == m_backgroundKey))
        m_background = QPixmap();
    if (m_cacheOn && m_background.isNull() && area.right > 0 && area.bottom > area.top) {
        // The picture spans from the origin to the area's far corner, so it shares the canvas's
        // coordinates. Source and target rectangles are then the same.
        QPixmap picture(area.right, area.bottom);
        // Allocation can fail, in which case the background is drawn directly below.
        if (!picture.isNull()) {
            QPainter p(&picture);
            DrawBackground(p, g);
            p.end();
            m_background = picture;
            m_backgroundKey = key;
        }
    }
    if (!m_background.isNull())
        painter.drawPixmap(ToQRect(area), m_background, ToQRect(area));
    else
        DrawBackground(painter, g);

    PaintBars(painter, g);
    painter.save();
    // Notes and velocity bars are clipped to the note area and strip, and to the damaged part.
    painter.setClipRect(ToQRect(area).united(ToQRect(g.VelocityStrip())).intersected(clip));
    PaintNotes(painter, g, clip);
    painter.restore();

    // The gesture's rectangle and the play line invert what is under them.
    const PixelRect focus = m_piano.FocusRect();
    // An empty focus rectangle draws nothing. XOR with white inverts the pixels under the dashed
    // outline.
    if (focus.right > focus.left && focus.bottom > focus.top) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        QPen pen(Qt::white, 1);
        pen.setDashPattern({1, 1});
        painter.setPen(pen);
        painter.drawRect(ToQRect(focus).adjusted(0, 0, -1, -1));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const int32_t x = m_piano.PlayLineX();
    // A negative x means no play line is shown.
    if (x >= 0) {
        // The play line is XORed with the inverted service colour, then normal drawing is
        // restored.
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter.setPen(QPen(ColorOf(m_services.playLineColor), 1));
        painter.drawLine(x, area.top, x, area.bottom - 1);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

}  // namespace kv
