/*
 * Implements a spin button whose arrows are painted by the widget itself, while m_logic holds the
 * value, range and style. An optional line edit can be the widget's own child, laid out to the
 * left of the arrows, or an attached edit that it watches through an event filter. A mouse press
 * steps once and then starts auto-repeat: m_repeat computes deadlines from a monotonic clock, and
 * a single-shot timer re-arms itself after each tick. Releasing the mouse or leaving the edit ends
 * the press and emits kArrowReleased. KVSBEdit forwards Up and Down to the spin, and when it does
 * not scroll it rejects any typing that no longer fits the field.
 */
#include "controls/ui/kvspinbutton.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "controls/ui/kvplib.h"

namespace kv {

namespace {

// This is the width of the arrow strip when the edit is the widget's own child.
constexpr int kOwnEditArrowWidth = 16;

// A single timer is started on the first call, so the values are milliseconds since then; only
// their differences are used.
int64_t MonotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

}  // namespace

KVSBEdit::KVSBEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("KVSBEdit"));
}

// Up and Down go to the parent spin as a fresh copy of the event. Other keys edit as usual, but if
// the result is too wide and the edit does not scroll, the earlier text and cursor position are
// restored.
void KVSBEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && parentWidget() != nullptr) {
        if (auto* spin = qobject_cast<KVSpinButton*>(parentWidget())) {
            QKeyEvent copy(event->type(), event->key(), event->modifiers());
            QCoreApplication::sendEvent(spin, &copy);
            return;
        }
    }
    const QString before = text();
    const int cursor = cursorPosition();
    QLineEdit::keyPressEvent(event);
    if (!m_scrolls && !Fits(text())) {
        setText(before);
        setCursorPosition(cursor);
    }
}

// Room is the content width minus the text margins and 4 more pixels; a 60-pixel field with
// margins of 2 and 2 leaves 52.
bool KVSBEdit::Fits(const QString& candidate) const
{
    const QMargins margins = textMargins();
    const int room = contentsRect().width() - margins.left() - margins.right() - 4;
    return fontMetrics().horizontalAdvance(candidate) <= room;
}

// The timer is single-shot because each RepeatTick schedules the next deadline itself.
KVSpinButton::KVSpinButton(unsigned style, QWidget* parent)
    : QWidget(parent), m_logic(style, *this), m_clock(&MonotonicMs)
{
    setObjectName(QStringLiteral("KVSpinButton"));
    setFocusPolicy(Qt::StrongFocus);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &KVSpinButton::RepeatTick);
    if (m_logic.Style() & spin::kOwnEdit) {
        auto* edit = new KVSBEdit(this);
        edit->setFrame(false);
        edit->SetScrolls(m_logic.Style() & spin::kOwnEditScrolls);
        SetEdit(edit);
    }
}

// Removes the filter so an edit that stays alive stops reporting to this widget.
KVSpinButton::~KVSpinButton()
{
    if (m_edit != nullptr)
        m_edit->removeEventFilter(this);
}

uint32_t KVSpinButton::GetRange() const
{
    // Packs the minimum into the low 16 bits and the maximum into the high 16 bits; a minimum of
    // -1 and a maximum of 10 give 0x000AFFFF.
    return (uint32_t(Minimum()) & 0xFFFFu) | (uint32_t(Maximum()) << 16);
}

int32_t KVSpinButton::SetRange(int32_t min, int32_t max)
{
    const int32_t old = m_logic.SetRange(min, max);
    update();
    return old;
}

int32_t KVSpinButton::GetValue()
{
    return m_logic.GetValue();
}

int32_t KVSpinButton::SetValue(int32_t value)
{
    return m_logic.SetValue(value);
}

// Detaches the old edit's filter and all of its connections to this widget. The logic treats an
// edit as present only when the style also has kHasEdit. The new edit's text is then filled in,
// either by the parent through kWriteText or with the stored value in decimal.
void KVSpinButton::SetEdit(QLineEdit* edit)
{
    if (m_edit != nullptr) {
        m_edit->removeEventFilter(this);
        disconnect(m_edit, nullptr, this, nullptr);
    }
    m_edit = edit;
    m_logic.SetHasEdit(edit != nullptr && (m_logic.Style() & spin::kHasEdit));
    if (edit == nullptr)
        return;
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_logic.TextEdited(text.toStdString()); });
    // Joined to an edit that ends where the spin begins: overlap their borders.
    if ((m_logic.Style() & spin::kJoinEdit) && edit->parentWidget() == parentWidget() &&
        edit->geometry().right() + 1 == x())
        move(x() - 1, y());
    if (edit->parentWidget() == this)
        resizeEvent(nullptr);
    if (m_logic.Style() & spin::kParentConverts)
        emit notify(spin::kWriteText);
    else
        SetEditText(std::to_string(m_logic.StoredValue()));
}

std::string KVSpinButton::EditText() const
{
    return m_edit != nullptr ? m_edit->text().toStdString() : std::string();
}

void KVSpinButton::SetEditText(const std::string& text)
{
    if (m_edit == nullptr)
        return;
    m_edit->setText(QString::fromStdString(text));
    // Typing replaces the value the arrows set. Only the field that has (or
    // gets back, with its window) the focus is selected: otherwise every
    // field of a dialog shows highlighted. Tab into a field selects it anyway.
    if (m_edit->window()->focusWidget() == m_edit)
        m_edit->selectAll();
}

// With its own edit the arrows take the rightmost strip, up to 16 pixels wide; a 10-pixel widget
// gives a 10-pixel strip and leaves the edit 0 wide.
QRect KVSpinButton::ArrowRect() const
{
    if (m_edit != nullptr && m_edit->parentWidget() == this) {
        const int w = std::min(kOwnEditArrowWidth, width());
        return QRect(width() - w, 0, w, height());
    }
    return rect();
}

// Converts to coordinates relative to the arrow strip for SpinArrowAt; a result of 0 means the
// point is over no arrow.
int KVSpinButton::DirectionAt(QPoint p) const
{
    const QRect arrows = ArrowRect();
    return SpinArrowAt(m_logic.Style(), arrows.width(), arrows.height(), p.x() - arrows.x(),
                       p.y() - arrows.y());
}

void KVSpinButton::resizeEvent(QResizeEvent*)
{
    if (m_edit != nullptr && m_edit->parentWidget() == this)
        m_edit->setGeometry(0, 0, std::max(0, width() - ArrowRect().width()), height());
}

void KVSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const int direction = DirectionAt(event->position().toPoint());
    if (direction == 0)
        return;
    if (m_edit != nullptr && !(m_logic.Style() & spin::kKeepFocus))
        m_edit->setFocus(Qt::MouseFocusReason);
    m_pressedDirection = direction;
    // The left button steps by 1 and the right button by 10, in the arrow's direction. The first
    // step happens immediately, and repeats follow.
    m_pressedStep = direction * (event->button() == Qt::RightButton ? 10 : 1);
    m_onArrow = true;
    m_logic.Step(m_pressedStep);
    m_repeat.Press(m_clock());
    ScheduleRepeat();
    update();
}

void KVSpinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedDirection == 0)
        return;
    // This records whether the pointer is still over the pressed arrow; it decides the pressed
    // look and is passed to Poll.
    const bool on = DirectionAt(event->position().toPoint()) == m_pressedDirection;
    if (on != m_onArrow) {
        m_onArrow = on;
        update();
    }
}

void KVSpinButton::mouseReleaseEvent(QMouseEvent*)
{
    if (m_pressedDirection != 0)
        EndPress();
}

void KVSpinButton::EndPress()
{
    m_repeat.Release();
    m_timer.stop();
    m_pressedDirection = 0;
    update();
    emit notify(spin::kArrowReleased);
}

void KVSpinButton::ScheduleRepeat()
{
    if (!m_repeat.Active())
        return;
    const int64_t wait = m_repeat.NextDeadline() - m_clock();
    // Clamps the wait to at least 1 ms: with a deadline of 500 and a clock at 520 the wait is -20,
    // so the timer is started with 1.
    m_timer.start(int(std::max<int64_t>(wait, 1)));
}

void KVSpinButton::RepeatTick()
{
    if (m_pressedDirection == 0)
        return;
    // Poll can report several steps at once, and each one applies the step stored at press time.
    const int steps = m_repeat.Poll(m_clock(), m_onArrow);
    for (int i = 0; i < steps; ++i)
        m_logic.Step(m_pressedStep);
    ScheduleRepeat();
}

void KVSpinButton::keyPressEvent(QKeyEvent* event)
{
    int direction = 0;
    if (event->key() == Qt::Key_Up)
        direction = 1;
    else if (event->key() == Qt::Key_Down)
        direction = -1;
    if (direction == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The keyboard steps by exactly one, with kReversed flipping the sign, and there is no repeat.
    if (m_logic.Style() & spin::kReversed)
        direction = -direction;
    m_logic.Step(direction);
}

bool KVSpinButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            emit notify(spin::kEditFocused);
        } else if (event->type() == QEvent::FocusOut) {
            // Losing focus commits the typed text before the notifications, then ends any press in
            // progress.
            m_logic.Commit();
            emit notify(spin::kEditUnfocused);
            // Leaving the edit ends an adjustment just as releasing the arrow does.
            if (m_pressedDirection != 0)
                EndPress();
            else
                emit notify(spin::kArrowReleased);
        } else if (event->type() == QEvent::KeyPress && m_edit->parentWidget() != this) {
            // An attached plain edit forwards the arrow keys as the own edit does.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                keyPressEvent(key);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KVSpinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect arrows = ArrowRect();
    const bool vertical = m_logic.Style() & spin::kVertical;
    const bool reversed = m_logic.Style() & spin::kReversed;
    QRect up, down;
    // The arrow area is split into halves, with up at the top or down on the left, and the second
    // half takes any odd pixel; kReversed swaps the two.
    if (vertical) {
        up = QRect(arrows.x(), arrows.y(), arrows.width(), arrows.height() / 2);
        down = QRect(arrows.x(), arrows.y() + arrows.height() / 2, arrows.width(),
                     arrows.height() - up.height());
    } else {
        down = QRect(arrows.x(), arrows.y(), arrows.width() / 2, arrows.height());
        up = QRect(arrows.x() + arrows.width() / 2, arrows.y(), arrows.width() - down.width(),
                   arrows.height());
    }
    if (reversed)
        std::swap(up, down);
    const bool sunkenBorder = m_logic.Style() & spin::kJoinEdit;
    if (sunkenBorder)
        Draw3DFrame(painter, rect(), false, false, false, false);
    for (int direction : {1, -1}) {
        const QRect r = direction == 1 ? up : down;
        const bool pressed = m_pressedDirection == direction && m_onArrow;
        Draw3DFrame(painter, r, !pressed, false, false, false);
        // The arrow points the way the value goes on screen.
        const bool pointsUpOrRight = (direction == 1) != reversed;
        const QPointF c = QRectF(r).center();
        // The triangle's half-size is a quarter of the smaller side, at least 2; a 16 by 10 half
        // gives 2.5.
        const qreal s = std::max<qreal>(2, std::min(r.width(), r.height()) / 4.0);
        QPainterPath tri;
        if (vertical) {
            const qreal d = pointsUpOrRight ? -s : s;
            tri.moveTo(c.x() - s, c.y() - d / 2);
            tri.lineTo(c.x() + s, c.y() - d / 2);
            tri.lineTo(c.x(), c.y() + d / 2);
        } else {
            const qreal d = pointsUpOrRight ? s : -s;
            tri.moveTo(c.x() - d / 2, c.y() - s);
            tri.lineTo(c.x() - d / 2, c.y() + s);
            tri.lineTo(c.x() + d / 2, c.y());
        }
        tri.closeSubpath();
        painter.fillPath(tri, isEnabled() ? palette().color(QPalette::ButtonText)
                                          : palette().color(QPalette::Disabled, QPalette::ButtonText));
    }
}

}  // namespace kv
