/*
 * Drives SelectPatchDialog through simulated keys and clicks against a real PatchLibrary. Each
 * test writes a sets file with a plain General MIDI set and a banked Studio set into a per-process
 * temporary folder, imports it, then opens a PatchChooser on port 0, channel 0 with patch base 1
 * and a sound callback that records each program and bank sounded. The checks read the widgets as
 * the user sees them, and the chooser or library behind them; the last test instead runs
 * SelectPatch modally and acts from inside its event loop.
 */
#include "libraries/ui/selectpatchdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/ui/kvspinbutton.h"
#include "platform/fakemessages.h"
#include "platform/memorysettings.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they are static and outlive SetUp;
        // the instance is created once and never deleted here.
        static int argc = 1;
        static char name[] = "kv_selectpatch_ui_tests";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr)
            new QApplication(argc, argv);
    }
};
// Registered during static initialization, so gtest runs its SetUp before any test.
testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

using Sounded = std::vector<std::pair<int, int>>;

// The dialog SelectPatch is showing, found from inside its event loop.
SelectPatchDialog* ShownDialog()
{
    // Only a visible dialog counts, so a dialog already closed by an earlier run is passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<SelectPatchDialog*>(w); d != nullptr && d->isVisible())
            return d;
    return nullptr;
}

// Channel 1 has a plain set, whose program 0 is the chosen patch; "Studio"
// selects banks by controller 0.
class SelectPatchDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Removing first clears anything left from an earlier run with the same process id.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // General MIDI holds programs 0, 1 and 40; Studio selects by controller 0 between bank A
        // (0) and bank B (0/1), which adds program 5.
        std::ofstream(folder / "sets.ini")
            << "[List of Patch Sets]\nNumSets=2\nSet1=General MIDI\nSet2=Studio\n"
               "[General MIDI]\n0=Piano\n1=Bright Piano\n40=Violin\n"
               "[Studio]\nType=Banks\nMethod=CC0\nBank0=A\nBank0/1=B\n"
               "[A]\n0=Grand\n[B]\n0=Grand\n5=Organ\n";
        ASSERT_TRUE(library.ImportSets(folder / "sets.ini"));
        library.SetPorts({"Out"});
        library.LoadAssignments();
    }
    void TearDown() override
    {
        // The dialog goes before the chooser it holds a reference to.
        dialog.reset();
        chooser.reset();
        fs::remove_all(folder);
    }
    void Open(int program, int bank)
    {
        // Program and bank are the track's starting patch; the callback appends each sounded pair
        // to sounded.
        chooser =
            std::make_unique<PatchChooser>(library, 0, 0, program, bank, 1, false, [this](int p, int b) {
                sounded.push_back({p, b});
            });
        dialog = std::make_unique<SelectPatchDialog>(*chooser);
        dialog->show();
    }
    QString Column(int row, int column) const
    {
        QTreeWidgetItem* item = dialog->PatchList()->topLevelItem(row);
        return item ? item->text(column) : QStringLiteral("<none>");
    }
    int CurrentRow() const
    {
        QTreeWidget* list = dialog->PatchList();
        QTreeWidgetItem* item = list->currentItem();
        // A current item that is not selected counts as no row, matching the dialog's
        // cleared-selection case.
        return item && item->isSelected() ? list->indexOfTopLevelItem(item) : -1;
    }
    // A field's text as the user sees it.
    static QString Text(KVSpinButton* spin) { return spin->Edit()->text(); }
    // Replaces a field's text by typing, as the user does.
    static void Type(QLineEdit* edit, const char* text)
    {
        // Select all and Backspace empty the edit through key events, so textEdited fires as for a
        // user; an empty text leaves the field blank.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }

    // The process id keeps concurrent test processes out of each other's folder.
    fs::path folder = fs::path(testing::TempDir()) / ("kvselectpatch_ui_" + std::to_string(getpid()));
    FakeMessages messages;
    MemorySettings settings;
    ChannelSetTable table;
    // Declared after folder, messages, settings and table because it is built from them, and
    // members initialize in declaration order.
    PatchLibrary library{messages, settings, table, folder};
    Sounded sounded;
    std::unique_ptr<PatchChooser> chooser;
    std::unique_ptr<SelectPatchDialog> dialog;
};

TEST_F(SelectPatchDialogTest, OpensOnTheChosenPatch)
{
    Open(40, -1);
    EXPECT_EQ(dialog->windowTitle(), "Select Patch");
    ASSERT_EQ(dialog->PatchList()->topLevelItemCount(), 3);
    // With base 1, program 40 shows as 41; it is row 2 since programs 0, 1 and 40 list in number
    // order.
    EXPECT_EQ(Column(2, 0), "41");
    EXPECT_EQ(Column(2, 1), "Violin");
    EXPECT_EQ(CurrentRow(), 2);
    EXPECT_EQ(Text(dialog->PatchSpin()), "41");
    EXPECT_EQ(Text(dialog->BankSpin(0)), "");
    EXPECT_EQ(Text(dialog->BankSpin(1)), "");
    EXPECT_EQ(dialog->SetBox()->currentText(), "General MIDI");
    // The first set choice is a numbers-only entry, so the named sets start at index 1.
    EXPECT_EQ(dialog->SetBox()->itemText(0), "1-128");
    EXPECT_TRUE(sounded.empty()) << "opening sounds nothing";
}

TEST_F(SelectPatchDialogTest, EveryLabelsMnemonicReachesItsField)
{
    Open(0, -1);
    // Window activation is asynchronous offscreen, so the mnemonics are
    // checked by their buddies rather than by pressing Alt.
    std::map<QString, QWidget*> buddies;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        buddies[label->text()] = label->buddy();
    const std::map<QString, QWidget*> expected = {
        {"Patch &Name:", dialog->PatchList()}, {"&Patch:", dialog->PatchSpin()},
        {"&Bank:", dialog->BankSpin(0)},       {"&Find:", dialog->FindField()},
        {"P&atch Set:", dialog->SetBox()},
    };
    EXPECT_EQ(buddies, expected);
    // A number field hands its focus to its own edit, where typing goes.
    EXPECT_EQ(dialog->PatchSpin()->focusProxy(), dialog->PatchSpin()->Edit());
    EXPECT_EQ(dialog->BankSpin(0)->focusProxy(), dialog->BankSpin(0)->Edit());
    EXPECT_EQ(dialog->SortBox()->text(), "S&ort by Name");
}

TEST_F(SelectPatchDialogTest, FindThenArrowKeyThenEnterChoosesFromTheKeyboard)
{
    Open(0, -1);
    // "VIO" leaves only Violin, so the find matches regardless of case.
    QTest::keyClicks(dialog->FindField(), "VIO");
    ASSERT_EQ(dialog->PatchList()->topLevelItemCount(), 1);
    EXPECT_EQ(CurrentRow(), -1);  // the chosen "Piano" is not listed
    QTest::keyClick(dialog->PatchList(), Qt::Key_Down);
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_EQ(Text(dialog->PatchSpin()), "41");
    // The move in the list sounds the new patch once, with no bank.
    EXPECT_EQ(sounded, (Sounded{{40, -1}}));
    // Return reaches the default OK button.
    QTest::keyClick(dialog->PatchList(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(chooser->Program(), 40);
    EXPECT_EQ(chooser->Bank(), -1);
}

TEST_F(SelectPatchDialogTest, TypedAndSteppedFieldsSelectTheMatchingEntry)
{
    Open(0, -1);
    // Combo index 2 is Studio, which the library stores as set 1, one below the combo index.
    dialog->SetBox()->setCurrentIndex(2);  // "Studio"
    EXPECT_EQ(library.AssignedSet(0, 0), 1);
    ASSERT_EQ(dialog->PatchList()->topLevelItemCount(), 3);
    // Studio has program 0 only inside its banks.
    EXPECT_EQ(CurrentRow(), -1);  // program 0 without a bank

    Type(dialog->BankSpin(0)->Edit(), "0");
    EXPECT_EQ(CurrentRow(), 0);  // "Grand", bank 0/0
    Type(dialog->BankSpin(1)->Edit(), "1");
    EXPECT_EQ(CurrentRow(), 1);  // "Grand", bank 0/1
    // Up steps the shown patch from 1 to 2, program 1, which Studio lacks.
    QTest::keyClick(dialog->PatchSpin()->Edit(), Qt::Key_Up);
    EXPECT_EQ(Text(dialog->PatchSpin()), "2");
    EXPECT_EQ(CurrentRow(), -1);
    Type(dialog->PatchSpin()->Edit(), "6");
    EXPECT_EQ(CurrentRow(), 2);  // "Organ"
    // Program 5 with bank fields 0 and 1; the chooser sounds it as bank 256.
    EXPECT_EQ(sounded.back(), std::make_pair(5, 256));

    // Clearing the low bank field leaves no bank: the high one goes blank.
    Type(dialog->BankSpin(0)->Edit(), "");
    EXPECT_EQ(chooser->Bank(), -1);
    EXPECT_EQ(Text(dialog->BankSpin(1)), "");
    EXPECT_EQ(sounded.back(), std::make_pair(5, -1));

    // A patch number beyond the range stands for the last program.
    Type(dialog->PatchSpin()->Edit(), "300");
    // The chooser clamps the program to 127.
    EXPECT_EQ(chooser->Program(), 127);
}

TEST_F(SelectPatchDialogTest, SortingPutsTheNameFirst)
{
    Open(1, -1);
    // click toggles the box and emits toggled, as a user's click does.
    dialog->SortBox()->click();
    EXPECT_TRUE(chooser->SortByName());
    EXPECT_EQ(Column(0, 0), "Bright Piano");
    // Sorted, the name comes first and the number second.
    EXPECT_EQ(Column(0, 1), "2");
    // The chosen patch stays selected through the re-sort.
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_TRUE(sounded.empty());
}

TEST_F(SelectPatchDialogTest, SelectPatchReturnsTheChoiceOnOkAndTheSortSettingAlways)
{
    SelectPatchArgs args;
    args.program = 0;
    args.patchBase = 1;
    Sounded heard;
    args.sound = [&heard](int p, int b) { heard.push_back({p, b}); };
    // Runs once the dialog's own event loop has started.
    QTimer::singleShot(0, [] {
        SelectPatchDialog* open = ShownDialog();
        ASSERT_NE(open, nullptr);
        open->SortBox()->click();
        QTreeWidget* list = open->PatchList();
        // Sorted by name the rows are Bright Piano, Piano, Violin, so row 2 is Violin.
        list->setCurrentItem(list->topLevelItem(2));  // "Violin" once sorted
        open->accept();
    });
    ASSERT_TRUE(SelectPatch(nullptr, library, args));
    EXPECT_EQ(args.program, 40);
    EXPECT_EQ(args.bank, -1);
    EXPECT_TRUE(args.sortByName);
    EXPECT_FALSE(args.assignmentChanged);
    // Only the list move sounds; sorting and accepting sound nothing.
    EXPECT_EQ(heard, (Sounded{{40, -1}}));

    QTimer::singleShot(0, [] {
        SelectPatchDialog* open = ShownDialog();
        ASSERT_NE(open, nullptr);
        // args.sortByName came back true from the first run, so this click turns sorting off.
        open->SortBox()->click();
        // Choosing the numbers-only entry changes the channel's assignment, so assignmentChanged
        // comes back true and the library reports no set.
        open->SetBox()->setCurrentIndex(0);  // numbers only
        open->reject();
    });
    EXPECT_FALSE(SelectPatch(nullptr, library, args));
    EXPECT_EQ(args.program, 40) << "Cancel leaves the patch";
    EXPECT_FALSE(args.sortByName);
    EXPECT_TRUE(args.assignmentChanged);
    EXPECT_EQ(library.AssignedSet(0, 0), -1);
}

}  // namespace
}  // namespace kv
