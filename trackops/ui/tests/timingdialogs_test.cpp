#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "trackops/ui/quantizedialog.h"
#include "trackops/ui/swingdialog.h"
#include "trackops/ui/tests/dialogtesting.h"

namespace kv {
namespace {

using test::Control;
using test::EditOf;
using test::Shown;

// Quantize's "&Quantize to:" and Swing's "&Based on:" follow their ticks
// field both ways: an entry sets the ticks, and typed or stepped ticks
// select the entry of their value, or none. 120 ticks per quarter note.
TEST(TimingDialogs, NoteValueAndTicksFollowEachOther)
{
    using Act = std::function<void(QDialog&)>;
    const auto choose = [](int entry) -> Act {
        return [entry](QDialog& d) { Control<QComboBox>(d, "noteValue")->setCurrentIndex(entry); };
    };
    const auto type = [](const char* text) -> Act {
        return [text](QDialog& d) { test::Type(EditOf(d, "ticks"), text); };
    };
    const auto press = [](const char* name, Qt::Key key) -> Act {
        return [name, key](QDialog& d) {
            QWidget* target = Control(d, name);
            QTest::keyClick(target->focusProxy() ? target->focusProxy() : target, key);
        };
    };
    const struct {
        Act act;
        const char* ticks;  // as shown
        int entry;          // the note value shown, -1 for none
        int32_t formTicks;
    } steps[] = {
        {choose(4), "30", 4, 30},  // a sixteenth note
        {type("31"), "31", -1, 31},
        {press("ticks", Qt::Key_Down), "30", 4, 30},
        {choose(0), "480", 0, 480},
        {press("noteValue", Qt::Key_Down), "240", 1, 240},
        {type("1000"), "1000", 0, 480},  // at most a whole note; the text waits for leaving
        {press("ticks", Qt::Key_Up), "480", 0, 480},
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>(test::Forms&)> make;
        std::function<int32_t(const test::Forms&)> formTicks;
    } dialogs[] = {
        {"Track Quantize",
         [](test::Forms& f) {
             f.quantize = std::make_unique<QuantizeForm>(f.state, 120);
             return std::make_unique<QuantizeDialog>(*f.quantize);
         },
         [](const test::Forms& f) { return f.quantize->Ticks().value; }},
        {"Track Swing",
         [](test::Forms& f) {
             f.swing = std::make_unique<SwingForm>(f.state, 120);
             return std::make_unique<SwingDialog>(*f.swing);
         },
         [](const test::Forms& f) { return f.swing->Ticks().value; }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        test::Forms forms;
        const std::unique_ptr<QDialog> dialog = d.make(forms);
        ASSERT_TRUE(test::ShowActive(*dialog));
        int i = 0;
        for (const auto& step : steps) {
            SCOPED_TRACE(i++);
            step.act(*dialog);
            EXPECT_EQ(Shown(*dialog, "ticks"), step.ticks);
            EXPECT_EQ(Control<QComboBox>(*dialog, "noteValue")->currentIndex(), step.entry);
            EXPECT_EQ(d.formTicks(forms), step.formTicks);
        }
    }
}

// The length mode and the swing of durations go to the form from the
// keyboard: Space on the focused button.
TEST(TimingDialogs, ButtonsReachTheForm)
{
    test::Forms forms;
    forms.quantize = std::make_unique<QuantizeForm>(forms.state, 120);
    QuantizeDialog quantize(*forms.quantize);
    ASSERT_TRUE(test::ShowActive(quantize));
    auto* equal = Control<QRadioButton>(quantize, "lengthsEqual");
    equal->setFocus();
    QTest::keyClick(equal, Qt::Key_Space);
    EXPECT_EQ(forms.quantize->Lengths(), QuantizeLengths::kEqual);
    EXPECT_EQ(Shown(quantize, "lengthsAligned"), "off");
    QTest::keyClick(equal, Qt::Key_Up);  // the arrows move within the group
    EXPECT_EQ(forms.quantize->Lengths(), QuantizeLengths::kAligned);
    auto* region = Control<QComboBox>(quantize, "region");
    region->setFocus();
    QTest::keyClick(region, Qt::Key_Down);
    EXPECT_EQ(forms.quantize->GetRegion(), Region::kSelected);
    quantize.close();

    forms.swing = std::make_unique<SwingForm>(forms.state, 120);
    SwingDialog swing(*forms.swing);
    ASSERT_TRUE(test::ShowActive(swing));
    auto* durations = Control<QAbstractButton>(swing, "durations");
    durations->setFocus();
    QTest::keyClick(durations, Qt::Key_Space);
    EXPECT_TRUE(forms.swing->Durations()) << "the fixture remembers them off";
}

}  // namespace
}  // namespace kv
