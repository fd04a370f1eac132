#include <algorithm>

#include "engine/tests/playbackfixture.h"

namespace kv::engine::testing {
namespace {

// The loopback's input is the synchronisation input: what a test sends to
// port 1 arrives there at the simulated time of sending. Port 0 captures what
// the engine plays.
class SyncTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine.UseClock(&clock);
        MidiLibCaptureClear();
        ConfigureAndConnect(("D" + loopIn + "," + capture + "," + loopOut).c_str());
        ASSERT_EQ(MidiLibSetOption(kOptSendClockOff, 0), 1);
        ASSERT_EQ(MidiLibSetOption(kOptSendRealTimeOff, 0), 1);
        ASSERT_EQ(MidiLibSetTimebase(96), 1);  // 4 ticks per clock
    }
    void Mode(int32_t option, bool external, bool followPointer = false)
    {
        ASSERT_EQ(MidiLibSetOption(option, 0), 1);
        ASSERT_EQ(MidiLibSetFlag(kFlagRealTime, external), 1);
        ASSERT_EQ(MidiLibSetFlag(kFlagFollowSongPosition, followPointer), 1);
    }
    // Sends at ms after the run was prepared.
    void InAt(int64_t ms, std::vector<uint8_t> bytes)
    {
        RunTo(ms);
        engine.SendToPort(1, bytes.data(), bytes.size());
        clock.Advance(0);
    }
    void Clocks(int64_t fromMs, int64_t stepMs, int count)
    {
        for (int i = 0; i < count; ++i)
            InAt(fromMs + i * stepMs, {0xF8});
    }
    // Send times (ms, rounded down) of the note ons of key.
    std::vector<int64_t> NoteOnTimes()
    {
        std::vector<int64_t> out;
        for (const Sent& s : Captured())
            if ((s.message & 0xF0) == 0x90 && (s.message >> 16) != 0)
                out.push_back(s.us / 1000);
        return out;
    }
    size_t CountSent(uint32_t message)
    {
        auto sent = Captured();
        return std::count_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.message == message; });
    }
    static std::vector<uint8_t> Notes(std::initializer_list<uint32_t> ticks)
    {
        TrackBuilder b;
        uint32_t at = 0;
        uint8_t key = 60;
        for (uint32_t t : ticks) {
            b.Raw(t - at, {0x90, key, 100}).Raw(1, {0x80, key, 0});
            at = t + 1;
            ++key;
        }
        return b.End(8);
    }
};

// Clocks every 20 ms are 125 beats per minute. The song follows them: each
// event plays at the clock of its tick, an event between clocks at the
// followed tempo, and the engine's own clock loop stays silent even with
// clock output on.
TEST_F(SyncTest, MidiClockDrivesTheSongAndItsTempo)
{
    Mode(kOptSyncMidiClock, true);
    ASSERT_EQ(MidiLibSetOption(kOptSendClockOn, 0), 1);
    Add({Notes({0, 24, 50, 96})});
    Go();
    RunTo(200);
    EXPECT_TRUE(NoteOnTimes().empty());  // waiting for Start
    InAt(210, {0xFA});
    Clocks(230, 20, 40);
    // Tick 0 at the first clock (230), tick 24 at the 7th (230 + 6 x 20),
    // tick 50 two ticks after the 13th clock's tick 48 at 480000 us per
    // quarter (2 x 5 ms), tick 96 at the 25th clock.
    EXPECT_EQ(NoteOnTimes(), (std::vector<int64_t>{230, 350, 480, 710}));
    EXPECT_EQ(MidiLibGetTempo(), 480000u);
    EXPECT_EQ(CountSent(0xF8), 0u);
}

// Clocks 1 us or 10 s apart follow at the limits of the tempo range instead
// of racing through the song or standing still for ever.
TEST_F(SyncTest, ClockIntervalsBeyondTheTempoRangeAreClamped)
{
    struct Case {
        int64_t stepMs;
        uint32_t tempo;
    };
    const Case cases[] = {{0, 171249}, {10000, 7500000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepMs);
        Mode(kOptSyncMidiClock, true);
        Add({Notes({0, 400})});
        Go();
        InAt(10, {0xFA});
        Clocks(20, c.stepMs, 3);
        EXPECT_EQ(MidiLibGetTempo(), c.tempo);
        ASSERT_EQ(MidiLibStop(), 1);
        clock.Advance(1000);
        ASSERT_EQ(MidiLibReleaseTracks(), 1);
    }
}

// Start received with external start off is only reported; with it on, the
// run waits for it and the song begins a clock after it (on its own clock
// here, at 120 beats per minute: 4 ticks are 20833 us).
TEST_F(SyncTest, ReceivedStartStartsOnlyARunThatWaitsForIt)
{
    struct Case {
        bool external;
        int64_t firstNoteMs;
    };
    const Case cases[] = {{false, 0}, {true, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.external);
        Mode(kOptSyncInternal, c.external);
        Add({Notes({0, 96})});
        Go();
        TakeAll();
        InAt(100, {0xFA});
        RunTo(1000);
        auto times = NoteOnTimes();
        ASSERT_FALSE(times.empty());
        EXPECT_EQ(times[0], c.firstNoteMs);
        auto reported = Of(ML_SYSTEM_MESSAGE);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].lParam, 0xFA);
        ASSERT_EQ(MidiLibReleaseTracks(), 1);
    }
}

// A received Stop does not stop the engine: the program decides.
TEST_F(SyncTest, ReceivedStopIsOnlyReported)
{
    Mode(kOptSyncMidiClock, true);
    Add({Notes({0, 960})});
    Go();
    InAt(10, {0xFA});
    Clocks(20, 20, 3);
    TakeAll();
    InAt(100, {0xFC});
    EXPECT_TRUE(engine.Run().Running());
    auto reported = Of(ML_SYSTEM_MESSAGE);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].lParam, 0xFC);
    ASSERT_EQ(MidiLibStop(), 1);
    clock.Advance(1000);
}

// Song Position 16 at timebase 96 is tick 384 (16 sixteenths of 24 ticks):
// with flag 15 every track stands there before the Continue, with the
// controller and program before it sent when the pointer arrives, and the
// note at 384 plays at the first clock; without the flag the pointer is
// ignored and the song plays from its start.
TEST_F(SyncTest, SongPositionPointerLocatesAWaitingRun)
{
    struct Case {
        bool follow;
        uint32_t firstKey;
        int64_t controllerMs;  // when controller 7 of the third track goes out
    };
    // Unfollowed, tick 100 is the 25th clock after the first at 120 ms.
    const Case cases[] = {{true, 61, 10}, {false, 60, 620}};
    const uint32_t volume = 0xB2 | 7 << 8 | 90 << 16;
    const uint32_t program = 0xC2 | 5 << 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.follow);
        Mode(kOptSyncMidiClock, true, c.follow);
        ASSERT_EQ(MidiLibTrackCommand(kTrackCmdStartPosition, 0, 0), 1);
        Add({Notes({0, 384, 480}), TrackBuilder().Raw(390, {0x91, 40, 90}).Raw(1, {0x81, 40, 0}).End(),
             TrackBuilder().Raw(100, {0xB2, 7, 90}).Raw(0, {0xC2, 5}).End(400)});
        Go();
        InAt(10, {0xF2, 16, 0});
        InAt(100, {0xFB});
        Clocks(120, 20, 40);
        auto sent = Captured();
        auto first =
            std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return (s.message & 0xF0) == 0x90; });
        ASSERT_NE(first, sent.end());
        EXPECT_EQ(first->message >> 8 & 0x7F, c.firstKey);
        EXPECT_EQ(first->us / 1000, 120);
        auto chased =
            std::find_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.message == volume; });
        ASSERT_NE(chased, sent.end());
        EXPECT_EQ(chased->us / 1000, c.controllerMs);
        EXPECT_EQ(CountSent(volume), 1u);
        EXPECT_EQ(CountSent(program), 1u);
        if (c.follow) {
            // The second track's note at 390 plays 6 ticks (1.5 clocks)
            // after 384: half a clock past the second clock, at 150 ms.
            auto other = std::find_if(sent.begin(), sent.end(),
                                      [](const Sent& s) { return s.message == (0x91 | 40 << 8 | 90 << 16); });
            ASSERT_NE(other, sent.end());
            EXPECT_EQ(other->us / 1000, 150);
        }
        ASSERT_EQ(MidiLibStop(), 1);
        clock.Advance(1000);
        ASSERT_EQ(MidiLibReleaseTracks(), 1);
        MidiLibCaptureClear();
    }
}

// A flood of Starts while following neither stops the song nor leaves a
// note sounding: every note on still gets its note off.
TEST_F(SyncTest, AFloodOfStartsLeavesNoNoteSounding)
{
    Mode(kOptSyncMidiClock, true);
    Add({Notes({0, 8, 16, 24, 32})});
    Go();
    InAt(10, {0xFA});
    for (int i = 0; i < 12; ++i) {
        InAt(20 + i * 20, {0xF8});
        for (int k = 0; k < 100; ++k)
            InAt(20 + i * 20, {0xFA});
    }
    RunTo(2000);
    auto sent = Captured();
    int on = 0, off = 0;
    for (const Sent& s : sent) {
        on += (s.message & 0xF0) == 0x90;
        off += (s.message & 0xF0) == 0x80;
    }
    EXPECT_EQ(on, 5);
    EXPECT_EQ(off, 5);
    EXPECT_FALSE(engine.Run().Running());  // the song ended
}

// Start-at: a waiting run starts at the given millisecond of the engine
// clock, not before; a time not ahead is refused with 10, a second start
// with 11. A clock offset moves every event by its amount.
TEST_F(SyncTest, StartAtStartsAWaitingRunAtItsSystemTime)
{
    struct Case {
        int32_t offsetMs;
        int64_t firstNoteMs;
    };
    const Case cases[] = {{0, 500}, {5, 495}, {-5, 505}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetMs);
        Mode(kOptSyncSoftware, false);
        Add({Notes({0, 96})});
        Go();
        RunTo(100);
        int32_t nowMs = MidiLibGetValue(kValEngineMs);
        EXPECT_EQ(MidiLibTrackCommand(kTrackCmdStartAt, 0, nowMs), 0);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
        ASSERT_EQ(MidiLibTrackCommand(kTrackCmdStartAt, 0, nowMs + 400), 1);
        EXPECT_EQ(MidiLibTrackCommand(kTrackCmdStartAt, 0, nowMs + 800), 0);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrBusy);
        ASSERT_EQ(MidiLibTrackCommand(kTrackCmdClockOffset, 0, c.offsetMs), 1);
        RunTo(2000);
        // The note at 96 follows the first by a quarter note at 120 beats
        // per minute.
        EXPECT_EQ(NoteOnTimes(), (std::vector<int64_t>{c.firstNoteMs, c.firstNoteMs + 500}));
        ASSERT_EQ(MidiLibReleaseTracks(), 1);
    }
}

// Start-at as clock master: the clock runs ahead of the start by whole
// clocks, so a device following it has the tempo when the song starts. At
// 120 beats per minute and timebase 96 a clock is 4 ticks (20.83 ms); 400 ms
// ahead there is room for 19 clocks, of which 18 roll before the start, and
// Start goes out with the clock of the start, as the first note does.
TEST_F(SyncTest, StartAtRollsTheClockAheadOfTheStart)
{
    ASSERT_EQ(MidiLibSetOption(kOptSendClockOn, 0), 1);
    ASSERT_EQ(MidiLibSetOption(kOptSendRealTimeOn, 0), 1);
    Mode(kOptSyncSoftware, false);
    Add({Notes({0, 96})});
    Go();
    RunTo(100);
    int32_t nowMs = MidiLibGetValue(kValEngineMs);
    ASSERT_EQ(MidiLibTrackCommand(kTrackCmdStartAt, 0, nowMs + 400), 1);
    RunTo(600);
    auto sent = Captured();
    auto start = std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.message == 0xFA; });
    ASSERT_NE(start, sent.end());
    EXPECT_EQ(start->us / 1000, 500);
    std::vector<int64_t> before;
    for (auto it = sent.begin(); it != start; ++it)
        if (it->message == 0xF8)
            before.push_back(it->us);
    ASSERT_EQ(before.size(), 18u);
    before.push_back(start->us);
    for (size_t i = 1; i < before.size(); ++i)
        EXPECT_NEAR(before[i] - before[i - 1], 20833, 1) << i;
    EXPECT_EQ(NoteOnTimes().front(), 500);
}

}  // namespace
}  // namespace kv::engine::testing
