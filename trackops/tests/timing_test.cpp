#include <gtest/gtest.h>

#include <vector>

#include "trackops/humanize.h"
#include "trackops/nextrandom.h"
#include "trackops/quantize.h"
#include "trackops/swing.h"
#include "trackops/tests/trackopsfixture.h"

namespace kv {
namespace {

using test::Ev;
using test::Note;
using test::OpsFixture;
using test::Selected;

// The random source is the classic linear congruential one from 1: its first
// numbers are well known.
TEST(NextRandom, StartsAtOneAndRunsTheKnownSequence)
{
    RandomSource r;
    std::vector<int32_t> got;
    for (int i = 0; i < 10; ++i)
        got.push_back(NextRandom(r));
    EXPECT_EQ(got, (std::vector<int32_t>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}));
}

// v = ScaleUnsigned(r, 2m, 32767) - m covers -m..m: 0 gives -m, 32767 +m.
TEST(NextRandom, VariationSpansMinusToPlusMaximum)
{
    RandomSource r;
    // 41 x 10 / 32767 = 0, 18467 x 10 / 32767 = 5, 6334 -> 1, 26500 -> 8.
    EXPECT_EQ(RandomVariation(r, 5), -5);
    EXPECT_EQ(RandomVariation(r, 5), 0);
    EXPECT_EQ(RandomVariation(r, 5), -4);
    EXPECT_EQ(RandomVariation(r, 5), 3);
}

struct QuantizeCase {
    const char* name;
    int32_t accuracy;
    QuantizeLengths lengths;
    std::vector<int32_t> times;
    std::vector<int32_t> lengthsIn;
    std::vector<int32_t> timesOut;
    std::vector<int32_t> lengthsOut;
};

// Interval 120: h = 60, so 59 is before the half-interval point and 60 at it.
TEST(Quantize, PullsTimesAndLengthsTowardsTheGrid)
{
    const QuantizeCase cases[] = {
        {"100%", 100, QuantizeLengths::kUnaffected, {59, 60, 61}, {10, 10, 10}, {0, 120, 120}, {10, 10, 10}},
        // 59 + (0 - 59) x 50 / 100 = 59 - 29; 60 + 60 x 50 / 100; 61 + 59 x 50 / 100.
        {"50%", 50, QuantizeLengths::kUnaffected, {59, 60, 61}, {10, 10, 10}, {30, 90, 90}, {10, 10, 10}},
        // Below one interval: 119; 185 -> 120 x ((185 + 60) / 120) - 1.
        {"aligned", 100, QuantizeLengths::kAligned, {0, 240}, {30, 185}, {0, 240}, {119, 239}},
        // Half way: 30 + (119 - 30) x 50 / 100 = 74.
        {"aligned 50%", 50, QuantizeLengths::kAligned, {0}, {30}, {0}, {74}},
        {"equal, any accuracy", 10, QuantizeLengths::kEqual, {0, 0}, {1, 5000}, {0, 0}, {119, 119}},
    };
    for (const QuantizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        std::vector<Event> events;
        for (size_t i = 0; i < c.times.size(); ++i)
            events.push_back(Note(c.times[i], 60, 100, c.lengthsIn[i]));
        f.Set(1, events);
        TrackMenuState state;
        RunQuantize(*f.song, state, OpsFixture::Set1(1), {120, c.accuracy, c.lengths}, Region::kEntireTrack);
        std::vector<int32_t> lengths;
        for (const Event& e : f.Events(1))
            lengths.push_back(e.value);
        EXPECT_EQ(f.Times(1), c.timesOut);
        EXPECT_EQ(lengths, c.lengthsOut);
    }
}

// A selected event quantized past an unselected one: the track must come
// out sorted (the rescan would otherwise cut it at the disorder).
TEST(Quantize, SelectedEventsOnlyLeaveTheTrackSorted)
{
    OpsFixture f;
    f.Set(1, {Ev(100, 0xB0, 7, 1), Selected(Note(110, 60)), Ev(115, 0xB0, 7, 2)});
    TrackMenuState state;
    RunQuantize(*f.song, state, OpsFixture::Set1(1), {120, 100, QuantizeLengths::kUnaffected},
                Region::kSelected);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{100, 115, 120}));
    EXPECT_EQ(f.Events(1)[2].Kind(), EventKind::NoteOn);
    EXPECT_FALSE(f.messages.Has(241));
    EXPECT_EQ(state.lastRegion, Region::kSelected);
    EXPECT_EQ(state.quantize.interval, 120);
}

// A time near the end quantizes to a grid point past it, and a long note's
// aligned length past the largest: both stay at the largest instead of
// wrapping round to negative numbers.
TEST(Quantize, TimesAndLengthsNearTheEndDoNotWrap)
{
    OpsFixture f;
    f.LongMeasures();
    f.Set(1, {Note(0, 60, 100, 0x7FFFFFF0), Ev(0x7FFFFFF0, 0xB0, 7, 1)});
    // 2147483632 is 632 into its interval of 1000: the next point is 2147484000.
    QuantizeTrack(*f.song, 1, Region::kEntireTrack, {1000, 100, QuantizeLengths::kAligned});
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 0x7FFFFFFF}));
    EXPECT_EQ(f.Events(1)[0].value, 0x7FFFFFFF);
    EXPECT_FALSE(f.messages.Has(241));
}

// Velocity clamps: the first draws with maximum 5 are -5, 0, -4, +3.
TEST(Humanize, VelocityStaysWithinOneTo127)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60, 1), Note(10, 60, 64), Note(20, 60, 1), Note(30, 60, 126)});
    TrackMenuState state;
    RunHumanize(*f.song, state, OpsFixture::Set1(1), {0, 5, 0}, Region::kEntireTrack);
    std::vector<int> velocities;
    for (const Event& e : f.Events(1))
        velocities.push_back(e.data2);
    EXPECT_EQ(velocities, (std::vector<int>{1, 64, 1, 127}));
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 10, 20, 30}));
}

// Start times: the same draws move 0 by -5 (to 0, never below), 10 by 0,
// 20 by -4, 30 by +3; lengths likewise stay 1 or more. Only notes draw for
// the length pass; any event draws for the start time.
TEST(Humanize, TimesStayAtZeroOrMoreAndLengthsAtOneOrMore)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60, 100, 2), Ev(10, 0xB0, 7, 1), Note(20, 60, 100, 3), Note(30, 60, 100, 9)});
    TrackMenuState state;
    RunHumanize(*f.song, state, OpsFixture::Set1(1), {5, 0, 0}, Region::kEntireTrack);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 10, 16, 33}));

    OpsFixture g;
    g.Set(1, {Note(0, 60, 100, 2), Ev(10, 0xB0, 7, 1), Note(20, 60, 100, 3), Note(30, 60, 100, 9)});
    TrackMenuState fresh;
    RunHumanize(*g.song, fresh, OpsFixture::Set1(1), {0, 0, 5}, Region::kEntireTrack);
    std::vector<int32_t> lengths;
    for (const Event& e : g.Events(1))
        if (e.Kind() == EventKind::NoteOn)
            lengths.push_back(e.value);
    // 2 - 5 -> 1, 3 + 0, 9 - 4.
    EXPECT_EQ(lengths, (std::vector<int32_t>{1, 3, 5}));
}

// All three variations 0: no track opened, no number drawn, the song not
// modified, and the undo step before it still there.
TEST(Humanize, AllVariationsZeroChangeNothing)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60)});
    TrackMenuState state;
    RunQuantize(*f.song, state, OpsFixture::Set1(1), {120, 100, QuantizeLengths::kUnaffected},
                Region::kEntireTrack);
    ASSERT_TRUE(f.journal.IsUndoAvailable());
    const uint32_t changes = f.journal.ChangeCount();
    RunHumanize(*f.song, state, OpsFixture::Set1(1), {0, 0, 0}, Region::kEntireTrack);
    EXPECT_EQ(state.random.state, 1u);
    EXPECT_EQ(f.journal.ChangeCount(), changes);
    EXPECT_TRUE(f.journal.IsUndoAvailable());
}

struct SwingCase {
    const char* name;
    int32_t percent;
    int32_t interval;
    std::vector<int32_t> times;
    std::vector<int32_t> timesOut;
};

TEST(Swing, MovesPositionsWithinEachInterval)
{
    const SwingCase cases[] = {
        {"50% even: unchanged",
         50,
         120,
         {0, 1, 59, 60, 61, 119, 120, 239},
         {0, 1, 59, 60, 61, 119, 120, 239}},
        // d = 3, g = 3: position 6 goes to (6 - 3) x 4 / 3 + 3 = 7.
        {"50% odd interval 7", 50, 7, {0, 3, 6, 7}, {0, 3, 7, 7}},
        // d = 80, g = 60.
        {"67%", 67, 120, {30, 60, 90, 120}, {40, 80, 100, 120}},
        {"1-tick interval: unchanged", 67, 1, {0, 5, 9}, {0, 5, 9}},
    };
    for (const SwingCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        std::vector<Event> events;
        for (int32_t t : c.times)
            events.push_back(Ev(t, 0xB0, 7, 1));
        f.Set(1, events);
        TrackMenuState state;
        RunSwing(*f.song, state, OpsFixture::Set1(1), {c.percent, c.interval, true}, Region::kEntireTrack);
        EXPECT_EQ(f.Times(1), c.timesOut);
    }
}

// With durations on, a note's end moves by the same map: a quarter note at
// 0 ending at 60 ends at 80 (length 80) at 67%; off, the length stays.
TEST(Swing, NoteDurationsFollowTheirEnds)
{
    for (bool durations : {true, false}) {
        SCOPED_TRACE(durations);
        OpsFixture f;
        f.Set(1, {Note(0, 60, 100, 60), Note(60, 62, 100, 60)});
        TrackMenuState state;
        RunSwing(*f.song, state, OpsFixture::Set1(1), {67, 120, durations}, Region::kEntireTrack);
        const std::vector<Event> e = f.Events(1);
        EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 80}));
        // The second note ends at 120, which stays: 120 - 80 = 40.
        EXPECT_EQ(e[0].value, durations ? 80 : 60);
        EXPECT_EQ(e[1].value, durations ? 40 : 60);
    }
}

}  // namespace
}  // namespace kv
