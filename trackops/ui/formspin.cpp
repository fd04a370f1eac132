#include "trackops/ui/formspin.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include "controls/spinlogic.h"
#include "controls/ui/kvspinbutton.h"

namespace kv {

FormSpin::FormSpin(FieldAccess access, int chars, QWidget* parent)
    : QObject(parent), m_access(std::move(access))
{
    m_spin = new KVSpinButton(
        spin::kVertical | spin::kHasEdit | spin::kOwnEdit | spin::kOwnEditScrolls | spin::kParentConverts,
        parent);
    QLineEdit* edit = m_spin->Edit();
    // The label's mnemonic and Tab land in the edit, where typing goes.
    m_spin->setFocusProxy(edit);
    edit->installEventFilter(this);
    const QFontMetrics metrics = m_spin->fontMetrics();
    m_spin->setFixedWidth(metrics.horizontalAdvance(QString(chars, QLatin1Char('0'))) + 28);
    connect(m_spin, &KVSpinButton::notify, this, &FormSpin::Notified);
    connect(edit, &QLineEdit::textEdited, this, &FormSpin::Typed);
    const NumberField& f = m_access.field();
    m_refreshing = true;
    m_spin->Setup(f.min, f.max, f.value);
    m_refreshing = false;
    Refresh();
}

QLineEdit* FormSpin::Edit() const
{
    return m_spin->Edit();
}

std::string FormSpin::Text() const
{
    return m_access.text ? m_access.text() : std::to_string(m_access.field().value);
}

bool FormSpin::Read(const std::string& text)
{
    // The text the field shows stands for the value it holds, even where
    // reading it back would give another (a length past the 9999 beats a
    // text can show): leaving a field untouched never changes it.
    if (text == Text() && (!m_access.valid || m_access.valid()))
        return true;
    if (m_access.read)
        return m_access.read(text);
    const std::optional<int32_t> n = ParseSpinNumber(text);
    if (n)
        m_access.set(*n);
    return n.has_value();
}

void FormSpin::Refresh()
{
    m_refreshing = true;
    const NumberField& f = m_access.field();
    if (m_spin->Minimum() != f.min || m_spin->Maximum() != f.max)
        m_spin->SetRange(f.min, f.max);
    // Rewritten only when it shows something else, so that a caret or a
    // selection the user has stays; a text that is no value stays marked
    // for the user to mend.
    const bool invalid = m_access.valid && !m_access.valid();
    if (!m_typing && !invalid && (m_spin->StoredValue() != f.value || Edit()->text().toStdString() != Text()))
        m_spin->SetValue(f.value);
    m_spin->setEnabled(f.enabled);
    ShowValidity();
    m_refreshing = false;
}

void FormSpin::ShowValidity()
{
    // Red reads on light and dark palettes alike; an empty palette gives
    // the edit back its parent's.
    QPalette palette;
    if (m_access.valid && !m_access.valid())
        palette.setColor(QPalette::Text, QColor(0xe0, 0x30, 0x30));
    Edit()->setPalette(palette);
}

void FormSpin::Notified(int code)
{
    QLineEdit* edit = Edit();
    switch (code) {
        case spin::kConvertText: {
            // The step is taken over here, so that the form counts it.
            const int step = m_spin->PendingStep();
            m_spin->SetPendingStep(0);
            const std::string text = edit->text().toStdString();
            if (step != 0 && m_access.stepAt) {
                m_caret = m_access.stepAt(text, size_t(edit->cursorPosition()), step);
                m_spin->SetConverted(true, m_access.field().value);
                return;
            }
            bool ok = Read(text);
            if (step != 0) {
                if (m_access.step)
                    m_access.step(step);
                else
                    m_access.set(int64_t(m_access.field().value) + step);
                ok = true;
            }
            m_spin->SetConverted(ok, m_access.field().value);
            return;
        }
        case spin::kWriteText:
            // The field shows the form's value again: whatever was typed
            // before is gone, so the field is valid again.
            if (!m_refreshing && m_access.valid && !m_access.valid())
                m_access.set(m_access.field().value);
            edit->setText(QString::fromStdString(Text()));
            // A step on a time leaves the caret on the part it moved;
            // otherwise the text is selected for typing over, while the
            // field has the focus.
            if (m_caret != std::string::npos)
                edit->setCursorPosition(int(m_caret));
            else if (edit->hasFocus())
                edit->selectAll();
            m_caret = std::string::npos;
            ShowValidity();
            return;
        case spin::kValueChanged:
            if (!m_refreshing)
                emit changed();
            return;
        default:
            return;
    }
}

void FormSpin::Typed(const QString& text)
{
    m_typing = true;
    Read(text.toStdString());
    ShowValidity();
    emit changed();
    m_typing = false;
}

bool FormSpin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit() && event->type() == QEvent::KeyPress && m_access.fineStep) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool up = key->key() == Qt::Key_Up;
        if ((up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::ControlModifier) {
            Read(Edit()->text().toStdString());
            m_access.fineStep(up ? 1 : -1);
            Refresh();
            emit changed();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kv
