#include <gtest/gtest.h>

#include <vector>

#include "clipboard/sectionedits.h"
#include "clipboard/tests/clipdoc.h"
#include "song/mapbuild.h"
#include "views/songmeasures.h"

namespace kv {
namespace {

using test::ClipDoc;

std::vector<uint8_t> Bytes(std::span<const uint8_t> map)
{
    return {map.begin(), map.end()};
}

// Which of the first columns show an event: 1 for "u", 0 for "w" (or for a
// column beyond the track's end).
std::vector<int> Marks(std::span<const uint8_t> map, int columns)
{
    std::vector<int> marks;
    for (int k = 0; k < columns; ++k)
        marks.push_back(EventStartsIn(map, k) ? 1 : 0);
    return marks;
}

// 4/4 at 120 ticks per quarter, first measure 1 (480 ticks a measure).
TEST(MeasureMap, OneBytePerMeasureToTheTracksEnd)
{
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<uint8_t> map;
        int drawn;
        std::vector<int> marks;  // columns 0..4
    };
    const std::vector<Case> cases = {
        // Length 720 ends inside measure 2: measure 3 is M, the map's end.
        {"length 720", {test::Note(100, 60, 20), test::Note(600, 62, 120)}, {1, 1, 2}, 2, {1, 1, 0, 0, 0}},
        // Length 960 ends on the bar line of measure 3, where the controller
        // is: the measure is drawn with its event.
        {"controller on the end's bar line",
         {test::Note(0, 60, 10), test::Ctrl(960, 7, 1)},
         {1, 0, 1},
         3,
         {1, 0, 1, 0, 0}},
        {"a note ending on the bar line", {test::Note(500, 60, 460)}, {0, 1, 2}, 2, {0, 1, 0, 0, 0}},
        {"empty track", {}, {2}, 0, {0, 0, 0, 0, 0}},
        {"one controller at 0", {test::Ctrl(0, 7, 1)}, {1}, 1, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipDoc d;
        d.Set(1, c.events);
        const std::span<const uint8_t> map = MeasureMap(d.song(), 1);
        EXPECT_EQ(Bytes(map), c.map);
        EXPECT_EQ(DrawnColumns(map), c.drawn);
        EXPECT_EQ(Marks(map, 5), c.marks);
    }
}

// The map lives in the track's aux block until the summary is recomputed:
// an edit of the track makes the next row drawn build it afresh.
TEST(MeasureMap, KeptUntilTheTrackChanges)
{
    ClipDoc d;
    d.Set(1, {test::Ctrl(0, 7, 1), test::Ctrl(1000, 7, 2), test::Ctrl(1500, 7, 3)});
    EXPECT_EQ(Bytes(MeasureMap(d.song(), 1)), (std::vector<uint8_t>{1, 0, 1, 1, 2}));
    EXPECT_EQ(d.song().tracks[1].aux.size(), 5u);
    {
        UndoStep step(d.song(), "Delete Section");
        DeleteSection(d.song(), 1, 960, 1439);  // leaves 0 and 1020
    }
    EXPECT_TRUE(d.song().tracks[1].aux.empty());
    EXPECT_EQ(Bytes(MeasureMap(d.song(), 1)), (std::vector<uint8_t>{1, 0, 1, 2}));
}

// Columns follow the time signatures: 3/4 from the start, 4/4 from 720.
TEST(MeasureMap, ColumnsFollowTheTimeSignatures)
{
    TimeSigMap sigs;
    sigs.entries = {{0, 1, 3, 2, 3}, {720, 3, 4, 2, 4}};
    TimeParams p;
    p.timeSigs = &sigs;
    struct Case {
        int32_t column;
        Tick first, last;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 359}, {1, 360, 719}, {2, 720, 1199}, {3, 1200, 1679}}) {
        SCOPED_TRACE(c.column);
        const ColumnTicks span = ColumnSpan(p, c.column);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last);
        EXPECT_EQ(ColumnOf(p, c.first), c.column);
        EXPECT_EQ(ColumnOf(p, c.last), c.column);
    }
    // Far ticks and columns stay within the last measure, 9999.
    EXPECT_EQ(ColumnOf(p, kOpenEnd), 9998);
    EXPECT_EQ(ColumnSpan(p, 20000).first, ColumnSpan(p, 9998).first);
}

}  // namespace
}  // namespace kv
