#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTest>

#include <string>

#include "controls/ui/kvspinbutton.h"
#include "controls/ui/tests/qtapp.h"
#include "trackops/ui/tests/dialogcases.h"

namespace kv::test {

// A control of the dialog by object name; null when it has none.
template <typename Widget = QWidget>
Widget* Control(const QDialog& dialog, const char* name)
{
    return dialog.findChild<Widget*>(QString::fromUtf8(name));
}

inline QLineEdit* EditOf(const QDialog& dialog, const char* name)
{
    auto* spin = Control<KVSpinButton>(dialog, name);
    return spin != nullptr ? spin->Edit() : nullptr;
}

// What a control shows: a field's text, a combo box's entry, "on" or "off"
// for a button, a label's text.
inline std::string Shown(const QDialog& dialog, const char* name)
{
    QWidget* widget = Control(dialog, name);
    if (auto* spin = qobject_cast<KVSpinButton*>(widget))
        return spin->Edit()->text().toStdString();
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return box->currentText().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->isChecked() ? "on" : "off";
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdString();
    return "<no control " + std::string(name) + ">";
}

// Replaces a field's text key by key, as the user does.
inline void Type(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Shows the dialog as the active window, so that its mnemonics work.
inline ::testing::AssertionResult ShowActive(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog))
        return ::testing::AssertionFailure() << "the dialog did not become active";
    return ::testing::AssertionSuccess();
}

}  // namespace kv::test
