/*
 * Tests how the engine's exported setters and getters check option, flag and value codes, their
 * ranges and the engine state, and what they leave in engine.Set(). A refused call returns 0 and
 * leaves an error code that MidiLibGetError reads back, and the tables expect a success to leave
 * kErrNone, so every call is checked on its own. The running state is faked by writing the run's
 * stopped flag. This tests the state checks without playing anything, and each test that sets it
 * clears it again.
 */
#include <gtest/gtest.h>

#include "engine/tests/enginefixture.h"

namespace kv::engine::testing {
namespace {

class EngineSettingsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Two output ports, so port values 0 and 1 are valid and 2 is not.
        ConfigureAndConnect(("D0," + loopOut + "," + capture).c_str());
    }
    // Only the stopped flag changes, so setters see a running engine though nothing plays; until
    // it is set back, the state-checked setters keep refusing.
    void SetRunning(bool running) { engine.Run().stopped.store(!running, std::memory_order_release); }
};

TEST_F(EngineSettingsTest, OptionCodesWithTheirRanges)
{
    // One row per call: the code and value passed to MidiLibSetOption, the expected return (1
    // accepted, 0 refused) and the error read right after, where 10 is the invalid-request error.
    struct Case {
        int32_t code;
        int32_t value;
        int32_t result;
        int32_t error;
    };
    // The rows show these ranges: code 13 takes 0..255, 34 takes 250..16000, 45 takes 0..127 and
    // 58 takes 0xC000..0xFFFF, while 27 refuses 0 and negatives. Code 44 accepts 0x0505 but
    // refuses 0x0405, whose high byte is below its low byte, and anything wider than 16 bits.
    const Case cases[] = {
        {0, 0, 1, 0},
        {1, 0, 1, 0},
        {2, 0, 1, 0},
        {3, 0, 1, 0},
        {4, 0, 1, 0},
        {59, 0, 1, 0},
        {5, 0, 1, 0},
        {6, 0, 1, 0},
        {7, 4, 1, 0},
        {7, -1, 0, 10},
        {7, INT32_MAX, 0, 10},
        {8, 0, 1, 0},
        {9, 0, 1, 0},
        {10, 0, 1, 0},
        {11, 0, 1, 0},
        {12, 0, 1, 0},
        {13, 0, 1, 0},
        {13, 255, 1, 0},
        {13, 256, 0, 10},
        {13, -1, 0, 10},
        {14, 3, 0, 10},  // no tracks yet: no track 3
        {15, 0, 1, 0},
        {16, 0, 1, 0},
        {17, 0, 1, 0},
        {18, 0, 1, 0},
        {19, 1, 1, 0},
        {19, 2, 0, 10},
        {19, -1, 0, 10},
        {20, 1, 1, 0},
        {21, 2, 0, 10},
        {22, 0, 1, 0},
        {23, 1, 1, 0},
        {23, 2, 0, 10},
        {24, 0, 1, 0},
        {25, 0, 1, 0},
        {26, 3, 1, 0},
        {26, 0, 1, 0},
        {26, 1000, 1, 0},
        {27, 8192, 1, 0},
        {27, 0, 0, 10},
        {27, -5, 0, 10},
        {28, 99, 1, 0},
        {29, 1024, 1, 0},
        {30, 0, 1, 0},
        {31, 0, 1, 0},
        {32, 0, 1, 0},
        {33, 0, 1, 0},
        {34, 250, 1, 0},
        {34, 16000, 1, 0},
        {34, 249, 0, 10},
        {34, 16001, 0, 10},
        {35, 0xFFFF, 1, 0},
        {41, 0, 1, 0},
        {44, 0x7F00, 1, 0},
        {44, 0x0505, 1, 0},
        {44, 0x0405, 0, 10},
        {44, 0x10000, 0, 10},
        {45, 0, 1, 0},
        {45, 127, 1, 0},
        {45, 128, 0, 10},
        {46, -1, 0, 10},
        {52, 0, 1, 0},
        {58, 0xC000, 1, 0},
        {58, 0xFFFF, 1, 0},
        {58, 0xBFFF, 0, 10},
        {58, 0x10000, 0, 10},
        {61, 1, 1, 0},
        {61, 2, 0, 10},
        // Codes that do not exist.
        {-1, 0, 0, 10},
        {36, 0, 0, 10},
        {40, 0, 0, 10},
        {43, 0, 0, 10},
        {47, 0, 0, 10},
        {51, 0, 0, 10},
        {54, 0, 0, 10},
        {57, 0, 0, 10},
        {60, 0, 0, 10},
        {62, 0, 0, 10},
        {INT32_MAX, 0, 0, 10},
    };
    // Rows alternate between accepted and refused calls, so checking the error after each one also
    // shows that a success clears the error left by the previous refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " value " << c.value);
        EXPECT_EQ(MidiLibSetOption(c.code, c.value), c.result);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), c.error);
    }
}

TEST_F(EngineSettingsTest, OptionEffects)
{
    Settings& s = engine.Set();
    ASSERT_EQ(MidiLibSetOption(kOptStartPosition, 4), 1);
    EXPECT_EQ(s.startTicks.load(), 480);  // 4 quarters at the default 120 ticks
    ASSERT_EQ(MidiLibSetOption(kOptSyncSoftware, 0), 1);
    EXPECT_EQ(s.syncMode.load(), 3);
    ASSERT_EQ(MidiLibSetOption(kOptFilterLow, 0xE4), 1);
    ASSERT_EQ(MidiLibSetOption(kOptControllerRange, 0x4007), 1);
    // The echo filter is built from the class byte and controller range set by the two calls
    // before it, not from its own argument, so those calls must come first.
    ASSERT_EQ(MidiLibSetOption(kOptEchoFilter, 0), 1);
    // Low byte 0xE4, lowest controller 7, highest 0x40.
    EXPECT_EQ(s.echoFilter.load(), 0x400700E4u);
    ASSERT_EQ(MidiLibSetOption(kOptTimerResolution, 1000), 1);
    EXPECT_EQ(s.timerResolutionMs.load(), 50);
    ASSERT_EQ(MidiLibSetOption(kOptChaseAdd, 6), 1);
    EXPECT_TRUE(s.Chased(6));
    ASSERT_EQ(MidiLibSetOption(kOptChaseRemove, 7), 1);
    EXPECT_FALSE(s.Chased(7));
    ASSERT_EQ(MidiLibSetOption(kOptClockPort, 1), 1);
    EXPECT_EQ(engine.RolePort(kClockPort), 1);
    ASSERT_EQ(MidiLibSetOption(kOptThruOn, 0), 1);
    EXPECT_TRUE(s.Flag(kFlagThru));
    ASSERT_EQ(MidiLibSetOption(kOptQueueOff, 0), 1);
    EXPECT_FALSE(s.Flag(kFlagQueueMode));
}

TEST_F(EngineSettingsTest, WhileRunningOnlyTheMarkedOptionsAreAccepted)
{
    SetRunning(true);
    const int32_t accepted[] = {13, 19, 20, 21, 22, 24, 25, 31, 34, 35, 61};
    const int32_t refused[] = {0, 2, 7, 8, 15, 23, 26, 27, 41, 44, 45, 52, 58, 59};
    for (int32_t code : accepted) {
        SCOPED_TRACE(code);
        // Code 34 gets 1000 because its range starts at 250; the others accept 0.
        EXPECT_EQ(MidiLibSetOption(code, code == 34 ? 1000 : 0), 1);
    }
    for (int32_t code : refused) {
        SCOPED_TRACE(code);
        // Code 45 accepts only 0..127, yet 0xC000 still gives kErrBusy, so the running check comes
        // before the range check.
        EXPECT_EQ(MidiLibSetOption(code, 0xC000), 0);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrBusy);
    }
    SetRunning(false);
}

TEST_F(EngineSettingsTest, PatchCachingCanBeDisabledInAnyState)
{
    ASSERT_EQ(MidiLibDisconnect(), 1);
    EXPECT_EQ(MidiLibSetOption(kOptNoPatchCaching, 0), 1);
    // Unlike kOptThruOn, this option still takes effect after the disconnect, which refuses the
    // other with kErrNotOpened.
    EXPECT_TRUE(engine.Set().patchCachingDisabled);
    EXPECT_EQ(MidiLibSetOption(kOptThruOn, 0), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrNotOpened);
}

TEST_F(EngineSettingsTest, RawCaptureBlocksOptionsAndFlagsButFlag24)
{
    // Raw capture refuses both option and flag setters with kErrRawMode, except kFlagRawNotify.
    // Ending it twice shows that the second end finds no capture to stop.
    ASSERT_EQ(MidiLibBeginRawCapture(0), 1);
    EXPECT_EQ(MidiLibSetOption(kOptThruOn, 0), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrRawMode);
    EXPECT_EQ(MidiLibSetFlag(kFlagThru, 1), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrRawMode);
    EXPECT_EQ(MidiLibSetFlag(kFlagRawNotify, 1), 1);
    ASSERT_EQ(MidiLibEndRawCapture(), 1);
    EXPECT_EQ(MidiLibEndRawCapture(), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrCannotStop);
}

TEST_F(EngineSettingsTest, FlagCodesAndStateChecks)
{
    // Every flag from 0 to kFlagCount - 1 is set and cleared while stopped, and Settings::Flag
    // reads each result back.
    for (int32_t code = 0; code < kFlagCount; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(MidiLibSetFlag(code, 1), 1);
        EXPECT_TRUE(engine.Set().Flag(code));
        EXPECT_EQ(MidiLibSetFlag(code, 0), 1);
        EXPECT_FALSE(engine.Set().Flag(code));
    }
    for (int32_t code : {-1, 25, 1000}) {
        EXPECT_EQ(MidiLibSetFlag(code, 1), 0);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    }
    SetRunning(true);
    EXPECT_EQ(MidiLibSetFlag(kFlagThru, 1), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrBusy);
    SetRunning(false);
}

TEST_F(EngineSettingsTest, Flag10ChasesAllOrNone)
{
    // With this flag off controller 7 is not chased; with it on, 6 and 100 both are.
    ASSERT_EQ(MidiLibSetFlag(kFlagChaseAllControllers, 0), 1);
    EXPECT_FALSE(engine.Set().Chased(7));
    ASSERT_EQ(MidiLibSetFlag(kFlagChaseAllControllers, 1), 1);
    EXPECT_TRUE(engine.Set().Chased(6));
    EXPECT_TRUE(engine.Set().Chased(100));
}

TEST_F(EngineSettingsTest, ConnectionResetsRunFlagsAndKeepsTheKeptOnes)
{
    // Kept: 0, 1, 6, 7, 10. Reset: e.g. 2 (on), 11 (off).
    ASSERT_EQ(MidiLibSetFlag(kFlagThru, 1), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagSendClock, 0), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagClockNotify, 0), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagCoalesceClock, 1), 1);
    ASSERT_EQ(MidiLibSetOption(kOptQueueOff, 0), 1);
    ASSERT_EQ(MidiLibSetOption(kOptTempoScale, 2000), 1);
    // Connecting again on an open connection still succeeds and resets the run settings. Thru and
    // the cleared send-clock flag survive, clock notify comes back on, coalescing and queue mode
    // return to their defaults, and tempo scale, tempo and timebase return to 1000, 500000 and
    // 120.
    ASSERT_EQ(MidiLibConnect(window->Id()), 1);
    Settings& s = engine.Set();
    EXPECT_TRUE(s.Flag(kFlagThru));
    EXPECT_FALSE(s.Flag(kFlagSendClock));
    EXPECT_TRUE(s.Flag(kFlagClockNotify));
    EXPECT_FALSE(s.Flag(kFlagCoalesceClock));
    EXPECT_TRUE(s.Flag(kFlagQueueMode));
    EXPECT_EQ(s.tempoScale.load(), 1000);
    EXPECT_EQ(s.usPerQuarter.load(), 500000u);
    EXPECT_EQ(s.timebase.load(), 120);
}

TEST_F(EngineSettingsTest, ValueCodes)
{
    EXPECT_EQ(MidiLibGetValue(kValLastEventTick), 0);
    EXPECT_EQ(MidiLibGetValue(kValClockMs), 0);  // the clock has not started
    EXPECT_EQ(MidiLibGetValue(kValClockTicks), 0);
    EXPECT_EQ(MidiLibGetValue(kValSmpteDeviation), 0);
    EXPECT_EQ(MidiLibGetValue(kValSongTicks), 0);
    EXPECT_EQ(MidiLibGetValue(kValEngineMs), static_cast<int32_t>(engine.NowUs() / 1000));
    // Each SMPTE code returns -1 with kErrWaitingSmpte, the error for waiting on SMPTE.
    for (int32_t code : {kValSmpteTime, kValLockSystemMs, kValLockSmpte}) {
        EXPECT_EQ(MidiLibGetValue(code), -1);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrWaitingSmpte);
    }
    // These codes also return -1 but with kErrInvalidRequest, which tells an unknown code apart
    // from a SMPTE value not yet available.
    for (int32_t code : {0, 11, -1}) {
        EXPECT_EQ(MidiLibGetValue(code), -1);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    }
}

TEST_F(EngineSettingsTest, FilterMaskClassesAndControllerRange)
{
    struct Case {
        uint32_t mask;
        uint8_t status, d1, d2;
        bool passes;
    };
    // The mask packs the highest controller in the top byte, the lowest in the next and the class
    // bits in the low byte. The rows show 0x02 blocking note-ons with a velocity and 0x01 blocking
    // note-offs, including velocity-0 note-ons. 0x80 blocks system messages such as clock 0xF8.
    // With 0x40070000 and no class bits, controllers 7 through 0x40 pass while 6 and 0x41 do not.
    const Case cases[] = {
        {kNoFilter, 0x90, 60, 100, true},   {0x7F000002, 0x90, 60, 100, false},  // note on filtered
        {0x7F000002, 0x90, 60, 0, true},                                         // velocity 0 is a note off
        {0x7F000001, 0x90, 60, 0, false},   {0x7F0000E4, 0xA0, 60, 1, false},    // the program's echo filter
        {0x7F0000E4, 0xB0, 7, 1, true},     {0x7F0000E4, 0xE0, 0, 64, false},
        {0x40070000, 0xB0, 6, 1, false},  // below the lowest controller kept
        {0x40070000, 0xB0, 7, 1, true},     {0x40070000, 0xB0, 0x40, 1, true},
        {0x40070000, 0xB0, 0x41, 1, false}, {0x7F000080, 0xF8, 0, 0, false},  // system class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.mask << " " << int(c.status));
        EXPECT_EQ(PassesFilter(c.mask, c.status, c.d1, c.d2), c.passes);
    }
}

TEST_F(EngineSettingsTest, RunExportRangesAndStates)
{
    EXPECT_EQ(MidiLibSetTempo(0), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    EXPECT_EQ(MidiLibSetTempo(400000), 1);
    EXPECT_EQ(MidiLibGetTempo(), 400000u);
    // Metronome mode 3 and a negative count-in are refused; 480 ticks in mode 2 is accepted.
    EXPECT_EQ(MidiLibSetMetronome(0, 3), 0);
    EXPECT_EQ(MidiLibSetMetronome(-1, 0), 0);
    EXPECT_EQ(MidiLibSetMetronome(480, 2), 1);
    // Each row puts one field out of range and keeps the others as in the accepted call: a first
    // argument of 2 or -1, channel 16, note 128, or velocity 0 or 128.
    const int32_t badNotes[][4] = {{2, 0, 60, 100}, {0, 16, 60, 100}, {0, 0, 128, 100},
                                   {0, 0, 60, 0},   {0, 0, 60, 128},  {-1, 0, 60, 100}};
    for (const auto& n : badNotes) {
        EXPECT_EQ(MidiLibSetMetronomeNote(n[0], n[1], n[2], n[3]), 0);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    }
    EXPECT_EQ(MidiLibSetMetronomeNote(1, 9, 37, 127), 1);
    // Not running: these need a run.
    EXPECT_EQ(MidiLibSetPositionTimer(100), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrCannotStop);
    EXPECT_EQ(MidiLibGetTrackEventIndex(0), -1);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrCannotStop);
    // Once running, the position timer is range-checked (9 and 3600001 are invalid) and the
    // timebase is refused as busy. After stopping, timebase 96 is accepted and 0 is refused.
    SetRunning(true);
    EXPECT_EQ(MidiLibSetPositionTimer(9), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    EXPECT_EQ(MidiLibSetPositionTimer(3600001), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrInvalidRequest);
    EXPECT_EQ(MidiLibSetTimebase(96), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrBusy);
    SetRunning(false);
    EXPECT_EQ(MidiLibSetTimebase(96), 1);
    EXPECT_EQ(MidiLibSetTimebase(0), 0);
}

// A timebase or tempo outside the playable ranges would give a wrong clock
// rate (ticks per clock, timer period) without a word: error 10 instead.
TEST_F(EngineSettingsTest, TimebaseAndTempoOutsideTheirRangesGiveError10)
{
    struct Case {
        int32_t value;
        bool accepted;
    };
    // Timebases: the multiples of 24 from 48 to 960.
    const Case timebases[] = {{48, true},   {72, true},   {96, true},    {120, true},    {960, true},
                              {0, false},   {-96, false}, {24, false},   {47, false},    {50, false},
                              {100, false}, {984, false}, {1000, false}, {0x7FFF, false}};
    for (const Case& c : timebases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MidiLibSetTimebase(c.value), c.accepted ? 1 : 0);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), c.accepted ? kErrNone : kErrInvalidRequest);
    }
    // Tempos: 171249..7500000 microseconds per quarter, about 350 down to 8
    // beats per minute.
    const Case tempos[] = {{171249, true}, {500000, true},  {7500000, true},  {0, false},
                           {1, false},     {171248, false}, {7500001, false}, {60000000, false}};
    for (const Case& c : tempos) {
        SCOPED_TRACE(c.value);
        // Resetting to 400000 before each row means a refused value must leave exactly 400000, not
        // the tempo of the row before.
        ASSERT_EQ(MidiLibSetTempo(400000), 1);
        EXPECT_EQ(MidiLibSetTempo(static_cast<uint32_t>(c.value)), c.accepted ? 1 : 0);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), c.accepted ? kErrNone : kErrInvalidRequest);
        EXPECT_EQ(MidiLibGetTempo(), c.accepted ? static_cast<uint32_t>(c.value) : 400000u) << "kept";
    }
}

// Waiting for a received MIDI Start needs an input to receive it on: with no
// synchronisation input the run is refused with 21, never started as if the
// flag were off. Without the flag the run starts at once.
TEST_F(EngineSettingsTest, WaitForMidiStartWithoutASyncInputGives21)
{
    // The simulated clock lets Advance move engine time, so the run ends without waiting on a real
    // timer.
    SimClock clock;
    engine.UseClock(&clock);
    // The track holds only a zero delta and the end-of-track event, so a started run has nothing
    // to play.
    const uint8_t track[] = {0x00, 0xFF, 0x2F, 0x00};
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait);
        ASSERT_EQ(MidiLibSetFlag(kFlagRealTime, wait), 1);
        ASSERT_EQ(MidiLibAllocTracks(1), 1);
        ASSERT_NE(MidiLibAddTrack(track, sizeof track, 1), 0u);
        EXPECT_EQ(MidiLibGo(), wait ? 0 : 1);
        EXPECT_EQ(MidiLibGetError(nullptr, 0), wait ? kErrNeedsInput : kErrNone);
        clock.Advance(100000);  // nothing to play: the run ends at once
        ASSERT_FALSE(engine.Run().Running());
        // Releasing the tracks each round lets the next round allocate and add them again.
        ASSERT_EQ(MidiLibReleaseTracks(), 1);
    }
}

TEST_F(EngineSettingsTest, StopWhileStoppedReportsWParam5)
{
    // With nothing handed in there is nothing to stop.
    EXPECT_EQ(MidiLibStop(), 0);
    EXPECT_EQ(MidiLibGetError(nullptr, 0), kErrCannotStop);
    const uint8_t track[] = {0x00, 0xFF, 0x2F, 0x00};
    ASSERT_EQ(MidiLibAllocTracks(1), 1);
    ASSERT_NE(MidiLibAddTrack(track, sizeof track, 1), 0u);
    // Clears the messages from adding the track so only the stop report is counted. A Stop on
    // tracks that never played still succeeds and posts ML_STOPPED with wParam 5.
    TakeAll();
    EXPECT_EQ(MidiLibStop(), 1);
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].message, ML_STOPPED);
    EXPECT_EQ(all[0].wParam, 5);
}

TEST_F(EngineSettingsTest, InputRemapAndInterceptList)
{
    uint8_t table[16];
    // A second argument of 1 reads the remap into the table and 0 writes it; before any write it
    // reads back as the identity 0..15.
    ASSERT_EQ(MidiLibInputRemap(65535, 1, table, 16), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(table[i], i);
    table[0] = 9;
    ASSERT_EQ(MidiLibInputRemap(65535, 0, table, 16), 1);
    EXPECT_EQ(engine.Set().inputRemap[0], 9);
    table[1] = 16;
    // Channel 16 is out of range, so the whole write is refused and entry 0 keeps 9, as the short
    // read below shows.
    EXPECT_EQ(MidiLibInputRemap(65535, 0, table, 16), 0);
    EXPECT_EQ(MidiLibInputRemap(65534, 1, table, 16), 0);
    EXPECT_EQ(MidiLibInputRemap(65535, 1, nullptr, 16), 0);
    // A shorter table reads or writes its own length; none at all is the
    // identity.
    uint8_t two[2] = {};
    ASSERT_EQ(MidiLibInputRemap(65535, 1, two, 2), 1);
    EXPECT_EQ(two[0], 9);
    ASSERT_EQ(MidiLibInputRemap(65535, 0, nullptr, 0), 1);
    EXPECT_EQ(engine.Set().inputRemap[0], 0);
    uint16_t list[300] = {};
    // The intercept list takes up to 255 entries. 256 and a negative count are refused, and a null
    // list is accepted only with a count of 0.
    EXPECT_EQ(MidiLibSetInterceptList(list, 255), 1);
    EXPECT_EQ(MidiLibSetInterceptList(list, 256), 0);
    EXPECT_EQ(MidiLibSetInterceptList(nullptr, 3), 0);
    EXPECT_EQ(MidiLibSetInterceptList(nullptr, 0), 1);
    EXPECT_EQ(MidiLibSetInterceptList(list, -1), 0);
}

}  // namespace
}  // namespace kv::engine::testing
