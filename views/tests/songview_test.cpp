#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipboard/tests/clipdoc.h"
#include "document/viewtypes.h"
#include "views/songview.h"
#include "windows/activecontext.h"
#include "windows/commandtable.h"

namespace kv {
namespace {

using test::ClipDoc;
using test::Ev4;
using Mods = CSongView::Modifiers;

class FakeHost : public SongViewHost {
public:
    int timers = 0;  // running scroll timers
    int playStops = 0;
    std::vector<std::pair<int, int>> menus;
    bool captured = false;

    void Redraw() override {}
    void StartScrollTimer() override { ++timers; }
    void StopScrollTimer() override { --timers; }
    void SetMouseCapture(bool capture) override { captured = capture; }
    void ShowContextMenu(int x, int y) override { menus.emplace_back(x, y); }
    void PlayStop() override { ++playStops; }
};

// A song of five tracks in 4/4 at 120 ticks per quarter (480 a measure),
// 20 measures long, in a view 600 x 200 pixels: characters 8 x 16, so rows
// are 18 high under an 18-pixel header, the measure area starts at 168 and
// its 20-pixel cells at 164.
struct ViewFixture : ClipDoc {
    FakeHost host;
    CSongView view{*doc, &clipboard};

    ViewFixture() : ClipDoc(120, 5)
    {
        for (int t = 1; t < 5; ++t)
            Set(t, {test::Note(0, 60, 10), test::Ctrl(20 * 480 - 1, 7, t)});
        view.SetHost(&host);
        view.SetMetrics({8, 16, 20});
        view.SetViewSize(600, 200);
        doc->SongReplaced(false);
    }
    // The middle of a cell, of a header cell, or of a fixed column's row.
    static int CellX(int column) { return 164 + column * 20 + 10; }
    static int RowY(int row) { return 19 + row * 18 + 9; }
    static constexpr int kHeaderY = 9;
    static constexpr int kNameX = 100;
    std::vector<int> Selected()
    {
        std::vector<int> out;
        for (int t = 0; t <= song().trackCount; ++t)
            if (song().tracks[t].trackSelected)
                out.push_back(t);
        return out;
    }
    void Click(int x, int y, Mods mods = {})
    {
        view.LeftPress(x, y, mods);
        view.LeftRelease();
    }
};

const std::vector<int> kAll = {0, 1, 2, 3, 4};

TEST(SongView, PressesSetFromToAndTheTracks)
{
    struct Case {
        const char* name;
        int x, y;
        Mods mods;
        Tick from, to;
        std::vector<int> selected;
        int current;
    };
    const std::vector<Case> cases = {
        {"a cell of column 2", ViewFixture::CellX(2), ViewFixture::RowY(3), {}, 960, 1439, {3}, 3},
        {"the header over column 5", ViewFixture::CellX(5), ViewFixture::kHeaderY, {}, 2400, 2879, kAll, 2},
        {"the header over the fixed columns",
         ViewFixture::kNameX,
         ViewFixture::kHeaderY,
         {},
         0,
         kOpenEnd,
         kAll,
         2},
        {"a track's name", ViewFixture::kNameX, ViewFixture::RowY(4), {}, 0, kOpenEnd, {4}, 4},
        {"a track's number", 4, ViewFixture::RowY(1), {}, 0, kOpenEnd, {1}, 1},
        {"Ctrl on a cell adds the track",
         ViewFixture::CellX(7),
         ViewFixture::RowY(4),
         {false, true},
         480,
         959,
         {2, 4},
         2},
        {"Ctrl on a name takes a selected one away",
         ViewFixture::kNameX,
         ViewFixture::RowY(2),
         {false, true},
         480,
         959,
         {},
         2},
        {"below the last track deselects", ViewFixture::CellX(1), ViewFixture::RowY(5), {}, 480, 959, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        f.Click(ViewFixture::CellX(1), ViewFixture::RowY(2));  // From 480, To 959, track 2
        f.Click(c.x, c.y, c.mods);
        EXPECT_EQ(f.song().from, c.from);
        EXPECT_EQ(f.song().to, c.to);
        EXPECT_EQ(f.Selected(), c.selected);
        EXPECT_EQ(f.song().currentTrack, c.current);
        EXPECT_FALSE(f.host.captured);
    }
}

TEST(SongView, DragsOverHeaderCellsAndRows)
{
    ViewFixture f;
    // The header from column 5 back to 3: every track, measures 4 to 6.
    f.view.LeftPress(ViewFixture::CellX(5), ViewFixture::kHeaderY, {});
    f.view.MouseMove(ViewFixture::CellX(3), ViewFixture::kHeaderY);
    f.view.LeftRelease();
    EXPECT_EQ(f.song().from, 1440);
    EXPECT_EQ(f.song().to, 2879);
    EXPECT_EQ(f.Selected(), kAll);

    // Cells from (1, track 3) to (3, track 1); then Shift carries the same
    // drag on to column 4.
    f.view.LeftPress(ViewFixture::CellX(1), ViewFixture::RowY(3), {});
    f.view.MouseMove(ViewFixture::CellX(3), ViewFixture::RowY(1));
    f.view.LeftRelease();
    EXPECT_EQ(f.song().from, 480);
    EXPECT_EQ(f.song().to, 1919);
    EXPECT_EQ(f.Selected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f.song().currentTrack, 3);
    f.view.LeftPress(ViewFixture::CellX(4), ViewFixture::RowY(2), {true, false});
    f.view.LeftRelease();
    EXPECT_EQ(f.song().to, 2399);
    EXPECT_EQ(f.Selected(), (std::vector<int>{2, 3}));

    // Rows from the name of track 4 up to track 2: the whole song.
    f.view.LeftPress(ViewFixture::kNameX, ViewFixture::RowY(4), {});
    f.view.MouseMove(ViewFixture::kNameX, ViewFixture::RowY(2));
    f.view.LeftRelease();
    EXPECT_EQ(f.song().from, 0);
    EXPECT_EQ(f.song().to, kOpenEnd);
    EXPECT_EQ(f.Selected(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(f.song().currentTrack, 4);  // selected itself, so it stays current
}

// Outside the rows the drag runs on the scroll timer: each tick scrolls a
// column and drags to the nearest visible cell; back inside it stops.
TEST(SongView, DragScrollsOnTheTimerOutsideTheRows)
{
    ViewFixture f;
    const int visible = f.view.VisibleColumns();
    f.view.LeftPress(ViewFixture::CellX(1), ViewFixture::RowY(1), {});
    f.view.MouseMove(650, ViewFixture::RowY(1));
    EXPECT_EQ(f.host.timers, 1);
    f.view.ScrollTimerTick();
    f.view.ScrollTimerTick();
    EXPECT_EQ(f.view.FirstColumn(), 2);
    EXPECT_EQ(f.song().to, (2 + visible) * 480 - 1);
    f.view.MouseMove(ViewFixture::CellX(2), ViewFixture::RowY(1));
    EXPECT_EQ(f.host.timers, 0);
    f.view.MouseMove(650, ViewFixture::RowY(1));
    f.view.LeftRelease();
    EXPECT_EQ(f.host.timers, 0);
    EXPECT_FALSE(f.host.captured);
}

TEST(SongView, KeysMoveTheCellCursorAndShiftExtends)
{
    ViewFixture f;
    f.Click(ViewFixture::CellX(2), ViewFixture::RowY(1));
    f.view.OnKey(CSongView::Key::kRight, false);
    EXPECT_EQ(f.song().from, 1440);
    EXPECT_EQ(f.song().to, 1919);
    f.view.OnKey(CSongView::Key::kDown, true);
    f.view.OnKey(CSongView::Key::kRight, true);
    EXPECT_EQ(f.song().from, 1440);
    EXPECT_EQ(f.song().to, 2399);
    EXPECT_EQ(f.Selected(), (std::vector<int>{1, 2}));
    f.view.OnKey(CSongView::Key::kEnd, false);
    EXPECT_EQ(f.view.CursorColumn(), f.view.LastColumn());
    EXPECT_TRUE(f.view.FirstColumn() + f.view.VisibleColumns() > f.view.LastColumn());
    EXPECT_EQ(f.Selected(), std::vector<int>{2});
    f.view.OnKey(CSongView::Key::kSpace, false);
    EXPECT_EQ(f.host.playStops, 1);
}

// The mark follows playback a measure at a time, turning the view to the
// mark's column, until the user scrolls it out of sight.
TEST(SongView, PlayMarkFollowsUntilScrolledAway)
{
    ViewFixture f;
    f.view.SetViewSize(300, 200);
    const int visible = f.view.VisibleColumns();
    f.doc->PlayState(1000);
    EXPECT_EQ(f.view.PlayMark(), 960);
    EXPECT_TRUE(f.view.PlayMarkShown());
    f.doc->PlayState(visible * 480 + 5);  // the first column out of view
    EXPECT_EQ(f.view.FirstColumn(), visible);
    EXPECT_TRUE(f.view.PlayMarkShown());
    f.view.ScrollToColumn(0);
    f.doc->PlayState((visible + 1) * 480);
    EXPECT_EQ(f.view.FirstColumn(), 0);
    EXPECT_FALSE(f.view.PlayMarkShown());
    f.doc->PlayState(-2);
    EXPECT_EQ(f.view.PlayMark(), -1);
    f.doc->PlayState(480);  // after a rewind it follows again
    EXPECT_TRUE(f.view.PlayMarkShown());
}

TEST(SongView, GeometryAgreesWithItsHitsAndStaysInRange)
{
    ViewFixture f;
    for (int row : {0, 4})
        for (int column : {0, 3, 9}) {
            const ViewRect r = f.view.CellRect(row, column);
            const SongViewHit hit = f.view.HitTest(r.x + r.width / 2, r.y + r.height / 2);
            EXPECT_EQ(hit.row, row);
            EXPECT_EQ(hit.column, column);
            EXPECT_EQ(hit.area, SongViewHit::Area::kMeasures);
        }
    // Measure numbers in groups of four from a multiple of 4.
    f.view.ScrollToColumn(2);
    const std::vector<HeaderGroup> groups = f.view.HeaderGroups();
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups[0].number, -1);
    EXPECT_EQ(groups[0].rect.width, 2 * 20);
    EXPECT_EQ(groups[1].number, 5);
    EXPECT_EQ(groups[1].rect.x, 164 + 2 * 20);

    // 256 tracks over measure 9999: no position or column overflows.
    f.song().trackCount = 255;
    f.Set(254, {test::Ctrl(9998 * 480, 7, 1)});
    f.doc->SongReplaced(false);
    EXPECT_EQ(f.view.LastColumn(), 9998);
    f.view.ScrollToColumn(9998);
    f.view.ScrollToRow(300);
    EXPECT_EQ(f.view.FirstColumn(), 9998);
    EXPECT_EQ(f.view.FirstRow(), 254);
    EXPECT_EQ(f.view.HitTest(0x7FFFFFF0, 0x7FFFFFF0).column, 9998);
    EXPECT_EQ(f.view.CellRect(0, 0).x, 164 - 9998 * 20);
    EXPECT_EQ(f.view.Mark(254, 9998), CellMark::kStarts);
    f.Click(0x7FFFFFF0, ViewFixture::RowY(0));
    EXPECT_EQ(f.song().from, 9998 * 480);
}

TEST(SongView, SectionCommandsOnTheSelectedTracks)
{
    ViewFixture f;
    // Two tracks copied from measure 2 do not paste into three: 295.
    f.view.LeftPress(ViewFixture::CellX(1), ViewFixture::RowY(1), {});
    f.view.MouseMove(ViewFixture::CellX(1), ViewFixture::RowY(2));
    f.view.LeftRelease();
    ActiveContext context;
    f.view.OfferContext(context);
    EXPECT_EQ(context.editTarget, EditTarget::kSection);
    EXPECT_EQ(context.selectedTracks, (std::vector<int>{1, 2}));
    f.view.RunContextCommand(kCmdEditCopy);
    f.view.LeftPress(ViewFixture::kNameX, ViewFixture::RowY(1), {});
    f.view.MouseMove(ViewFixture::kNameX, ViewFixture::RowY(3));
    f.view.LeftRelease();
    f.view.RunContextCommand(kCmdEditPaste);
    EXPECT_EQ(f.messages.numbers(), std::vector<int>{295});
    EXPECT_EQ(f.messages.shown().back().text.find("Cannot paste 2 tracks into 3 tracks."), 0u);

    // New Measures stands in for New Track: one measure opens at From.
    f.Click(ViewFixture::CellX(0), ViewFixture::RowY(3));
    ASSERT_TRUE(f.view.QueryCommand(kCmdNewTrack)->enabled);
    f.view.RunCommand(kCmdNewTrack);
    EXPECT_EQ(f.Events(3), (std::vector<Ev4>{{480, 0x90, 60, 10}, {20 * 480 + 479, 0xB0, 7, 0}}));
    EXPECT_EQ(f.view.LastColumn(), 20);
    EXPECT_EQ(f.view.Mark(3, 0), CellMark::kEmptyInSection);
    EXPECT_EQ(f.view.Mark(3, 1), CellMark::kStarts);
    f.view.RunContextCommand(kCmdEditDelete);
    EXPECT_EQ(f.Events(3)[0], (Ev4{0, 0x90, 60, 10}));
    f.Click(ViewFixture::CellX(1), ViewFixture::RowY(6));  // no track selected
    EXPECT_FALSE(f.view.QueryCommand(kCmdNewTrack)->enabled);
}

}  // namespace
}  // namespace kv
