/*
 * These tests build the clipboard section format by hand and check it against the writer and the
 * reader. Every field is a little-endian 32-bit word. A header is a four-byte tag followed by five
 * words: block count, timebase, length, instance and wave count. Each block is a four-byte tag,
 * the stream's byte size, a count and then the stream itself. The writer's output must match byte
 * for byte, and the reader must refuse malformed headers and blocks without reaching past the end
 * of the data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "clipboard/copysection.h"
#include "clipboard/instance.h"
#include "clipboard/sectiondata.h"
#include "clipboard/tests/clipdoc.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::ClipDoc;

// Writes the least significant byte first, so 0x12345678 becomes 78 56 34 12.
Bytes Le(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes exactly four characters and no terminator, so a tag needs at least four.
Bytes Tag(const char* tag)
{
    return Bytes(tag, tag + 4);
}

// Gives 24 bytes, the tag and then five words.
Bytes HeaderBytes(uint32_t n, uint32_t timebase, uint32_t length, uint32_t instance = 7, uint32_t waves = 0)
{
    return Cat({Tag("KV4H"), Le(n), Le(timebase), Le(length), Le(instance), Le(waves)});
}

// The size word comes from the stream's real length, so the block is whole; tests that want a torn
// block write these fields by hand instead.
Bytes BlockBytes(const Bytes& stream, uint32_t count, const char* tag = "KV4T")
{
    return Cat({Tag(tag), Le(uint32_t(stream.size())), Le(count), stream});
}

// The section 100..199 of a track with a note at 100 (50 ticks long), a
// controller at 130 and a note at 200 just outside, on port 2.
TEST(SectionData, SectionCopyIsByteExact)
{
    ClipDoc d;
    d.song().tracks[1].port = 2;
    d.Set(1, {test::Note(100, 60, 50), test::Ctrl(130, 7, 100), test::Note(200, 62, 10)});
    Bytes data;
    ASSERT_TRUE(BuildSectionData(d.song(), {1}, 100, 199, SectionMode::Section, data));
    // Deltas count from From (100): the note at 0, the controller 30 later,
    // the note-off at 150 (delta 20, a note-on of velocity 0 after the
    // controller's status), then the end of the track at the last time.
    const Bytes stream = {0x00, 0xFF, 0x21, 0x01, 0x02,  // port record first
                          0x00, 0x90, 60,   100,  0x1E, 0xB0, 7,    100,
                          0x14, 0x90, 60,   0x00, 0x00, 0xFF, 0x2F, 0x00};
    // The length of 100 is the span 100..199 counted inclusively, and the instance word has to
    // equal the running program's ProgramInstance().
    const Bytes expected = Cat({HeaderBytes(1, 120, 100, ProgramInstance()), BlockBytes(stream, 2)});
    EXPECT_EQ(data, expected);
}

// A selection counts its deltas from the first selected event, has section
// length 0, and announces the track's selected count.
TEST(SectionData, SelectionCopyCountsFromTheFirstSelectedEvent)
{
    // The timebase of 96 shows up in the header's timebase word.
    ClipDoc d(96);
    Event a = test::Ctrl(40, 7, 1), b = test::Ctrl(50, 7, 2), c = test::Ctrl(90, 7, 3);
    a.SetSelected(false);
    b.SetSelected(true);
    c.SetSelected(true);
    d.Set(2, {a, b, c});
    // The three waves appear as the header's wave count, 3.
    d.song().waves.waves.resize(3);
    Bytes data;
    // In selection mode From and To are both 0, and the header's length word is 0.
    ASSERT_TRUE(BuildSectionData(d.song(), {2}, 0, 0, SectionMode::Selection, data));
    const Bytes stream = {0x00, 0xFF, 0x21, 0x01, 0x00, 0x00, 0xB0, 7,
                          2,    0x28, 7,    3,    0x00, 0xFF, 0x2F, 0x00};  // 40 ticks later, running status
    EXPECT_EQ(data, Cat({HeaderBytes(1, 96, 0, ProgramInstance(), 3), BlockBytes(stream, 2)}));
}

TEST(SectionData, ReaderRefusesHostileHeadersAndBlocks)
{
    const Bytes eot = {0x00, 0xFF, 0x2F, 0x00};
    struct Case {
        const char* what;
        Bytes data;
        bool header;  // the header reads
        int blocks;   // blocks that read after it
    };
    // "more blocks than bytes" and "2^31 blocks" fail at the header, so the announced count is
    // checked against the data. A bad tag or an overlong stream in a block still lets the header
    // read, but no block reads. With "second block torn" only the first block reads.
    const Case cases[] = {
        {"one whole block", Cat({HeaderBytes(1, 120, 0), BlockBytes(eot, 1)}), true, 1},
        {"no blocks", HeaderBytes(0, 120, 0), true, 0},
        {"wrong header tag", Cat({Tag("KV4X"), Bytes(20, 0)}), false, 0},
        {"header cut short", Bytes{'K', 'V', '4', 'H', 1, 0, 0}, false, 0},
        {"2^31 blocks", Cat({HeaderBytes(0x80000000u, 120, 0), BlockBytes(eot, 1)}), false, 0},
        {"more blocks than bytes", Cat({HeaderBytes(3, 120, 0), BlockBytes(eot, 1)}), false, 0},
        {"timebase 0", Cat({HeaderBytes(1, 0, 0), BlockBytes(eot, 1)}), false, 0},
        {"negative length", Cat({HeaderBytes(1, 120, 0xFFFFFFFFu), BlockBytes(eot, 1)}), false, 0},
        {"negative wave count", Cat({HeaderBytes(1, 120, 0, 7, 0x80000000u), BlockBytes(eot, 1)}), false, 0},
        {"block header cut short",
         Cat({HeaderBytes(1, 120, 0), Bytes{'K', 'V', '4', 'T', 4, 0, 0, 0, 1, 0, 0}}), false, 0},
        {"wrong block tag", Cat({HeaderBytes(1, 120, 0), BlockBytes(eot, 1, "KV4X")}), true, 0},
        {"stream past the end", Cat({HeaderBytes(1, 120, 0), Tag("KV4T"), Le(5), Le(1), eot}), true, 0},
        {"stream length 2^32 - 1", Cat({HeaderBytes(1, 120, 0), Tag("KV4T"), Le(0xFFFFFFFFu), Le(1), eot}),
         true, 0},
        {"event count 2^31", Cat({HeaderBytes(1, 120, 0), BlockBytes(eot, 0x80000000u)}), true, 0},
        {"second block torn", Cat({HeaderBytes(2, 120, 0), BlockBytes(eot, 1), Tag("KV4T"), Le(9)}), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionHeader header;
        // ASSERT stops this case here, so the block loop runs only for headers that are expected
        // to read.
        ASSERT_EQ(ReadSectionHeader(c.data, header), c.header);
        if (!c.header)
            continue;
        SectionBlockReader reader(c.data);
        SectionBlock block;
        int read = 0;
        // Capping the loop at blockCount means the reader is never asked for more blocks than the
        // header announces.
        while (read < header.blockCount && reader.Next(block)) {
            // The stream a block yields must end inside c.data; this fails if the reader trusts a
            // size word that reaches past the buffer.
            EXPECT_LE(block.stream.data() + block.stream.size(), c.data.data() + c.data.size());
            ++read;
        }
        EXPECT_EQ(read, c.blocks);
        // A section counts as whole exactly when every announced block reads.
        EXPECT_EQ(IsWholeSection(c.data), read == header.blockCount);
    }
}

}  // namespace
}  // namespace kv
