#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "trackops/formfield.h"

class QLineEdit;
class QWidget;

namespace kv {

class KVSpinButton;

// How a number field of a Track-menu dialog reaches its form: the field as
// the form holds it and the form's setter. A field shown as text (a time, a
// length, a tempo, a note name) gives the text and its reading as well; the
// others show the plain number.
struct FieldAccess {
    std::function<const NumberField&()> field;
    std::function<void(int64_t)> set;
    // Optional text form: read hands a typed text to the form and says
    // whether it was a value (the form keeps its value when it was not).
    std::function<std::string()> text = {};
    std::function<bool(std::string_view)> read = {};
    // Optional: one press of an arrow (1 or 10, negative down) as the form
    // counts it; without it the value moves by the step.
    std::function<void(int)> step = {};
    // Optional, for times and lengths: one press of an arrow moves the part
    // of the text under the caret; returns where the caret goes then.
    std::function<size_t(std::string_view text, size_t caret, int step)> stepAt = {};
    // Optional: the finer step, Ctrl with the Up or Down key.
    std::function<void(int)> fineStep = {};
    // Optional: false while the field holds a text that is no value; the
    // field is then marked, and OK refused by the dialog.
    std::function<bool()> valid = {};
};

// A number field of a Track-menu dialog: a spin button of the controls
// library whose value lives in the form. Every text the user types and
// every step goes to the form at once, and the field shows what the form
// then holds. The spin converts through its parent (style 0x0800) so that
// the form reads and writes every text, plain numbers included.
class FormSpin : public QObject {
    Q_OBJECT
public:
    // chars: the widest text the field shows, in digits.
    FormSpin(FieldAccess access, int chars, QWidget* parent);

    KVSpinButton* Spin() const { return m_spin; }
    QLineEdit* Edit() const;
    // Range, value, enabling and the invalid mark from the form. The text of
    // the field the user is typing in stays as typed.
    void Refresh();

signals:
    // The user typed or stepped; the form holds the change.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Notified(int code);
    void Typed(const QString& text);
    bool Read(const std::string& text);
    std::string Text() const;
    void ShowValidity();

    FieldAccess m_access;
    KVSpinButton* m_spin;
    // Set while a typed text goes to the form, so that the refresh it causes
    // leaves the text alone.
    bool m_typing = false;
    // Set while the field shows the form, so that what it writes is not
    // taken for the user's change.
    bool m_refreshing = false;
    // Where a step on a time puts the caret when the text is rewritten;
    // npos: the text is selected instead.
    size_t m_caret = std::string::npos;
};

}  // namespace kv
