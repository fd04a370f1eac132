// The MIDI set-up's dialogs over their cores, offscreen: what the widgets
// show, what the keyboard and buttons do, and what OK hands back.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/fakemessages.h"
#include "settings/settings.h"
#include "transport/midilibrary.h"
#include "transport/resettable.h"
#include "transport/ui/midiconfiguredialog.h"
#include "transport/ui/midioptionsdialog.h"
#include "transport/ui/remotesetupdialog.h"

namespace kv {
namespace {

using P = MidiConfigurePages;

// Collects the list's rows as plain strings, in row order, so a whole list can be compared in one
// EXPECT_EQ.
std::vector<std::string> Lines(QListWidget* list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

TEST(MidiConfigureDialog, AddAndDeleteNeedASelectionAndOkStaysWhenRefused)
{
    MidiConfigurePages pages({"In A", "In B"}, {"Out A", "Out B"}, {"", {"Out B"}, {}});
    std::vector<std::string> tried;
    bool refuse = true;
    // The check callback records each configuration string it is offered and refuses it while
    // refuse is true, so the test sees every attempt of OK.
    MidiConfigureDialog dialog(pages, [&](const MidiConfigurePages& p) {
        tried.push_back(p.ConfigString());
        return !refuse;
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Add and Delete stay grey until a row of their own list is chosen.
    EXPECT_FALSE(dialog.AddButton(P::kOutputPage)->isEnabled());
    EXPECT_FALSE(dialog.DeleteButton(P::kOutputPage)->isEnabled());
    EXPECT_EQ(Lines(dialog.PortsList(P::kOutputPage)), (std::vector<std::string>{"1: Out B"}));
    EXPECT_EQ(dialog.SyncBox()->currentText().toStdString(), "<none>");

    // The keyboard: Alt+V (the list's label) reaches the available list, and
    // with a row chosen Alt+A adds it.
    dialog.Tabs()->setCurrentIndex(P::kOutputPage);
    QListWidget* available = dialog.AvailableList(P::kOutputPage);
    // Alt+V is sent to the dialog, not to the list, so it is the label's mnemonic that moves the
    // focus.
    QTest::keyClick(&dialog, 'v', Qt::AltModifier);
    EXPECT_TRUE(available->hasFocus());
    available->setCurrentRow(0);
    ASSERT_TRUE(dialog.AddButton(P::kOutputPage)->isEnabled());
    QTest::keyClick(&dialog, 'a', Qt::AltModifier);
    // A mnemonic presses its button the way a click looks: the click lands
    // when the press has been shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.PortsList(P::kOutputPage)->count() == 2; }));
    EXPECT_EQ(Lines(dialog.PortsList(P::kOutputPage)), (std::vector<std::string>{"1: Out B", "2: Out A"}));
    // Out A leaves the available list once added, since each port appears in one of the two lists
    // only.
    EXPECT_TRUE(Lines(available).empty());

    dialog.PortsList(P::kOutputPage)->setCurrentRow(0);
    dialog.DeleteButton(P::kOutputPage)->click();
    EXPECT_EQ(Lines(dialog.PortsList(P::kOutputPage)), (std::vector<std::string>{"1: Out A"}));
    dialog.SyncBox()->setCurrentIndex(2);  // In B

    dialog.accept();
    // accept stays open while the callback refuses, and the same callback is asked again on the
    // next OK.
    EXPECT_TRUE(dialog.isVisible()) << "a refused configuration keeps the sheet open";
    refuse = false;
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::string expected = "D" + std::to_string(uint32_t(DeviceKeyOf("In B"))) + "," +
                                 std::to_string(uint32_t(DeviceKeyOf("Out A")));
    // Both attempts offer the same string, built from the sync device's key and the one remaining
    // output's key, since nothing changed between them.
    EXPECT_EQ(tried, (std::vector<std::string>{expected, expected}));
}

// Each test gets a reset table holding two ports and a form read from default settings with the
// packed start time.
class MidiOptionsDialogTest : public ::testing::Test {
protected:
    MidiOptionsDialogTest()
    {
        table.Load({"Synth", "Module [2]"});
        form = ReadMidiOptions(settings, (2u << 29) | 0x01020304);  // 1:02:03.04 at 30 drop-frame
    }
    Settings settings;
    MidiOptionsForm form;
    ResetTable table;
    FakeMessages messages;
};

TEST_F(MidiOptionsDialogTest, ClockTypeAndStartTimeFollowTheirRules)
{
    ResetPageForm resets(table);
    MidiOptionsDialog dialog(form, resets, table, resets.PortLines(), messages);
    dialog.show();
    // The 30 drop-frame rate of the packed value shows as index 2 of the time format box.
    EXPECT_EQ(dialog.StartTimeEdit()->text().toStdString(), "1:02:03.04");
    EXPECT_EQ(dialog.TimeFormatBox()->currentIndex(), 2);
    // Item 1 of the thru box is the second loaded port, numbered from 1 with its name unchanged,
    // brackets included.
    EXPECT_EQ(dialog.ThruPortBox()->itemText(1).toStdString(), "2: Module [2]");

    dialog.ClockTypeBox()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it to run the dialog's reaction.
    emit dialog.ClockTypeBox()->activated(1);
    EXPECT_TRUE(dialog.Box(2)->isChecked()) << "External MIDI waits for MIDI Start";
    dialog.TimeFormatBox()->setCurrentIndex(1);  // 25 frames
    dialog.StartTimeEdit()->setFocus();
    dialog.StartTimeEdit()->setText("25:75:80.40");
    emit dialog.StartTimeEdit()->editingFinished();
    // At 25 frames the out-of-range text is replaced by the largest start time of that rate,
    // 23:59:59.24.
    EXPECT_EQ(dialog.StartTimeEdit()->text().toStdString(), "23:59:59.24");
    dialog.Box(0)->setChecked(true);  // Freewheel
    // Reset Defaults clears the Freewheel box and the clock type but, as the next checks show,
    // leaves the time format and start time alone.
    dialog.ResetDefaultsButton()->click();
    EXPECT_FALSE(dialog.Box(0)->isChecked());
    EXPECT_EQ(dialog.ClockTypeBox()->currentIndex(), 0);
    EXPECT_EQ(dialog.StartTimeEdit()->text().toStdString(), "23:59:59.24") << "the SMPTE fields stay";

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(FormatStartTime(form.startTime), "23:59:59.24");
    // rateCode 1 matches index 1 of the time format box, chosen above.
    EXPECT_EQ(form.rateCode, 1u);
    // The reset page was never made current, so the dialog reports it unopened.
    EXPECT_FALSE(dialog.ResetPageOpened());
}

TEST_F(MidiOptionsDialogTest, ResetTextsStayWithTheirChoiceAndBadHexKeepsTheSheetOpen)
{
    ResetPageForm resets(table);
    MidiOptionsDialog dialog(form, resets, table, resets.PortLines(), messages);
    dialog.show();
    dialog.Tabs()->setCurrentIndex(2);
    dialog.ChannelResetEdit()->setText("B0 7B 00");
    dialog.ResetTypeButton(true)->setChecked(true);
    // Switching the reset type swaps the edit to the text kept for that choice, here port 0's
    // stored text; the typed text stays with the first choice.
    EXPECT_EQ(dialog.ChannelResetEdit()->text().toStdString(),
              "B0 7B 00 B0 01 00 B0 79 00 B0 40 00 E0 00 40 90 00 00");
    dialog.ResetPortBox()->setCurrentIndex(1);
    dialog.SysExResetEdit()->setText("F0 7E QQ F7");
    // The bad SysEx text belongs to port 1 and the second choice; leaving port 1 keeps it there
    // instead of dropping it.
    dialog.ResetPortBox()->setCurrentIndex(0);
    dialog.ResetTypeButton(false)->setChecked(true);
    EXPECT_EQ(dialog.ChannelResetEdit()->text().toStdString(), "B0 7B 00");

    dialog.accept();
    // A text that is not hex makes accept refuse with message 410 and keep the sheet open.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.numbers(), (std::vector<int>{410}));
    EXPECT_EQ(dialog.ResetPortBox()->currentIndex(), 1) << "the bad text is shown";
    // The dialog also brings back the reset type the bad text was typed under, besides the port.
    EXPECT_TRUE(dialog.ResetTypeButton(true)->isChecked());
    EXPECT_EQ(dialog.SysExResetEdit()->text().toStdString(), "F0 7E QQ F7");
    EXPECT_EQ(table.String(0, kResetChannelAuto), DefaultChannelReset(true)) << "nothing stored";

    dialog.SysExResetEdit()->setText("F0 7E 7F 09 01 F7");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // With the text mended, OK stores every port's texts: what was typed under port 0's first
    // choice lands under kResetChannelAuto, and port 1's six SysEx bytes under kResetSysExManual.
    EXPECT_EQ(table.String(0, kResetChannelAuto), (std::vector<uint8_t>{0xB0, 0x7B, 0x00}));
    EXPECT_EQ(table.String(1, kResetSysExManual).size(), 6u);
}

class RemoteSetupTest : public ::testing::Test {
protected:
    // Row 1 starts assigned to 90 3C; every other row starts empty.
    RemoteSetupTest() { assignments[1] = {0x90, 0x3C}; }
    std::unique_ptr<RemoteSetupDialog> Make()
    {
        // The note namer returns "key" plus the number, so a description can be checked exactly,
        // and the listen callback only stores the handler, so the test decides when a message
        // arrives.
        return std::make_unique<RemoteSetupDialog>(
            assignments, soundWave, 1, [](int key) { return "key" + std::to_string(key); },
            [this](std::function<void(RemoteTrigger)> handler) { listening = std::move(handler); }, messages);
    }
    RemoteAssignments assignments{};
    bool soundWave = true;
    std::function<void(RemoteTrigger)> listening;
    FakeMessages messages;
};

TEST_F(RemoteSetupTest, RecordEventTakesTheButtonAndCancelUnassigns)
{
    auto dialog = Make();
    dialog->show();
    QTreeWidget* list = dialog->Commands();
    ASSERT_EQ(list->topLevelItemCount(), kRemoteRows);
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "90 3C");
    // The description uses the note namer for the key byte 3C, giving "key60".
    EXPECT_EQ(dialog->Description()->text().toStdString(), "Note On, Ch1 key60");

    // The button played while the waiting box is open.
    list->setCurrentItem(list->topLevelItem(3));  // Rewind
    // The click blocks while the waiting box runs, so this zero timer fires inside it and plays B2
    // 40 through the handler the dialog gave to listen.
    QTimer::singleShot(0, [this] { listening({0xB2, 0x40}); });
    dialog->RecordButton()->click();
    // After the box closes the dialog calls listen with null, which empties listening.
    EXPECT_FALSE(listening) << "no longer listening once the box closed";
    EXPECT_EQ(list->topLevelItem(3)->text(1).toStdString(), "B2 40");
    EXPECT_EQ(dialog->Description()->text().toStdString(), "Ctrl Chg, Ch3 64");

    list->setCurrentItem(list->topLevelItem(1));
    // Rejecting the waiting box clears the current row's trigger instead of keeping the old one.
    QTimer::singleShot(0, [&dialog] { dialog->Waiting()->reject(); });
    dialog->RecordButton()->click();
    EXPECT_EQ(dialog->Description()->text().toStdString(), "Unassigned");
    dialog->reject();
    // The dialog edits its own copy, so Cancel leaves the caller's row 1 as it was.
    EXPECT_EQ(assignments[1], (RemoteTrigger{0x90, 0x3C})) << "Cancel keeps the old assignments";
}

TEST_F(RemoteSetupTest, OkWarnsOnlyForTriggersRowsMayNotShare)
{
    struct Case {
        int other;  // the row given Play's trigger
        bool warned;
    };
    // Rows 1 and 2 may share a trigger without a warning; rows 1 and 3 may not.
    for (const Case c : {Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.other);
        // Every case starts from empty rows and a cleared message log, so Has(349) sees only this
        // case's OK.
        assignments = {};
        assignments[1] = assignments[size_t(c.other)] = {0x90, 0x3C};
        messages.Clear();
        auto dialog = Make();
        dialog->SoundBox()->setChecked(false);
        dialog->accept();
        EXPECT_EQ(messages.Has(349), c.warned);
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << "closed whatever the answer";
        EXPECT_EQ(assignments[size_t(c.other)], (RemoteTrigger{0x90, 0x3C})) << "both kept";
        // OK writes the unchecked sound box through the bool reference; it is set back for the
        // next case.
        EXPECT_FALSE(soundWave);
        soundWave = true;
    }
}

}  // namespace
}  // namespace kv
