#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "trackops/ui/adjustmentsdialog.h"
#include "trackops/ui/changedialog.h"
#include "trackops/ui/slidedialog.h"
#include "trackops/ui/tests/dialogtesting.h"
#include "trackops/ui/transformdialog.h"
#include "trackops/ui/transposedialog.h"

namespace kv {
namespace {

using test::Control;
using test::EditOf;
using test::Shown;

bool Enabled(const QDialog& dialog, const char* name)
{
    return Control(dialog, name)->isEnabled();
}

// The label whose mnemonic leads to a control; null when none does.
QLabel* LabelOf(const QDialog& dialog, const char* name)
{
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() == Control(dialog, name))
            return label;
    return nullptr;
}

// The fields of the mode not chosen are disabled, labels and all.
TEST(TransposeDialog, TheModeEnablesItsFields)
{
    test::Forms forms;
    forms.state.transpose.inKey = false;
    forms.transpose = std::make_unique<TransposeForm>(forms.state, *forms.song);
    TransposeDialog dialog(*forms.transpose);
    ASSERT_TRUE(test::ShowActive(dialog));
    EXPECT_TRUE(Enabled(dialog, "semitones"));
    for (const char* name : {"key", "tones"}) {
        EXPECT_FALSE(Enabled(dialog, name)) << name;
        EXPECT_FALSE(LabelOf(dialog, name)->isEnabled()) << name;
    }

    QTest::keyClick(&dialog, 'k', Qt::AltModifier);  // "In &Key"
    QTRY_VERIFY(forms.transpose->InKey());
    EXPECT_FALSE(Enabled(dialog, "semitones"));
    for (const char* name : {"key", "tones"}) {
        EXPECT_TRUE(Enabled(dialog, name)) << name;
        EXPECT_TRUE(LabelOf(dialog, name)->isEnabled()) << name;
    }
    QTest::keyClick(&dialog, 's', Qt::AltModifier);  // "&Song Key:"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(forms.transpose->Key(), 10) << "from D major to A major";
    EXPECT_EQ(Shown(dialog, "key"), "A Major/F# Minor (3#)");
}

// Another choice sets both adding fields to 0 in its own range and text;
// the controller is there for controller changes only.
TEST(TransformDialog, TheChoiceSetsTheAddingFields)
{
    test::Forms forms;
    forms.transform = std::make_unique<TransformForm>(forms.state, forms.Time());
    TransformDialog dialog(*forms.transform);
    ASSERT_TRUE(test::ShowActive(dialog));
    EXPECT_TRUE(Enabled(dialog, "controller"));
    EXPECT_EQ(LabelOf(dialog, "controller")->text(), "&Controller:");

    Control<QComboBox>(dialog, "what")->setCurrentIndex(int(TransformWhat::kTempo));
    EXPECT_FALSE(Enabled(dialog, "controller"));
    EXPECT_EQ(LabelOf(dialog, "controller")->text(), "");
    EXPECT_EQ(Shown(dialog, "add"), "0.00");
    EXPECT_EQ(Shown(dialog, "finalAdd"), "0.00");
    EXPECT_EQ(Shown(dialog, "multiply"), "3") << "the factors stay";

    QLineEdit* add = EditOf(dialog, "add");
    add->setFocus();
    test::Type(add, "1.5");
    EXPECT_EQ(forms.transform->Add(TransformForm::kAdd).value, 105) << "1.5 is 1.05";
    QTest::keyClick(add, Qt::Key_Up);
    EXPECT_EQ(add->text(), "2.05");
    QTest::keyClick(add, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(add->text(), "2.04") << "Ctrl steps by the hundredth";
    EXPECT_EQ(forms.transform->Add(TransformForm::kAdd).value, 204);

    Control<QComboBox>(dialog, "what")->setCurrentIndex(int(TransformWhat::kTime));
    EXPECT_EQ(Shown(dialog, "add"), "0:000");
    test::Type(add, "-/8");
    EXPECT_EQ(forms.transform->Add(TransformForm::kAdd).value, -60);
    QTest::keyClick(add, Qt::Key_Tab);
    EXPECT_EQ(add->text(), "-0:060");
}

// A text that is no value is marked and keeps the dialog open on OK, with
// the field to mend in focus; leaving the field brings back its value.
TEST(TransformDialog, OkWaitsForAddingFieldsThatHoldValues)
{
    test::Forms forms;
    forms.state.transform.what = TransformWhat::kTempo;
    forms.transform = std::make_unique<TransformForm>(forms.state, forms.Time());
    TransformDialog dialog(*forms.transform);
    ASSERT_TRUE(test::ShowActive(dialog));
    QLineEdit* final = EditOf(dialog, "finalAdd");
    const QColor normal = final->palette().color(QPalette::Text);
    final->setFocus();
    test::Type(final, "-");
    EXPECT_FALSE(forms.transform->CanAccept());
    EXPECT_NE(final->palette().color(QPalette::Text), normal) << "marked";
    EXPECT_EQ(forms.transform->Add(TransformForm::kFinalAdd).value, -4);

    // Another field's change leaves the text to mend as it is.
    Control<QComboBox>(dialog, "region")->setCurrentIndex(2);
    EXPECT_EQ(final->text(), "-");
    EXPECT_NE(final->palette().color(QPalette::Text), normal);

    QTest::keyClick(final, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), final);

    QTest::keyClick(final, Qt::Key_Tab);
    EXPECT_EQ(final->text(), "-0.04");
    EXPECT_TRUE(forms.transform->CanAccept());
    EXPECT_EQ(final->palette().color(QPalette::Text), normal);

    final->setFocus();
    test::Type(final, "-2.5");
    QTest::keyClick(final, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(forms.transform->Params().finalAdd, -205);
}

// Each choice sets up the values, their texts and the combo boxes beside
// them, which follow the fields both ways; the third field follows the new
// event type.
TEST(ChangeDialog, EachChoiceSetsItsFields)
{
    test::Forms forms;
    forms.change = std::make_unique<ChangeForm>(forms.state, forms.Time(), 1);
    ChangeDialog dialog(*forms.change);
    ASSERT_TRUE(test::ShowActive(dialog));
    auto* what = Control<QComboBox>(dialog, "what");
    auto* newEntry = Control<QComboBox>(dialog, "newEntry");
    ASSERT_EQ(newEntry->count(), 4);
    newEntry->setCurrentIndex(int(ChangeType::kController));
    EXPECT_EQ(Shown(dialog, "newValue"), "1");
    EXPECT_EQ(LabelOf(dialog, "extra")->text(), "&for Controller:");
    EXPECT_EQ(Shown(dialog, "extra"), "7");
    newEntry->setCurrentIndex(int(ChangeType::kBend));
    EXPECT_FALSE(Enabled(dialog, "extra"));
    EXPECT_EQ(LabelOf(dialog, "extra")->text(), "");

    what->setCurrentIndex(int(ChangeWhat::kNote));
    EXPECT_FALSE(Enabled(dialog, "oldEntry"));
    EXPECT_EQ(Control<QComboBox>(dialog, "oldEntry")->count(), 0);
    EXPECT_EQ(Shown(dialog, "oldValue"), "E  5");
    QLineEdit* old = EditOf(dialog, "oldValue");
    old->setFocus();
    test::Type(old, "C#4");
    EXPECT_EQ(forms.change->Value(ChangeForm::kOld).value, 49);
    QTest::keyClick(old, Qt::Key_Up);
    EXPECT_EQ(old->text(), "D  4");
    test::Type(old, "H9");
    QTest::keyClick(old, Qt::Key_Tab);
    EXPECT_EQ(old->text(), "D  4") << "a text that is no note leaves the key";

    what->setCurrentIndex(int(ChangeWhat::kController));
    ASSERT_EQ(Control<QComboBox>(dialog, "oldEntry")->count(), 128);
    old->setFocus();
    test::Type(old, "64");
    EXPECT_EQ(Shown(dialog, "oldEntry"), "64: Damper Pedal (Sustain)");
    newEntry->setCurrentIndex(7);
    EXPECT_EQ(Shown(dialog, "newValue"), "7");

    what->setCurrentIndex(int(ChangeWhat::kPatch));
    EXPECT_EQ(Shown(dialog, "oldValue"), "64");
    EXPECT_FALSE(Enabled(dialog, "newEntry"));
    EXPECT_EQ(forms.change->Params().oldValue, 63) << "patches counted from 1";
}

// The arrows of a time or a length move the part under the caret, which
// stays on it. 120 ticks per quarter note, 4/4; From is measure 3.
TEST(TimeFields, ArrowsMoveThePartUnderTheCaret)
{
    test::Forms forms;
    forms.slide = std::make_unique<SlideForm>(*forms.song, forms.Time());
    SlideDialog slide(*forms.slide);
    ASSERT_TRUE(test::ShowActive(slide));
    QLineEdit* to = EditOf(slide, "slideTo");
    to->setFocus();
    const struct {
        int caret;
        Qt::Key key;
        const char* text;
        int32_t tick;
    } steps[] = {
        {0, Qt::Key_Up, "4.1:000", 1440},    // the measure
        {2, Qt::Key_Up, "4.2:000", 1560},    // the beat
        {6, Qt::Key_Down, "4.1:119", 1559},  // the tick
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        to->setCursorPosition(s.caret);
        QTest::keyClick(to, s.key);
        EXPECT_EQ(to->text(), s.text);
        EXPECT_EQ(to->cursorPosition(), s.caret);
        EXPECT_EQ(forms.slide->Time(SlideForm::kTo).value, s.tick);
    }
    EXPECT_EQ(forms.slide->Time(SlideForm::kFrom).value, 960);
    slide.close();

    forms.adjust = std::make_unique<AdjustForm>(*forms.song, forms.Time(), 1);
    AdjustmentsDialog adjust(*forms.adjust);
    ASSERT_TRUE(test::ShowActive(adjust));
    QLineEdit* delay = EditOf(adjust, "delay");
    delay->setFocus();
    delay->setCursorPosition(0);
    QTest::keyClick(delay, Qt::Key_Up);
    EXPECT_EQ(delay->text(), "5:010") << "a beat more";
    EXPECT_EQ(forms.adjust->Delay().value, 610);
}

// A delay longer than the 9999 beats its text can show survives Tab
// through the field: the text shown stands for the value held.
TEST(TimeFields, LeavingAFieldUntouchedKeepsItsValue)
{
    test::Forms forms;
    forms.song->tracks[1].delay = 0x7FFFFFFF;
    forms.adjust = std::make_unique<AdjustForm>(*forms.song, forms.Time(), 1);
    AdjustmentsDialog dialog(*forms.adjust);
    ASSERT_TRUE(test::ShowActive(dialog));
    QLineEdit* delay = EditOf(dialog, "delay");
    EXPECT_EQ(delay->text(), "9999:119");
    delay->setFocus();
    QTest::keyClick(delay, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), delay);
    EXPECT_EQ(forms.adjust->Delay().value, 0x7FFFFFFF);
}

// OK waits for a delay that is a length; the permanent box goes to the form.
TEST(AdjustmentsDialog, OkWaitsForADelayThatIsALength)
{
    test::Forms forms;
    forms.adjust = std::make_unique<AdjustForm>(*forms.song, forms.Time(), 1);
    AdjustmentsDialog dialog(*forms.adjust);
    ASSERT_TRUE(test::ShowActive(dialog));
    QTest::keyClick(&dialog, 'p', Qt::AltModifier);  // "Make changes &Permanent"
    QTRY_VERIFY(forms.adjust->Permanent());

    QTest::keyClick(&dialog, 'd', Qt::AltModifier);  // "Initial &Delay Time:"
    QLineEdit* delay = EditOf(dialog, "delay");
    ASSERT_EQ(QApplication::focusWidget(), delay);
    test::Type(delay, "soon");
    QTest::keyClick(delay, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    test::Type(delay, "/8");
    QTest::keyClick(delay, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(forms.adjust->Params().delay, 60);
    EXPECT_TRUE(forms.adjust->Params().permanent);
}

}  // namespace
}  // namespace kv
