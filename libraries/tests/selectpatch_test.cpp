/*
 * Tests PatchChooser against a real PatchLibrary that imports the sets below from a file in a
 * per-test temporary folder, with in-memory settings and fake messages. The fixture names one port
 * and assigns the Studio set and no set to two channels before loading the assignments. As a
 * result, channel 0 is on General MIDI, channel 1 is banked, channel 3 has no set and channel 9
 * has a key map. Each test builds choosers through Chooser, whose callback records every sound in
 * sounded, and compares the list as joined column texts.
 */
#include "libraries/selectpatch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fakemessages.h"
#include "platform/memorysettings.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Channel 1 plays a plain set, channel 2 a banked one whose bank 0/1 names
// "Piano" again, channel 4 no set; channel 10 a key map, which names no
// programs.
const char* const kSets =
    "[List of Patch Sets]\n"
    "NumSets=3\n"
    "Set1=General MIDI\n"
    "Set2=General MIDI Drums\n"
    "Set3=Studio\n"
    "[General MIDI]\n"
    "0=Piano\n"
    "1=bright piano\n"
    "40=Violin\n"
    "[General MIDI Drums]\n"
    "Type=NoteNames\n"
    "36=Kick\n"
    "[Studio]\n"
    "Type=Banks\n"
    "Method=CC0\n"
    "Bank0=Studio A\n"
    "Bank0/1=Studio B\n"
    "[Studio A]\n"
    "0=Piano\n"
    "7=Clav\n"
    "[Studio B]\n"
    "0=Piano\n"
    "5=Organ\n";

// Each row's columns joined by "|".
using RowTexts = std::vector<std::string>;

class SelectPatchTest : public testing::Test {
protected:
    static fs::path Folder()
    {
        // The process id and the test name make the folder unique, so concurrent runs and tests do
        // not share files.
        return fs::path(testing::TempDir()) /
               ("kvselectpatch_" + std::to_string(getpid()) + "_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void SetUp() override
    {
        // Clears anything left by an earlier run before the sets file is written.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The temporary stream is flushed and closed at the end of this statement, before
        // ImportSets reads the file.
        std::ofstream(folder / "sets.ini") << kSets;
        ASSERT_TRUE(library.ImportSets(folder / "sets.ini"));
        library.SetPorts({"Synth [A]"});
        // Written before LoadAssignments so that the library reads them. The keys count channels
        // from 1, so Chan2 is channel 1 and Chan4 is channel 3.
        settings.WriteString(kProgramAppKey, "Synth (A) Patches", "Chan2", "Studio");
        settings.WriteString(kProgramAppKey, "Synth (A) Patches", "Chan4", kNoSetName);
        library.LoadAssignments();
        // Drops messages raised during setup, so the checks see only those of the test itself.
        messages.Clear();
    }
    void TearDown() override { fs::remove_all(folder); }

    PatchChooser Chooser(int channel, int program, int bank, int patchBase = 1, bool sorted = false)
    {
        // Always port 0; every sound is recorded as a (program, bank) pair.
        return PatchChooser(library, 0, channel, program, bank, patchBase, sorted, [this](int p, int b) {
            sounded.push_back({p, b});
        });
    }
    static RowTexts ListTexts(const PatchChooser& chooser)
    {
        std::vector<std::string> out;
        for (const PatchRow& r : chooser.Rows())
            out.push_back(r.columns[0] + "|" + r.columns[1]);
        return out;
    }

    fs::path folder = Folder();
    FakeMessages messages;
    MemorySettings settings;
    ChannelSetTable table;
    // Folder() gives the same path as folder, since both are built within the same test.
    PatchLibrary library{messages, settings, table, Folder()};
    std::vector<std::pair<int, int>> sounded;
};

TEST_F(SelectPatchTest, ListTextsFollowPatchBaseBanksAndSortOrder)
{
    struct Case {
        int channel, patchBase;
        bool sorted;
        RowTexts rows;
    };
    // Banked rows are ordered by program, then bank; bank 256 shows as 0/1 because its low 7 bits
    // are 0 and its high bits are 1.
    const Case cases[] = {
        {0, 1, false, {"1|Piano", "2|bright piano", "41|Violin"}},
        {0, 0, false, {"0|Piano", "1|bright piano", "40|Violin"}},
        // Sorted: name first, alphabetical without regard to case.
        {0, 1, true, {"bright piano|2", "Piano|1", "Violin|41"}},
        // A banked set lists each program of every bank in turn.
        {1, 1, false, {"1, 0/0|Piano", "1, 0/1|Piano", "6, 0/1|Organ", "8, 0/0|Clav"}},
        {1, 1, true, {"Clav|8, 0/0", "Organ|6, 0/1", "Piano|1, 0/0", "Piano|1, 0/1"}},
        {9, 1, false, {}},  // a key map
        {3, 1, false, {}},  // no set: numbers only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " base " << c.patchBase << " sorted " << c.sorted);
        EXPECT_EQ(ListTexts(Chooser(c.channel, 0, -1, c.patchBase, c.sorted)), c.rows);
    }
    // 4 + 1 = 5, the low 7 bits give 3, and 259 >> 8 gives 1.
    EXPECT_EQ(PatchNumberText(4, 3 + 256 * 1, 1), "5, 3/1");
}

TEST_F(SelectPatchTest, SortToggleRefillsAndKeepsTheChosenPatchSelected)
{
    PatchChooser chooser = Chooser(0, 40, -1);
    // Violin is the third row by number and also, by chance, the third by name.
    EXPECT_EQ(chooser.SelectedRow(), 2);
    chooser.ToggleSort();
    EXPECT_TRUE(chooser.SortByName());
    EXPECT_EQ(ListTexts(chooser), (RowTexts{"bright piano|2", "Piano|1", "Violin|41"}));
    EXPECT_EQ(chooser.SelectedRow(), 2);
    chooser.ToggleSort();
    EXPECT_FALSE(chooser.SortByName());
    EXPECT_EQ(chooser.SelectedRow(), 2);
    EXPECT_TRUE(sounded.empty()) << "refilling the list sounds nothing";
}

TEST_F(SelectPatchTest, FindListsOnlyNamesContainingItWithoutRegardToCase)
{
    PatchChooser chooser = Chooser(0, 0, -1);
    struct Case {
        const char* find;
        RowTexts rows;
        int selected;  // the chosen patch, program 0 "Piano", when it is listed
    };
    // The selection follows the chosen program, not a row index: once "iol" hides Piano nothing is
    // selected, and clearing the text selects Piano again.
    const Case cases[] = {
        {"PIANO", {"1|Piano", "2|bright piano"}, 0},
        {"o", {"1|Piano", "2|bright piano", "41|Violin"}, 0},
        {"iol", {"41|Violin"}, -1},
        {"zz", {}, -1},
        {"", {"1|Piano", "2|bright piano", "41|Violin"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        chooser.SetFindText(c.find);
        EXPECT_EQ(ListTexts(chooser), c.rows);
        EXPECT_EQ(chooser.SelectedRow(), c.selected);
    }
    EXPECT_EQ(chooser.Program(), 0) << "finding never changes the chosen patch";
}

TEST_F(SelectPatchTest, SelectingAnEntryTakesItsProgramAndBankAndSoundsIt)
{
    PatchChooser chooser = Chooser(1, 7, 0);
    // Program 7 bank 0 is Clav, the last of the four rows by number.
    EXPECT_EQ(chooser.SelectedRow(), 3);
    // The second "Piano" lies in bank 0/1: it must not fall back to the first
    // program of that name.
    chooser.SelectRow(1);
    EXPECT_EQ(chooser.Program(), 0);
    EXPECT_EQ(chooser.Bank(), 256);
    EXPECT_EQ(chooser.PatchField(), 1);
    EXPECT_EQ(chooser.BankField(0), 0);
    EXPECT_EQ(chooser.BankField(1), 1);
    // Rows 4 and -1 lie outside the four-row list, so neither changes the selection or sounds.
    chooser.SelectRow(4);  // outside the list
    chooser.SelectRow(-1);
    EXPECT_EQ(chooser.SelectedRow(), 1);
    EXPECT_EQ(sounded, (std::vector<std::pair<int, int>>{{0, 256}}));

    // An entry of a set without banks leaves no bank: both fields blank.
    PatchChooser plain = Chooser(0, 0, 3);
    // The starting bank 3 is dropped because the row's own bank, -1, is taken.
    plain.SelectRow(2);
    EXPECT_EQ(plain.Program(), 40);
    EXPECT_EQ(plain.Bank(), -1);
    EXPECT_EQ(plain.BankField(0), std::nullopt);
    EXPECT_EQ(plain.BankField(1), std::nullopt);
}

TEST_F(SelectPatchTest, APlainSetSelectsItsEntryWhateverTheBank)
{
    // The track list shows "Piano" for program 0 bank 3/1 on a set without
    // banks; the dialog selects the same entry.
    EXPECT_EQ(Chooser(0, 0, 3 + 256).SelectedRow(), 0);
    // A banked set selects by program and bank; no bank, no entry.
    EXPECT_EQ(Chooser(1, 0, 256).SelectedRow(), 1);
    EXPECT_EQ(Chooser(1, 0, -1).SelectedRow(), -1);
}

TEST_F(SelectPatchTest, StartingValuesOutOfRangeAreMadeSound)
{
    struct Case {
        int program, bank;
        int wantProgram, wantBank;
    };
    // A program of 128 falls back to 0, while 127 is kept.
    const Case cases[] = {
        {-2, -1, 0, -1},                   // several programs
        {-1, 5, 0, 5},                     // no program
        {128, -7, 0, -1},                  // beyond the last program; any negative bank is none
        {127, 0x7FFF, 127, 0x7F7F},        // bit 7 of the low byte is no bank bit
        {3, 0x10000 + 0x0102, 3, 0x0102},  // nor is anything above bit 14
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << " " << c.bank);
        const PatchChooser chooser = Chooser(0, c.program, c.bank);
        EXPECT_EQ(chooser.Program(), c.wantProgram);
        EXPECT_EQ(chooser.Bank(), c.wantBank);
    }
}

TEST_F(SelectPatchTest, TypedPatchValuesAreLimitedToThePatchRange)
{
    struct Case {
        int patchBase, typed, program;
    };
    // Typed values are in field units: with base 1, a typed 0 clamps to 1, which is program 0.
    // INT_MIN and INT_MAX are clamped before the base is taken off.
    const Case cases[] = {
        {1, 1, 0},     {1, 128, 127}, {1, 0, 0},       {1, 129, 127},     {1, -5, 0},  {0, 0, 0},
        {0, 127, 127}, {0, 128, 127}, {1, INT_MIN, 0}, {1, INT_MAX, 127}, {1, 41, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.patchBase << " typed " << c.typed);
        PatchChooser chooser = Chooser(0, 5, -1, c.patchBase);
        EXPECT_EQ(chooser.PatchMinimum(), c.patchBase);
        EXPECT_EQ(chooser.PatchMaximum(), c.patchBase + 127);
        chooser.SetPatchField(c.typed);
        EXPECT_EQ(chooser.Program(), c.program);
        EXPECT_EQ(chooser.PatchField(), c.program + c.patchBase);
    }
    // Drops the loop's sounds so that the check below sees only these two calls.
    sounded.clear();
    PatchChooser chooser = Chooser(0, 5, -1);
    // 41 - 1 = 40 is Violin; 3 - 1 = 2 has no entry.
    chooser.SetPatchField(41);
    EXPECT_EQ(chooser.SelectedRow(), 2);  // "Violin"
    chooser.SetPatchField(3);
    EXPECT_EQ(chooser.SelectedRow(), -1);  // program 2 has no name
    EXPECT_EQ(sounded, (std::vector<std::pair<int, int>>{{40, -1}, {2, -1}}));
}

TEST_F(SelectPatchTest, BankFieldsMakeTheBankWithinLimits)
{
    struct Case {
        std::optional<int> low, high;
        int bank;
        int selected;  // program 0 on the banked set
    };
    // Low -4 and high -1 clamp to 0/0, the first Piano; 3/1 is 259, which no row holds; INT_MAX
    // and INT_MIN give 127 + 256 * 0.
    const Case cases[] = {
        {0, 0, 0, 0},
        {0, 1, 256, 1},
        {3, 1, 3 + 256, -1},
        {std::nullopt, 5, -1, -1},  // a blank low field: no bank, both blank
        {3, std::nullopt, 3, -1},   // a blank high field counts as 0
        {200, 128, 127 + 256 * 127, -1},
        {-4, -1, 0, 0},
        {INT_MAX, INT_MIN, 127, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low.value_or(-99) << "/" << c.high.value_or(-99));
        PatchChooser chooser = Chooser(1, 0, 5);
        chooser.SetBankFields(c.low, c.high);
        EXPECT_EQ(chooser.Bank(), c.bank);
        EXPECT_EQ(chooser.SelectedRow(), c.selected);
        if (c.bank < 0) {
            EXPECT_EQ(chooser.BankField(0), std::nullopt);
            EXPECT_EQ(chooser.BankField(1), std::nullopt);
        } else {
            EXPECT_EQ(chooser.BankField(0), c.bank & 0x7F);
            EXPECT_EQ(chooser.BankField(1), c.bank >> 8);
        }
        // Every case sounds program 0 with the new bank, -1 included.
        ASSERT_FALSE(sounded.empty());
        EXPECT_EQ(sounded.back(), std::make_pair(0, c.bank));
    }
}

TEST_F(SelectPatchTest, ChoosingASetAssignsAndSavesItAndRefillsTheList)
{
    // Base 0 makes the first choice "0-127". Program 7 has no name in General MIDI, so at first
    // nothing is selected.
    PatchChooser chooser = Chooser(0, 7, 0, 0);
    EXPECT_EQ(chooser.SetChoices(),
              (std::vector<std::string>{"0-127", "General MIDI", "General MIDI Drums", "Studio"}));
    EXPECT_EQ(chooser.SetChoice(), 1);
    EXPECT_EQ(chooser.SelectedRow(), -1);

    // Choice 3 is set index 2, Studio: the table then holds bank method 1, and the choice is saved
    // under Chan1 for channel 0. The starting bank 0 selects Clav.
    chooser.ChooseSet(3);
    EXPECT_EQ(chooser.SetChoice(), 3);
    EXPECT_EQ(library.AssignedSet(0, 0), 2);
    EXPECT_EQ(table.BankMethod(0, 0), 1);
    EXPECT_EQ(settings.GetString(kProgramAppKey, "Synth (A) Patches", "Chan1", ""), "Studio");
    EXPECT_EQ(ListTexts(chooser).size(), 4u);
    EXPECT_EQ(chooser.SelectedRow(), 3);  // "Clav", bank 0
    EXPECT_TRUE(chooser.AssignmentChanged());

    chooser.ChooseSet(0);  // numbers only
    EXPECT_EQ(library.AssignedSet(0, 0), -1);
    EXPECT_EQ(settings.GetString(kProgramAppKey, "Synth (A) Patches", "Chan1", ""), kNoSetName);
    EXPECT_TRUE(chooser.Rows().empty());

    // -1 and 4, which is one past the three sets, are ignored.
    for (int wrong : {-1, 4}) {
        chooser.ChooseSet(wrong);
        EXPECT_EQ(chooser.SetChoice(), 0);
    }
    EXPECT_TRUE(sounded.empty());
    // None of the steps raised a message.
    EXPECT_TRUE(messages.numbers().empty());
}

TEST_F(SelectPatchTest, ChoosingTheAssignedSetAgainChangesNothing)
{
    PatchChooser chooser = Chooser(0, 0, -1);
    chooser.ChooseSet(chooser.SetChoice());
    EXPECT_FALSE(chooser.AssignmentChanged());
    // The default comes back, so nothing was written.
    EXPECT_EQ(settings.GetString(kProgramAppKey, "Synth (A) Patches", "Chan1", "unsaved"), "unsaved");
}

TEST_F(SelectPatchTest, WithoutASoundCallbackTheChangesStillTakeEffect)
{
    // The dialog of an event editor does not sound: an empty callback must
    // never be called.
    PatchChooser chooser(library, 0, 0, 0, -1, 1, false);
    chooser.SelectRow(2);
    // Typed 3 with base 1 gives program 2, replacing the row's program 40.
    chooser.SetPatchField(3);
    chooser.SetBankFields(1, 0);
    EXPECT_EQ(chooser.Program(), 2);
    EXPECT_EQ(chooser.Bank(), 1);
}

}  // namespace
}  // namespace kv
