// Split, Merge, Replicate, Clear Section and Track Information.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "song/mapbuild.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "trackops/clearsection.h"
#include "trackops/mergetracks.h"
#include "trackops/splittrack.h"
#include "trackops/tests/trackopsfixture.h"
#include "trackops/trackinfo.h"

namespace kv {
namespace {

using test::Ev;
using test::Note;
using test::OpsFixture;

// A text event of the track with its own payload.
Event AddText(OpsFixture& f, int track, int32_t time, const char* text)
{
    Event e = Ev(time, 0x20, 1);
    e.value = SubHeapAlloc(*f.song, track, int32_t(std::strlen(text) + 1));
    std::memcpy(f.song->tracks[track].heap.Payload(e.value), text, std::strlen(text) + 1);
    return e;
}

std::string TextOf(const OpsFixture& f, int track, const Event& e)
{
    return reinterpret_cast<const char*>(f.song->tracks[track].heap.Payload(e.value));
}

std::vector<int> Channels(const OpsFixture& f, int track)
{
    std::vector<int> channels;
    for (const Event& e : f.Events(track))
        channels.push_back(e.IsChannelKind() ? e.Channel() + 1 : 0);
    return channels;
}

// Channels 1 and 2 get a track each, with the source's port and no name;
// channel 10 would be all the source's channel events, so it stays, with
// the meta events. Undo takes the new tracks away again.
TEST(Split, ByChannelLeavesTheLastChannelInTheSource)
{
    OpsFixture f;
    f.Set(2, {});
    const std::vector<Event> source = {Ev(0, 0x20, 1),           Note(0, 60, 100, 60, 9),
                                       Note(10, 61, 100, 60, 0), Note(20, 62, 100, 60, 1),
                                       Note(30, 63, 100, 60, 0), Ev(40, 0x50, 7)};
    f.Set(1, source);
    f.song->tracks[1].port = 3;
    f.song->tracks[1].name = "Source";
    ASSERT_EQ(f.song->trackCount, 3);
    SplitParams p;
    TrackMenuState state;
    EXPECT_EQ(RunSplit(*f.song, state, 1, p), 2);
    ASSERT_EQ(f.song->trackCount, 5);
    EXPECT_EQ(Channels(f, 1), (std::vector<int>{0, 10, 0}));
    EXPECT_EQ(Channels(f, 3), (std::vector<int>{1, 1}));
    EXPECT_EQ(f.Times(3), (std::vector<int32_t>{10, 30}));
    EXPECT_EQ(Channels(f, 4), (std::vector<int>{2}));
    for (int t : {3, 4}) {
        EXPECT_EQ(f.song->tracks[t].port, 3);
        EXPECT_EQ(f.song->tracks[t].name, "");
    }
    ASSERT_TRUE(f.journal.Undo(*f.song));
    EXPECT_EQ(f.song->trackCount, 3);
    EXPECT_EQ(f.Events(1), source);
}

TEST(Split, ModesAndKeys)
{
    struct Case {
        const char* name;
        SplitParams p;
        int made;
        std::vector<int32_t> source;  // the times the source keeps
    };
    // Keys 50, 59, 60, 70 at times 0..3, a key pressure of 40 at 4 and a
    // controller at 5.
    const Case cases[] = {
        {"at note 60: keys 0..59 move, 60 and up stay", {SplitMode::kBelowNote, 60}, 1, {2, 3, 5}},
        {"at note 0: nothing below", {SplitMode::kBelowNote, 0}, 0, {0, 1, 2, 3, 4, 5}},
        {"at note 127: every key would move", {SplitMode::kBelowNote, 127}, 0, {0, 1, 2, 3, 4, 5}},
        {"each note: the highest key stays", {SplitMode::kEachNote, 60}, 4, {3, 5}},
        {"event type: the last kind stays", {SplitMode::kEventType, 60}, 2, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        f.Set(1, {Note(0, 50), Note(1, 59), Note(2, 60), Note(3, 70), Ev(4, 0xA0, 40, 9), Ev(5, 0xB0, 7, 1)});
        EXPECT_EQ(SplitTrack(*f.song, 1, c.p), c.made);
        EXPECT_EQ(f.song->trackCount, 2 + c.made);
        EXPECT_EQ(f.Times(1), c.source);
    }
}

TEST(Split, ByTypeOfANotesOnlyTrackChangesNothing)
{
    OpsFixture f;
    const std::vector<Event> notes = {Note(0, 60), Note(10, 64)};
    f.Set(1, notes);
    EXPECT_EQ(SplitTrack(*f.song, 1, {SplitMode::kEventType, 60}), 0);
    EXPECT_EQ(f.song->trackCount, 2);
    EXPECT_EQ(f.Events(1), notes);
}

// Texts move with their payloads: the new track owns a copy, the source's
// block is freed.
TEST(Split, ByTypeMovesPayloads)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60)});
    LockNotes(*f.song, 1, false);
    f.song->tracks[1].events[1] = AddText(f, 1, 5, "lyric");
    f.song->tracks[1].eventCount = 2;
    Unlock(*f.song, 1, true);
    EXPECT_EQ(SplitTrack(*f.song, 1, {SplitMode::kEventType, 60}), 1);
    ASSERT_EQ(f.Events(2).size(), 1u);
    EXPECT_EQ(TextOf(f, 2, f.Events(2)[0]), "lyric");
    EXPECT_EQ(f.song->tracks[1].heap.LiveCount(), 0);
}

// With 250 tracks a sixteen-channel track makes six more and stops
// quietly at 256; channels 7 to 16 stay in the source.
TEST(Split, StopsQuietlyAt256Tracks)
{
    OpsFixture f;
    std::vector<Event> events;
    for (int ch = 0; ch < 16; ++ch)
        events.push_back(Note(ch, 60, 100, 60, ch));
    f.Set(249, {});
    f.Set(1, events);
    ASSERT_EQ(f.song->trackCount, 250);
    EXPECT_EQ(SplitTrack(*f.song, 1, {}), 6);
    EXPECT_EQ(f.song->trackCount, 256);
    EXPECT_EQ(f.Events(1).size(), 10u);
    EXPECT_EQ(Channels(f, 1).front(), 7);
    EXPECT_TRUE(f.messages.numbers().empty());
}

// No room for the second group: 337, and that group stays in the source.
TEST(Split, NoRoomKeepsTheGroup)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60, 100, 60, 0), Note(1, 60, 100, 60, 1), Note(2, 60, 100, 60, 2)});
    int calls = 0;
    const TrackRoom once = [&](Song& s, int t, int64_t n) { return ++calls == 1 && ReserveRoom(s, t, n); };
    EXPECT_EQ(SplitTrack(*f.song, 1, {}, once), 1);
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{337}));
    EXPECT_EQ(Channels(f, 1), (std::vector<int>{2, 3}));
}

// Tracks 2 and 3 into track 1, the sources deleted: their texts live on in
// track 1 (its own copies), the song is two tracks shorter, and one Undo
// brings both sources back.
TEST(Merge, DeletedSourcesLeaveTheirTextsInTheDestination)
{
    OpsFixture f;
    f.Set(3, {});
    f.Set(1, {Note(5, 60)});
    f.Set(2, {Note(0, 62)});
    {
        UndoStep setup(*f.song, "setup");
        LockNotes(*f.song, 2, false);
        f.song->tracks[2].events[1] = AddText(f, 2, 10, "two");
        f.song->tracks[2].eventCount = 2;
        Unlock(*f.song, 2, true);
    }
    f.Set(3, {Note(7, 64)});
    f.song->tracks[3].name = "Three";
    f.journal.Discard();
    ASSERT_EQ(f.song->trackCount, 4);

    MergeParams p{{1, 2, 3}, 1, true};
    EXPECT_EQ(MergeTracks(*f.song, p), 2);
    EXPECT_EQ(f.song->trackCount, 2);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 5, 7, 10}));
    EXPECT_EQ(TextOf(f, 1, f.Events(1)[3]), "two");

    ASSERT_TRUE(f.journal.Undo(*f.song));
    EXPECT_EQ(f.song->trackCount, 4);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{5}));
    EXPECT_EQ(f.Times(2), (std::vector<int32_t>{0, 10}));
    EXPECT_EQ(f.song->tracks[3].name, "Three");
}

// A source that cannot be merged (337) is not deleted: its events would
// be gone.
TEST(Merge, RefusedSourceIsKept)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60)});
    f.Set(2, {Note(1, 62)});
    f.Set(3, {Note(2, 64)});
    int calls = 0;
    const TrackRoom secondFails = [&](Song& s, int t, int64_t n) {
        return ++calls != 2 && ReserveRoom(s, t, n);
    };
    EXPECT_EQ(MergeTracks(*f.song, {{2, 3}, 1, true}, secondFails), 1);
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{337}));
    ASSERT_EQ(f.song->trackCount, 3);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(f.Times(2), (std::vector<int32_t>{2})) << "track 3 moved up into 2, whole";
}

TEST(Merge, IntoTheNextTrackRowMakesATrack)
{
    OpsFixture f;
    f.Set(1, {Note(3, 60)});
    f.Set(2, {Note(1, 62)});
    EXPECT_EQ(MergeTracks(*f.song, {{1, 2}, 3, false}), 2);
    ASSERT_EQ(f.song->trackCount, 4);
    EXPECT_EQ(f.Times(3), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{3}));
}

TEST(Sections, ReplicateAndClear)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60), Note(240, 62)});
    RunReplicate(*f.song, OpsFixture::Set1(1), 0, 479, 480, 3);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{0, 240, 480, 720, 960, 1200, 1440, 1680}));

    f.Set(1, {Note(479, 60), Note(480, 60), Note(959, 60), Note(960, 60)});
    RunClearSection(*f.song, OpsFixture::Set1(1), 480, 959);
    EXPECT_EQ(f.Times(1), (std::vector<int32_t>{479, 960}));
    EXPECT_TRUE(f.journal.IsUndoAvailable());
}

// The bytes are those of the packed track: the port record (5 bytes with
// its delta) and the end of track (4) in every one, then 3 for a program
// change, 4 for a note on with its status, 3 for each later message under
// the same running status (a note off is written as a note on of velocity
// 0). The lengths: 120 ticks is 1.2:000, the notes' ends at 30 1.1:030.
TEST(Information, LinesByTrack)
{
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::string patchName;
        std::array<std::string, 6> lines;
    };
    Event program = Ev(0, 0xC2, 4);
    program.SetBank(-1);
    Event banked = Ev(0, 0xC2, 4);
    banked.SetBank(2);
    const Case cases[] = {
        {"one channel, two notes at once, a named patch",
         {program, Note(0, 60, 100, 120, 2), Note(60, 72, 100, 30, 2)},
         "Piano",
         {"Events on MIDI Channel: 3", "Total Track Length is 1.2:000", "3 events and 25 bytes in track",
          "Polyphonic Track, 2 Simultaneous Notes", "Notes range from C  5(60) to C  6(72)",
          "Patch: 5, Piano"}},
        {"a patch the set has no name for, with a bank",
         {banked, Note(0, 60, 100, 30, 2)},
         "Patch #5",
         {"Events on MIDI Channel: 3", "Total Track Length is 1.1:030", "2 events and 19 bytes in track",
          "Monophonic track", "Notes range from C  5(60) to C  5(60)", "Patch: 5, Bank: 2"}},
        {"several channels",
         {Note(0, 60, 100, 30, 0), Note(0, 62, 100, 30, 1)},
         "",
         {"MIDI Events on Multiple Channels", "Total Track Length is 1.1:030",
          "2 events and 25 bytes in track", "Polyphonic Track, 2 Simultaneous Notes",
          "Notes range from C  5(60) to D  5(62)",
          // The track's summary gives several channels no one program.
          "Multiple Patches Selected"}},
        {"empty",
         {},
         "",
         {"No MIDI Channel Events", "Total Track Length is 1.1:000", "0 events and 9 bytes in track",
          "No notes in track", "", "No Patches Selected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        f.Set(1, c.events);
        const PatchTextFn names = [&](int, int channel, int program, int) {
            EXPECT_EQ(channel, 2);
            EXPECT_EQ(program, 4);
            return c.patchName;
        };
        const TrackInfo info = TrackInformation(*f.song, 1, TimeParamsOf(*f.song), 1, names);
        EXPECT_EQ(info.title, "Track 1 Information");
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(info.lines[i], c.lines[i]) << "line " << i + 1;
    }
}

}  // namespace
}  // namespace kv
