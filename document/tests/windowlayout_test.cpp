/*
 * Tests the window-layout functions. It covers the 44-byte placement record and its rejection of
 * damaged records, and saving and reading placements in an in-memory store. It also covers
 * planning how a saved layout is laid over the open windows, keeping a window's current size, and
 * finding a placement by class.
 */
#include <gtest/gtest.h>

#include "document/viewtypes.h"
#include "document/windowlayout.h"
#include "platform/memorysettings.h"

namespace kv {
namespace {

// Builds a placement from a position and a size: At(10, 20, 300, 200) gives right 310 and bottom
// 220.
WindowPlacement At(int32_t left, int32_t top, int32_t w, int32_t h, int32_t show = WindowPlacement::kNormal)
{
    WindowPlacement p;
    p.show = show;
    p.left = left;
    p.top = top;
    p.right = left + w;
    p.bottom = top + h;
    return p;
}

TEST(WindowLayout, PlacementRecordIs44BytesAndRoundTrips)
{
    const WindowPlacement p = At(10, 20, 300, 200, WindowPlacement::kMaximised);
    const std::vector<uint8_t> bytes = EncodePlacement(p);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[0], 44);  // the record's own length first
    EXPECT_EQ(DecodePlacement(bytes), p);
}

TEST(WindowLayout, DamagedPlacementRecordsAreRejected)
{
    std::vector<uint8_t> good = EncodePlacement(At(0, 0, 100, 100));
    // The short record has 43 bytes. The wrong-length record has 44 bytes but says 40. The
    // inverted one is 50 wide to the left. The empty one is 0 by 0. The last case is no bytes at
    // all.
    std::vector<uint8_t> shortRecord(good.begin(), good.end() - 1);
    std::vector<uint8_t> wrongLength = good;
    wrongLength[0] = 40;
    std::vector<uint8_t> inverted = EncodePlacement(At(100, 100, -50, 20));
    std::vector<uint8_t> empty = EncodePlacement(At(5, 5, 0, 0));
    for (const auto& bytes : {shortRecord, wrongLength, inverted, empty, std::vector<uint8_t>{}})
        EXPECT_FALSE(DecodePlacement(bytes).has_value());
}

// Two piano rolls and a score saved; restored over a track list and one
// piano roll: the piano roll takes the first entry, a second piano roll and
// a score open, the track list closes.
TEST(WindowLayout, TwoWindowsOfOneTypeSaveAndRestore)
{
    MemorySettings store;
    const WindowPlacement main = At(0, 0, 1024, 768, WindowPlacement::kMaximised);
    const std::vector<OpenWindow> open = {
        {kPiano, At(10, 10, 400, 300)},
        {kPiano, At(50, 60, 400, 300)},
        {kScore, At(100, 100, 500, 400)},
        {kNoView, At(1, 1, 2, 2)},  // not a song window: not stored
    };
    SaveWindowPositions(store, main, open);
    // Entry 0 is the main frame, the two piano rolls are entries 1 and 2, and the score is entry
    // 3; the kNoView window is dropped, so Class4 never exists.
    EXPECT_EQ(store.GetString(kProgramAppKey, kPlacementsSection, "Class0", ""), "CMainFrame");
    EXPECT_EQ(store.GetString(kProgramAppKey, kPlacementsSection, "Class2", ""), "CPiano");
    EXPECT_FALSE(store.Has(kProgramAppKey, kPlacementsSection, "Class4"));

    const WindowLayout layout = ReadWindowLayout(store);
    ASSERT_TRUE(layout.main.has_value());
    EXPECT_EQ(*layout.main, main);
    ASSERT_EQ(layout.windows.size(), 3u);

    const std::vector<RestoreAction> plan = PlanRestore(layout, {kTrkList, kPiano});
    ASSERT_EQ(plan.size(), 4u);
    // The open list is {track list, piano roll}, so the first saved piano roll places open window
    // 1.
    EXPECT_EQ(plan[0].kind, RestoreAction::kPlace);
    EXPECT_EQ(plan[0].window, 1);
    EXPECT_EQ(plan[0].placement, open[0].placement);
    EXPECT_EQ(plan[1].kind, RestoreAction::kOpen);
    EXPECT_EQ(plan[1].viewType, kPiano);
    EXPECT_EQ(plan[1].placement, open[1].placement);
    EXPECT_EQ(plan[2].kind, RestoreAction::kOpen);
    EXPECT_EQ(plan[2].viewType, kScore);
    // Closes come after every saved entry has been handled; the track list at index 0 had no saved
    // entry.
    EXPECT_EQ(plan[3].kind, RestoreAction::kClose);
    EXPECT_EQ(plan[3].window, 0);
}

TEST(WindowLayout, SavingAgainReplacesTheOldEntries)
{
    MemorySettings store;
    SaveWindowPositions(store, At(0, 0, 800, 600), {{kPiano, At(0, 0, 10, 10)}, {kScore, At(0, 0, 10, 10)}});
    // The second save deletes the section first, so the piano and score entries of the first save
    // are gone.
    SaveWindowPositions(store, At(0, 0, 800, 600), {{kMixer, At(0, 0, 10, 10)}});
    const WindowLayout layout = ReadWindowLayout(store);
    ASSERT_EQ(layout.windows.size(), 1u);
    EXPECT_EQ(layout.windows[0].className, "CMixer");
}

TEST(WindowLayout, SingleInstanceTypesOpenOnceAndUnknownClassesAreSkipped)
{
    WindowLayout layout;
    layout.main = At(0, 0, 800, 600);
    layout.windows = {{"CKeyboard", At(0, 0, 100, 50)},
                      {"CKeyboard", At(0, 60, 100, 50)},
                      {"CNoSuchView", At(0, 0, 10, 10)},
                      {"CSongView", At(5, 5, 100, 100)}};
    // The first CKeyboard opens a window. The second is skipped because that type is
    // single-instance, and CNoSuchView is skipped as unknown. CSongView places open window 0,
    // giving two actions.
    const std::vector<RestoreAction> plan = PlanRestore(layout, {kSongView});
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].kind, RestoreAction::kOpen);
    EXPECT_EQ(plan[0].viewType, kKeyboard);
    EXPECT_EQ(plan[1].kind, RestoreAction::kPlace);
    EXPECT_EQ(plan[1].window, 0);
}

TEST(WindowLayout, NoEntryZeroMeansNoLayout)
{
    MemorySettings store;
    // Only entry 1 is written; with no entry 0, the reader returns before it looks at any song
    // window.
    store.WriteString(kProgramAppKey, kPlacementsSection, "Class1", "CPiano");
    store.WriteBinary(kProgramAppKey, kPlacementsSection, "Pos1", EncodePlacement(At(0, 0, 10, 10)));
    const WindowLayout layout = ReadWindowLayout(store);
    EXPECT_FALSE(layout.main.has_value());
    EXPECT_TRUE(layout.windows.empty());
}

TEST(WindowLayout, NormalWindowKeepsItsSizeAndOnlyMoves)
{
    // The saved corner 100,50 is kept, and the current 640 by 480 size gives right 740 and bottom
    // 530.
    const WindowPlacement moved = KeepSize(At(100, 50, 400, 300), 640, 480);
    EXPECT_EQ(moved.left, 100);
    EXPECT_EQ(moved.top, 50);
    EXPECT_EQ(moved.Width(), 640);
    EXPECT_EQ(moved.Height(), 480);
    const WindowPlacement max = At(0, 0, 400, 300, WindowPlacement::kMaximised);
    // A maximised placement is returned unchanged, whatever the current size.
    EXPECT_EQ(KeepSize(max, 640, 480), max);
}

TEST(WindowLayout, NewWindowTakesThePlacementOfItsClass)
{
    WindowLayout layout;
    layout.windows = {{"CPiano", At(1, 2, 30, 40)}, {"CPiano", At(9, 9, 30, 40)}};
    // Both entries are CPiano; the first, with left 1, is the one returned.
    ASSERT_TRUE(PlacementForClass(layout, "CPiano").has_value());
    EXPECT_EQ(PlacementForClass(layout, "CPiano")->left, 1);
    EXPECT_FALSE(PlacementForClass(layout, "CScore").has_value());
}

}  // namespace
}  // namespace kv
