#include <gtest/gtest.h>

#include <vector>

#include "clipboard/sectioncommands.h"
#include "clipboard/tests/clipdoc.h"
#include "song/timemaps.h"

namespace kv {
namespace {

using test::ClipDoc;
using test::Ev4;

// New Measures moves every event from From on by To - From + 1; with To
// unset the song's end serves as To (here 2000, so 2000 - 480 + 1 ticks
// open), counted without a 32-bit overflow even from tick 0.
TEST(NewMeasures, OpensToMinusFromPlusOneTicksOnEveryTrackOfTheSet)
{
    struct Case {
        const char* name;
        Tick from, to;
        std::vector<Ev4> track1, track2;
    };
    const std::vector<Case> cases = {
        {"480..959",
         480,
         959,
         {{0, 0x90, 60, 10}, {960, 0xB0, 7, 0}, {1480, 0xB0, 7, 0}},
         {{2380, 0x90, 64, 100}}},
        {"To unset",
         480,
         kOpenEnd,
         {{0, 0x90, 60, 10}, {480 + 1521, 0xB0, 7, 0}, {1000 + 1521, 0xB0, 7, 0}},
         {{1900 + 1521, 0x90, 64, 100}}},
        {"from 0, To unset",
         0,
         kOpenEnd,
         {{2001, 0x90, 60, 10}, {480 + 2001, 0xB0, 7, 0}, {1000 + 2001, 0xB0, 7, 0}},
         {{1900 + 2001, 0x90, 64, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipDoc d;
        d.Set(1, {test::Note(0, 60, 10), test::Ctrl(480, 7, 1), test::Ctrl(1000, 7, 2)});
        d.Set(2, {test::Note(1900, 64, 100)});  // the song ends at 2000
        ASSERT_TRUE(NewMeasures(*d.doc, {1, 2}, c.from, c.to));
        EXPECT_EQ(d.Events(1), c.track1);
        EXPECT_EQ(d.Events(2), c.track2);
        ASSERT_TRUE(d.doc->journal().EditUndo(d.song(), false, false));  // one step for the set
        EXPECT_EQ(d.Events(1)[1], (Ev4{480, 0xB0, 7, 0}));
        EXPECT_EQ(d.Events(2)[0], (Ev4{1900, 0x90, 64, 100}));
    }
}

// A gap that would carry an event past the song's last tick (the end of
// measure 9999, 4799999 here) is refused before anything moves; From past the song's end with To unset opens
// nothing.
TEST(NewMeasures, RefusesWhatWouldNotFitAndOpensNothingPastTheEnd)
{
    ClipDoc d;
    d.Set(1, {test::Ctrl(10, 7, 1)});
    d.Set(2, {test::Ctrl(0, 7, 1)});
    const std::vector<Ev4> before = d.Events(1);
    EXPECT_FALSE(NewMeasures(*d.doc, {2, 1}, 0, 4799999 - 10));
    EXPECT_EQ(d.messages.numbers(), std::vector<int>{292});
    EXPECT_EQ(d.Events(1), before);
    EXPECT_EQ(d.Events(2), (std::vector<Ev4>{{0, 0xB0, 7, 0}}));

    d.messages.Clear();
    EXPECT_FALSE(NewMeasures(*d.doc, {1}, 0x7FFFFFF0, kOpenEnd));
    EXPECT_FALSE(NewMeasures(*d.doc, {1}, 960, 480));
    EXPECT_EQ(d.Events(1), before);
    EXPECT_TRUE(d.messages.numbers().empty());
}

// With the conductor track among the set its time signature moves with the
// rest, and the map is rebuilt once, after every track has moved: the views
// hear of the new signatures once, then the song-replaced hint.
TEST(NewMeasures, RebuildsTheTimeSignaturesOnceAtTheEnd)
{
    ClipDoc d;
    d.Set(0, {test::Make(960, 0x10, 3, 2, 3)});
    d.Set(1, {test::Ctrl(1000, 7, 1)});
    ASSERT_EQ(d.song().timeSigMap.entries.back().tick, 960);
    test::RecordingView view;
    d.doc->AddView(&view);
    ASSERT_TRUE(NewMeasures(*d.doc, {0, 1}, 480, 959));
    d.doc->RemoveView(&view);
    EXPECT_EQ(d.song().timeSigMap.entries.back().tick, 1440);
    EXPECT_EQ(view.Count(10), 1);
    ASSERT_FALSE(view.hints.empty());
    EXPECT_EQ(view.hints.back().kind, kNotifySongReplaced);
    EXPECT_EQ(d.Events(1), (std::vector<Ev4>{{1480, 0xB0, 7, 0}}));
}

// Delete Section on the set as one step: the later events move earlier by
// the section's length; with To unset everything from From goes.
TEST(DeleteSections, TakesTheSectionOutOfEveryTrackInOneStep)
{
    ClipDoc d;
    d.Set(1, {test::Ctrl(0, 7, 1), test::Ctrl(1000, 7, 2), test::Ctrl(1500, 7, 3)});
    d.Set(2, {test::Ctrl(960, 7, 4), test::Ctrl(2000, 7, 5)});
    ASSERT_TRUE(DeleteSections(*d.doc, {1, 2}, 960, 1439));
    EXPECT_EQ(d.Events(1), (std::vector<Ev4>{{0, 0xB0, 7, 0}, {1020, 0xB0, 7, 0}}));
    EXPECT_EQ(d.Events(2), (std::vector<Ev4>{{1520, 0xB0, 7, 0}}));
    ASSERT_TRUE(DeleteSections(*d.doc, {1, 2}, 1000, kOpenEnd));
    EXPECT_EQ(d.Events(1), (std::vector<Ev4>{{0, 0xB0, 7, 0}}));
    EXPECT_TRUE(d.Events(2).empty());
    ASSERT_TRUE(d.doc->journal().EditUndo(d.song(), false, false));
    EXPECT_EQ(d.Events(2), (std::vector<Ev4>{{1520, 0xB0, 7, 0}}));
}

}  // namespace
}  // namespace kv
