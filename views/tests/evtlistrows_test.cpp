/*
 * Tests how event-list rows are built, where their columns fall, how rows are coloured, how the
 * merged index orders events across tracks, and how the list's properties round-trip through
 * settings. Row builds each row with MakeEvtRow, using a fixed patch-name callback and the song's
 * time parameters. WithPayload first stores any text or system-exclusive bytes in the fixture
 * track's heap. The index tests build a MergedIndex over an ordered set of tracks, then check the
 * row order and the lookups by event and by time. The properties test writes to and reads from an
 * in-memory settings store.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memorysettings.h"
#include "song/mapbuild.h"
#include "song/trackstore.h"
#include "trackops/tests/trackopsfixture.h"
#include "views/evtlistindex.h"
#include "views/evtlistprops.h"
#include "views/evtlistrows.h"

namespace kv {
namespace {

using test::Ev;
using test::Note;
using test::OpsFixture;

// An event whose payload holds bytes, in a track of the fixture.
Event WithPayload(OpsFixture& f, int track, Event e, const std::string& bytes)
{
    // The test expects a nonzero handle. The bytes are then copied into the track's heap at that
    // handle with no terminator, and the event's value carries the handle so the row can find
    // them.
    const int32_t handle = SubHeapAlloc(*f.song, track, int32_t(bytes.size()));
    EXPECT_NE(handle, 0);
    std::memcpy(f.song->tracks[track].heap.Payload(handle), bytes.data(), bytes.size());
    e.value = handle;
    return e;
}

// The callback gives "Patch <program>" and adds "/<bank>" only when the bank is zero or above, so
// a bank of -1 reads just "Patch 5".
EvtRowText Row(OpsFixture& f, int track, const Event& e, EvtRowLayout layout = {})
{
    EvtRowNames names;
    names.patchText = [](int, int, int program, int bank) {
        return "Patch " + std::to_string(program) + (bank >= 0 ? "/" + std::to_string(bank) : "");
    };
    return MakeEvtRow(*f.song, track, e, TimeParamsOf(*f.song), layout, names);
}

TEST(EvtListRows, DetailsPerKind)
{
    OpsFixture f;
    f.Set(1, {});
    Event pgm = Ev(0, 0xC2, 5);
    // 3 + 256 * 1 = 259: the details show the parts as "3/1" before the patch text, and the patch
    // text receives the whole 259.
    pgm.SetBank(3 + 256 * 1);
    Event noBank = Ev(0, 0xC2, 5);
    noBank.SetBank(-1);
    Event tempo = Ev(0, 0x00);
    // 12000 is expected to read "120.00", so the tempo is shown with two decimals from hundredths.
    tempo.SetTempo(12000);
    struct Case {
        const char* name;
        Event e;
        const char* label;
        const char* channel;
        const char* details;
    };
    // A pitch bend's two 7-bit bytes form 128 * high + low - 8192: 64 * 128 = 8192 gives 0, and
    // 127 * 128 + 127 = 16383 gives 8191. A lyric without a trailing space is shown as a syllable
    // with "-", and one with a space as a word. A sysex of kind 0xF0 shows F0 before its bytes,
    // while a continued one (0xF7) does not.
    const Case cases[] = {
        {"tempo", tempo, "Tempo", "", "120.00"},
        {"6/8", Ev(0, 0x10, 6, 3, 2), "TimeSig", "", "6/8"},
        {"D major", Ev(0, 0x50, 9, 0), "Key Sig", "", "D Major"},
        {"A minor", Ev(0, 0x50, 7, 1), "Key Sig", "", "A Minor"},
        // Key, velocity and the duration + 1 as a length: 119 ticks read 1:000.
        {"note", Note(0, 60, 100, 119, 4), "Note On", "5", "C 5 100 1:000"},
        {"key pressure", Ev(0, 0xA0, 61, 33), "KeyPres", "1", "C# 5 33"},
        {"named controller", Ev(0, 0xB0, 7, 100), "CtrlChg", "1", "100 7: Volume"},
        {"unnamed controller", Ev(0, 0xB0, 3, 0), "CtrlChg", "1", "0 #3"},
        {"program with bank", pgm, "Pgm Chg", "3", "3/1 Patch 5/259"},
        {"program without bank", noBank, "Pgm Chg", "3", "Patch 5"},
        {"channel pressure", Ev(0, 0xD0, 90), "CnlPres", "1", "90"},
        {"bend centre", Ev(0, 0xE0, 0, 64), "PtchBnd", "1", "0"},
        {"bend lowest", Ev(0, 0xE0, 0, 0), "PtchBnd", "1", "-8192"},
        {"bend highest", Ev(0, 0xE0, 127, 127), "PtchBnd", "1", "8191"},
        {"empty text", Ev(0, 0x20, 1), "Text", "", "Empty"},
        {"lyric without text", Ev(0, 0x20, 5), "Lyric", "", "-"},
        {"lyric syllable", WithPayload(f, 1, Ev(0, 0x20, 5), "la"), "Lyric", "", "la-"},
        {"lyric word", WithPayload(f, 1, Ev(0, 0x20, 5), "la "), "Lyric", "", "la"},
        {"end of line", WithPayload(f, 1, Ev(0, 0x20, 5), "\r"), "Lyric", "", "<End of Line>"},
        {"end of paragraph", WithPayload(f, 1, Ev(0, 0x20, 5), "\n"), "Lyric", "", "<End of Paragraph>"},
        {"marker", WithPayload(f, 1, Ev(0, 0x20, 6), "Verse"), "Marker", "", "Verse"},
        {"chord", WithPayload(f, 1, Ev(0, 0x30, 1), "Cm7"), "Chord", "", "Cm7"},
        {"empty sysex", Ev(0, 0xF0, 0xF0), "Sys Ex", "", "Empty"},
        {"sysex", WithPayload(f, 1, Ev(0, 0xF0, 0xF0), "\x43\x10\xF7"), "Sys Ex", "", "F0 43 10 F7"},
        {"continued sysex", WithPayload(f, 1, Ev(0, 0xF0, 0xF7), "\x43\xF7"), "Sys Ex", "", "43 F7"},
    };
    // Every case is read on track 1, where WithPayload put the bytes; SCOPED_TRACE names the case
    // that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EvtRowText row = Row(f, 1, c.e);
        EXPECT_EQ(row.label, c.label);
        EXPECT_EQ(row.channel, c.channel);
        EXPECT_EQ(row.DetailsLine(), c.details);
    }
}

// Fields are placed in average character widths: time 12 + gap, elapsed
// 12 + gap, channel 3 + gap, label 9: the details start at 39, and 43 with
// the track column (3 + gap); each byte of system exclusive takes 3.
TEST(EvtListRows, ColumnsAndTheRowsEdge)
{
    OpsFixture f;
    f.Set(1, {});
    // 199 bytes of 0x01 plus F7 make 200 payload bytes, so 201 with the F0: all of them show when
    // rowChars is -1.
    const Event sysex = WithPayload(f, 1, Ev(0, 0xF0, 0xF0), std::string(199, '\x01') + "\xF7");
    struct Case {
        bool trackColumn;
        int rowChars;
        int detailsX;
        size_t bytesShown;  // F0 included
    };
    // 39 + 30 leaves 30 characters, i.e. 10 bytes at 3 each. 43 + 31 also gives 10, because a
    // partial byte is dropped. 43 + 2 leaves no byte.
    const Case cases[] = {
        {false, -1, 39, 201},
        {false, 39 + 30, 39, 10},
        {true, 43 + 31, 43, 10},  // a part of a group does not show
        {true, 43 + 2, 43, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowChars);
        EvtRowLayout layout;
        layout.trackColumn = c.trackColumn;
        layout.rowChars = c.rowChars;
        const EvtRowText row = Row(f, 1, sysex, layout);
        EXPECT_EQ(row.detailsX, c.detailsX);
        const std::string text = row.DetailsLine();
        // Each byte is two hex digits plus a space, except the last, so "F0 43" (5 characters)
        // counts (5 + 1) / 3 = 2.
        EXPECT_EQ(text.empty() ? 0 : (text.size() + 1) / 3, c.bytesShown);
        const std::vector<EvtRowField> fields = row.Fields(layout);
        ASSERT_FALSE(fields.empty());
        // With the track column the first field is the track number; without it, it is the time of
        // tick 0.
        EXPECT_EQ(fields.front().text, c.trackColumn ? "1" : "1.1:000");
    }
}

TEST(EvtListRows, Colouring)
{
    struct Case {
        bool selected, playing, color;
        RowColors source;
        int slot;
    };
    const Case cases[] = {
        {false, false, true, RowColors::kSlot, 9},
        {true, false, true, RowColors::kSlot, kEvtSlotSelected},
        {true, true, true, RowColors::kSlot, kEvtSlotPlaying},
        {true, false, false, RowColors::kHighlight, 0},
        {false, false, false, RowColors::kWindow, 0},
    };
    for (const Case& c : cases) {
        // Per the cases: with colour on, an unselected row uses the slot passed (9), a selected
        // one the selected slot, and a playing row the playing slot even when it is selected. With
        // colour off, a selected row uses the highlight and any other row the window colour.
        const RowColoring r = ColoringOf(9, c.selected, c.playing, c.color);
        EXPECT_EQ(r.source, c.source);
        // The slot is only compared when the source is a slot, since the other sources are not
        // expected to set it.
        if (c.source == RowColors::kSlot) {
            EXPECT_EQ(r.slot, c.slot);
        }
    }
}

std::vector<std::pair<int, int32_t>> Merged(const OpsFixture& f, const std::vector<int>& tracks)
{
    MergedIndex index;
    index.Build(*f.song, tracks);
    std::vector<std::pair<int, int32_t>> rows;
    for (uint32_t e : index.Entries())
        rows.push_back({tracks[size_t(MergedIndex::PositionOf(e))], MergedIndex::IndexOf(e)});
    return rows;
}

TEST(EvtListIndex, EqualTimesGoToTheTrackFirstInTheSet)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60), Note(10, 61), Note(10, 62)});
    f.Set(2, {Note(10, 70), Note(20, 71)});
    using Rows = std::vector<std::pair<int, int32_t>>;
    EXPECT_EQ(Merged(f, {1, 2}), (Rows{{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}}));
    // At tick 10, track 2's event now comes before track 1's two, because track 2 is first in the
    // set; events at other ticks keep their time order.
    EXPECT_EQ(Merged(f, {2, 1}), (Rows{{1, 0}, {2, 0}, {1, 1}, {1, 2}, {2, 1}}));
}

// A bound of 99,999,999 for "later than every event" would drop what lies
// beyond it once measures are long or a slide went far.
TEST(EvtListIndex, TimesUpToTheLastTickStayInTheList)
{
    OpsFixture f;
    f.LongMeasures();
    // 0x7FFFFFFF is the largest int32 tick; events at it and beyond 99,999,999 must still be
    // listed in time order.
    f.Set(1, {Note(5, 60), Note(100000000, 61), Note(0x7FFFFFFF, 62)});
    f.Set(2, {Note(99999999, 70), Note(0x7FFFFFFF, 71)});
    using Rows = std::vector<std::pair<int, int32_t>>;
    EXPECT_EQ(Merged(f, {2, 1}), (Rows{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}}));
}

TEST(EvtListIndex, RebuildsWhenCountsChangeAndFindsRows)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60), Note(10, 61), Note(10, 62), Note(30, 63)});
    f.Set(2, {Note(10, 70)});
    const std::vector<int> set = {1, 2};
    MergedIndex index;
    index.Ensure(*f.song, set);
    ASSERT_EQ(index.Size(), 5);
    // The rows are (1,0) at 0, then (1,1), (1,2) and (2,0) at tick 10, then (1,3) at 30. The third
    // argument is the position in the set, so (0, 2) is row 2 and (1, 0) is row 3. Track 2 has no
    // event 1, so that lookup gives -1.
    EXPECT_EQ(index.RowOf(*f.song, set, 0, 2), 2);
    EXPECT_EQ(index.RowOf(*f.song, set, 1, 0), 3);
    EXPECT_EQ(index.RowOf(*f.song, set, 1, 1), -1);
    // Tick 10 gives the first row at 10 (row 1), 11 gives the event at 30 (row 4), and 31 gives 5,
    // which equals Size.
    EXPECT_EQ(index.FirstRowAtOrAfter(*f.song, set, 10), 1);
    EXPECT_EQ(index.FirstRowAtOrAfter(*f.song, set, 11), 4);
    EXPECT_EQ(index.FirstRowAtOrAfter(*f.song, set, 31), 5);
    // An event gone without a hint: the count no longer matches.
    f.song->tracks[1].eventCount = 3;
    // Ensure rebuilds because the stored count differs from eventCount, even though no change was
    // reported.
    index.Ensure(*f.song, set);
    EXPECT_EQ(index.Size(), 4);
}

TEST(EvtListProperties, ReadOnlyWhatWasSaved)
{
    MemorySettings store;
    EvtListProperties p;
    EXPECT_EQ(p.fg[9], 0u);
    // The defaults: foreground slot 9 is 0, and the playing slot's background is pure blue.
    EXPECT_EQ(p.bg[kEvtSlotPlaying], Rgb(0, 0, 255));
    // Colours without "Elapsed" were never saved by the list: ignored.
    store.WriteBinary("a", "Event List", "FgColor", std::vector<uint8_t>(72, 0x11));
    p.Read(store, "a");
    // Reading the unrecognised colours leaves every field at its default.
    EXPECT_EQ(p, EvtListProperties());
    EvtListProperties changed;
    changed.smpte = true;
    changed.fg[3] = Rgb(1, 2, 3);
    changed.Write(store, "a");
    p.Read(store, "a");
    // After Write, Read restores both the SMPTE flag and the changed foreground slot.
    EXPECT_EQ(p, changed);
}

}  // namespace
}  // namespace kv
