#include <gtest/gtest.h>

#include <vector>

#include "clipboard/copysection.h"
#include "clipboard/sectiondata.h"
#include "clipboard/tests/clipdoc.h"
#include "song/channelset.h"
#include "song/timemaps.h"

namespace kv {
namespace {

using test::ClipDoc;
using test::Ev4;

SectionHeader HeaderOf(const std::vector<uint8_t>& data)
{
    SectionHeader h;
    EXPECT_TRUE(ReadSectionHeader(data, h));
    return h;
}

std::vector<SectionBlock> BlocksOf(const std::vector<uint8_t>& data)
{
    std::vector<SectionBlock> blocks;
    SectionBlockReader reader(data);
    SectionBlock b;
    for (int32_t i = 0; i < HeaderOf(data).blockCount && reader.Next(b); ++i)
        blocks.push_back(b);
    return blocks;
}

// With To unset the section runs to the song's end: its length is the song
// length - From + 1 and the last event is in it.
TEST(CopySection, ToUnsetRunsToTheSongsEnd)
{
    ClipDoc d;
    d.Set(1, {test::Note(0, 60, 10), test::Note(480, 62, 20), test::Ctrl(1000, 7, 1)});
    d.Set(2, {test::Note(1900, 64, 100)});  // the song ends at 2000
    ASSERT_TRUE(CopySection(*d.doc, {1, 2}, 480, kOpenEnd, SectionMode::Section, d.clipboard));
    const std::vector<uint8_t> data = d.Data();
    EXPECT_EQ(HeaderOf(data).length, 2000 - 480 + 1);
    const std::vector<SectionBlock> blocks = BlocksOf(data);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].eventCount, 2);  // the note at 480 and the controller
    EXPECT_EQ(blocks[1].eventCount, 1);
}

// A program with a bank goes out as two bank controllers and the program;
// the block announces room for all three where the channel's patch set
// selects banks, since a song without that set reads them back as three.
TEST(CopySection, BankedProgramsCountThreeWhereTheSetSelectsBanks)
{
    ClipDoc d;
    SetHeader cc0;
    cc0.bankMethod = 1;
    d.doc->channelSets().AssignSet(0, 0, &cc0);
    Event banked = test::Make(10, 0xC0, 5);
    banked.SetBank(3);
    Event otherChannel = test::Make(20, 0xC1, 5);
    otherChannel.SetBank(3);
    Event noBank = test::Make(30, 0xC0, 6);
    noBank.SetBank(-1);
    d.Set(1, {banked, otherChannel, noBank});
    std::vector<uint8_t> data;
    ASSERT_TRUE(BuildSectionData(d.song(), {1}, 0, 100, SectionMode::Section, data));
    EXPECT_EQ(BlocksOf(data)[0].eventCount, 3 + 1 + 1);
}

TEST(CopySection, CutTakesTheSectionOutOnlyOnceTheDataIsOnTheClipboard)
{
    ClipDoc d;
    const std::vector<Event> events = {test::Note(0, 60, 10), test::Ctrl(960, 7, 1), test::Ctrl(1439, 7, 2),
                                       test::Ctrl(1500, 7, 3)};
    d.Set(1, events);
    const std::vector<Ev4> before = d.Events(1);

    test::RefusingClipboard refusing;
    EXPECT_FALSE(CopySection(*d.doc, {1}, 960, 1439, SectionMode::Section, refusing, true));
    EXPECT_EQ(d.messages.numbers(), std::vector<int>{290});
    EXPECT_EQ(d.Events(1), before);

    ASSERT_TRUE(CopySection(*d.doc, {1}, 960, 1439, SectionMode::Section, d.clipboard, true));
    // Delete Section of 960..1439: the event at 1500 moves 480 earlier.
    EXPECT_EQ(d.Events(1), (std::vector<Ev4>{{0, 0x90, 60, 10}, {1020, 0xB0, 7, 0}}));
    EXPECT_EQ(BlocksOf(d.Data())[0].eventCount, 2);
    ASSERT_TRUE(d.doc->journal().EditUndo(d.song(), false, false));
    EXPECT_EQ(d.Events(1), before);
}

TEST(CopySection, SelectionCutDeletesTheSelectedEvents)
{
    ClipDoc d;
    Event a = test::Ctrl(10, 7, 1), b = test::Ctrl(20, 7, 2);
    b.SetSelected(true);
    d.Set(1, {a, b});
    d.Set(2, {test::Ctrl(5, 1, 1)});
    ASSERT_TRUE(CopySection(*d.doc, {1, 2}, 0, 0, SectionMode::Selection, d.clipboard, true));
    EXPECT_EQ(d.Events(1), (std::vector<Ev4>{{10, 0xB0, 7, 0}}));
    EXPECT_EQ(d.Events(2).size(), 1u);
    const std::vector<SectionBlock> blocks = BlocksOf(d.Data());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].eventCount, 1);
    EXPECT_EQ(blocks[1].eventCount, 0);
}

TEST(CopySection, NothingToCopyLeavesTheClipboardAlone)
{
    ClipDoc d;
    d.Set(1, {test::Ctrl(10, 7, 1)});  // nothing selected
    ASSERT_TRUE(d.clipboard.Put(kMimeMidi, {1, 2, 3}));
    EXPECT_FALSE(CopySection(*d.doc, {1}, 0, 0, SectionMode::Selection, d.clipboard));
    EXPECT_FALSE(CopySection(*d.doc, {}, 0, 100, SectionMode::Section, d.clipboard));
    EXPECT_FALSE(CopySection(*d.doc, {1, 9}, 0, 100, SectionMode::Section, d.clipboard));  // 9 is no track
    EXPECT_TRUE(d.clipboard.Has(kMimeMidi));
    EXPECT_TRUE(d.messages.numbers().empty());
}

}  // namespace
}  // namespace kv
