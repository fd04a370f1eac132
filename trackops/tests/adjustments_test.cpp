#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "song/trackstore.h"
#include "trackops/adjustments.h"
#include "trackops/replicaterange.h"
#include "trackops/tests/trackopsfixture.h"

namespace kv {
namespace {

using test::Ev;
using test::Note;
using test::OpsFixture;
using test::Selected;

// Adjustments that are not made permanent only set the track's four values,
// yet they are an edit like any other: the song is modified, Undo gives the
// old values back, and the change counts for the automatic save.
TEST(Adjustments, TemporaryValuesAreUndoneAndCounted)
{
    OpsFixture f;
    f.Set(1, {Selected(Note(0, 60))});
    AdjustParams p;
    p.velocity = -10;
    p.transpose = 12;
    p.delay = 480;
    p.loops = 4;
    RunAdjustments(*f.song, OpsFixture::Set1(1), p);
    const Track& t = f.song->tracks[1];
    EXPECT_EQ(t.velocityAdjust, -10);
    EXPECT_EQ(t.transpose, 12);
    EXPECT_EQ(t.delay, 480);
    EXPECT_EQ(t.loops, 4);
    EXPECT_EQ(t.changed, 1) << "the stream must be written again with the values";
    EXPECT_FALSE(f.Events(1)[0].Selected());
    EXPECT_EQ(f.journal.ChangeCount(), 1u);
    EXPECT_GT(f.notifier.modified, 0);

    ASSERT_TRUE(f.journal.Undo(*f.song));
    EXPECT_EQ(t.velocityAdjust, 0);
    EXPECT_EQ(t.transpose, 0);
    EXPECT_EQ(t.delay, 0);
    EXPECT_EQ(t.loops, 1);
    EXPECT_TRUE(f.Events(1)[0].Selected());
    // Undo is its own redo.
    ASSERT_TRUE(f.journal.Undo(*f.song));
    EXPECT_EQ(t.loops, 4);
}

// Permanent, loops 3 on a track of length 959 (a note at 900 of 59 ticks):
// 0..959 is copied to 960.. and 1920..; velocity, transpose and delay go
// into the events and the values return to 0, 0, 1, 0.
TEST(Adjustments, PermanentWithLoopsThree)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60, 100, 10), Note(900, 62, 120, 59)});
    ASSERT_EQ(f.song->tracks[1].length, 959);
    AdjustParams p;
    p.velocity = 10;
    p.transpose = -2;
    p.delay = 5;
    p.loops = 3;
    p.permanent = true;
    RunAdjustments(*f.song, OpsFixture::Set1(1), p);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{5, 905, 965, 1865, 1925, 2825}));
    std::vector<int> keys, velocities;
    for (const Event& e : f.Events(1)) {
        keys.push_back(e.data1);
        velocities.push_back(e.data2);
    }
    EXPECT_EQ(keys, (std::vector<int>{58, 60, 58, 60, 58, 60}));
    EXPECT_EQ(velocities, (std::vector<int>{110, 127, 110, 127, 110, 127}));
    const Track& t = f.song->tracks[1];
    EXPECT_EQ(t.velocityAdjust, 0);
    EXPECT_EQ(t.transpose, 0);
    EXPECT_EQ(t.delay, 0);
    EXPECT_EQ(t.loops, 1);

    ASSERT_TRUE(f.journal.Undo(*f.song));
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 900}));
}

// The largest delay made permanent: times stay at the end, not wrapped.
TEST(Adjustments, PermanentDelayToTheLastTick)
{
    OpsFixture f;
    f.LongMeasures();
    f.Set(1, {Note(0, 60), Note(100, 61)});
    AdjustParams p;
    p.delay = 0x7FFFFFFF;
    p.permanent = true;
    RunAdjustments(*f.song, OpsFixture::Set1(1), p);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0x7FFFFFFF, 0x7FFFFFFF}));
    EXPECT_FALSE(f.messages.Has(241));
}

std::string Text(const Song& song, int track, const Event& e)
{
    const SubHeap& heap = song.tracks[track].heap;
    return std::string(reinterpret_cast<const char*>(heap.Payload(e.value)));
}

// Copies follow each other every to - from + 1 ticks from the start; a text
// gets its own copy of its payload, so changing one never changes another.
TEST(ReplicateRange, CopiesWithTheirOwnPayloads)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60)});
    Track& t = f.song->tracks[1];
    LockNotes(*f.song, 1, false);
    Event text = Ev(10, 0x20, 1);
    text.value = SubHeapAlloc(*f.song, 1, 4);
    std::memcpy(t.heap.Payload(text.value), "abc", 4);
    t.events[1] = Selected(text);
    t.eventCount = 2;
    Unlock(*f.song, 1, true);

    ASSERT_TRUE(ReplicateRange(*f.song, 1, 0, 99, 200, 2));
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 10, 200, 210, 300, 310}));
    const std::vector<Event> e = f.Events(1);
    EXPECT_NE(e[3].value, e[1].value);
    EXPECT_NE(e[5].value, e[3].value);
    EXPECT_EQ(Text(*f.song, 1, e[5]), "abc");
    EXPECT_TRUE(e[1].Selected());
    EXPECT_FALSE(e[3].Selected());
    EXPECT_EQ(t.heap.LiveCount(), 3);
}

TEST(ReplicateRange, ReportsAndLeavesTheTrackAlone)
{
    {
        SCOPED_TRACE("empty range: 338");
        OpsFixture f;
        f.Set(1, {Note(0, 60)});
        EXPECT_FALSE(ReplicateRange(*f.song, 1, 10, 20, 100, 1));
        EXPECT_EQ(f.messages.numbers(), (std::vector<int>{338}));
        EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0}));
    }
    {
        SCOPED_TRACE("more copies than a track holds: 337");
        OpsFixture f;
        f.Set(1, {Note(0, 60), Note(1, 60), Note(2, 60)});
        // 3 x 999999999 events cannot be counted in 32 bits.
        EXPECT_FALSE(ReplicateRange(*f.song, 1, 0, 2, 3, 999999999));
        EXPECT_EQ(f.messages.numbers(), (std::vector<int>{337}));
        EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 1, 2}));
    }
    {
        SCOPED_TRACE("copies past the largest time stay there and are cut (241)");
        OpsFixture f;
        f.Set(1, {Note(0, 60)});
        EXPECT_TRUE(ReplicateRange(*f.song, 1, 0, 0x7FFFFFF0, 0x7FFFFFF0, 3));
        EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0}));
        EXPECT_TRUE(f.messages.Has(241));
    }
}

}  // namespace
}  // namespace kv
