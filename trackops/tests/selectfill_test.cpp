// Select, Filter Channel, Filter Events, Controller Fill and Controller Thin
// on small tracks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "song/mapbuild.h"
#include "song/trackstore.h"
#include "trackops/controllerfill.h"
#include "trackops/controllerthin.h"
#include "trackops/filters.h"
#include "trackops/selectform.h"
#include "trackops/tests/trackopsfixture.h"

namespace kv {
namespace {

using test::Ev;
using test::Note;
using test::OpsFixture;
using test::Selected;

std::vector<int32_t> SelectedTimes(const OpsFixture& f, int track)
{
    std::vector<int32_t> times;
    for (const Event& e : f.Events(track))
        if (e.Selected())
            times.push_back(e.time);
    return times;
}

int Hints(const OpsFixture& f, int kind)
{
    int n = 0;
    for (const CNotify& h : f.notifier.hints)
        n += h.kind == kind;
    return n;
}

// Loud notes only; the earlier selection goes first. The second Apply adds
// (the box switched itself on), and nothing of it is a change of the song.
TEST(Select, VelocityRangeThenAddToTheSelection)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60, 50), Note(10, 61, 100), Selected(Note(20, 62, 90)), Note(30, 63, 127)});
    f.notifier.hints.clear();
    SelectForm form(*f.song, OpsFixture::Set1(1), TimeParamsOf(*f.song), 1);
    ASSERT_EQ(form.Kind(), EventKind::NoteOn);
    form.Set(SelectForm::kSecond, SelectForm::kLow, 100);
    EXPECT_FALSE(form.Add());
    EXPECT_EQ(form.Apply(), 2);
    EXPECT_EQ(SelectedTimes(f, 1), (std::vector<int32_t>{10, 30}));
    EXPECT_TRUE(form.Add());
    EXPECT_EQ(form.CountText(), "2 Selected Events");

    form.Set(SelectForm::kSecond, SelectForm::kLow, 1);
    form.Set(SelectForm::kSecond, SelectForm::kHigh, 60);
    f.notifier.hints.clear();
    EXPECT_EQ(form.Apply(), 3);
    EXPECT_EQ(SelectedTimes(f, 1), (std::vector<int32_t>{0, 10, 30}));
    EXPECT_EQ(Hints(f, kNotifySelectionChanged), 1) << "one hint for the one event newly selected";
    EXPECT_FALSE(f.journal.IsUndoAvailable());
    EXPECT_EQ(f.notifier.modified, 0);
}

// Portions of a 4/4 measure of 480 ticks; a 3/4 measure from tick 960 is
// never in a 4/4 portion.
TEST(Select, PortionOfEachMeasure)
{
    struct Case {
        int32_t from, to;
        std::vector<int32_t> selected;
    };
    const Case cases[] = {
        {0, 59, {0, 59, 480, 539}},
        // Wraps over the bar line: the last 80 ticks and the first 60.
        {400, 59, {0, 59, 400, 479, 480, 539}},
        // -80 counts back from the measure's end: 400 again.
        {-80, 59, {0, 59, 400, 479, 480, 539}},
        {60, 399, {60, 399}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        OpsFixture f;
        f.song->timeSigMap.entries = {TimeSigEntry{0, 1, 4, 2, 4}, TimeSigEntry{960, 3, 3, 2, 3}};
        std::vector<Event> notes;
        for (int32_t t : {0, 59, 60, 399, 400, 479, 480, 539, 960, 1000})
            notes.push_back(Note(t, 60));
        f.Set(1, notes);
        SelectParams p;
        p.portion = true;
        p.portionFrom = c.from;
        p.portionTo = c.to;
        SelectEvents(*f.song, 1, p, false);
        EXPECT_EQ(SelectedTimes(f, 1), c.selected);
    }
}

// Each kind's value test, and the channel range for channel events only.
TEST(Select, ValuesByKind)
{
    Event tempo = Ev(0, 0x00);
    tempo.SetTempo(12000);
    Event bend = Ev(0, 0xE0, 0x00, 0x20);  // 0x20 x 128 - 8192 = -4096
    struct Case {
        const char* name;
        Event e;
        EventKind kind;
        int32_t lo, hi;
        bool matches;
    };
    const Case cases[] = {
        {"tempo 120 in 100..120, whatever the channels", tempo, EventKind::Tempo, 100, 120, true},
        {"tempo 120 in 121..350", tempo, EventKind::Tempo, 121, 350, false},
        {"bend -4096 in -8192..-4096", bend, EventKind::PtchBnd, -8192, -4096, true},
        {"bend -4096 in -4095..8191", bend, EventKind::PtchBnd, -4095, 8191, false},
        {"program 5 in 5..5", Ev(0, 0xC0, 5), EventKind::PgmChg, 5, 5, true},
        {"controller 7 in 0..6", Ev(0, 0xB0, 7, 100), EventKind::CtrlChg, 0, 6, false},
        {"note on channel 4 outside channels 1..3", Note(0, 60, 100, 60, 3), EventKind::NoteOn, 0, 127,
         false},
        {"note on channel 3", Note(0, 60, 100, 60, 2), EventKind::NoteOn, 0, 127, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectParams p;
        p.kind = c.kind;
        p.lowValue = c.lo;
        p.highValue = c.hi;
        p.lowChannel = 0;
        p.highChannel = 2;
        EXPECT_EQ(SelectMatches(p, c.e), c.matches);
    }
}

// Channel events of channels 1..2 go, in the region; meta events, system
// exclusive and other channels stay.
TEST(Filters, ChannelRangeInTheRegion)
{
    OpsFixture f;
    f.Set(1, {Ev(0, 0x20, 1), Note(0, 60, 100, 60, 0), Note(10, 60, 100, 60, 1), Note(20, 60, 100, 60, 2),
              Ev(30, 0xF0, 0xF0), Ev(40, 0xB0, 7, 1), Note(500, 60, 100, 60, 0)});
    f.song->from = 0;
    f.song->to = 100;
    EXPECT_EQ(FilterChannel(*f.song, 1, {0, 1}, Region::kFromTo), 3);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 20, 30, 500}));
}

// Key pressure of any key, or of key 60 alone; the other kinds by their
// own data; payloads of deleted events are freed; Undo brings all back.
TEST(Filters, EventKindsKeysAndControllers)
{
    const std::vector<Event> track = {Ev(0, 0xA0, 60, 1), Ev(1, 0xA0, 61, 1), Ev(2, 0xB0, 7, 1),
                                      Ev(3, 0xB0, 10, 1), Ev(4, 0x30, 0),     Ev(5, 0x30, 1),
                                      Note(6, 60),        Ev(7, 0x40)};
    struct Case {
        const char* name;
        std::vector<FilterKind> kinds;
        int key, controller;
        std::vector<int32_t> left;
    };
    const Case cases[] = {
        {"key pressure, key blank", {FilterKind::kKeyPressure}, -1, -1, {2, 3, 4, 5, 6, 7}},
        {"key pressure of key 60", {FilterKind::kKeyPressure}, 60, -1, {1, 2, 3, 4, 5, 6, 7}},
        {"controller 10", {FilterKind::kController}, -1, 10, {0, 1, 2, 4, 5, 6, 7}},
        {"MCI, not chords", {FilterKind::kMci}, -1, -1, {0, 1, 2, 3, 5, 6, 7}},
        {"chords and waves", {FilterKind::kChord, FilterKind::kWave}, -1, -1, {0, 1, 2, 3, 4, 6}},
        {"notes", {FilterKind::kNoteOn}, -1, -1, {0, 1, 2, 3, 4, 5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        f.Set(1, track);
        FilterEventsParams p;
        for (FilterKind k : c.kinds)
            p.Set(k, true);
        p.key = c.key;
        p.controller = c.controller;
        TrackMenuState state;
        RunFilterEvents(*f.song, state, OpsFixture::Set1(1), p, Region::kEntireTrack);
        EXPECT_EQ(f.Times(1), c.left);
        ASSERT_TRUE(f.journal.Undo(*f.song));
        EXPECT_EQ(f.Events(1), track);
    }
}

TEST(Filters, DeletedPayloadsAreFreed)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60)});
    Track& t = f.song->tracks[1];
    LockNotes(*f.song, 1, false);
    Event text = Ev(10, 0x20, 1);
    text.value = SubHeapAlloc(*f.song, 1, 4);
    std::memcpy(t.heap.Payload(text.value), "abc", 4);
    t.events[1] = text;
    t.eventCount = 2;
    Unlock(*f.song, 1, true);
    FilterEventsParams p;
    p.Set(FilterKind::kText, true);
    EXPECT_EQ(FilterEvents(*f.song, 1, p, Region::kEntireTrack), 1);
    EXPECT_EQ(t.heap.LiveCount(), 0);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0}));
}

// 4 per quarter at 120 ticks: at least 30 ticks apart, counted from the
// last one kept. Another controller and another channel are left alone.
TEST(Thin, KeepsEventsAtTheSpacing)
{
    OpsFixture f;
    std::vector<Event> events;
    for (int32_t t : {0, 10, 20, 30, 40, 60})
        events.push_back(Ev(t, 0xB0, 7, 1));
    events.push_back(Ev(61, 0xB0, 10, 1));
    events.push_back(Ev(62, 0xB1, 7, 1));
    f.Set(1, events);
    ThinParams p;
    p.kind = ThinKind::kController;
    p.channel = 0;
    p.number = 7;
    p.perQuarter = 4;
    EXPECT_EQ(ThinTrack(*f.song, 1, p, Region::kEntireTrack), 3);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 30, 60, 61, 62}));
}

FillParams Ramp(FillKind kind, int32_t t0, int32_t t1, int32_t w0, int32_t w1, int32_t max = 0)
{
    FillParams p;
    p.kind = kind;
    p.channel = 0;
    p.number = 7;
    p.t0 = t0;
    p.t1 = t1;
    p.w0 = w0;
    p.w1 = w1;
    p.max = max;
    return p;
}

struct Point {
    int32_t time;
    int32_t value;
    bool operator==(const Point&) const = default;
};

std::vector<Point> ControllerPoints(const OpsFixture& f, int track)
{
    std::vector<Point> points;
    for (const Event& e : f.Events(track))
        if (e.status == 0xB0 && e.data1 == 7)
            points.push_back({e.time, e.data2});
    return points;
}

// The old controller 7 events of the channel in 0..480 go; the ramp has
// s + 1 events from (0, 0) to (480, 127), never more than one value a step.
TEST(Fill, ControllerRampReplacesTheRange)
{
    OpsFixture f;
    f.Set(1, {Ev(100, 0xB0, 7, 99), Ev(100, 0xB1, 7, 99), Ev(200, 0xB0, 10, 99), Ev(480, 0xB0, 7, 99),
              Ev(481, 0xB0, 7, 99)});
    ASSERT_TRUE(FillRamp(*f.song, 1, Ramp(FillKind::kController, 0, 480, 0, 127)));
    const std::vector<Point> points = ControllerPoints(f, 1);
    ASSERT_EQ(points.size(), 129u) << "128 of the ramp and the one at 481";
    EXPECT_EQ(points.front(), (Point{0, 0}));
    EXPECT_EQ(points[127], (Point{480, 127}));
    EXPECT_EQ(points[128], (Point{481, 99}));
    for (size_t i = 1; i < 128; ++i)
        EXPECT_EQ(points[i].value, points[i - 1].value + 1);
    EXPECT_EQ(f.Events(1).size(), 131u) << "the other channel and controller stay";
}

TEST(Fill, StepsAndEnds)
{
    struct Case {
        const char* name;
        FillParams p;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"a maximum of 4",
         Ramp(FillKind::kController, 0, 480, 0, 100, 4),
         {{0, 0}, {120, 25}, {240, 50}, {360, 75}, {480, 100}}},
        {"equal values: one event", Ramp(FillKind::kController, 0, 480, 64, 64), {{0, 64}}},
        {"times the wrong way round take their values along",
         Ramp(FillKind::kController, 30, 0, 3, 0),
         {{0, 0}, {10, 1}, {20, 2}, {30, 3}}},
        {"999 at most over one tick", Ramp(FillKind::kController, 0, 1, 0, 127, 999), {{0, 0}, {1, 127}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        f.Set(1, {});
        ASSERT_TRUE(FillRamp(*f.song, 1, c.p));
        EXPECT_EQ(ControllerPoints(f, 1), c.points);
    }
}

// Late in a long song s x (2 t0 + 1) passes 2^31; the ramp still runs from
// -8192 at t0 to 8191 at t1, in order, every bend encoded as 14 bits.
TEST(Fill, LateBendRampIsWorkedOutIn64Bits)
{
    OpsFixture f;
    f.LongMeasures();
    f.Set(1, {});
    ASSERT_TRUE(FillRamp(*f.song, 1, Ramp(FillKind::kBend, 200000, 220000, -8192, 8191)));
    const std::vector<Event> e = f.Events(1);
    ASSERT_EQ(e.size(), 16384u);
    EXPECT_EQ(e.front().time, 200000);
    EXPECT_EQ(e.front().Bend(), -8192);
    EXPECT_EQ(e.back().time, 220000);
    EXPECT_EQ(e.back().Bend(), 8191);
    for (size_t i = 1; i < e.size(); ++i) {
        ASSERT_EQ(e[i].status, 0xE0);
        ASSERT_EQ(e[i].Bend(), e[i - 1].Bend() + 1) << i;
        ASSERT_GE(e[i].time, e[i - 1].time) << i;
    }
}

// Note Velocity changes the notes of the range along the line and adds
// nothing; Song Tempo writes tempo events in beats per minute.
TEST(Fill, VelocityAndTempo)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60, 1), Note(240, 61, 1), Note(480, 62, 1, 60, 5), Note(481, 63, 1)});
    ASSERT_TRUE(FillRamp(*f.song, 1, Ramp(FillKind::kVelocity, 0, 480, 10, 110)));
    std::vector<int> velocities;
    for (const Event& e : f.Events(1))
        velocities.push_back(e.data2);
    EXPECT_EQ(velocities, (std::vector<int>{10, 60, 110, 1}));

    f.Set(0, {});
    ASSERT_TRUE(FillRamp(*f.song, 0, Ramp(FillKind::kTempo, 0, 120, 100, 102)));
    std::vector<int> bpm;
    for (const Event& e : f.Events(0))
        bpm.push_back(e.TempoBpm100());
    EXPECT_EQ(bpm, (std::vector<int>{10000, 10100, 10200}));
}

// No room for the ramp: message 337 before anything is deleted; the old
// events are all there, and nothing was added.
TEST(Fill, NoRoomLeavesTheTrackAsItWas)
{
    OpsFixture f;
    const std::vector<Event> before = {Ev(100, 0xB0, 7, 99), Ev(200, 0xB0, 7, 98)};
    f.Set(1, before);
    TrackMenuState state;
    const TrackRoom none = [](Song&, int, int64_t) { return false; };
    EXPECT_FALSE(RunControllerFill(*f.song, state, 1, Ramp(FillKind::kController, 0, 480, 0, 127), none));
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{337}));
    EXPECT_EQ(f.Events(1), before);
}

}  // namespace
}  // namespace kv
