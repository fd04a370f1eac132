#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTest>

#include <map>
#include <memory>
#include <string>

#include "controls/ui/kvspinbutton.h"
#include "controls/ui/tests/qtapp.h"
#include "song/mapbuild.h"
#include "trackops/changeform.h"
#include "trackops/slideform.h"
#include "trackops/tests/trackopsfixture.h"
#include "trackops/timingforms.h"
#include "trackops/transformform.h"
#include "trackops/transposeform.h"

namespace kv::test {

// A song of 120 ticks per quarter note in 4/4 and the Track menu's state,
// from which each test makes the form its dialog shows.
struct DialogFixture : OpsFixture {
    TimeParams Time() const { return TimeParamsOf(*song); }
    TrackMenuState state;
};

// The forms of the eight dialogs, made by the case that shows one, over
// remembered values that are none of the start values, a song in D major
// whose From time is measure 3, and a current track with adjustments.
struct Forms : DialogFixture {
    Forms()
    {
        Set(1, {Note(0, 60)});
        Track& t = song->tracks[1];
        t.velocityAdjust = 7;
        t.transpose = -5;
        t.delay = 490;
        t.loops = 3;
        song->from = 960;
        song->keySigMap.entries = {KeySigEntry{0, 9, false}};
        state.lastRegion = Region::kFromTo;
        state.quantize = {80, 75, QuantizeLengths::kAligned};
        state.humanize = {10, 20, 30};
        state.swing = {60, 240, false};
        state.transpose = {true, 5, -2, 7};
        state.transform = {TransformWhat::kController, 10, 5, 3, 2, -4};
        state.changeWhat = ChangeWhat::kEventType;
    }
    std::unique_ptr<QuantizeForm> quantize;
    std::unique_ptr<HumanizeForm> humanize;
    std::unique_ptr<SwingForm> swing;
    std::unique_ptr<TransposeForm> transpose;
    std::unique_ptr<TransformForm> transform;
    std::unique_ptr<SlideForm> slide;
    std::unique_ptr<ChangeForm> change;
    std::unique_ptr<AdjustForm> adjust;
};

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
