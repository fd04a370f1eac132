/*
 * Tests RecordStream, which turns incoming short messages and SysEx dumps into track data inside
 * blocks from MidiLibAllocBlock. Each test calls Start on a block, may Queue a second one, writes
 * events with their ticks, then calls End, which appends the end-of-track event and returns the
 * bytes used in the current block. BlockBytes and ReadTake read the result back, and TakeAll
 * collects the buffer-switch and buffer-full reports.
 */
#include "engine/recordstream.h"

#include "engine/blocks.h"
#include "engine/tests/enginefixture.h"
#include "engine/tests/takereader.h"

namespace kv::engine::testing {
namespace {

using RecordStreamTest = EngineTest;

// Keeps only each decoded event's absolute tick, in take order, so a whole take can be compared
// with one vector.
std::vector<int64_t> Ticks(const std::vector<TakeEvent>& events)
{
    std::vector<int64_t> ticks;
    for (const TakeEvent& e : events)
        ticks.push_back(e.tick);
    return ticks;
}

// Ticks never go backwards in a take: an event below the latest written tick is stored at that
// tick, and a negative tick is stored at 0. In the third case 10 and 20 both follow 50, so they
// come out as 50 and 50, and 60 keeps its own time.
TEST_F(RecordStreamTest, AnEarlierEventIsWrittenAtTheLatestTimeSoFar)
{
    ConfigureAndConnect(("D0," + capture).c_str());
    struct Case {
        std::vector<int64_t> ticks;
        std::vector<int64_t> expected;  // the end of track follows at the last
    };
    const Case cases[] = {
        {{100, 90, 200}, {100, 100, 200, 200}},  // the later events keep their times
        {{100, 100, 100}, {100, 100, 100, 100}},
        {{0, 50, 10, 20, 60}, {0, 50, 50, 50, 60, 60}},
        {{-5, 3}, {0, 3, 3}},  // a count-in before tick 0 is at 0
    };
    // Each case gets its own block and stream and frees them at the end, so one case's latest tick
    // cannot carry into the next.
    for (const Case& c : cases) {
        uint32_t block = MidiLibAllocBlock(256);
        RecordStream stream(kInputStream);
        ASSERT_EQ(stream.Start(block), 0);
        for (int64_t tick : c.ticks)
            stream.WriteShort(tick, 0x90, 60, 100, false);
        uint32_t bytes = stream.End();
        EXPECT_EQ(Ticks(ReadTake(BlockBytes(block, bytes))), c.expected);
        stream.Release();
        MidiLibFreeBlock(block);
    }
}

TEST_F(RecordStreamTest, WritesTrackDataWithRunningStatusAndCountsEvents)
{
    ConfigureAndConnect(("D0," + capture).c_str());
    uint32_t block = MidiLibAllocBlock(256);
    RecordStream stream(kInputStream);
    ASSERT_EQ(stream.Start(block), 0);
    // The return value is the running event count: note-ons with a velocity, program changes and
    // the dump raise it, while a velocity-0 note-on, a note-off and a filtered message leave it
    // unchanged.
    EXPECT_EQ(stream.WriteShort(0, 0x90, 60, 100, false), 1u);
    EXPECT_EQ(stream.WriteShort(200, 0x90, 60, 0, false), 1u);  // a note off: not counted
    EXPECT_EQ(stream.WriteShort(200, 0x80, 61, 0, false), 1u);
    EXPECT_EQ(stream.WriteShort(200, 0xC0, 5, 0, false), 2u);
    EXPECT_EQ(stream.WriteShort(200, 0xB0, 7, 99, true), 2u);  // filtered: nothing written
    const uint8_t dump[] = {0xF0, 0x43, 0x10, 0xF7};
    // The expected 15 equals the bytes already in the block before the dump: 4 + 4 + 4 + 3.
    EXPECT_EQ(stream.WriteSysEx(300, dump, sizeof dump, true), 15);
    EXPECT_EQ(stream.WriteShort(300, 0xC0, 6, 0, false), 4u);  // status again after the dump
    uint32_t bytes = stream.End();
    // Delta 200 is the variable-length pair 0x81 0x48 (1 x 128 + 72), and the second note-on drops
    // its status under running status. The dump is stored as 0xF0, a length of 3 and the bytes
    // after 0xF0, after a delta of 0x64 = 100 ticks.
    const std::vector<uint8_t> expected = {0x00, 0x90, 60,   100,  0x81, 0x48, 60,   0,    0x00, 0x80,
                                           61,   0,    0x00, 0xC0, 5,    0x64, 0xF0, 0x03, 0x43, 0x10,
                                           0xF7, 0x00, 0xC0, 6,    0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(BlockBytes(block, bytes), expected);
    EXPECT_EQ(stream.EventCount(), 4u);
}

TEST_F(RecordStreamTest, TheByteThatFillsABufferIsItsLastAndTheNextGoesOn)
{
    ConfigureAndConnect(("D0," + capture).c_str());
    uint32_t first = MidiLibAllocBlock(16), second = MidiLibAllocBlock(64);
    RecordStream stream(kInputStream);
    ASSERT_EQ(stream.Start(first), 0);
    ASSERT_EQ(stream.Queue(second), 0);
    EXPECT_EQ(stream.Queue(second), kErrAlreadyRecording);
    // Four bytes per note on (delta, status, key, velocity), three more with
    // running status: 4 + 3 + 3 + 3 + 3 = 16 fills the first buffer.
    for (int i = 0; i < 5; ++i)
        stream.WriteShort(i, 0x90, 60 + i, 100, false);
    // The sixteenth byte closes the first block and writing moves to the queued one, so the count
    // starts again at 0. The sixth note then adds only 3 bytes, because running status carries
    // across the switch.
    EXPECT_EQ(stream.BytesWritten(), 0u);
    stream.WriteShort(5, 0x90, 65, 100, false);
    EXPECT_EQ(stream.BytesWritten(), 3u);
    // Until the window thread completes the switch no buffer can be queued.
    EXPECT_EQ(stream.Queue(MidiLibAllocBlock(16)), kErrAlreadyRecording);
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].message, ML_RECORD_BUFFER);
    EXPECT_EQ(static_cast<uint32_t>(all[0].wParam), first);
    EXPECT_EQ(all[0].lParam, 16);
    uint32_t bytes = stream.End();
    std::vector<uint8_t> take = BlockBytes(first, 16);
    std::vector<uint8_t> rest = BlockBytes(second, bytes);
    take.insert(take.end(), rest.begin(), rest.end());
    auto events = ReadTake(take);
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[4], (TakeEvent{4, {0x90, 64, 100}}));
    EXPECT_EQ(events[5], (TakeEvent{5, {0x90, 65, 100}}));
}

TEST_F(RecordStreamTest, AFullBufferKeepsWholeEventsAndRoomForTheEnd)
{
    ConfigureAndConnect(("D0," + capture).c_str());
    uint32_t block = MidiLibAllocBlock(16);
    RecordStream stream(kInputStream);
    ASSERT_EQ(stream.Start(block), 0);
    for (int i = 0; i < 10; ++i)
        stream.WriteShort(i, 0x90, 60, 100, false);
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 1u);  // reported once
    EXPECT_EQ(all[0].message, ML_RECORD_FULL);
    EXPECT_EQ(all[0].wParam, kInputStream);
    uint32_t bytes = stream.End();
    // Three notes take 10 bytes and the end of track 4, 14 in all. A fourth note would make 13 + 4
    // = 17, past the block, so writing stops while the end still fits.
    EXPECT_LE(bytes, 16u);
    auto events = ReadTake(BlockBytes(block, bytes));
    ASSERT_EQ(events.size(), 4u);  // 4 + 3 + 3 bytes of notes, then the end
    EXPECT_EQ(events.back().bytes, (std::vector<uint8_t>{0xFF, 0x2F}));
}

}  // namespace
}  // namespace kv::engine::testing
