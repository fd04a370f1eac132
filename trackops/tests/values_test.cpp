/*
 * Tests the value-changing track operations directly on OpsFixture songs, without dialogs. They
 * cover in-key and semitone transposition, the Transform formula with each field's limits through
 * TransformValue, and RunTransform writing results back into events. Slide's move of events from
 * one time to another is also tested, as is Change's replacement of a channel, number or event
 * type. Most cases fill track 1 with Events in a fresh fixture (track 0 for tempo), run the
 * operation over the entire track or a region, and compare keys, times or whole events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "trackops/changetrack.h"
#include "trackops/slide.h"
#include "trackops/tests/trackopsfixture.h"
#include "trackops/transform.h"
#include "trackops/transpose.h"

namespace kv {
namespace {

using test::Ev;
using test::Note;
using test::OpsFixture;
using test::Selected;

// data1 of each event: the key for notes and key pressure, the number for controllers.
std::vector<int> Keys(const std::vector<Event>& events)
{
    std::vector<int> keys;
    for (const Event& e : events)
        keys.push_back(e.data1);
    return keys;
}

// Key numbers of the octave starting at middle C, 60.
constexpr int kC = 60, kCs = 61, kD = 62, kDs = 63, kE = 64, kF = 65, kFs = 66, kG = 67, kA = 69, kBb = 70,
              kB = 71;

struct InKeyCase {
    const char* name;
    int32_t key;  // sharps or flats + 7
    // Steps along the scale, not semitones; 7 steps make an octave.
    int32_t tones;
    std::vector<int> in;
    std::vector<int> out;
};

TEST(Transpose, InKeyMovesAlongTheScale)
{
    // C major +1: E 64→F 65, B 71→C 72, and C# 61, off the scale, moves 2 like C→D. In F major, B
    // 71, off the scale, goes to C# 73.
    const InKeyCase cases[] = {
        {"C major +1", 7, 1, {kE, kB, kCs}, {kF, kC + 12, kDs}},
        {"G major +1", 8, 1, {kE, kFs, kA}, {kFs, kG, kB}},
        {"F major +1", 6, 1, {kBb, kB}, {kC + 12, kCs + 12}},
        // -1 folds to an octave down and six steps up.
        {"C major -1", 7, -1, {kD, kC}, {kC, kB - 12}},
        {"G major -1", 8, -1, {kFs, kG}, {kE, kFs}},
        {"F major -1", 6, -1, {kC, kBb}, {kBb - 12, kA}},
        {"+7 tones is an octave", 7, 7, {0, kC, kCs, kFs, 115}, {12, kC + 12, kCs + 12, kFs + 12, 127}},
        {"-7 tones is an octave down", 2, -7, {5, kBb}, {0, kBb - 12}},
        // 80 tones: 11 octaves and 3 steps; every key ends at the top.
        {"beyond the keyboard stays on it", 7, 80, {0, kC}, {127, 127}},
    };
    for (const InKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so an earlier case's keys never carry over.
        OpsFixture f;
        std::vector<Event> events;
        for (int k : c.in)
            events.push_back(Note(0, uint8_t(k)));
        f.Set(1, events);
        TrackMenuState state;
        TransposeParams p;
        p.inKey = true;
        p.tones = c.tones;
        p.key = c.key;
        RunTranspose(*f.song, state, OpsFixture::Set1(1), p, Region::kEntireTrack);
        EXPECT_EQ(Keys(f.Events(1)), c.out);
    }
}

// Semitones move Note On and Key Pressure only, within 0..127.
TEST(Transpose, SemitonesMoveNotesAndKeyPressure)
{
    OpsFixture f;
    // A note at key 120, key pressure on key 5, controller 7 and a note at key 60.
    f.Set(1, {Note(0, 120), Ev(0, 0xA0, 5, 30), Ev(0, 0xB0, 7, 100), Note(10, 60)});
    TrackMenuState state;
    TransposeParams p;
    p.semitones = 10;
    RunTranspose(*f.song, state, OpsFixture::Set1(1), p, Region::kEntireTrack);
    // 120 + 10 caps at 127; the key pressure moves 5→15; the controller keeps 7; 60→70.
    EXPECT_EQ(Keys(f.Events(1)), (std::vector<int>{127, 15, 7, 70}));
}

struct TransformCase {
    const char* name;
    TransformWhat what;
    int32_t add, multiply, divide, finalAdd;
    int32_t in;
    int32_t out;
};

// Each row's formula and limits on the value the event stores.
TEST(Transform, EachChoiceKeepsItsOwnLimits)
{
    using W = TransformWhat;
    // The formula is finalAdd + (in + add) × multiply / divide, then clamped. Velocity 130 caps at
    // 127 and -80 floors at 1. Tempo is bpm × 100: 36000 caps at 35000, and 600 floors at 800.
    const TransformCase cases[] = {
        {"velocity +10", W::kVelocity, 10, 1, 1, 0, 120, 127},
        {"velocity -200", W::kVelocity, -200, 1, 1, 0, 120, 1},
        // 5 + 3 x (2 + 10) / 5 = 5 + 36 / 5 = 12.
        {"velocity, all four", W::kVelocity, 2, 3, 5, 5, 10, 12},
        {"key pressure floor 0", W::kKeyPressure, -200, 1, 1, 0, 20, 0},
        {"channel pressure floor 1", W::kChanPressure, -200, 1, 1, 0, 20, 1},
        // -7 / 2 truncates towards zero: 10 + (-3).
        {"truncation towards zero", W::kController, -17, 1, 2, 10, 10, 7},
        // A bend of +5000 stored as 13192; 8192 + 10000.
        {"bend x 2", W::kBend, 0, 2, 1, 0, 13192, 16383},
        // Bend 1 x 3 / 2 = 1.5 rounds away from zero to 2.
        {"bend rounds halves away from zero", W::kBend, 0, 3, 2, 0, 8193, 8194},
        {"bend -1 x 3 / 2", W::kBend, 0, 3, 2, 0, 8191, 8190},
        {"bend floor 1", W::kBend, -9000, 1, 1, 0, 8192, 1},
        {"tempo 120.00 x 3", W::kTempo, 0, 3, 1, 0, 12000, 35000},
        {"tempo 120.00 / 20", W::kTempo, 0, 1, 20, 0, 12000, 800},
        {"tempo + 1.50", W::kTempo, 150, 1, 1, 0, 12000, 12150},
        {"time + delay past the end", W::kTime, 999999, 1, 1, 0, 0x7FFFFF00, 0x7FFFFFFF},
        {"time below 0", W::kTime, -999999, 1, 1, 0, 500, 0},
        {"time x 2 / 3", W::kTime, 0, 2, 3, 0, 100, 66},
        {"length floor 1", W::kLength, -999999, 1, 1, 0, 500, 1},
        // A negative multiplier scales towards zero; the floors catch it.
        {"time x -2", W::kTime, 0, -2, 1, 100, 500, 0},
        {"time x -1 + final", W::kTime, 0, -1, 1, 1000, 300, 700},
        {"length x -1", W::kLength, 0, -1, 1, 0, 480, 1},
    };
    // Times: 200 / 3 truncates to 66. 500 × -2 + 100 = -900 floors at 0. 300 × -1 + 1000 = 700.
    // Length 480 × -1 floors at 1.
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        TransformParams p;
        p.what = c.what;
        p.add = c.add;
        p.multiply = c.multiply;
        p.divide = c.divide;
        p.finalAdd = c.finalAdd;
        // The kind is passed apart from p.what, and it decides which limits apply.
        EXPECT_EQ(TransformValue(c.what, c.in, p), c.out);
    }
}

// The worker writes the bend back as two seven-bit bytes, a tempo as
// microseconds, and sorts after a time change.
TEST(Transform, WritesEventsBackAndSortsAfterTimes)
{
    OpsFixture f;
    Event tempo = Ev(0, 0x00);
    // A tempo of 120.00 bpm, given in hundredths.
    tempo.SetTempo(12000);
    f.Set(0, {tempo});
    // +5000 = 13192 = 103 x 128 + 8.
    f.Set(1, {Ev(0, 0xE0, 8, 103), Ev(10, 0xB0, 7, 100), Ev(20, 0xB0, 10, 100)});
    TrackMenuState state;
    TransformParams bend;
    bend.what = TransformWhat::kBend;
    bend.multiply = 2;
    // 13192 × 2 = 26384 caps at 16383, which is written back as 127 × 128 + 127.
    RunTransform(*f.song, state, OpsFixture::Set1(1), bend, Region::kEntireTrack);
    EXPECT_EQ(f.Events(1)[0].data1, 0x7F);
    EXPECT_EQ(f.Events(1)[0].data2, 0x7F);

    TransformParams tempo3;
    tempo3.what = TransformWhat::kTempo;
    tempo3.multiply = 3;
    RunTransform(*f.song, state, OpsFixture::Set1(0), tempo3, Region::kEntireTrack);
    // 36000 is capped and read back as 35000 after being stored as microseconds.
    EXPECT_EQ(f.Events(0)[0].TempoBpm100(), 35000);

    // Only controller 10 moves, to before controller 7.
    TransformParams time;
    time.what = TransformWhat::kTime;
    time.add = -15;
    f.song->from = 15;
    f.song->to = 25;
    // From 15 to 25 covers only tick 20. Moving it by -15 to tick 5 sorts it between 0 and 10.
    RunTransform(*f.song, state, OpsFixture::Set1(1), time, Region::kFromTo);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 5, 10}));
    EXPECT_EQ(f.Events(1)[1].data1, 10);
    // The worker stores the params and the region in the state, as the menu relies on.
    EXPECT_EQ(state.transform.what, TransformWhat::kTime);
    EXPECT_EQ(state.lastRegion, Region::kFromTo);
}

TEST(Slide, MovesEverythingFromATime)
{
    {
        SCOPED_TRACE("960 to 480: 960 moves, 959 stays, the track is sorted");
        OpsFixture f;
        f.Set(1, {Note(0, 60), Note(500, 61), Note(959, 62), Note(960, 63), Note(1000, 64)});
        // Events at 960 and later move by -480: 960→480, 1000→520. The event at 959 stays, and the
        // track is re-sorted.
        SlideFrom(*f.song, OpsFixture::Set1(1), {960, 480});
        EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 480, 500, 520, 959}));
        EXPECT_EQ(Keys(f.Events(1)), (std::vector<int>{60, 63, 61, 64, 62}));
    }
    {
        SCOPED_TRACE("to 2147483000: stays at the largest time, never wraps");
        OpsFixture f;
        f.LongMeasures();
        f.Set(1, {Note(0, 60), Note(960, 61), Note(1000, 62), Note(5000, 63)});
        // The offset is 2147482040. 1000→2147483040, and 5000 would reach 2147487040, so it is
        // held at 2147483647.
        SlideFrom(*f.song, OpsFixture::Set1(1), {960, 2147483000});
        EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 2147483000, 2147483040, 0x7FFFFFFF}));
        // The long measures contain every time up to the largest, so nothing is cut.
        EXPECT_FALSE(f.messages.Has(241));
    }
    {
        SCOPED_TRACE("past measure 9999: cut with message 241");
        OpsFixture f;
        f.Set(1, {Note(0, 60), Note(960, 61)});
        // With the default measures, 2147483000 lies past measure 9999, so the moved note is
        // removed and message 241 is raised.
        SlideFrom(*f.song, OpsFixture::Set1(1), {960, 2147483000});
        EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0}));
        EXPECT_TRUE(f.messages.Has(241));
    }
    {
        SCOPED_TRACE("equal times: no step");
        OpsFixture f;
        f.Set(1, {Note(0, 60)});
        SlideFrom(*f.song, OpsFixture::Set1(1), {10, 10});
        // From equal to To moves nothing and writes no journal change.
        EXPECT_EQ(f.journal.ChangeCount(), 0u);
    }
}

TEST(Change, ChannelOfSelectedEventsOnly)
{
    OpsFixture f;
    f.Set(1, {Selected(Note(0, 60, 100, 60, 0)), Note(10, 60, 100, 60, 0), Selected(Ev(20, 0xB1, 7, 1)),
              Selected(Ev(30, 0xE0, 0, 64))});
    TrackMenuState state;
    // Channel 0 becomes 1, but only in selected events, so the selected note and bend change.
    RunChange(*f.song, state, OpsFixture::Set1(1), {ChangeWhat::kChannel, 0, 1, 0}, Region::kSelected);
    std::vector<int> status;
    for (const Event& e : f.Events(1))
        status.push_back(e.status);
    // The unselected note and the event on channel 2 stay.
    EXPECT_EQ(status, (std::vector<int>{0x91, 0x90, 0xB1, 0xE1}));
}

struct ChangeCase {
    const char* name;
    ChangeParams params;
    Event in;
    Event out;
};

TEST(Change, ReplacesOneValue)
{
    using W = ChangeWhat;
    // Event types are coded 0 key pressure, 1 controller, 2 channel pressure, 3 bend. The fourth
    // value gives the controller number or key that the new type needs.
    const ChangeCase cases[] = {
        {"note, key pressure too", {W::kNote, 60, 62, 0}, Ev(0, 0xA3, 60, 9), Ev(0, 0xA3, 62, 9)},
        {"note, other keys stay", {W::kNote, 60, 62, 0}, Ev(0, 0x93, 61, 9, 5), Ev(0, 0x93, 61, 9, 5)},
        {"controller number", {W::kController, 7, 10, 0}, Ev(0, 0xB0, 7, 90), Ev(0, 0xB0, 10, 90)},
        {"patch", {W::kPatch, 5, 6, 0}, Ev(0, 0xC2, 5, 0), Ev(0, 0xC2, 6, 0)},
        {"text type", {W::kTextType, 1, 5, 0}, Ev(0, 0x20, 1, 0, 0), Ev(0, 0x20, 5, 0, 0)},
        // Any controller number becomes a bend with its value as the MSB.
        {"controller to bend", {W::kEventType, 1, 3, 0}, Ev(0, 0xB4, 64, 99), Ev(0, 0xE4, 0, 99)},
        {"bend to controller 7", {W::kEventType, 3, 1, 7}, Ev(0, 0xE0, 5, 80), Ev(0, 0xB0, 7, 80)},
        {"key pressure to channel pressure",
         {W::kEventType, 0, 2, 0},
         Ev(0, 0xA1, 60, 33),
         Ev(0, 0xD1, 33, 33)},
        {"channel pressure to key pressure of key 60",
         {W::kEventType, 2, 0, 60},
         Ev(0, 0xD1, 44, 0),
         Ev(0, 0xA1, 60, 44)},
        {"channel out of range changes nothing",
         {W::kChannel, 0, 16, 0},
         Ev(0, 0x90, 60, 1, 1),
         Ev(0, 0x90, 60, 1, 1)},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        // One event per fresh fixture, compared whole, so a change to any other field shows as a
        // failure.
        f.Set(1, {c.in});
        TrackMenuState state;
        RunChange(*f.song, state, OpsFixture::Set1(1), c.params, Region::kEntireTrack);
        EXPECT_EQ(f.Events(1)[0], c.out);
    }
}

}  // namespace
}  // namespace kv
