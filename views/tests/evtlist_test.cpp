/*
 * Tests the event list (CEvtList) over a fake host and a fixture song. They cover key and mouse
 * selection, drag auto-scroll, following the playing event, From/To, Delete with undo,
 * Next/Previous Selected, Copy/Paste across timebases, and track resets. Each case builds its own
 * fixture, so no state carries over between cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/tests/docfixture.h"
#include "eventdialogs/eventeditor.h"
#include "eventdialogs/groupforms.h"
#include "platform/clipboard.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/tests/songfixture.h"
#include "song/trackstore.h"
#include "views/evtlist.h"
#include "views/selecttracks.h"
#include "windows/commandtable.h"

namespace kv {
namespace {

using test::DocFixture;
using test::Ev;

// Counts Play/Stop calls and records each sounded event with its track. It answers the paste form
// with pasteAt and refuses track selection and property editing.
class FakeHost : public EvtListHost {
public:
    int playStops = 0;
    std::vector<std::pair<int, Event>> sounded;
    bool soundOn = true;
    bool playing = false;
    MemoryClipboard clipboard;
    int32_t pasteAt = 0;

    void Redraw() override {}
    void ScrollRangeChanged() override {}
    void PlayStop() override { ++playStops; }
    void SoundEvent(int track, const Event& e) override { sounded.push_back({track, e}); }
    bool SoundOn() const override { return soundOn; }
    bool Playing() const override { return playing; }
    int32_t LastPlayed(int) const override { return -1; }
    int32_t SongPosition() const override { return 0; }
    void ShowCurrentTrack(int) override {}
    Clipboard* SelectionClipboard() override { return &clipboard; }
    // Accepts the form without a dialog, so Paste lands at whatever time the test put in pasteAt.
    bool AskPaste(PasteForm& form) override
    {
        form.start.value.Set(pasteAt);
        return true;
    }
    bool SelectTracks(SelectTracksForm&) override { return false; }
    bool EditProperties() override { return false; }
    EvtRowNames Names() const override { return {}; }
};

// The shipped default song with tracks 1 and 2 holding only notes, every
// 10 ticks between them,
// in an event list of both that shows five rows.
struct ListFixture : DocFixture {
    FakeHost host;
    std::unique_ptr<EventEditor> editor;
    std::unique_ptr<CEvtList> list;

    // Track 1's notes fall at 0, 20, 40 and so on, and track 2's are offset by 10. With both
    // tracks the merged rows alternate between them, and row r is at time 10*r: even rows are
    // track 1, odd rows track 2, 20 rows in all.
    explicit ListFixture(int notes = 10, std::vector<int> set = {1, 2})
    {
        doc->SetDefaultSongFile(test::ShippedDefaultSong());
        EXPECT_TRUE(doc->OnNewDocument());
        for (int track : set) {
            LockNotes(song(), track, false);
            while (song().tracks[track].eventCount > 0)
                DeleteEvent(song(), track, 0, false);
            for (int i = 0; i < notes; ++i)
                InsertEvent(song(), track, Ev(i * 20 + (track == 2 ? 10 : 0), 0x90, uint8_t(60 + i), 100, 5),
                            song().tracks[track].eventCount, false);
            Unlock(song(), track, true);
        }
        // Drops the setup edits from the journal, so undo availability later reflects only the
        // command under test.
        doc->journal().Discard();
        editor = std::make_unique<EventEditor>(song(), messages);
        list = std::make_unique<CEvtList>(*doc, messages, *editor, TrackSet{set, set.front()}, false);
        list->SetHost(&host);
        list->SetRowsShown(5);
    }
    Song& song() { return doc->song(); }
    std::vector<int32_t> SelectedRows()
    {
        std::vector<int32_t> rows;
        for (int32_t r = 0; r < list->RowCount(); ++r)
            if (list->RowSelected(r))
                rows.push_back(r);
        return rows;
    }
};

using K = CEvtList::Key;

// Key sequences from row 0 selected alone (anchor 0): the selection and
// the caret after them.
TEST(EvtListKeys, SelectionFollowsTheKeys)
{
    struct Step {
        K key;
        bool shift;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int32_t> selected;
        int32_t caret;
    };
    // Plain moves move the anchor as well. In "shift back up", Down twice leaves row 2 as anchor,
    // and three Shift+Up stop at row 0, giving 0..2. Shift+F8 enters add mode, where Down only
    // moves the caret and Space adds row 5. Page Down lands on row 4, the last of the five shown.
    const Case cases[] = {
        {"down", {{K::kDown, false}, {K::kDown, false}}, {2}, 2},
        {"shift down three times", {{K::kDown, true}, {K::kDown, true}, {K::kDown, true}}, {0, 1, 2, 3}, 3},
        {"then add mode, down twice, space",
         {{K::kDown, true},
          {K::kDown, true},
          {K::kDown, true},
          {K::kShiftF8, false},
          {K::kDown, false},
          {K::kDown, false},
          {K::kSpace, false}},
         {0, 1, 2, 3, 5},
         5},
        {"shift back up over the anchor",
         {{K::kDown, false}, {K::kDown, false}, {K::kUp, true}, {K::kUp, true}, {K::kUp, true}},
         {0, 1, 2},
         0},
        {"page down", {{K::kPageDown, false}}, {4}, 4},
        {"end, then shift home", {{K::kEnd, false}, {K::kHome, true}}, {}, 0},
        {"up at the top stays", {{K::kUp, false}}, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f;
        // A plain click and release on row 0 selects it alone and sets the anchor there.
        f.list->MousePress(0, CEvtList::Press::kPlain);
        f.list->MouseRelease();
        for (const Step& s : c.steps)
            f.list->OnKey(s.key, s.shift);
        std::vector<int32_t> want = c.selected;
        // Two tracks of 10 notes give 20 rows.
        if (want.empty())  // every row
            for (int32_t r = 0; r < 20; ++r)
                want.push_back(r);
        EXPECT_EQ(f.SelectedRows(), want);
        EXPECT_EQ(f.list->Caret(), c.caret);
    }
}

// Outside add mode, Space is the transport's Play/Stop. Moving the caret sounds the event of the
// new row together with its track.
TEST(EvtListKeys, SpacePlaysOutsideAddModeAndMovesSound)
{
    ListFixture f;
    f.list->OnKey(K::kSpace, false);
    EXPECT_EQ(f.host.playStops, 1);
    f.list->OnKey(K::kDown, false);
    ASSERT_EQ(f.host.sounded.size(), 1u);
    // Row 1 is track 2's first note (time 10).
    EXPECT_EQ(f.host.sounded[0].first, 2);
    EXPECT_EQ(f.host.sounded[0].second.time, 10);
}

TEST(EvtListMouse, ClicksAndDrags)
{
    ListFixture f;
    // Dragging from row 2 to row 4 selects 2..4. Dragging back to row 3 shrinks the range rather
    // than keeping row 4.
    f.list->MousePress(2, CEvtList::Press::kPlain);
    f.list->MouseDrag(4);
    EXPECT_EQ(f.SelectedRows(), (std::vector<int32_t>{2, 3, 4}));
    f.list->MouseDrag(3);
    EXPECT_EQ(f.SelectedRows(), (std::vector<int32_t>{2, 3}));
    // Below the rows shown the timer scrolls a row a tick and extends the
    // range to the last row shown.
    f.list->MouseOutside(+1);
    EXPECT_TRUE(f.list->AutoScrollTick());
    EXPECT_EQ(f.list->FirstRow(), 1);
    EXPECT_EQ(f.SelectedRows(), (std::vector<int32_t>{2, 3, 4, 5}));
    // Scrolling stops at 15, which is 20 rows less 5 shown, while the caret reaches the last row,
    // 19.
    for (int i = 0; i < 30; ++i)
        f.list->AutoScrollTick();
    EXPECT_EQ(f.list->FirstRow(), 15);
    EXPECT_EQ(f.list->Caret(), 19);
    // Rows count from the first shown, 14 pixels a row here.
    EXPECT_EQ(f.list->RowAtY(3 * 14 + 13, 14), 18);
    // y 55 falls in the fourth row shown, 15 + 3 = 18; a y above the rows gives -1.
    EXPECT_EQ(f.list->RowAtY(-1, 14), -1);
    f.list->MouseRelease();
    // Release stops the auto-scroll, so a tick reports nothing done.
    EXPECT_FALSE(f.list->AutoScrollTick());

    // Ctrl toggles row 10, which the drag had selected, and makes it the anchor. The Shift press
    // then selects 8..10 only.
    f.list->MousePress(10, CEvtList::Press::kCtrl);
    f.list->MouseRelease();
    EXPECT_FALSE(f.list->RowSelected(10));
    f.list->MousePress(8, CEvtList::Press::kShift);
    f.list->MouseRelease();
    EXPECT_EQ(f.SelectedRows(), (std::vector<int32_t>{8, 9, 10}));
    // A press below the last event selects nothing.
    f.list->MousePress(f.list->RowCount(), CEvtList::Press::kPlain);
    EXPECT_EQ(f.SelectedRows(), (std::vector<int32_t>{8, 9, 10}));
}

// The playing row scrolls to the top only when it leaves the rows shown,
// and not in add mode or after the user scrolled the last one away.
TEST(EvtListPlaying, ScrollRules)
{
    struct Case {
        const char* name;
        int32_t first;   // the first row shown before
        int32_t oldRow;  // the playing row before; -1 none
        bool addMode;
        int32_t newRow;
        int32_t firstAfter;
    };
    const Case cases[] = {
        {"inside", 0, 1, false, 3, 0},
        {"leaves the rows shown", 0, 4, false, 5, 5},
        {"none before", 0, -1, false, 12, 12},
        {"add mode", 0, 4, true, 5, 0},
        {"scrolled away by the user", 10, 4, false, 16, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f;
        // The old playing row is set before ScrollTo, so each case starts from a known playing row
        // and first row.
        if (c.oldRow >= 0)
            f.list->PlayingEvent(f.list->RowTrack(c.oldRow), f.list->RowIndex(c.oldRow));
        if (c.addMode)
            f.list->OnKey(K::kShiftF8, false);
        f.list->ScrollTo(c.first);
        f.list->PlayingEvent(f.list->RowTrack(c.newRow), f.list->RowIndex(c.newRow));
        EXPECT_EQ(f.list->PlayingRow(), c.newRow);
        EXPECT_EQ(f.list->FirstRow(), c.firstAfter);
    }
}

// Setting From past To pulls To up with it, and setting To before From pulls From down. A press
// without release already moves the caret to row 2.
TEST(EvtListCommands, SetFromAndToTime)
{
    ListFixture f;
    f.song().from = 0;
    f.song().to = 50;
    f.list->MousePress(7, CEvtList::Press::kPlain);  // track 2 at 70
    f.list->MouseRelease();
    f.list->RunCommand(kCmdSetFromTime);
    EXPECT_EQ(f.song().from, 70);
    EXPECT_EQ(f.song().to, 70);
    f.list->MousePress(2, CEvtList::Press::kPlain);  // track 1 at 20
    f.list->RunCommand(kCmdSetToTime);
    EXPECT_EQ(f.song().from, 20);
    EXPECT_EQ(f.song().to, 20);
}

TEST(EvtListCommands, DeleteSelectsTheEventNowAtTheCaretInOneStep)
{
    ListFixture f;
    f.list->MousePress(3, CEvtList::Press::kPlain);
    f.list->MouseDrag(5);
    f.list->MouseRelease();
    // Confirms that the selection enables the edit commands before Delete is tried.
    ASSERT_TRUE(f.list->QueryCommand(kCmdEventEdit)->enabled);
    // Rows 3..5 go. The caret row 5 then holds the event that was row 8, and it becomes the only
    // selection; a single Undo restores all 20 rows.
    f.list->OnKey(K::kDelete, false);
    EXPECT_EQ(f.list->RowCount(), 17);
    EXPECT_EQ(f.SelectedRows(), (std::vector<int32_t>{5}));
    EXPECT_TRUE(f.doc->journal().IsUndoAvailable());
    ASSERT_TRUE(f.doc->journal().Undo(f.song()));
    EXPECT_EQ(f.list->RowCount(), 20);
}

TEST(EvtListCommands, NextSelectedAsksAtTheEnd)
{
    ListFixture f;
    f.list->MousePress(3, CEvtList::Press::kPlain);
    f.list->MouseRelease();
    f.list->OnKey(K::kShiftF8, false);
    f.list->OnKey(K::kDown, false);
    f.list->OnKey(K::kDown, false);  // caret 5, only row 3 selected
    // No selected row lies after the caret, so Next Selected asks with message 308. No leaves the
    // caret at 5; Yes wraps to row 3.
    f.messages.Answer(Button::No);
    f.list->RunCommand(kCmdEventNextSelected);
    EXPECT_EQ(f.list->Caret(), 5);
    f.messages.Answer(Button::Yes);
    f.list->RunCommand(kCmdEventNextSelected);
    EXPECT_EQ(f.list->Caret(), 3);
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{308, 308}));
    // From row 3, Previous Selected finds no selected row before the caret and gives message 342.
    f.list->RunCommand(kCmdEventPreviousSelected);
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{308, 308, 342}));
}

// Copy of two selected events of one track and Paste at 480: the copies
// land at 480 and 500 and become the selection; copied from a song of
// another timebase they are scaled; a set of another size is refused with
// message 295.
TEST(EvtListCommands, CopyAndPasteTheSelection)
{
    // Only track 1, so rows 1 and 2 are the events at 20 and 40. Pasting at 480 keeps their
    // 20-tick gap and appends them after the event at 180, as rows 10 and 11.
    ListFixture f(10, {1});
    f.list->MousePress(1, CEvtList::Press::kPlain);
    f.list->MouseDrag(2);
    f.list->MouseRelease();
    f.list->RunContextCommand(kCmdEditCopy);
    f.host.pasteAt = 480;
    f.list->RunContextCommand(kCmdEditPaste);
    ASSERT_EQ(f.list->RowCount(), 12);
    EXPECT_EQ(f.SelectedRows(), (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(f.song().tracks[1].events[10].time, 480);
    EXPECT_EQ(f.song().tracks[1].events[11].time, 500);

    // From a song of 96 ticks a quarter: 96 ticks after the first copied
    // event is 120 here.
    ListFixture from96(10, {1});
    from96.song().timebase = 96;
    from96.list->MousePress(0, CEvtList::Press::kPlain);
    from96.list->MouseRelease();
    // Shift+Down extends the selection to rows 0 and 1 before the second event is moved to 96, one
    // quarter in this song's timebase.
    from96.list->OnKey(K::kDown, true);
    ASSERT_EQ(from96.song().tracks[1].events[1].time - from96.song().tracks[1].events[0].time, 20);
    from96.song().tracks[1].events[1].time = 96;
    from96.list->RunContextCommand(kCmdEditCopy);
    // An empty one-track list, so the two pasted events are its only rows.
    ListFixture to120(0, {1});
    to120.host.clipboard = from96.host.clipboard;
    to120.host.pasteAt = 480;
    to120.list->RunContextCommand(kCmdEditPaste);
    ASSERT_EQ(to120.list->RowCount(), 2);
    EXPECT_EQ(to120.song().tracks[1].events[0].time, 480);
    EXPECT_EQ(to120.song().tracks[1].events[1].time, 600);

    // The clipboard holds one track's events, but this list has two tracks. Paste is refused and
    // no row is added.
    ListFixture two;
    two.host.clipboard = f.host.clipboard;
    two.list->RunContextCommand(kCmdEditPaste);
    EXPECT_EQ(two.messages.numbers(), (std::vector<int>{295}));
    EXPECT_EQ(two.list->RowCount(), 20);
}

TEST(EvtListHints, ResetFollowsTheCurrentTrackAndTitles)
{
    ListFixture f(3, {1});
    EXPECT_EQ(f.list->Subject(), "Track 1");
    // Reset switches the list to the given track alone and makes it the current track.
    f.list->Reset(2);
    EXPECT_EQ(f.list->Tracks(), (std::vector<int>{2}));
    EXPECT_EQ(f.list->CurrentTrack(), 2);
    SelectTracksForm form(f.song(), {1, 2}, 2, false);
    EXPECT_EQ(form.Entries().back(), "17: <<new track>>");
    EXPECT_EQ(form.Tracks(), (std::vector<int>{1, 2}));
    // With two tracks the title becomes "Multi-Track" instead of a track name.
    f.list->SetTracks(form.Tracks());
    EXPECT_EQ(f.list->Subject(), "Multi-Track");
}

}  // namespace
}  // namespace kv
