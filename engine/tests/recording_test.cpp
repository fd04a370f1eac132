#include <algorithm>

#include "engine/recorder.h"
#include "engine/tests/playbackfixture.h"
#include "engine/tests/takereader.h"

namespace kv::engine::testing {
namespace {

// Port 0 is the capture (and so the thru and immediate port), port 1 the
// loopback, whose input records: what a test sends to port 1 arrives as
// input at the simulated time of sending.
class RecordingTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine.UseClock(&clock);
        MidiLibCaptureClear();
        Connect(("D0," + capture + "," + loopOut + ";" + loopIn).c_str());
    }
    void Connect(const char* config)
    {
        ConfigureAndConnect(config);
        ASSERT_EQ(MidiLibSetOption(kOptSendClockOff, 0), 1);
        ASSERT_EQ(MidiLibSetOption(kOptSendRealTimeOff, 0), 1);
        ASSERT_EQ(MidiLibSetTimebase(96), 1);
    }
    // Opens the devices again with another configuration.
    void Reopen(const std::string& config)
    {
        ASSERT_EQ(MidiLibDisconnect(), 1);
        ASSERT_EQ(MidiLibReconfigure(config.c_str()), 1) << "error " << PeekError();
        Connect(config.c_str());
    }
    void In(std::vector<uint8_t> bytes) { engine.SendToPort(1, bytes.data(), bytes.size()); }
    uint32_t StartTake(uint32_t size = 4096)
    {
        uint32_t block = MidiLibAllocBlock(size);
        EXPECT_EQ(MidiLibStartRecordStream(block, kInputStream), 1) << "error " << PeekError();
        return block;
    }
    // Stops the run and reads the take (one buffer).
    std::vector<TakeEvent> EndTake(uint32_t block)
    {
        EXPECT_EQ(MidiLibStop(), 1);
        clock.Advance(1000);
        int32_t bytes = -1;
        for (const MidiLibMessage& m : TakeAll())
            if (m.message == ML_RECORD_ENDED && m.wParam == kInputStream)
                bytes = m.lParam;
        EXPECT_GE(bytes, 0);
        auto events = ReadTake(BlockBytes(block, static_cast<uint32_t>(std::max(bytes, 0))));
        if (!events.empty() && events.back().bytes[0] == 0xFF)
            events.pop_back();
        return events;
    }
    std::vector<uint32_t> CapturedMessages()
    {
        std::vector<uint32_t> out;
        for (const Sent& s : Captured())
            out.push_back(s.message);
        return out;
    }
};

TEST_F(RecordingTest, InterceptedKeysAreConsumedAndEchoedOnlyWithFlag20)
{
    struct Case {
        uint16_t entry;
        std::vector<uint8_t> message;
        bool intercepted;
    };
    const Case cases[] = {
        {0x80 | 60 << 8, {0x90, 60, 0}, true},  // velocity 0 counts as the note off
        {0x80 | 60 << 8, {0x80, 60, 64}, true},
        {0x80 | 60 << 8, {0x90, 60, 100}, false},  // a sounding note on is not a note off
        {0x90 | 60 << 8, {0x90, 60, 100}, true},
        {0x90 | 60 << 8, {0x90, 60, 0}, false},
        {0x90 | 60 << 8, {0x91, 60, 100}, false},  // another channel
        {0xB0 | 64 << 8, {0xB0, 64, 127}, true},
    };
    ASSERT_EQ(MidiLibSetFlag(kFlagThru, 1), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagEchoInput, 1), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagEchoIntercepted, 1), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_EQ(MidiLibSetInterceptList(&c.entry, 1), 1);
        MidiLibCaptureClear();
        In(c.message);
        auto all = TakeAll();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].message, ML_SHORT_ECHO);
        EXPECT_EQ(all[0].wParam, c.intercepted ? -2 : 0);
        EXPECT_EQ(all[0].lParam, c.message[0] << 16 | c.message[1] << 8 | c.message[2]);
        EXPECT_EQ(MidiLibCaptureCount(), c.intercepted ? 0u : 1u);  // never thru'd
    }
    // Without flag 20 an intercepted message leaves no trace at all.
    ASSERT_EQ(MidiLibSetFlag(kFlagEchoIntercepted, 0), 1);
    In({0xB0, 64, 127});
    EXPECT_TRUE(TakeAll().empty());
}

TEST_F(RecordingTest, RemapSendsChannel1ToChannel10InThruEchoAndTake)
{
    uint8_t table[16];
    for (int i = 0; i < 16; ++i)
        table[i] = static_cast<uint8_t>(i);
    table[0] = 9;
    ASSERT_EQ(MidiLibInputRemap(65535, 0, table, 16), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagThru, 1), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagEchoInput, 1), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify, 0), 1);
    uint32_t block = StartTake();
    Go();
    MidiLibCaptureClear();
    RunTo(10);
    In({0xB0, 7, 100});
    In({0xB1, 7, 90});  // channel 2 stays
    EXPECT_EQ(CapturedMessages(), (std::vector<uint32_t>{Msg(0xB9, 7, 100), Msg(0xB1, 7, 90)}));
    auto echoes = Of(ML_SHORT_ECHO);
    ASSERT_EQ(echoes.size(), 2u);
    EXPECT_EQ(echoes[0].lParam, 0xB90764);
    auto take = EndTake(block);
    ASSERT_EQ(take.size(), 2u);
    EXPECT_EQ(take[0].bytes, (std::vector<uint8_t>{0xB9, 7, 100}));
    EXPECT_EQ(take[1].bytes, (std::vector<uint8_t>{0xB1, 7, 90}));
}

TEST_F(RecordingTest, RecordFilterBitsKeepNoteOffsUnlessBit0IsSet)
{
    struct Case {
        int32_t filter;
        size_t recorded;  // of: note on, note on velocity 0, note off, controller
    };
    const Case cases[] = {{0x00, 4}, {0x02, 3}, {0x03, 1}, {0x08, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ASSERT_EQ(MidiLibSetOption(kOptFilterLow, c.filter), 1);
        ASSERT_EQ(MidiLibSetOption(kOptRecordFilter, 0), 1);
        uint32_t block = StartTake();
        Go();
        In({0x90, 60, 100});
        In({0x90, 60, 0});
        In({0x80, 61, 0});
        In({0xB0, 1, 2});
        auto events = Of(ML_EVENT_RECORDED);
        EXPECT_EQ(events.size(), 4u);  // reported whether recorded or not
        auto take = EndTake(block);
        EXPECT_EQ(take.size(), c.recorded);
        if (c.filter == 0x02) {
            EXPECT_EQ(take[0].bytes, (std::vector<uint8_t>{0x90, 60, 0}));
        }
        ASSERT_EQ(MidiLibReleaseTracks(), 1);
        MidiLibFreeBlock(block);
    }
}

TEST_F(RecordingTest, ATakePlaysBackWhereItWasPlayedAcrossTempoChanges)
{
    // 120 bpm for a quarter (500 ms), then 240 bpm: a quarter every 250 ms.
    Add({TrackBuilder().Tempo(0, 500000).Tempo(96, 250000).End(960)});
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify, 0), 1);
    uint32_t block = StartTake();
    Go();
    struct Case {
        int64_t ms;
        int64_t tick;
    };
    const Case cases[] = {
        {0, 0}, {250, 48}, {500, 96}, {625, 144}, {750, 192}, {1000, 288},
    };
    for (const Case& c : cases) {
        RunTo(c.ms);
        In({0x90, 60, 100});
    }
    auto take = EndTake(block);
    ASSERT_EQ(take.size(), std::size(cases));
    for (size_t i = 0; i < take.size(); ++i)
        EXPECT_EQ(take[i].tick, cases[i].tick) << cases[i].ms << " ms";
}

// A clock offset moves the run against the clock (a partner's drift is
// corrected this way); what is played in moves with it, so a note played
// with the one heard is recorded at its tick. 50 ms ahead, the quarter at
// 192 sounds at 950 ms on the clock.
TEST_F(RecordingTest, TheClockOffsetShiftsRecordedTimesWithThePlayback)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify, 0), 1);
    Add({TrackBuilder().Raw(192, {0x90, 70, 100}).Raw(1, {0x80, 70, 0}).End(960)});
    uint32_t block = StartTake();
    Go();
    RunTo(500);
    In({0x90, 60, 100});
    ASSERT_EQ(MidiLibTrackCommand(kTrackCmdClockOffset, 0, 50), 1);
    RunTo(950);
    In({0x90, 61, 100});
    auto played = Captured();
    auto heard = std::find_if(played.begin(), played.end(),
                              [](const Sent& s) { return s.message == (0x90 | 70 << 8 | 100 << 16); });
    ASSERT_NE(heard, played.end());
    EXPECT_EQ(heard->us / 1000, 950);
    auto take = EndTake(block);
    ASSERT_EQ(take.size(), 2u);
    EXPECT_EQ(take[0].tick, 96);
    EXPECT_EQ(take[1].tick, 192);
}

TEST_F(RecordingTest, EventsBeforeTheClockStartsAreAtTheStart)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify, 0), 1);
    ASSERT_EQ(MidiLibTrackCommand(kTrackCmdStartPosition, 0, 192), 1);
    uint32_t block = StartTake();
    In({0x90, 60, 100});  // before Go
    Go();
    RunTo(500);
    In({0x90, 61, 100});
    auto take = EndTake(block);
    ASSERT_EQ(take.size(), 2u);
    EXPECT_EQ(take[0].tick, 192);
    EXPECT_EQ(take[1].tick, 192 + 96);
}

TEST_F(RecordingTest, SystemMessagesFromARecordOnlyInputAreIgnored)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagThru, 1), 1);
    uint32_t block = StartTake();
    Go();
    MidiLibCaptureClear();
    In({0xFA, 0xF8, 0xF2, 1, 2, 0xFC});
    EXPECT_TRUE(Of(ML_SYSTEM_MESSAGE).empty());
    EXPECT_TRUE(Captured().empty());
    EXPECT_TRUE(EndTake(block).empty());
}

TEST_F(RecordingTest, ASynchronisationInputReportsSystemMessagesByTheMask)
{
    // The loopback is the synchronisation input and records too.
    Reopen("D" + loopIn + "," + capture + "," + loopOut + ";" + loopIn);
    ASSERT_EQ(MidiLibSetFlag(kFlagThru, 1), 1);
    MidiLibCaptureClear();
    In({0xFA, 0xF8, 0xF2, 1, 2});
    auto reported = Of(ML_SYSTEM_MESSAGE);
    // 0xE3FF: only Start, Continue and Stop are reported.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].lParam, 0xFA);
    // Start and Song Position go through thru; clock does not.
    EXPECT_EQ(CapturedMessages(), (std::vector<uint32_t>{Msg(0xFA), Msg(0xF2, 1, 2)}));
    ASSERT_EQ(MidiLibSetOption(kOptSystemReportMask, 0), 1);
    In({0xF8});
    EXPECT_EQ(Of(ML_SYSTEM_MESSAGE).size(), 1u);
}

TEST_F(RecordingTest, NotesHeldThroughThruEndWhenTheRemapChanges)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagThru, 1), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify, 0), 1);
    uint32_t block = StartTake();
    Go();
    In({0x90, 60, 100});
    In({0x90, 62, 100});
    In({0x80, 62, 0});
    In({0xB0, 64, 127});  // sustain down
    MidiLibCaptureClear();
    uint8_t table[16] = {3};
    ASSERT_EQ(MidiLibInputRemap(65535, 0, table, 1), 1);
    auto offs = CapturedMessages();
    std::sort(offs.begin(), offs.end());
    EXPECT_EQ(offs, (std::vector<uint32_t>{Msg(0x90, 60, 0), Msg(0xB0, 64, 0)}));
    // The same table again changes nothing and sends nothing.
    MidiLibCaptureClear();
    ASSERT_EQ(MidiLibInputRemap(65535, 0, table, 1), 1);
    EXPECT_TRUE(Captured().empty());
    EndTake(block);
}

// The program reads the take's last block when the run has stopped, with
// the byte count the end of the stream reported: that report must come
// before the stop's, whichever thread ends the run.
TEST_F(RecordingTest, TheTakesEndIsReportedBeforeTheStop)
{
    uint32_t block = StartTake();
    Go();
    In({0x90, 60, 100});
    RunTo(100);
    TakeAll();
    ASSERT_EQ(MidiLibStop(), 1);
    clock.Advance(1000);
    std::vector<uint32_t> order;
    for (const MidiLibMessage& m : TakeAll())
        if (m.message == ML_RECORD_ENDED || m.message == ML_STOPPED)
            order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<uint32_t>{ML_RECORD_ENDED, ML_STOPPED}));
    MidiLibFreeBlock(block);
}

TEST_F(RecordingTest, WhatTheProgramSendsIsRecordedInStream65534)
{
    uint32_t block = MidiLibAllocBlock(256);
    ASSERT_EQ(MidiLibStartRecordStream(block, kSentStream), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify2, 1), 1);
    Go();
    RunTo(500);
    ASSERT_EQ(MidiLibSendShort(0xC2, 7, 0), 1);
    ASSERT_EQ(MidiLibSendShortToPort(0, 0x90, 1, 1), 1);  // not recorded
    auto recorded = Of(ML_EVENT_RECORDED);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].wParam, 1);
    EXPECT_EQ(static_cast<uint32_t>(recorded[0].lParam), 0xFEC20700u);
    ASSERT_EQ(MidiLibStop(), 1);
    int32_t bytes = -1;
    for (const MidiLibMessage& m : TakeAll())
        if (m.message == ML_RECORD_ENDED)
            bytes = m.lParam;
    auto take = ReadTake(BlockBytes(block, static_cast<uint32_t>(bytes)));
    ASSERT_EQ(take.size(), 2u);
    EXPECT_EQ(take[0], (TakeEvent{96, {0xC2, 7}}));
}

TEST_F(RecordingTest, HostileInputIsDroppedWithError32AndTheTakeKept)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify, 0), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordSysEx, 1), 1);
    ASSERT_EQ(MidiLibSetOption(kOptInSysExSize, 8), 1);
    // The buffer size counts from the next opening of the devices.
    Reopen("D0," + capture + "," + loopOut + ";" + loopIn);
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify, 0), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordSysEx, 1), 1);
    uint32_t block = StartTake();
    Go();
    In({0x90, 60, 100});
    const std::vector<std::vector<uint8_t>> hostile = {
        {0xF4},         // undefined; it also ends the running status, so
        {60, 100},      // these are data without status
        {0xF0, 1, 2},   // a dump never ended ...
        {0x80, 60, 0},  // ... cut off by this note off, which counts
        {0xF5},        {0xFD}, {0xF7},
    };
    for (const auto& bytes : hostile) {
        TakeError();
        In(bytes);
        if (bytes[0] != 0xF0) {
            EXPECT_EQ(TakeError(), kErrInvalidInput) << int(bytes[0]);
        }
    }
    // A dump larger than the input buffer, real-time bytes inside: kept whole
    // in pieces, the clock byte taken out.
    In({0xF0, 0x43, 1, 2, 3, 0xF8, 4, 5, 6, 7, 8, 9, 0xF7});
    In({0x90, 61, 100});
    auto take = EndTake(block);
    ASSERT_EQ(take.size(), 5u);
    EXPECT_EQ(take[0].bytes, (std::vector<uint8_t>{0x90, 60, 100}));
    EXPECT_EQ(take[1].bytes, (std::vector<uint8_t>{0x80, 60, 0}));
    EXPECT_EQ(take[2].bytes, (std::vector<uint8_t>{0xF0, 0x43, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(take[3].bytes, (std::vector<uint8_t>{0xF7, 7, 8, 9, 0xF7}));
    EXPECT_EQ(take[4].bytes, (std::vector<uint8_t>{0x90, 61, 100}));
}

TEST_F(RecordingTest, TwentyThousandMessagesASecondArriveWholeAndInOrder)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordedNotify, 0), 1);
    uint32_t current = StartTake(8192);
    uint32_t next = MidiLibAllocBlock(8192);
    ASSERT_EQ(MidiLibQueueBuffer(next, kInputStream, 0), 1);
    std::vector<uint8_t> take;
    int buffers = 0;
    int32_t ended = -1;
    // The program's side: every full buffer is kept and a new one queued.
    auto collect = [&] {
        for (const MidiLibMessage& m : TakeAll()) {
            ASSERT_NE(m.message, ML_RECORD_FULL);
            if (m.message == ML_RECORD_ENDED)
                ended = m.lParam;
            if (m.message != ML_RECORD_BUFFER)
                continue;
            ASSERT_EQ(static_cast<uint32_t>(m.wParam), current);
            auto bytes = BlockBytes(current, static_cast<uint32_t>(m.lParam));
            take.insert(take.end(), bytes.begin(), bytes.end());
            ++buffers;
            MidiLibFreeBlock(current);
            current = next;
            next = MidiLibAllocBlock(8192);
            ASSERT_EQ(MidiLibQueueBuffer(next, kInputStream, 0), 1);
        }
    };
    Go();
    const int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        clock.Advance(50);
        In({static_cast<uint8_t>(0x90 | (i & 1)), static_cast<uint8_t>(i % 128), 100});
        if (i % 100 == 99)
            collect();
    }
    ASSERT_EQ(MidiLibStop(), 1);
    collect();
    ASSERT_GE(ended, 0);
    auto bytes = BlockBytes(current, static_cast<uint32_t>(ended));
    take.insert(take.end(), bytes.begin(), bytes.end());
    auto events = ReadTake(take);
    ASSERT_EQ(events.size(), static_cast<size_t>(kCount) + 1);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(events[i].bytes[1], i % 128) << i;
        // 50 us apart at 120 bpm and 96 ticks per quarter: 1 ms = 0.192 ticks.
        ASSERT_EQ(events[i].tick, ((i + 1) * 50 * 96 + 250000) / 500000) << i;
    }
    EXPECT_GT(buffers, 5);
}

TEST_F(RecordingTest, RawCaptureTakesBytesUntilTheBlockEnds)
{
    ASSERT_EQ(MidiLibSetFlag(kFlagRawNotify, 1), 1);
    uint32_t block = MidiLibAllocBlock(16);
    ASSERT_EQ(MidiLibBeginRawCapture(block), 1);
    In({0x90, 60, 100, 0xC0, 5, 0xFE});
    In({0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7});
    EXPECT_EQ(MidiLibGetRecordedCount(kInputStream), 16);
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 1u);  // coalesced
    EXPECT_EQ(all[0].message, ML_RAW_DATA);
    EXPECT_EQ(BlockBytes(block, 16),
              (std::vector<uint8_t>{0x90, 60, 100, 0xC0, 5, 0xFE, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(MidiLibStartRecordStream(block, kInputStream), 0);
    EXPECT_EQ(TakeError(), kErrRawMode);
    ASSERT_EQ(MidiLibEndRawCapture(), 1);
    EXPECT_EQ(MidiLibGetRecordedCount(kInputStream), 16);  // still readable
    EXPECT_EQ(MidiLibEndRawCapture(), 0);
    EXPECT_EQ(TakeError(), kErrCannotStop);
}

TEST_F(RecordingTest, RecordExportsRefuseWhatTheyCannotDo)
{
    uint32_t block = MidiLibAllocBlock(64);
    EXPECT_EQ(MidiLibStartRecordStream(block, 65533), 0);
    EXPECT_EQ(TakeError(), kErrInvalidRequest);
    EXPECT_EQ(MidiLibStartRecordStream(12345, kInputStream), 0);
    EXPECT_EQ(TakeError(), kErrMemory);
    EXPECT_EQ(MidiLibQueueBuffer(block, kInputStream, 0), 0);  // no stream yet
    EXPECT_EQ(TakeError(), kErrInvalidRequest);
    ASSERT_EQ(MidiLibStartRecordStream(block, kInputStream), 1);
    EXPECT_EQ(MidiLibStartRecordStream(block, kInputStream), 0);
    EXPECT_EQ(TakeError(), kErrAlreadyRecording);
    uint32_t next = MidiLibAllocBlock(64);
    ASSERT_EQ(MidiLibQueueBuffer(next, kInputStream, 0), 1);
    EXPECT_EQ(MidiLibQueueBuffer(next, kInputStream, 0), 0);
    EXPECT_EQ(TakeError(), kErrAlreadyRecording);
    EXPECT_EQ(MidiLibGetRecordedCount(7), 0);
    EXPECT_EQ(TakeError(), kErrInvalidRequest);
    Go();
    EXPECT_EQ(MidiLibStartRecordStream(MidiLibAllocBlock(64), kSentStream), 0);
    EXPECT_EQ(TakeError(), kErrBusy);
    EXPECT_EQ(MidiLibBeginRawCapture(0), 0);
    EXPECT_EQ(TakeError(), kErrRawMode);
    // With no tracks a take runs until the program stops it.
    RunTo(10000);
    EXPECT_TRUE(Of(ML_STOPPED).empty());
    ASSERT_EQ(MidiLibStop(), 1);
    clock.Advance(1000);
    ASSERT_EQ(MidiLibReleaseTracks(), 1);
    EXPECT_EQ(MidiLibFreeBlock(block), 0u);  // unlocked again: freed
}

TEST_F(RecordingTest, Stream65535NeedsAnInput)
{
    Reopen("D0," + capture);
    uint32_t block = MidiLibAllocBlock(64);
    EXPECT_EQ(MidiLibStartRecordStream(block, kInputStream), 0);
    EXPECT_EQ(TakeError(), kErrNotConfigured);
    EXPECT_EQ(MidiLibBeginRawCapture(MidiLibAllocBlock(64)), 0);
    EXPECT_EQ(TakeError(), kErrNeedsInput);
    EXPECT_EQ(MidiLibStartRecordStream(block, kSentStream), 1);
}

}  // namespace
}  // namespace kv::engine::testing
