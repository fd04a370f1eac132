/*
 * Builds the number and time fields of the transport dialogs on top of the controls library's spin
 * button. Both kinds size the spin from the font's width of a sample string plus 28 pixels, and
 * make the spin's own edit the focus proxy. TimeSpin answers the spin's notify codes. On a
 * conversion request it turns the edit's text, or an arrow step at the caret, into a tick clamped
 * to min..max. On a write request it formats the stored tick back into the edit and puts the caret
 * back. A value change is passed on as changed.
 */
#include "transport/ui/spinfields.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "controls/spinlogic.h"
#include "controls/ui/kvspinbutton.h"
#include "song/timeedit.h"
#include "song/timetext.h"

namespace kv {

KVSpinButton* MakeNumberSpin(int32_t min, int32_t max, int32_t value, int chars, QWidget* parent)
{
    auto* spin = new KVSpinButton(spin::kVertical | spin::kHasEdit | spin::kOwnEdit, parent);
    // Edit() is checked for null before the length limit and focus proxy are set, so a spin
    // without an edit is still returned.
    if (QLineEdit* edit = spin->Edit()) {
        edit->setMaxLength(chars);
        spin->setFocusProxy(edit);
    }
    // The width is chars zeros in the spin's font plus 28 pixels: for chars = 3, the advance of
    // "000" plus 28.
    spin->setFixedWidth(spin->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 28);
    // The start value is clamped first, so 20 in a range of 1..16 starts at 16.
    spin->Setup(min, max, std::clamp(value, min, max));
    return spin;
}

QLabel* MakeBuddyLabel(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

TimeSpin::TimeSpin(const TimeParams& params, int32_t min, int32_t max, int32_t tick, QWidget* parent)
    : QObject(parent), m_params(params), m_min(min), m_max(std::max(min, max))
{
    m_spin = new KVSpinButton(
        spin::kVertical | spin::kHasEdit | spin::kOwnEdit | spin::kOwnEditScrolls | spin::kParentConverts,
        parent);
    QLineEdit* edit = m_spin->Edit();
    m_spin->setFocusProxy(edit);
    m_spin->setFixedWidth(m_spin->fontMetrics().horizontalAdvance(QStringLiteral("0000.00:000")) + 28);
    connect(m_spin, &KVSpinButton::notify, this, &TimeSpin::Notified);
    connect(edit, &QLineEdit::textEdited, this, &TimeSpin::changed);
    m_spin->Setup(m_min, m_max, Clamped(tick));
    edit->setText(QString::fromStdString(FormatTime(m_params, m_spin->StoredValue(), true)));
}

int32_t TimeSpin::Clamped(int64_t tick) const
{
    // Clamps in 64 bits, so a parsed or stepped tick beyond the int32 range becomes min or max
    // before it is narrowed, instead of wrapping.
    return int32_t(std::clamp<int64_t>(tick, m_min, m_max));
}

int32_t TimeSpin::Value()
{
    // Reads the edit's text rather than the spin's stored value, so typing not yet converted is
    // counted.
    return Clamped(ParseTime(m_params, m_spin->Edit()->text().toStdString(), true));
}

void TimeSpin::Notified(int code)
{
    QLineEdit* edit = m_spin->Edit();
    switch (code) {
        case spin::kConvertText: {
            // The pending step is read and then cleared, so one arrow press is not applied again
            // by a later conversion.
            const int step = m_spin->PendingStep();
            m_spin->SetPendingStep(0);
            const std::string text = edit->text().toStdString();
            if (step != 0) {
                const TimeFieldStep moved =
                    StepTimeField(m_params, text, size_t(edit->cursorPosition()), step, true);
                // StepTimeField reports where the caret belongs in the new text; it is kept for
                // the kWriteText that follows.
                m_caret = int(moved.caret);
                m_spin->SetConverted(true, Clamped(moved.tick));
                return;
            }
            m_spin->SetConverted(true, Clamped(ParseTime(m_params, text, true)));
            return;
        }
        case spin::kWriteText:
            edit->setText(QString::fromStdString(FormatTime(m_params, m_spin->StoredValue(), true)));
            // A caret saved by a step is restored; otherwise a focused edit gets its whole text
            // selected. Resetting m_caret means only the write right after a step keeps the caret.
            if (m_caret >= 0)
                edit->setCursorPosition(m_caret);
            else if (edit->hasFocus())
                edit->selectAll();
            m_caret = -1;
            return;
        case spin::kValueChanged:
            emit changed();
            return;
        default:
            return;
    }
}

}  // namespace kv
