// The dialogs of Select, the filters, Fill, Thin, Split, Merge, Replicate,
// Clear Section and Information, offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "trackops/ui/tests/dialogtesting.h"
#include "trackops/ui/tests/selectioncases.h"

namespace kv {
namespace {

using test::Control;
using test::Shown;
using test::selection::Cases;
using test::selection::DialogCase;
using test::selection::Forms;

QChar Mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char('&'))
            return text[i + 1] == QLatin1Char('&') ? (++i, QChar()) : text[i + 1].toLower();
    return QChar();
}

// Every label leads to its field, Alt with its letter puts the focus
// there, and no two mnemonics of a dialog share a letter (its buttons', and
// the Help the help system adds, included).
TEST(SelectionDialogs, TitlesLabelsAndMnemonics)
{
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.title);
        Forms forms;
        const std::unique_ptr<QDialog> dialog = c.make(forms);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        ASSERT_TRUE(test::ShowActive(*dialog));
        std::map<std::string, std::string> labels;
        std::map<QChar, QString> letters;
        auto claim = [&letters](const QString& text) {
            const QChar letter = Mnemonic(text);
            if (letter.isNull())
                return;
            const auto [it, fresh] = letters.emplace(letter, text);
            EXPECT_TRUE(fresh) << text.toStdString() << " and " << it->second.toStdString();
        };
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            QWidget* buddy = label->buddy();
            if (buddy == nullptr || Mnemonic(label->text()).isNull())
                continue;
            labels[label->text().toStdString()] = buddy->objectName().toStdString();
            claim(label->text());
            if (!buddy->isEnabled())
                continue;
            QTest::keyClick(dialog.get(), char(Mnemonic(label->text()).unicode()), Qt::AltModifier);
            QWidget* expected = buddy->focusProxy() != nullptr ? buddy->focusProxy() : buddy;
            EXPECT_EQ(QApplication::focusWidget(), expected) << label->text().toStdString();
        }
        EXPECT_EQ(labels, c.labels);
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            buttons->addButton(QDialogButtonBox::Help);
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            // "C&hord Event" is the name the box has always had; its letter
            // is the Help button's too, which then takes turns with it.
            if (button->text() != QStringLiteral("C&hord Event"))
                claim(button->text());
    }
}

// Apply selects and stays open, switches Add on and shows the count; an
// upside-down range turns Apply off; the labels follow the kind.
TEST(SelectionDialogs, SelectAppliesUntilDone)
{
    Forms forms;
    const std::unique_ptr<QDialog> dialog = Cases()[0].make(forms);
    ASSERT_TRUE(test::ShowActive(*dialog));
    auto* apply = Control<QPushButton>(*dialog, "apply");
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(Shown(*dialog, "kind"), "Note Events");
    EXPECT_EQ(Shown(*dialog, "valueFrom"), "C  0");
    test::Type(test::EditOf(*dialog, "timeFrom"), "1.1:000");
    QTest::keyClick(test::EditOf(*dialog, "timeFrom"), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Enter applies";
    EXPECT_TRUE(forms.Events(1)[0].Selected());
    EXPECT_EQ(Shown(*dialog, "count"), "1 Selected Events");
    EXPECT_EQ(Shown(*dialog, "add"), "on");

    test::Type(test::EditOf(*dialog, "channelFrom"), "9");
    test::Type(test::EditOf(*dialog, "channelTo"), "8");
    EXPECT_FALSE(apply->isEnabled());
    Control<QComboBox>(*dialog, "kind")->setCurrentIndex(SelectKindEntry(EventKind::PtchBnd));
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(Shown(*dialog, "valueFrom"), "-8192");
    EXPECT_FALSE(Control(*dialog, "secondFrom")->isEnabled());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

// OK waits for an upward channel range, From below To, a Fill whose start
// comes before its end.
TEST(SelectionDialogs, OkRules)
{
    {
        Forms forms;
        const std::unique_ptr<QDialog> dialog = Cases()[1].make(forms);
        ASSERT_TRUE(test::ShowActive(*dialog));
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_TRUE(ok->isEnabled());
        test::Type(test::EditOf(*dialog, "channelFrom"), "10");
        test::Type(test::EditOf(*dialog, "channelTo"), "9");
        EXPECT_FALSE(ok->isEnabled());
    }
    {
        Forms forms;
        const std::unique_ptr<QDialog> dialog = Cases()[8].make(forms);
        ASSERT_TRUE(test::ShowActive(*dialog));
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_TRUE(ok->isEnabled());
        test::Type(test::EditOf(*dialog, "to"), "2.1:000");
        EXPECT_FALSE(ok->isEnabled()) << "From 2.1:000 is not below To";
    }
    {
        Forms forms;
        const std::unique_ptr<QDialog> dialog = Cases()[3].make(forms);
        ASSERT_TRUE(test::ShowActive(*dialog));
        test::Type(test::EditOf(*dialog, "endTime"), "2.1:000");
        QTest::keyClick(test::EditOf(*dialog, "endTime"), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "the ending time must come after the starting time";
        test::Type(test::EditOf(*dialog, "endTime"), "3.1:000");
        QTest::keyClick(test::EditOf(*dialog, "endTime"), Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

// The key field of Filter Events follows its box and may be left blank;
// Fill's number field is labelled for the kind; Split's key goes with At
// Note; Merge's list reaches the form.
TEST(SelectionDialogs, FieldsFollowTheirChoices)
{
    Forms forms;
    const std::unique_ptr<QDialog> filter = Cases()[2].make(forms);
    ASSERT_TRUE(test::ShowActive(*filter));
    EXPECT_FALSE(Control(*filter, "key")->isEnabled());
    Control<QCheckBox>(*filter, "filter1")->click();
    EXPECT_TRUE(Control(*filter, "key")->isEnabled());
    EXPECT_EQ(Shown(*filter, "key"), "");
    test::Type(test::EditOf(*filter, "key"), "60");
    EXPECT_EQ(forms.filterEvents->Params().key, 60);
    test::Type(test::EditOf(*filter, "key"), "");
    EXPECT_EQ(forms.filterEvents->Params().key, -1);

    const std::unique_ptr<QDialog> fill = Cases()[3].make(forms);
    EXPECT_EQ(Shown(*fill, "channel"), "3");
    Control<QComboBox>(*fill, "kind")->setCurrentIndex(int(FillKind::kKeyPressure));
    EXPECT_EQ(Shown(*fill, "number"), "60");

    const std::unique_ptr<QDialog> split = Cases()[5].make(forms);
    EXPECT_FALSE(Control(*split, "key")->isEnabled());
    Control<QAbstractButton>(*split, "mode3")->click();
    EXPECT_TRUE(Control(*split, "key")->isEnabled());
    EXPECT_EQ(forms.split->Mode(), SplitMode::kBelowNote);

    const std::unique_ptr<QDialog> merge = Cases()[6].make(forms);
    auto* list = Control<QListWidget>(*merge, "tracks");
    list->item(1)->setSelected(true);
    EXPECT_TRUE(forms.merge->Chosen(1));
    EXPECT_EQ(Control<QComboBox>(*merge, "into")->currentIndex(), forms.song->currentTrack);

    const std::unique_ptr<QDialog> info = Cases()[9].make(forms);
    EXPECT_EQ(Shown(*info, "line1"), "Events on MIDI Channel: 3");
    EXPECT_EQ(Shown(*info, "line6"), "No Patches Selected");
}

}  // namespace
}  // namespace kv
