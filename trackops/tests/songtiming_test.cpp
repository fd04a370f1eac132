/*
 * Tests the song timing operations: changing the timebase, scaling tempos to fit a target length,
 * reading clock text, and the forms for Fit To Time, Song Time Base and Wave Preparation. Helpers
 * build a conductor of a 4/4 event and tempo events, and a track 1 holding one note whose end is
 * the song's end. Each test runs an operation on an OpsFixture song and reads back event times,
 * lengths, tempos and the song's own times, and checks through the journal and notifier whether an
 * undo step and a modified mark were made. Operations that would change nothing are expected to
 * return false and leave both untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "song/mapbuild.h"
#include "song/timeconvert.h"
#include "song/timemaps.h"
#include "trackops/fittotime.h"
#include "trackops/songforms.h"
#include "trackops/songtimebase.h"
#include "trackops/tests/trackopsfixture.h"

namespace kv {
namespace {

using test::Ev;
using test::Note;
using test::OpsFixture;

// Tempos are given in hundredths of a beat per minute: 12000 is 120.00.
Event Tempo(int32_t time, int32_t bpm100)
{
    Event e = Ev(time, 0x00);
    e.SetTempo(bpm100);
    return e;
}

Event FourFour()
{
    return Ev(0, 0x10, 4, 2, 24);
}

// A conductor with 4/4 and the given tempos, and in track 1 one note that
// ends the song at endTick.
void Conduct(OpsFixture& f, const std::vector<Event>& tempos, int32_t endTick)
{
    // The 4/4 event comes first, then the tempos in the order given.
    std::vector<Event> conductor = {FourFour()};
    conductor.insert(conductor.end(), tempos.begin(), tempos.end());
    f.Set(0, conductor);
    // A note at tick 0 that lasts endTick ticks makes the song end at endTick.
    f.Set(1, {Note(0, 60, 100, endTick)});
}

TEST(ChangeTimebase, KeepsTheMusicWhereItWas)
{
    struct Case {
        const char* name;
        int32_t from, to;
        int32_t time, length;
        int32_t newTime, newLength;
    };
    // Times and lengths scale by to / from and truncate: 481 x 120 / 480 = 120.25 gives 120, 479 x
    // 120 / 480 = 119.75 gives 119, and 1 x 48 / 480 = 0.1 is held at 1.
    const Case cases[] = {
        {"a quarter at 120 is a quarter at 480", 120, 480, 120, 120, 480, 480},
        {"down: truncated", 480, 120, 481, 479, 120, 119},
        {"a length never falls to 0", 480, 48, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        f.song->timebase = c.from;
        f.Set(1, {Note(c.time, 60, 100, c.length)});
        ASSERT_TRUE(ChangeTimebase(*f.song, c.to));
        EXPECT_EQ(f.song->timebase, c.to);
        ASSERT_EQ(f.song->tracks[1].eventCount, 1);
        EXPECT_EQ(f.Events(1)[0].time, c.newTime);
        EXPECT_EQ(f.Events(1)[0].value, c.newLength);
    }
}

TEST(ChangeTimebase, TicksStayWithinTheSong)
{
    // 0x7FFFFFFF x 960 / 48 is far past the last tick: it stays there
    // instead of wrapping to a negative time.
    EXPECT_EQ(RescaleTick(0x7FFFFFFF, 960, 48), 0x7FFFFFFF);
    // A negative tick comes back as 0.
    EXPECT_EQ(RescaleTick(-5, 960, 48), 0);
}

TEST(ChangeTimebase, ScalesTheSongTimesButNotTheOpenEnd)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60)});
    f.song->tracks[1].delay = 30;
    f.song->from = 240;
    f.song->to = 360;
    f.song->waveLead = 250;
    ASSERT_TRUE(ChangeTimebase(*f.song, 480));
    // Each song time scales by 480 / 120: 240 to 960, 360 to 1440, 250 to 1000, and the delay of
    // 30 to 120.
    EXPECT_EQ(f.song->from, 960);
    EXPECT_EQ(f.song->to, 1440);
    EXPECT_EQ(f.song->waveLead, 1000);
    // A delayed track still starts a quarter of a quarter late.
    EXPECT_EQ(f.song->tracks[1].delay, 120);

    f.song->to = kOpenEnd;
    // From 960 at 480 to 96 gives 192, while the open end is kept as it is.
    ASSERT_TRUE(ChangeTimebase(*f.song, 96));
    EXPECT_EQ(f.song->from, 192);
    EXPECT_EQ(f.song->to, kOpenEnd);
}

// Undo puts back the timebase with the ticks made for it, and Undo again the
// new one: the song never plays its old ticks at the new timebase.
TEST(ChangeTimebase, UndoRestoresTimebaseWithTheEvents)
{
    OpsFixture f;
    f.Set(1, {Note(120, 60, 100, 120)});
    f.song->from = 120;
    f.song->to = 240;
    f.song->waveLead = 240;
    ASSERT_TRUE(ChangeTimebase(*f.song, 480));
    ASSERT_TRUE(f.journal.IsUndoAvailable());

    struct Expect {
        int32_t timebase, time, length, from, to, waveLead;
    };
    // The first Undo restores every value of the 120 timebase, and the second redoes to the 480
    // values.
    const Expect after[] = {{120, 120, 120, 120, 240, 240}, {480, 480, 480, 480, 960, 960}};
    for (const Expect& e : after) {
        SCOPED_TRACE(e.timebase);
        ASSERT_TRUE(f.journal.Undo(*f.song));
        EXPECT_EQ(f.song->timebase, e.timebase);
        EXPECT_EQ(f.Events(1)[0].time, e.time);
        EXPECT_EQ(f.Events(1)[0].value, e.length);
        EXPECT_EQ(f.song->from, e.from);
        EXPECT_EQ(f.song->to, e.to);
        EXPECT_EQ(f.song->waveLead, e.waveLead);
        // The note still starts after one quarter at 120.00, half a second.
        EXPECT_EQ(TickToMs(f.song->tempoMap, f.song->timebase, f.Events(1)[0].time), 500u);
    }
}

TEST(ChangeTimebase, SameOrBadTimebaseChangesNothing)
{
    // 120 is the current timebase; 0 and -48 are refused.
    for (int32_t to : {120, 0, -48}) {
        SCOPED_TRACE(to);
        OpsFixture f;
        f.Set(1, {Note(120, 60)});
        EXPECT_FALSE(ChangeTimebase(*f.song, to));
        EXPECT_EQ(f.song->timebase, 120);
        EXPECT_FALSE(f.journal.IsUndoAvailable());
        EXPECT_EQ(f.notifier.modified, 0);
    }
}

TEST(FitToTime, ScalesEveryTempoWithinItsLimits)
{
    // 28800 ticks at 120 ticks per quarter are 240 quarters: 2:00.000 at
    // 120.00, 1:00.000 at 240.00.
    struct Case {
        const char* name;
        std::vector<int32_t> tempos;  // at ticks 0, 120, ...
        uint32_t target;
        std::vector<int32_t> fitted;
    };
    // With 12000 and 30000 halved in time, the doubled 60000 is held at 35000; with 900 and 12000
    // doubled in time, the halved 450 is raised to 800 while 12000 becomes 6000.
    const Case cases[] = {
        {"half the time doubles the tempo", {12000}, 60000, {24000}},
        {"twice the time halves it", {12000}, 240000, {6000}},
        {"past 350.00 stays at 350.00", {12000, 30000}, 0, {24000, 35000}},
        {"below 8.00 comes up to 8.00", {900, 12000}, 0, {800, 6000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        std::vector<Event> tempos;
        for (size_t i = 0; i < c.tempos.size(); ++i)
            tempos.push_back(Tempo(int32_t(i) * 120, c.tempos[i]));
        Conduct(f, tempos, 28800);
        const uint32_t length = SongLengthMs(*f.song);
        // Without a target of its own the case halves or doubles the time.
        const uint32_t target = c.target ? c.target : (c.fitted[1] > c.tempos[1] ? length / 2 : length * 2);
        ASSERT_TRUE(FitToTime(*f.song, target));
        std::vector<int32_t> fitted;
        for (const Event& e : f.Events(0))
            if (e.Kind() == EventKind::Tempo)
                fitted.push_back(e.TempoBpm100());
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_TRUE(f.journal.IsUndoAvailable());
    }
}

TEST(FitToTime, ChangesNothingWithoutTempoOrTarget)
{
    OpsFixture f;
    Conduct(f, {}, 28800);
    EXPECT_FALSE(FitToTime(*f.song, 60000)) << "the implicit 120.00 is no event";
    // Set replaces both tracks, so this song has one tempo event of 120.00.
    Conduct(f, {Tempo(0, 12000)}, 28800);
    // A target equal to the current length and a target of 0 both change nothing.
    EXPECT_FALSE(FitToTime(*f.song, SongLengthMs(*f.song)));
    EXPECT_FALSE(FitToTime(*f.song, 0));
    EXPECT_FALSE(f.journal.IsUndoAvailable());
    EXPECT_EQ(f.notifier.modified, 0);
}

TEST(FitToTime, ClockTextReadsGroupsOfDigits)
{
    struct Case {
        std::string text;
        uint32_t ms;
    };
    // Overflowing values are held at 0xFFFFFFFF rather than wrapping.
    const Case cases[] = {
        {"1:02.500", 62500},
        {"1.5", 1005},  // the last group is added as it stands
        {"1:00:00.000", 3600000},
        {"0:02:00.000", 120000},
        {":::", 0},
        {"", 0},
        {" 2 : 3 ", 123},
        {std::string(99, '9'), 0xFFFFFFFF},
        {"99999999:99", 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseClockText(c.text), c.ms);
    }
}

TEST(FitToTimeForm, DescribesTheSongAndKeepsTheFieldInRange)
{
    OpsFixture f;
    const TimeParams p = TimeParamsOf(*f.song);
    struct Case {
        uint32_t ms;
        const char* tail;
    };
    // 3723004 ms is 1 hour, 2 minutes and 3.004 seconds; below a minute the minutes are left out.
    const Case cases[] = {
        {120000, "and is currently 2 minutes, and 0.000 seconds long."},
        {3723004, "and is currently 1 hours, 2 minutes, and 3.004 seconds long."},
        {59999, "and is currently 59.999 seconds long."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        const std::string text = FitToTimeForm(p, 0, c.ms).LengthText();
        EXPECT_EQ(text.rfind("The song ends at ", 0), 0u);
        EXPECT_EQ(text.substr(text.size() - std::string(c.tail).size()), c.tail);
    }

    FitToTimeForm form(p, 0, 120000);
    EXPECT_EQ(form.ClockText(), "0:02:00.000");
    // No target until something is typed.
    EXPECT_EQ(form.Target(), 0u);
    form.Type("1:02.500");
    EXPECT_EQ(form.Target(), 62500u);
    // The field is held between half and twice the song's length, here 60000 and 240000 ms: 10
    // seconds comes up to 60000 and a step down from the lowest value stays there.
    form.Type("0:10");
    EXPECT_EQ(form.Value(), 60000u);
    form.Step(-1);
    EXPECT_EQ(form.Value(), 60000u);
    form.Type("9:00:00.000");
    EXPECT_EQ(form.Value(), 240000u);
    // Each step is one second: 240000 - 2000 = 238000 ms, 3:58.
    form.Step(-2);
    EXPECT_EQ(form.ClockText(), "0:03:58.000");
    EXPECT_FALSE(form.Accepts(59999));
    EXPECT_TRUE(form.Accepts(240000));
}

TEST(TimebaseForm, StartsOnThePlayableCurrentTimebase)
{
    TimebaseForm form(120);
    EXPECT_EQ(form.CurrentText(), "Current timebase: 120");
    ASSERT_GE(form.Entry(), 0);
    EXPECT_STREQ(TimebaseForm::EntryText(form.Entry()), "120");
    // Chosen is 0 while the entry is the current timebase, meaning no change; the last entry is
    // 960.
    EXPECT_EQ(form.Chosen(), 0);
    form.SetEntry(TimebaseForm::EntryCount() - 1);
    EXPECT_EQ(form.Chosen(), 960);

    // 100 is not in the list, so nothing is selected and nothing is chosen until an entry is set.
    TimebaseForm odd(100);
    EXPECT_EQ(odd.Entry(), -1);
    EXPECT_EQ(odd.Chosen(), 0);
    odd.SetEntry(0);
    EXPECT_EQ(odd.Chosen(), 48);
}

TEST(WavePrep, ShowsQuartersAndSetsTheLead)
{
    WavePrepForm form(250, 120, 2);
    // 250 ticks at 120 per quarter show as 2 quarters, truncated.
    EXPECT_EQ(form.SongPrep().value, 2);
    // Unchanged, the song lead stays 250 instead of becoming 2 x 120 = 240.
    EXPECT_EQ(form.SongChange(), 0) << "OK unchanged leaves 250";
    EXPECT_EQ(form.DefaultChange(), 0);
    form.SetSongPrep(3);
    form.SetDefaultPrep(1200);
    EXPECT_EQ(form.SongChange(), 3);
    // The default is held at 999 quarters.
    EXPECT_EQ(form.DefaultChange(), 999);

    OpsFixture f;
    f.Set(0, {FourFour()});
    f.song->waveLead = 250;
    SetSongWaveLead(*f.song, form.SongChange());
    // The lead is set to 3 x 120 = 360 ticks.
    EXPECT_EQ(f.song->waveLead, 360);
    // No undo step, but the change is not lost at exit without a question.
    EXPECT_GT(f.notifier.modified, 0);
    EXPECT_FALSE(f.journal.IsUndoAvailable());
    // The conductor is the track marked changed.
    EXPECT_TRUE(f.song->tracks[0].changed);
}

}  // namespace
}  // namespace kv
