// System exclusive output: dumps played from the pools, chased dumps,
// one-off sends and the patch-cache tables, on simulated time.
#include <algorithm>
#include <cstring>

#include "engine/recorder.h"
#include "engine/tests/playbackfixture.h"
#include "engine/tests/takereader.h"

namespace kv::engine::testing {
namespace {

// (first byte, length) of every captured message, in order.
struct Out {
    // The captured message's first byte: F0 for a dump sent whole, the status byte of a channel
    // message, and 0x00 for an F7 dump, whose first payload byte from Dump is 0.
    uint8_t first;
    // Total captured bytes, F0 included: a 4095-byte dump payload arrives as 4096.
    uint32_t length;
    bool operator==(const Out&) const = default;
};

// Records are read by index up to the capture count; a record whose read does not return 1 is
// skipped, so the result can be shorter than the count.
std::vector<Out> CapturedShapes()
{
    std::vector<Out> out;
    for (uint32_t i = 0; i < MidiLibCaptureCount(); ++i) {
        MidiLibCaptureRecord r;
        if (MidiLibCaptureRead(i, &r) == 1)
            out.push_back({r.bytes[0], r.length});
    }
    return out;
}

// A dump event: status, then a payload of length bytes ending in F7.
void Dump(std::vector<uint8_t>& track, uint8_t status, uint32_t length)
{
    // Delta 0 puts every dump on the tick of the event before it, so repeated calls stack dumps on
    // one tick.
    track.push_back(0);  // delta
    track.push_back(status);
    // The length is written as a variable-length quantity, high 7-bit groups first with leading
    // zero groups left out: 4095 becomes 9F 7F, and 3 becomes 03.
    for (int shift = 14; shift > 0; shift -= 7)
        if (length >> shift)
            track.push_back(uint8_t(0x80 | ((length >> shift) & 0x7F)));
    track.push_back(uint8_t(length & 0x7F));
    // length - 1 counting bytes, masked to 7 bits so none looks like a status, plus the closing F7
    // make length payload bytes.
    for (uint32_t i = 0; i + 1 < length; ++i)
        track.push_back(uint8_t(i & 0x7F));
    track.push_back(0xF7);
}

// The note appended after the dumps shows whether playback went on past them; delta sets how far
// after the dumps it sits.
std::vector<uint8_t> Then(std::vector<uint8_t> track, uint32_t delta = 0)
{
    std::vector<uint8_t> tail = TrackBuilder().Raw(delta, {0x90, 60, 100}).Raw(10, {0x80, 60, 0}).End();
    track.insert(track.end(), tail.begin(), tail.end());
    return track;
}

class SysExPlayTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        // Dumps at the start position are played, not chased.
        ASSERT_EQ(MidiLibSetFlag(kFlagChaseSysEx, 0), 1);
    }
};

// 4095 plus F0 fills the 4096-byte buffer exactly; 4096 would need 4097 bytes, so the dump is
// dropped but the note still plays.
TEST_F(SysExPlayTest, DumpsUpToTheBufferSizePlayAndLongerOnesAreDroppedWithError22)
{
    // The default buffer holds 4096 bytes: F0 and 4095 more.
    struct Case {
        uint8_t status;
        uint32_t length;
        std::vector<Out> sent;
        int32_t error;
    };
    const Case cases[] = {
        {0xF0, 4095, {{0xF0, 4096}, {0x90, 3}, {0x80, 3}}, 0},
        {0xF0, 4096, {{0x90, 3}, {0x80, 3}}, kErrSysExTooLong},
        {0xF7, 3, {{0x00, 3}, {0x90, 3}, {0x80, 3}}, 0},  // as stored, without an F0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> track;
        Dump(track, c.status, c.length);
        Add({Then(track)});
        // Clears any pending error, so the error read after the run belongs to this case.
        TakeError();
        Go();
        RunTo(500);
        EXPECT_EQ(CapturedShapes(), c.sent);
        EXPECT_EQ(TakeError(), c.error);
        // Stopping, running on and draining notifications leaves the next case with an empty
        // queue.
        ASSERT_EQ(MidiLibStop(), 1);
        RunTo(600);
        TakeAll();
        ASSERT_EQ(MidiLibReleaseTracks(), 1);
    }
}

TEST_F(SysExPlayTest, SixDumpsAtOneTickWaitForABufferAndHoldPlaybackBack)
{
    std::vector<uint8_t> track;
    // Two-byte payloads, captured as F0 plus 2 = 3 bytes each.
    for (int i = 0; i < 6; ++i)
        Dump(track, 0xF0, 2);
    Add({Then(track)});
    Go();
    // The window thread takes no notifications: the five buffers stay with
    // the device, the sixth dump waits, and the note behind it with it.
    RunTo(200);
    EXPECT_EQ(CapturedShapes(), std::vector<Out>(5, Out{0xF0, 3}));
    // Taking the notifications hands buffers back, so the sixth dump and then the note can go out.
    TakeAll();
    RunTo(400);
    std::vector<Out> all(6, Out{0xF0, 3});
    all.push_back({0x90, 3});
    all.push_back({0x80, 3});
    EXPECT_EQ(CapturedShapes(), all);
    const std::vector<Sent> sent = Captured();
    // sent[6] is the note on, which waited behind the sixth dump.
    EXPECT_GE(sent[6].us, 200000);  // late, once a buffer came back
}

TEST_F(SysExPlayTest, AChasedDumpIsNotRecordedAsSentAndLeavesItsPortForSysEx)
{
    uint32_t block = MidiLibAllocBlock(256);
    ASSERT_EQ(MidiLibStartRecordStream(block, kSentStream), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagRecordSysEx, 1), 1);
    ASSERT_EQ(MidiLibSetFlag(kFlagChaseSysEx, 1), 1);
    // Start at tick 48: the dump at tick 0 lies before it and is chased, while the note at 96
    // plays.
    ASSERT_EQ(MidiLibTrackCommand(kTrackCmdStartPosition, 0, 48), 1);
    std::vector<uint8_t> track = TrackBuilder().Port(1).Bytes();
    Dump(track, 0xF0, 3);
    Add({Then(track, 96)});
    EXPECT_EQ(engine.RolePort(kSysExPort), 1);
    // Cleared so that only the one-off send is captured below.
    MidiLibCaptureClear();

    const uint8_t oneOff[] = {0xF0, 0x43, 0x10, 0xF7};
    ASSERT_EQ(MidiLibSetOption(kOptSysExPort, 0), 1);
    ASSERT_EQ(MidiLibSendSysEx(oneOff, sizeof oneOff), 1);
    EXPECT_EQ(CapturedShapes(), (std::vector<Out>{{0xF0, 4}}));
    ASSERT_EQ(MidiLibStop(), 1);
    // Stays -1 unless ML_RECORD_ENDED reports the recorded length; clamped to 0, a missing report
    // reads an empty block and the size check fails.
    int32_t bytes = -1;
    for (const MidiLibMessage& m : TakeAll())
        if (m.message == ML_RECORD_ENDED)
            bytes = m.lParam;
    std::vector<TakeEvent> take = ReadTake(BlockBytes(block, static_cast<uint32_t>(std::max(bytes, 0))));
    ASSERT_EQ(take.size(), 2u);  // the one-off message and the end of track
    EXPECT_EQ(take[0].bytes[0], 0xF0);
}

class SysExDeviceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine.UseClock(&clock);
    }
    void Configure(bool caches, uint16_t mask)
    {
        // Set before connecting, so the fake has them when its port is opened.
        fake->caches = caches;
        fake->channelMask = mask;
        ConfigureAndConnect(("D0," + capture + "," + KeyText("Fake Synth A")).c_str());
    }
    SimClock clock;
};

TEST_F(SysExDeviceTest, AVanishedDeviceFailsTheOneOffSendInsteadOfHangingIt)
{
    Configure(false, 0xFFFF);
    ASSERT_EQ(MidiLibSetOption(kOptSysExPort, 1), 1);
    const uint8_t request[] = {0xF0, 0x41, 0x10, 0xF7};
    // The failing send reports kErrRetry; clearing the flag lets the same request succeed, so the
    // failure does not stick.
    fake->vanished = true;
    EXPECT_EQ(MidiLibSendSysEx(request, sizeof request), 0);
    EXPECT_EQ(TakeError(), kErrRetry);
    fake->vanished = false;
    EXPECT_EQ(MidiLibSendSysEx(request, sizeof request), 1);
}

TEST_F(SysExDeviceTest, CachingAtGoAndTheMaskedTable)
{
    // Program 5 on channel 0, drum key 36 on channel 9 and key 60 on channel
    // 15. The device plays channels 0..14 and loads what it plays.
    struct Case {
        uint16_t mask;
        int32_t goError;
    };
    // 0x7FFF drops channel 15, so key 60 on channel 15 cannot be loaded and Go reports
    // kErrSomePatches.
    for (const Case c : {Case{0xFFFF, 0}, Case{0x7FFF, kErrSomePatches}}) {
        SCOPED_TRACE(c.mask);
        Configure(true, c.mask);
        ASSERT_EQ(MidiLibSetFlag(kFlagPatchCaching, 1), 1);
        ASSERT_EQ(MidiLibAllocTracks(1), 1);
        std::vector<uint8_t> track = TrackBuilder()
                                         .Port(1)
                                         .Raw(0, {0xC0, 5})
                                         .Raw(0, {0x99, 36, 100})
                                         .Raw(0, {0x9F, 60, 100})
                                         .Raw(0, {0x9F, 61, 0})  // a note off
                                         .End(96);
        ASSERT_NE(MidiLibAddTrack(track.data(), static_cast<uint32_t>(track.size()), 1), 0u);
        TakeError();
        ASSERT_EQ(MidiLibGo(), 1);
        EXPECT_EQ(TakeError(), c.goError);

        // Four rows of 128 entries, indexed row * 128 + program or key; the 0xAB fill shows any
        // entry left unwritten.
        uint16_t table[512];
        std::memset(table, 0xAB, sizeof table);
        ASSERT_EQ(MidiLibGetPatchCache(1, 1, table, sizeof table), 1);
        // Each entry is a channel mask: 0x0001 is channel 0, 0x0200 is channel 9 and 0x8000 is
        // channel 15.
        EXPECT_EQ(table[0 * 128 + 5], 0x0001);  // requested and loaded alike
        EXPECT_EQ(table[1 * 128 + 5], 0x0001);
        EXPECT_EQ(table[2 * 128 + 36], 0x0200);
        EXPECT_EQ(table[3 * 128 + 36], 0x0200);
        EXPECT_EQ(table[2 * 128 + 60], c.mask & 0x8000);  // masked to the device's channels
        EXPECT_EQ(table[3 * 128 + 60], c.mask & 0x8000);
        // Velocity 0 makes key 61's event a note off, so nothing is requested for it.
        EXPECT_EQ(table[2 * 128 + 61], 0);

        EXPECT_EQ(MidiLibGetPatchCache(0, 1, table, sizeof table), 0);
        EXPECT_EQ(TakeError(), kErrNotAvailable);
        EXPECT_EQ(MidiLibGetPatchCache(1, 0, table, sizeof table), 0);
        EXPECT_EQ(TakeError(), kErrInvalidRequest);
        ASSERT_EQ(MidiLibStop(), 1);
        // Disconnecting and shutting down lets the next case's Configure connect afresh with its
        // own mask.
        clock.Advance(10000);
        TakeAll();
        ASSERT_EQ(MidiLibReleaseTracks(), 1);
        ASSERT_EQ(MidiLibDisconnect(), 1);
        engine.Shutdown();
    }
}

TEST_F(SysExDeviceTest, ACachingPortWithoutRequestsReadsAsZeros)
{
    Configure(true, 0xFFFF);
    std::vector<uint8_t> track = TrackBuilder().Raw(0, {0xC0, 5}).End(96);
    ASSERT_EQ(MidiLibAllocTracks(1), 1);
    ASSERT_NE(MidiLibAddTrack(track.data(), static_cast<uint32_t>(track.size()), 1), 0u);
    uint8_t table[1024];
    // Before Go the table is refused, with kErrCannotStop while stopped.
    EXPECT_EQ(MidiLibGetPatchCache(1, 1, table, sizeof table), 0);
    EXPECT_EQ(TakeError(), kErrCannotStop);  // stopped
    ASSERT_EQ(MidiLibGo(), 1);
    // 1024 bytes is the same 512 16-bit entries; after the 0xAB fill, all zeros proves every entry
    // was written as zero.
    std::memset(table, 0xAB, sizeof table);
    ASSERT_EQ(MidiLibGetPatchCache(1, 1, table, sizeof table), 1);
    EXPECT_TRUE(std::all_of(table, table + sizeof table, [](uint8_t b) { return b == 0; }));
    ASSERT_EQ(MidiLibStop(), 1);
    clock.Advance(10000);
}

}  // namespace
}  // namespace kv::engine::testing
