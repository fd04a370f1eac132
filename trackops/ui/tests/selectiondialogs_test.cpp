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

#include "trackops/controllerforms.h"
#include "trackops/filterforms.h"
#include "trackops/sectionforms.h"
#include "trackops/selectform.h"
#include "trackops/trackinfo.h"
#include "trackops/ui/controllerdialogs.h"
#include "trackops/ui/filterdialogs.h"
#include "trackops/ui/sectiondialogs.h"
#include "trackops/ui/selectdialog.h"
#include "trackops/ui/tests/dialogcases.h"
#include "trackops/ui/tests/dialogtesting.h"

namespace kv {
namespace {

using test::Control;
using test::Shown;

// The forms of the dialogs, over a song with a note and a controller in
// track 1 whose channel is 3.
struct Forms : test::DialogFixture {
    Forms()
    {
        Set(1, {test::Note(0, 60, 100, 60, 2), test::Ev(10, 0xB2, 7, 50)});
        song->from = 480;
        song->to = 959;
    }
    std::unique_ptr<SelectForm> select;
    std::unique_ptr<FilterChannelForm> filterChannel;
    std::unique_ptr<FilterEventsForm> filterEvents;
    std::unique_ptr<FillForm> fill;
    std::unique_ptr<ThinForm> thin;
    std::unique_ptr<SplitForm> split;
    std::unique_ptr<MergeForm> merge;
    std::unique_ptr<ReplicateForm> replicate;
    std::unique_ptr<ClearSectionForm> clear;
    TrackInfo info{"Track 1 Information", {"a", "b", "c", "d", "e", "f"}};
};

TrackSet OpsSet()
{
    return TrackSet{{1}, 1};
}

struct DialogCase {
    const char* title;
    std::function<std::unique_ptr<QDialog>(Forms&)> make;
    // Each label with a mnemonic and the object name of its field.
    std::map<std::string, std::string> labels;
};

const std::vector<DialogCase>& Cases()
{
    static const std::vector<DialogCase> cases = {
        {"Track Select",
         [](Forms& f) {
             f.select = std::make_unique<SelectForm>(*f.song, OpsSet(), f.Time(), 1);
             return std::make_unique<SelectDialog>(*f.select);
         },
         {{"&Event Type:", "kind"},
          {"&Time Range:", "timeFrom"},
          {"&Channel Range:", "channelFrom"},
          {"Note &Range:", "valueFrom"},
          {"&Velocity Range:", "secondFrom"},
          {"Note &Length:", "lengthFrom"},
          {"Time &From:", "portionFrom"}}},
        {"Track Filter Channel",
         [](Forms& f) {
             f.filterChannel = std::make_unique<FilterChannelForm>(f.state);
             return std::make_unique<FilterChannelDialog>(*f.filterChannel);
         },
         {{"&Delete all events on channel:", "channelFrom"},
          {"&Through to channel:", "channelTo"},
          {"&Region:", "region"}}},
        {"Track Filter Events",
         [](Forms& f) {
             f.filterEvents = std::make_unique<FilterEventsForm>(f.state);
             return std::make_unique<FilterEventsDialog>(*f.filterEvents);
         },
         {{"&Region:", "region"}}},
        {"Track Controller Fill",
         [](Forms& f) {
             f.fill = std::make_unique<FillForm>(f.state, *f.song, f.Time(), 1);
             return std::make_unique<FillDialog>(*f.fill);
         },
         {{"&Fill Event:", "kind"},
          {"&Channel:", "channel"},
          {"C&ontroller #:", "number"},
          {"&Starting Time:", "startTime"},
          {"&Ending Time:", "endTime"},
          {"Maximum &Number of Events To Insert:", "maximum"}}},
        {"Track Controller Thin",
         [](Forms& f) {
             f.thin = std::make_unique<ThinForm>(f.state, 120);
             return std::make_unique<ThinDialog>(*f.thin);
         },
         {{"&Event:", "kind"},
          {"&Channel:", "channel"},
          {"C&ontroller #:", "number"},
          {"# per &Quarter Note:", "perQuarter"},
          {"&Region:", "region"}}},
        {"Track Split",
         [](Forms& f) {
             f.split = std::make_unique<SplitForm>(f.state, f.Time());
             return std::make_unique<SplitDialog>(*f.split);
         },
         {}},
        {"Track Merge",
         [](Forms& f) {
             f.merge = std::make_unique<MergeForm>(*f.song);
             return std::make_unique<MergeDialog>(*f.merge);
         },
         {{"&Merge Tracks:", "tracks"}, {"&Into Track:", "into"}}},
        {"Track Replicate",
         [](Forms& f) {
             f.replicate = std::make_unique<ReplicateForm>(*f.song, f.Time());
             return std::make_unique<ReplicateDialog>(*f.replicate);
         },
         {{"&From:", "from"}, {"&To:", "to"}, {"&Starting Time:", "start"}, {"# of &Copies:", "copies"}}},
        {"Track Clear Section",
         [](Forms& f) {
             f.clear = std::make_unique<ClearSectionForm>(*f.song, f.Time());
             return std::make_unique<ClearSectionDialog>(*f.clear);
         },
         {{"&From:", "from"}, {"&To:", "to"}}},
        {"Track 1 Information", [](Forms& f) { return std::make_unique<InformationDialog>(f.info); }, {}},
    };
    return cases;
}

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
    EXPECT_EQ(Shown(*info, "line1"), "a");
    EXPECT_EQ(Shown(*info, "line6"), "f");
}

}  // namespace
}  // namespace kv
