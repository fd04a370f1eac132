/*
 * Runs every Track-menu dialog from the shared cases through gtest and checks its title, its label
 * buddies, that mnemonics are unique, Enter and Esc, the values it opens with, where Alt shortcuts
 * put the focus, how typed values reach the form and are clamped, and the Tab order. Each test
 * builds a fresh Forms and makes the dialog from it, so nothing carries from one case to the next.
 * Tests that send keys or read the focus first call test::ShowActive, because keyboard input needs
 * an active window; the title and opening-value tests read the widgets without showing them.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "trackops/ui/tests/dialogcases.h"
#include "trackops/ui/tests/dialogtesting.h"

namespace kv {
namespace {

using test::Case;
using test::Cases;
using test::Control;
using test::DialogCase;
using test::Forms;

// The letter after "&" in a text; 0 for none.
QChar Mnemonic(const QString& text)
{
    // The first '&' that has a character after it decides the result: "&Ticks" gives 't', while
    // "&&" there returns null at once. Lowering makes 'T' and 't' the same letter for the
    // duplicate check.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&'))
            return text[i + 1] == QLatin1Char('&') ? (++i, QChar()) : text[i + 1].toLower();
    }
    // No '&' is followed by a character, so there is no mnemonic; callers skip texts whose result
    // is null.
    return QChar();
}

// Every label leads to its field, and no two mnemonics of a dialog share a
// letter, the buttons' (Help added as the help system adds it) included.
TEST(TrackDialogs, TitlesLabelsAndMnemonics)
{
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.title);
        // Forms is declared before the dialog, so the dialog made from it is destroyed first.
        Forms forms;
        const std::unique_ptr<QDialog> dialog = c.make(forms);
        EXPECT_EQ(dialog->windowTitle(), c.title);

        std::map<std::string, std::string> labels;
        // Maps each lowered letter to the first text that claimed it; emplace keeps that first
        // text, so a repeat reports both texts in the failure.
        std::map<QChar, QString> letters;
        auto claim = [&letters](const QString& text) {
            const QChar letter = Mnemonic(text);
            if (letter.isNull())
                return;
            const auto [it, fresh] = letters.emplace(letter, text);
            EXPECT_TRUE(fresh) << text.toStdString() << " and " << it->second.toStdString() << " share "
                               << QString(letter).toStdString();
        };
        // Every label with a buddy enters the map, with or without a mnemonic. The map is keyed by
        // the label's text, '&' included, and holds the buddy's object name; it must equal
        // c.labels exactly.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->buddy() == nullptr)
                continue;
            labels[label->text().toStdString()] = label->buddy()->objectName().toStdString();
            claim(label->text());
        }
        EXPECT_EQ(labels, c.labels);
        // Help is added only after the labels are read, so its text joins the letter check
        // together with the dialog's own buttons; without a button box the case stops here.
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->addButton(QDialogButtonBox::Help);
        // findChildren finds check boxes and radio buttons as well as the box's buttons, and each
        // claims its letter against the labels' letters.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            claim(button->text());
    }
}

// Esc cancels and Enter confirms wherever the focus is.
TEST(TrackDialogs, EnterIsOkEscIsCancel)
{
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.title);
        // Each key gets its own freshly made dialog, because the first key already closes it.
        for (const bool ok : {true, false}) {
            Forms forms;
            const std::unique_ptr<QDialog> dialog = c.make(forms);
            ASSERT_TRUE(test::ShowActive(*dialog));
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // The key goes to whatever widget ShowActive left focused, so Enter and Esc are tested
            // from the first field, not from a button.
            QTest::keyClick(focus, ok ? Qt::Key_Return : Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible());
            // Both keys hide the dialog, so only result() tells accept from reject.
            EXPECT_EQ(dialog->result(), ok ? QDialog::Accepted : QDialog::Rejected);
        }
    }
}

// Each dialog opens with its form's values: the remembered ones, the
// song's key and From time, the current track's adjustments.
TEST(TrackDialogs, OpenWithTheFormsValues)
{
    using Shown = std::vector<std::pair<const char*, std::string>>;
    const std::string fromTo = "Inside From/To Times";
    const struct {
        const char* title;
        Shown shown;
    } cases[] = {
        {"Track Quantize",
         {{"noteValue", ""},
          {"ticks", "80"},
          {"accuracy", "75"},
          {"timebase", "There are 120 ticks per quarter note."},
          {"lengthsUnaffected", "off"},
          {"lengthsAligned", "on"},
          {"lengthsEqual", "off"},
          {"region", fromTo}}},
        {"Track Humanize", {{"startTime", "10"}, {"velocity", "20"}, {"length", "30"}, {"region", fromTo}}},
        {"Track Swing",
         {{"percent", "60"},
          {"noteValue", "Half Notes"},
          {"ticks", "240"},
          {"durations", "off"},
          {"region", fromTo}}},
        {"Track Transpose",
         {{"bySemitones", "off"},
          {"semitones", "5"},
          {"inKey", "on"},
          {"key", "D Major/B Minor (2#)"},
          {"tones", "-2"},
          {"region", fromTo}}},
        {"Track Transform",
         {{"what", "Controller Change"},
          {"controller", "10: Panpot"},
          {"add", "5"},
          {"multiply", "3"},
          {"divide", "2"},
          {"finalAdd", "-4"},
          {"region", fromTo}}},
        {"Track Slide", {{"slideFrom", "3.1:000"}, {"slideTo", "3.1:000"}}},
        {"Track Change",
         {{"what", "Event Type"},
          {"oldValue", "0"},
          {"oldEntry", "Key Pressure"},
          {"newValue", "0"},
          {"newEntry", "Key Pressure"},
          {"extra", "60"},
          {"region", fromTo}}},
        {"Track Adjustments",
         {{"velocity", "7"}, {"transpose", "-5"}, {"delay", "4:010"}, {"loops", "3"}, {"permanent", "off"}}},
    };
    // The texts are read without showing the dialog, so they are what construction put there from
    // the form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Forms forms;
        const std::unique_ptr<QDialog> dialog = Case(c.title).make(forms);
        for (const auto& [name, text] : c.shown)
            EXPECT_EQ(test::Shown(*dialog, name), text) << name;
    }
}

// Alt with a label's letter puts the focus where typing goes: a number
// field's edit, a combo box.
TEST(TrackDialogs, MnemonicsReachTheirFields)
{
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.title);
        Forms forms;
        const std::unique_ptr<QDialog> dialog = c.make(forms);
        ASSERT_TRUE(test::ShowActive(*dialog));
        // A number field hands its focus to its inner edit through focusProxy, so the expected
        // widget is the proxy when there is one.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            QWidget* buddy = label->buddy();
            const QChar letter = Mnemonic(label->text());
            if (buddy == nullptr || letter.isNull())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            // A disabled buddy could not take the focus, so the case's forms must enable every
            // labelled field.
            ASSERT_TRUE(buddy->isEnabled()) << "every field of the case is in use";
            // Alt with the letter is sent to the dialog, not to a field, so Qt resolves the
            // mnemonic across the whole window.
            QTest::keyClick(dialog.get(), char(letter.unicode()), Qt::AltModifier);
            QWidget* expected = buddy->focusProxy() != nullptr ? buddy->focusProxy() : buddy;
            EXPECT_EQ(QApplication::focusWidget(), expected);
        }
    }
}

// What the user types goes to the form at once, kept in the field's range;
// leaving the field shows what the form holds. A text that is no value
// leaves the value as it was.
TEST(TrackDialogs, TypedValuesReachTheForm)
{
    // expected is what the form holds both right after typing and after leaving, and shownAfter is
    // the text after Tab. For example, accuracy "500" is held as 100, "x" keeps the opening 75,
    // and Quantize ticks "1" becomes 2. The Slide "/2" entry is held as 240 ticks, two quarter
    // notes at 120 ticks each, which the field writes as 1.3:000.
    const struct {
        const char* title;
        const char* field;
        const char* typed;
        std::function<int32_t(const Forms&)> value;
        int32_t expected;
        const char* shownAfter;
    } cases[] = {
        {"Track Quantize", "accuracy", "50", [](const Forms& f) { return f.quantize->Accuracy().value; }, 50,
         "50"},
        {"Track Quantize", "accuracy", "500", [](const Forms& f) { return f.quantize->Accuracy().value; },
         100, "100"},
        {"Track Quantize", "accuracy", "x", [](const Forms& f) { return f.quantize->Accuracy().value; }, 75,
         "75"},
        {"Track Quantize", "ticks", "1", [](const Forms& f) { return f.quantize->Ticks().value; }, 2, "2"},
        {"Track Humanize", "startTime", "999", [](const Forms& f) { return f.humanize->StartTime().value; },
         120, "120"},
        {"Track Humanize", "velocity", "-5", [](const Forms& f) { return f.humanize->Velocity().value; }, 0,
         "0"},
        {"Track Swing", "percent", "30", [](const Forms& f) { return f.swing->Percent().value; }, 30, "30"},
        {"Track Transpose", "tones", "-81", [](const Forms& f) { return f.transpose->Tones().value; }, -80,
         "-80"},
        {"Track Transform", "add", "-20",
         [](const Forms& f) { return f.transform->Add(TransformForm::kAdd).value; }, -20, "-20"},
        {"Track Transform", "multiply", "-20000",
         [](const Forms& f) { return f.transform->Multiply().value; }, -9999, "-9999"},
        {"Track Transform", "divide", "0", [](const Forms& f) { return f.transform->Divide().value; }, 1,
         "1"},
        {"Track Slide", "slideTo", "2.1:000",
         [](const Forms& f) { return f.slide->Time(SlideForm::kTo).value; }, 480, "2.1:000"},
        // "/2" is a half note's length from the start.
        {"Track Slide", "slideFrom", "/2",
         [](const Forms& f) { return f.slide->Time(SlideForm::kFrom).value; }, 240, "1.3:000"},
        {"Track Change", "extra", "200", [](const Forms& f) { return f.change->Extra().value; }, 127, "127"},
        {"Track Adjustments", "delay", "/4", [](const Forms& f) { return f.adjust->Delay().value; }, 120,
         "1:000"},
        {"Track Adjustments", "loops", "0", [](const Forms& f) { return f.adjust->Loops().value; }, 1, "1"},
        {"Track Adjustments", "transpose", "-12", [](const Forms& f) { return f.adjust->Transpose().value; },
         -12, "-12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.field + " " + c.typed);
        Forms forms;
        const std::unique_ptr<QDialog> dialog = Case(c.title).make(forms);
        ASSERT_TRUE(test::ShowActive(*dialog));
        QLineEdit* edit = test::EditOf(*dialog, c.field);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // The form gets the clamped value at once, while the edit keeps the raw text until the
        // focus leaves.
        test::Type(edit, c.typed);
        EXPECT_EQ(c.value(forms), c.expected);
        EXPECT_EQ(edit->text().toStdString(), c.typed) << "the text stays as typed";
        // The assertion makes sure the focus really left, so the text read next is the one shown
        // on leaving.
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->text().toStdString(), c.shownAfter);
        EXPECT_EQ(c.value(forms), c.expected);
    }
}

// The object name of the control a focused widget belongs to (a number
// field's edit belongs to its field).
std::string ControlName(QWidget* widget)
{
    // An edit inside a KVSpinButton is reported under the spin button's name, which is the name
    // the order lists use.
    if (auto* spin = qobject_cast<KVSpinButton*>(widget->parentWidget()))
        return spin->objectName().toStdString();
    return widget->objectName().toStdString();
}

// Tab walks the fields from the top of the dialog down, then to the
// buttons; a group of radio buttons is one stop, at the one chosen.
TEST(TrackDialogs, TabWalksTheFieldsInOrder)
{
    // Each list holds the stops before the first push button. A radio group shows up once, under
    // its chosen button, for example lengthsAligned or inKey.
    const std::map<std::string, std::vector<std::string>> orders = {
        {"Track Quantize", {"noteValue", "ticks", "accuracy", "lengthsAligned", "region"}},
        {"Track Humanize", {"startTime", "velocity", "length", "region"}},
        {"Track Swing", {"percent", "noteValue", "ticks", "durations", "region"}},
        {"Track Transpose", {"inKey", "key", "tones", "region"}},
        {"Track Transform", {"what", "controller", "add", "multiply", "divide", "finalAdd", "region"}},
        {"Track Slide", {"slideFrom", "slideTo"}},
        {"Track Change", {"what", "oldValue", "oldEntry", "newValue", "newEntry", "extra", "region"}},
        {"Track Adjustments", {"velocity", "transpose", "delay", "loops", "permanent"}},
    };
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.title);
        Forms forms;
        const std::unique_ptr<QDialog> dialog = c.make(forms);
        ASSERT_TRUE(test::ShowActive(*dialog));
        std::vector<std::string> walked;
        // The cap of 20 stops ends the walk if the tab chain never reaches a push button. The walk
        // stops at the first push button, so no button is recorded.
        for (int stops = 0; stops < 20; ++stops) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // Reaching any push button ends the fields part of the chain.
            if (qobject_cast<QPushButton*>(focus) != nullptr)
                break;
            walked.push_back(ControlName(focus));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // at() throws for a case title missing from orders, so every dialog of the cases needs an
        // entry here.
        EXPECT_EQ(walked, orders.at(c.title));
    }
}

}  // namespace
}  // namespace kv
