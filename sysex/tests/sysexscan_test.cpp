// The rule that tells complete system exclusive messages from the rest, for
// Filter and the import of dump files alike, and the import into a track.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "song/tests/songfixture.h"
#include "song/undojournal.h"
#include "sysex/sysexscan.h"
#include "sysex/sysimport.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs the in-place filter and trims the vector to the length it returns.
Bytes Filtered(Bytes bytes)
{
    bytes.resize(FilterSysEx(bytes.data(), bytes.size()));
    return bytes;
}

TEST(FilterSysEx, KeepsCompleteMessagesOnly)
{
    struct Case {
        const char* name;
        Bytes in;
        Bytes out;
    };
    // F8 and FE are MIDI real-time bytes and are skipped inside a dump, while F6 and note status
    // bytes end it. In "F0 F0 F7" the first F0 is cut by the second, leaving F0 F7.
    const Case cases[] = {
        {"three dumps and a stray note between them",
         {0xF0, 1, 0xF7, 0x90, 60, 100, 0xF0, 2, 0xF7, 0xF0, 3, 3, 0xF7},
         {0xF0, 1, 0xF7, 0xF0, 2, 0xF7, 0xF0, 3, 3, 0xF7}},
        {"a clock and active sensing inside a dump are left out, the dump goes on",
         {0xF0, 1, 0xF8, 2, 0xFE, 0xF7},
         {0xF0, 1, 2, 0xF7}},
        // The status byte must not end up inside the next message, where a
        // device would receive it as data.
        {"a dump cut by a new F0 is dropped, the next one kept",
         {0xF0, 1, 2, 0xF0, 3, 0xF7},
         {0xF0, 3, 0xF7}},
        {"a dump cut by a note is dropped, and so are the note's data",
         {0xF0, 1, 2, 0x90, 60, 100, 0xF0, 3, 0xF7},
         {0xF0, 3, 0xF7}},
        {"a trailing F0 without F7 is dropped", {0xF0, 1, 0xF7, 0xF0, 2, 3}, {0xF0, 1, 0xF7}},
        {"a stray F7 and text outside messages", {0xF7, 'h', 'i', 0xF0, 1, 0xF7, 0xF7}, {0xF0, 1, 0xF7}},
        {"F0 F0 F7", {0xF0, 0xF0, 0xF7}, {0xF0, 0xF7}},
        {"empty", {}, {}},
        {"a tune request cuts a dump", {0xF0, 1, 0xF6, 0xF7}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Filtered(c.in), c.out);
    }
}

TEST(NextSysExEnd, EndsAfterEachF7OrAtTheEnd)
{
    const Bytes b = {0xF0, 1, 0xF7, 0xF0, 2, 3};
    // The result is the index just past the next F7 at or after the start, or the size when none
    // follows; at the size it stays there.
    EXPECT_EQ(NextSysExEnd(b.data(), b.size(), 0), 3u);
    EXPECT_EQ(NextSysExEnd(b.data(), b.size(), 3), 6u);
    EXPECT_EQ(NextSysExEnd(b.data(), b.size(), 6), 6u);
}

struct ImportTest : ::testing::Test {
    // Loads track 1 and attaches an undo journal so the import can be undone.
    ImportTest()
    {
        f.Load(1, test::Eot());
        f.song->undo = &journal;
    }
    // (time, payload) of every event of track 1.
    std::vector<std::pair<int32_t, Bytes>> Events()
    {
        std::vector<std::pair<int32_t, Bytes>> out;
        Track& t = f.song->tracks[1];
        for (int32_t i = 0; i < t.eventCount; ++i) {
            const Event& e = t.events[size_t(i)];
            // Every event must be a SysEx event with data1 F0; its value indexes the track heap
            // holding the payload.
            EXPECT_EQ(e.Kind(), EventKind::SysEx);
            EXPECT_EQ(e.data1, 0xF0);
            const uint8_t* p = t.heap.Payload(e.value);
            out.push_back({e.time, Bytes(p, p + t.heap.PayloadSize(e.value))});
        }
        return out;
    }
    test::SongFixture f;
    UndoJournal journal;
};

TEST_F(ImportTest, SpacesMessagesFromTheFirstTimeByTheInterval)
{
    // Trace: 00 and the stray F7 are skipped; F0 1 F7 is kept; F0 2 F8 2 F7 is kept without the
    // clock; F0 1 is cut by F0; F0 3 F7 is kept; F0 9 never ends. That makes three messages.
    const Bytes file = {0x00, 0xF0, 1, 0xF7, 0xF7, 0xF0, 2, 0xF8, 2, 0xF7, 0xF0, 1, 0xF0, 3, 0xF7, 0xF0, 9};
    // Arguments: track 1, first time 100, interval 15; the result is the number of events added.
    ASSERT_EQ(ImportSysEx(*f.song, 1, file, 100, 15), 3);
    // The payload is what follows the F0, up to and including the F7; the
    // cut-short F0 01 and the trailing F0 09 give nothing.
    const std::vector<std::pair<int32_t, Bytes>> expected = {
        {100, {1, 0xF7}}, {115, {2, 2, 0xF7}}, {130, {3, 0xF7}}};
    EXPECT_EQ(Events(), expected);
    EXPECT_TRUE(journal.IsUndoAvailable());
    ASSERT_TRUE(journal.Undo(*f.song));
    EXPECT_EQ(f.song->tracks[1].eventCount, 0);
}

TEST_F(ImportTest, ProposesAnEighthOfAQuarterAtFirstUse)
{
    SysExImportTimes times;
    // With no interval set, 120 gives 15, which is 120 / 8; once interval is set, it wins.
    EXPECT_EQ(times.Interval(120), 15);
    times.interval = 7;
    EXPECT_EQ(times.Interval(120), 7);
}

TEST_F(ImportTest, ReadsFilesAndReportsTheMissingOne)
{
    const std::string path = ::testing::TempDir() + "sysimport_test.syx";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const uint8_t dump[] = {0xF0, 0x41, 0xF7};
    std::fwrite(dump, 1, sizeof dump, out);
    std::fclose(out);
    Bytes bytes;
    ASSERT_TRUE(ReadSysExFile(*f.song, path, bytes));
    EXPECT_EQ(bytes, Bytes(dump, dump + 3));
    std::remove(path.c_str());
    // A missing file returns false and posts message 303 once through the song's messages.
    EXPECT_FALSE(ReadSysExFile(*f.song, path, bytes));
    EXPECT_EQ(f.messages.numbers(), std::vector<int>{303});
}

}  // namespace
}  // namespace kv
