/*
 * Tests the track list's cell texts, the parsing of typed numbers and patches, edits and their
 * refusals, selection and add mode, keys, inserting and deleting tracks, and column widths kept in
 * settings. FakeHost records what the list asks of it: edits begun, patches sent, dialogs opened
 * and play/stop calls. It also answers patch text, the patch-name set of a channel and the port
 * count. ListFixture opens the shipped default song as a new document and puts a CTrkList over it.
 * Type presses a column, starts the edit the way a key would, then applies the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/docfixture.h"
#include "platform/memorysettings.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/tests/songfixture.h"
#include "song/trackstore.h"
#include "views/trklist.h"
#include "views/trklistcells.h"
#include "views/trklistcolumns.h"
#include "windows/commandtable.h"

namespace kv {
namespace {

using test::DocFixture;
using test::Ev;

// What the list asked of its skin and the program.
class FakeHost : public TrkListHost {
public:
    struct Edit {
        int row, column;
        std::string text;
        // limit is the character limit the list gives the edit field; the patch edit expects 7.
        int limit;
    };
    std::vector<Edit> edits;
    std::vector<std::vector<int>> patchesSent;  // port, channel, program, bank
    int selectPatchOpened = 0;
    int eventListsOpened = 0;
    int playStops = 0;
    // The patch-name set of each of 16 channels, all 0 so that every channel shares one set until
    // a case changes one.
    std::vector<int> setOfChannel = std::vector<int>(16, 0);

    void Redraw() override {}
    void BeginEdit(int row, int column, const std::string& text, int limit) override
    {
        edits.push_back({row, column, text, limit});
    }
    void OpenSelectPatch(int, int, int, int) override { ++selectPatchOpened; }
    void OpenEventList() override { ++eventListsOpened; }
    void PlayStop() override { ++playStops; }
    std::string PatchText(int, int, int program, int bank) const override
    {
        // The program is shown counted from 1, and the bank after a slash only when it is zero or
        // above, so program 4, bank 259 reads "5/259".
        return std::to_string(program + 1) + (bank >= 0 ? "/" + std::to_string(bank) : "");
    }
    int PatchSetOf(int, int channel) const override { return setOfChannel[size_t(channel)]; }
    int OutputPortCount() const override { return 4; }
    void SendPatch(int port, int channel, int program, int bank) override
    {
        patchesSent.push_back({port, channel, program, bank});
    }
    bool CopyTracks() override { return true; }
    void PasteTracks() override {}
};

// The shipped default song (conductor and sixteen channel tracks) in a
// track list over a fake host.
struct ListFixture : DocFixture {
    FakeHost host;
    std::unique_ptr<CTrkList> list;
    ListFixture()
    {
        doc->SetDefaultSongFile(test::ShippedDefaultSong());
        EXPECT_TRUE(doc->OnNewDocument());
        list = std::make_unique<CTrkList>(*doc, messages, 1);
        list->SetHost(&host);
    }
    Song& song() { return doc->song(); }
    void Select(std::vector<int> rows, int caret) { list->SelectRows(rows, caret); }
    void Column(int c) { list->PressCell(c); }
    void Type(int column, const std::string& text)
    {
        Column(column);
        // Enter edits a cell; the patch cell edits on a digit typed.
        if (column == kColPatch)
            list->OnChar(text[0]);
        else
            list->ActOnCell(13);
        list->ApplyEdit(column, text);
    }
};

TEST(TrkListCells, TextsOfEachColumn)
{
    ListFixture f;
    Track& t = f.song().tracks[3];
    struct Case {
        const char* what;
        void (*set)(Track&);
        int column;
        const char* text;
    };
    // All cases change the same track 3 in turn, so their order matters. "punched" clears the mute
    // before setting punch, and "playing" then clears punch, leaving neither.
    const Case cases[] = {
        {"number", [](Track&) {}, kColNumber, "3"},
        {"no channel", [](Track& t) { t.channelMode = kNoChannel; }, kColChannel, "none"},
        {"several channels", [](Track& t) { t.channelMode = kSeveralChannels; }, kColChannel, "Mult"},
        {"one channel, shown from 1",
         [](Track& t) {
             t.channelMode = kOneChannel;
             // The channel is stored from 0, so 9 is shown as "10".
             t.channel = 9;
         },
         kColChannel, "10"},
        {"port from 1", [](Track& t) { t.port = 2; }, kColPort, "3"},
        {"several programs", [](Track& t) { t.program = -2; }, kColPatch, "Mult"},
        {"no program", [](Track& t) { t.program = -1; }, kColPatch, "none"},
        {"the set's patch text",
         [](Track& t) {
             t.program = 4;
             t.bank = 259;
         },
         kColPatch, "5/259"},
        {"muted", [](Track& t) { t.muteFlags = kMutedBySolo; }, kColMute, "m"},
        {"punched",
         [](Track& t) {
             t.muteFlags = 0;
             t.punchFlag = 1;
         },
         kColMute, "p"},
        {"playing", [](Track& t) { t.punchFlag = 0; }, kColMute, kPlayingMark},
        // Timebase 120 in 4/4: 480 ticks end measure 1.
        {"length on a barline", [](Track& t) { t.length = 960; }, kColTime, "3"},
        {"length into a measure", [](Track& t) { t.length = 970; }, kColTime, "4"},
    };
    for (const Case& c : cases) {
        c.set(t);
        EXPECT_EQ(f.list->CellText(3, c.column), c.text) << c.what;
    }
    f.song().timeFormat = 0;
    t.length = 970;
    // 970 / 120 is 8 quarters and 10 ticks, and the begun ninth quarter is counted.
    EXPECT_EQ(f.list->CellText(3, kColTime), "9") << "quarter notes, a begun one counted";
    // The row numbered trackCount is the empty next row, which shows its would-be number.
    EXPECT_EQ(f.list->CellText(f.song().trackCount, kColNumber), std::to_string(f.song().trackCount))
        << "the next track's row";
}

TEST(TrkListCells, TypedValuesAreLimitedIntoRange)
{
    struct Decimal {
        const char* text;
        int32_t value;
    };
    // Leading spaces are skipped and reading stops at the first non-digit. Empty or non-numeric
    // text gives 0, a plus sign is accepted, and overflow clamps to the int32 limits.
    const Decimal decimals[] = {
        {"", 0},         {"-5", -5}, {"  12x", 12}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
        {"\xc3\xa9", 0}, {"+7", 7}};
    for (const Decimal& d : decimals)
        EXPECT_EQ(ReadDecimal(d.text), d.value) << d.text;

    struct Patch {
        const char* text;
        int base, program, bank;
    };
    // With base 1 the typed program counts from 1, so "5" is 4; with base 0 it is 5. A bank typed
    // "3/1" becomes 3 + 256 * 1 = 259, and an empty "/" gives bank 0. Values too large clamp to
    // 127 each: 127 + 256 * 127 = 32639. Unreadable text gives program 0 and no bank.
    const Patch patches[] = {
        {"5, 3/1", 1, 4, 259}, {"5", 1, 4, -1}, {"5", 0, 5, -1},
        {"5,,/", 1, 4, 0},     {"0", 1, 0, -1}, {"999, 200/300", 1, 127, 127 + 256 * 127},
        {"x", 1, 0, -1},
    };
    for (const Patch& p : patches) {
        const TypedPatch typed = ParsePatchText(p.text, p.base);
        EXPECT_EQ(typed.program, p.program) << p.text;
        EXPECT_EQ(typed.bank, p.bank) << p.text;
    }
}

TEST(TrkList, ChannelTypedOnTwoTracksMovesTheirEventsInOneStep)
{
    ListFixture f;
    Song& s = f.song();
    f.Select({2, 3}, 2);
    f.Type(kColChannel, "12");
    for (int t : {2, 3}) {
        // "12" is typed from 1, so it is stored as 11, and each channel event in both tracks moves
        // to 11.
        EXPECT_EQ(s.tracks[t].channel, 11) << t;
        for (int32_t i = 0; i < s.tracks[t].eventCount; ++i) {
            if (s.tracks[t].events[size_t(i)].IsChannelKind()) {
                EXPECT_EQ(s.tracks[t].events[size_t(i)].Channel(), 11);
            }
        }
    }
    // A single undo restores both tracks' original channels (1 and 2), which shows the change was
    // one journal step.
    ASSERT_TRUE(f.doc->journal().EditUndo(s, false, false));
    EXPECT_EQ(s.tracks[2].channel, 1);
    EXPECT_EQ(s.tracks[3].channel, 2);
}

TEST(TrkList, PatchTypedAndTheChecksThatRefuseIt)
{
    ListFixture f;
    Song& s = f.song();
    f.Select({1}, 1);
    f.Type(kColPatch, "5, 3/1");
    EXPECT_EQ(s.tracks[1].program, 4);
    EXPECT_EQ(s.tracks[1].bank, 259);
    // The patch is sent for port 0, channel 0, program 4, bank 259 at once.
    EXPECT_EQ(f.host.patchesSent, (std::vector<std::vector<int>>{{0, 0, 4, 259}}));
    ASSERT_EQ(f.host.edits.size(), 1u);
    EXPECT_EQ(f.host.edits.back().limit, 7);

    struct Case {
        const char* what;
        std::vector<int> rows;
        void (*prepare)(ListFixture&);
        int message;
    };
    const Case cases[] = {
        {"nothing selected: only the next row",
         {},
         [](ListFixture& f) { f.Select({f.song().trackCount}, f.song().trackCount); },
         249},
        {"a track of several channels",
         {2, 3},
         [](ListFixture& f) { f.song().tracks[3].channelMode = kSeveralChannels; },
         250},
        {"two patch-name sets", {2, 3}, [](ListFixture& f) { f.host.setOfChannel[2] = 5; }, 251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture g;
        // A case without rows keeps the default selection, and its prepare step chooses what to
        // select.
        if (!c.rows.empty())
            g.Select(c.rows, c.rows.front());
        c.prepare(g);
        const int16_t before = g.song().tracks[2].program;
        g.Column(kColPatch);
        g.list->OnChar('7');
        // Each refusal is checked in a fresh fixture: typing '7' posts the message, opens no edit
        // field, and leaves track 2's program as it was.
        EXPECT_TRUE(g.messages.Has(c.message));
        EXPECT_TRUE(g.host.edits.empty());
        EXPECT_EQ(g.song().tracks[2].program, before);
    }

    // A letter opens Select Patch; Del clears the patch.
    f.Column(kColPatch);
    // This fails only if the letter is handled and also opens a second edit; the open Select Patch
    // is then counted below.
    EXPECT_FALSE(f.list->OnChar('x') && f.host.edits.size() > 1);
    EXPECT_EQ(f.host.selectPatchOpened, 1);
    f.list->OnKey(CTrkList::Key::kDelete);
    // Delete clears the program to -1, which is shown as "none".
    EXPECT_EQ(s.tracks[1].program, -1);
    EXPECT_EQ(f.list->CellText(1, kColPatch), "none");
}

TEST(TrkList, KeysOfTheMuteColumnAndNewTrack)
{
    ListFixture f;
    Song& s = f.song();
    f.Select({1, 2}, 1);
    f.Column(kColMute);
    f.list->OnChar('s');
    // 's' on tracks 1 and 2 leaves them playing and shows the unselected track 3 as "m".
    EXPECT_EQ(f.list->CellText(3, kColMute), "m");
    EXPECT_EQ(f.list->CellText(1, kColMute), kPlayingMark);
    f.list->OnChar('o');
    f.list->OnChar('m');
    EXPECT_EQ(s.tracks[1].muteFlags, kMutedByCommand);
    f.list->OnChar('p');
    f.list->OnChar('M');  // muted: unmuted
    EXPECT_EQ(f.list->CellText(2, kColMute), "p");
    EXPECT_TRUE(f.host.edits.empty()) << "the mute column has no edit field";

    // Ins: nothing on row 0; on row 3 an empty track 3.
    const int count = s.trackCount;
    f.Select({0}, 0);
    f.list->OnKey(CTrkList::Key::kInsert);
    // Insert on row 0 adds no track.
    EXPECT_EQ(s.trackCount, count);
    const std::string third = s.tracks[3].name;
    f.Select({3}, 3);
    f.list->OnKey(CTrkList::Key::kInsert);
    EXPECT_EQ(s.trackCount, count + 1);
    EXPECT_EQ(s.tracks[3].name, "");
    // The new empty track takes row 3 and the old third track moves to 4; the list then has one
    // row more than the track count, the empty next row.
    EXPECT_EQ(s.tracks[4].name, third);
    EXPECT_EQ(f.list->RowCount(), count + 2);
}

TEST(TrkList, SelectionCaretAndAddMode)
{
    ListFixture f;
    Song& s = f.song();
    f.Select({2, 4}, 4);
    // The current track is the caret row when that row is selected, otherwise the first selected
    // row.
    EXPECT_EQ(s.currentTrack, 4) << "the caret row when selected";
    EXPECT_TRUE(f.list->RowSelected(2));
    f.Select({2, 4}, 7);
    EXPECT_EQ(s.currentTrack, 2) << "else the first selected";
    f.Select({5}, 5);
    EXPECT_EQ(f.doc->SelectedTrackCount(true), 1);

    // Add mode: the caret moves, Space toggles its row, the current track stays.
    f.list->OnKey(CTrkList::Key::kShiftF8);
    f.list->MoveCaret(8);
    f.list->OnKey(CTrkList::Key::kSpace);
    EXPECT_TRUE(f.list->RowSelected(8));
    EXPECT_TRUE(f.list->RowSelected(5));
    EXPECT_EQ(s.currentTrack, 5);
    EXPECT_EQ(f.host.playStops, 0);
    f.list->EndAddMode();
    f.list->OnKey(CTrkList::Key::kSpace);
    EXPECT_EQ(f.host.playStops, 1);

    // Tab and Left wrap around the nine columns.
    f.Column(kColEvents);
    // Tab from the last column wraps to the number column, and Left wraps back.
    f.list->OnKey(CTrkList::Key::kTab);
    EXPECT_EQ(f.list->CurrentColumn(), kColNumber);
    f.list->OnKey(CTrkList::Key::kLeft);
    EXPECT_EQ(f.list->CurrentColumn(), kColEvents);
    f.Column(kColNumber);
    // Enter on the number column opens the event list rather than an edit.
    f.list->OnKey(CTrkList::Key::kEnter);
    EXPECT_EQ(f.host.eventListsOpened, 1);
}

TEST(TrkList, ANameTypedIntoTheNextRowGrowsTheSong)
{
    ListFixture f;
    Song& s = f.song();
    const int count = s.trackCount;
    f.Select({count}, count);
    // Typing a name into the row after the last track adds a track with that name, and a new empty
    // row follows it.
    f.Type(kColName, "Strings");
    EXPECT_EQ(s.trackCount, count + 1);
    EXPECT_EQ(s.tracks[count].name, "Strings");
    EXPECT_EQ(f.list->RowCount(), count + 2);
    EXPECT_EQ(f.list->CellText(count + 1, kColName), "");
}

TEST(TrkListWidths, SavedWidthsClicksAndTheSharedSpare)
{
    MemorySettings store;
    // Col1 is the name, Col2 the instrument and Col4 the port, judging by the widths checked
    // below.
    store.WriteInt("App", "TrkList", "Col1", 100);
    store.WriteInt("App", "TrkList", "Col2", -1);
    store.WriteInt("App", "TrkList", "Col4", 20);
    TrkListWidths w;
    // A title wider than the column's characters widens it, unless saved.
    w.Initialise(6, store, "App",
                 [](int column) { return column == kColChannel || column == kColPort ? 70 : 10; });
    // The channel title needs 70, wider than the column, so it widens. The port's title is wide
    // too, but its saved 20 wins.
    EXPECT_EQ(w.Width(kColChannel), 70);
    EXPECT_EQ(w.Width(kColPort), 20);
    EXPECT_EQ(w.Width(kColNumber), 36);
    EXPECT_EQ(w.Width(kColName), 100);
    // Unsaved columns take their defaults: 36 for the number and 132 for the instrument.
    EXPECT_EQ(w.Width(kColInstrument), 132) << "-1 is no saved width";
    EXPECT_EQ(w.ColumnAt(0), kColNumber);
    EXPECT_EQ(w.ColumnAt(35), kColNumber);
    EXPECT_EQ(w.ColumnAt(36), kColName);
    // The number column covers x 0 to 35, and any x at or past Total hits no column.
    EXPECT_EQ(w.ColumnAt(w.Total()), -1);
    const int others = w.Total() - 100 - 132;
    // The 301 pixels left after the other columns and the 16 are shared by the instrument (150)
    // and the name (151).
    w.Fit(others + 16 + 301, 16, 6);
    EXPECT_EQ(w.Width(kColInstrument), 150);
    EXPECT_EQ(w.Width(kColName), 151);
    // The 50 pixels left there are less than the current widths, so Fit keeps them as they are.
    w.Fit(others + 16 + 50, 16, 6);  // too narrow: unchanged
    EXPECT_EQ(w.Width(kColName), 151);
    w.Write(store, "App");
    // Write saves the fitted instrument width, 150, under Col2.
    EXPECT_EQ(store.GetInt("App", "TrkList", "Col2", 0), 150);
}

TEST(TrkList, CommandsFollowTheSelectedTracks)
{
    ListFixture f;
    Song& s = f.song();
    f.Select({0}, 0);
    // With only row 0 selected, New Track is disabled.
    EXPECT_FALSE(f.list->QueryCommand(kCmdNewTrack)->enabled);
    f.Select({3, 5}, 3);
    EXPECT_TRUE(f.list->QueryCommand(kCmdNewTrack)->enabled);
    const std::string fourth = s.tracks[4].name;
    const int count = s.trackCount;
    f.list->RunContextCommand(kCmdEditDelete);
    EXPECT_EQ(s.trackCount, count - 2);
    // Delete removes both selected tracks 3 and 5, so the old track 4 moves to row 3.
    EXPECT_EQ(s.tracks[3].name, fourth);
    f.list->RunContextCommand(kCmdMute);
    // Mute then mutes the current track by command.
    EXPECT_EQ(s.tracks[s.currentTrack].muteFlags, kMutedByCommand);
}

}  // namespace
}  // namespace kv
