/*
 * Tests the track commands on a document built from the shipped default song. They cover mute and
 * solo flags on sets of tracks, which flags survive a save and reopen, and whether Delete, Clear
 * and New Track undo back to the same saved bytes. They also cover New Track on the conductor row,
 * Set Track Patch, Clear Patch and Move To Channel. SongDoc builds a fresh document for each test.
 * Its Saved helper writes the song out and reads the file back, so that before and after can be
 * compared byte for byte.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/tests/docfixture.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/tests/songfixture.h"
#include "song/trackstore.h"
#include "song/undotracks.h"
#include "trackops/trackcommands.h"

namespace kv {
namespace {

using test::DocFixture;

// The shipped default song: the conductor and sixteen named channel tracks.
struct SongDoc : DocFixture {
    // The default song file is set before OnNewDocument, so the new document starts from the
    // shipped song rather than an empty one.
    SongDoc()
    {
        doc->SetDefaultSongFile(test::ShippedDefaultSong());
        EXPECT_TRUE(doc->OnNewDocument());
    }
    Song& song() { return doc->song(); }
    // Every row is cleared first, so only the listed tracks end up selected, whatever an earlier
    // step left.
    void Select(std::vector<int> tracks)
    {
        for (int i = 0; i <= song().trackCount; ++i)
            song().tracks[i].trackSelected = 0;
        for (int t : tracks)
            song().tracks[t].trackSelected = 1;
    }
    // Returns the whole saved file as bytes, so two saves of the same song compare equal only if
    // every byte matches.
    std::string Saved(const std::string& name)
    {
        const std::string path = folder.File(name);
        EXPECT_TRUE(doc->OnSaveDocument(path));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Undo() { ASSERT_TRUE(doc->journal().EditUndo(song(), false, false)); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < song().trackCount; ++i)
            names.push_back(song().tracks[i].name);
        return names;
    }
};

// The range is inclusive: Flags(song, 1, 4) gives four values.
std::vector<int32_t> Flags(Song& song, int first, int last)
{
    std::vector<int32_t> flags;
    for (int i = first; i <= last; ++i)
        flags.push_back(song.tracks[i].muteFlags);
    return flags;
}

// Trace: solo {1,2} gives {0,0,2,2}, and a repeat clears it. Mute {2} gives {0,1,0,0}. Mute {2,3}
// unmutes both because 2 was muted, and a repeat gives {0,1,1,0}. Solo {4} then adds bit 1
// elsewhere: {2,3,3,0}.
TEST(TrackCommands, MuteAndSoloOnATrackSet)
{
    SongDoc f;
    // Tracks 1..4; Solo marks the others with bit 1, Mute with bit 0.
    SoloTracks(*f.doc, {1, 2});
    EXPECT_EQ(Flags(f.song(), 1, 4), (std::vector<int32_t>{0, 0, 2, 2}));
    EXPECT_EQ(f.song().tracks[0].muteFlags, 2) << "the conductor is outside the set too";
    SoloTracks(*f.doc, {1, 2});
    EXPECT_EQ(Flags(f.song(), 0, 4), (std::vector<int32_t>{0, 0, 0, 0, 0}));

    MuteTracks(*f.doc, {2});
    EXPECT_EQ(Flags(f.song(), 1, 4), (std::vector<int32_t>{0, 1, 0, 0}));
    // One of the set muted: the whole set is unmuted.
    MuteTracks(*f.doc, {2, 3});
    EXPECT_EQ(Flags(f.song(), 1, 4), (std::vector<int32_t>{0, 0, 0, 0}));
    MuteTracks(*f.doc, {2, 3});
    EXPECT_EQ(Flags(f.song(), 1, 4), (std::vector<int32_t>{0, 1, 1, 0}));

    // Mute while soloing ends solo mode first.
    SoloTracks(*f.doc, {4});
    EXPECT_EQ(Flags(f.song(), 1, 4), (std::vector<int32_t>{2, 3, 3, 0}));
    MuteTracks(*f.doc, {4});
    EXPECT_EQ(f.doc->soloMode, 0);
    EXPECT_EQ(Flags(f.song(), 1, 4), (std::vector<int32_t>{0, 1, 1, 1}));
}

// Track 3 is muted and track 1 soloed before the save. After reopening, only track 3's mute bit is
// left: bit 1 from the solo is gone everywhere.
TEST(TrackCommands, AMuteIsSavedAndASoloIsNot)
{
    SongDoc f;
    MuteTracks(*f.doc, {3});
    SoloTracks(*f.doc, {1});
    const std::string path = f.folder.File("muted.mid");
    ASSERT_TRUE(f.doc->OnSaveDocument(path));
    ASSERT_TRUE(f.doc->OpenDocumentFile(path));
    EXPECT_EQ(Flags(f.song(), 1, 4), (std::vector<int32_t>{0, 0, 1, 0}));
}

TEST(TrackCommands, DeleteClearAndNewTrackUndoToTheSameBytes)
{
    struct Case {
        const char* what;
        std::vector<int> selected;
        int current;
        void (*run)(CMidiDoc&);
        std::vector<std::string> firstNames;  // tracks 0..5 afterwards
    };
    SongDoc probe;
    const std::vector<std::string> names = probe.Names();
    // The probe fixture only supplies the shipped names. Each case runs on its own fresh SongDoc,
    // so one command's changes never reach the next case.
    const Case cases[] = {
        {"delete 2 and 4",
         {2, 4},
         2,
         [](CMidiDoc& d) { DeleteSelectedTracks(d); },
         {names[0], names[1], names[3], names[5], names[6], names[7]}},
        {"clear 1",
         {1},
         1,
         [](CMidiDoc& d) { ClearSelectedTracks(d); },
         {names[0], "", names[2], names[3], names[4], names[5]}},
        {"new track at 3",
         {3},
         3,
         [](CMidiDoc& d) { NewTrack(d); },
         {names[0], names[1], names[2], "", names[3], names[4]}},
    };
    // Expected names: a deleted row shifts later tracks up, a cleared track keeps its row with an
    // empty name, and a new track takes the current row and pushes the rest down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongDoc f;
        f.Select(c.selected);
        f.song().currentTrack = c.current;
        const std::string before = f.Saved("before.mid");
        c.run(*f.doc);
        std::vector<std::string> first = f.Names();
        first.resize(6);
        EXPECT_EQ(first, c.firstNames);
        f.Undo();
        EXPECT_EQ(f.Saved("after.mid"), before);
    }
}

// Row 0 is the conductor: NewTrack returns false and the track count stays the same.
TEST(TrackCommands, NewTrackNeverOnTheConductorRow)
{
    SongDoc f;
    const int count = f.song().trackCount;
    f.song().currentTrack = 0;
    EXPECT_FALSE(NewTrack(*f.doc));
    EXPECT_EQ(f.song().trackCount, count);
}

TEST(TrackCommands, SetTrackPatchLeavesOneProgramChangeFirstAtTimeZero)
{
    using test::Ev;
    struct Case {
        const char* what;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"none: one inserted before the note at 0", {Ev(0, 0x90, 60, 100, 10), Ev(50, 0xB0, 7, 90)}},
        {"two: the first changed, the second gone",
         {Ev(0, 0x90, 60, 100, 10), Ev(0, 0xC0, 5), Ev(100, 0xC0, 9), Ev(200, 0x90, 62, 100, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Track 2 is emptied and refilled under a lock, so each case starts with exactly the
        // listed events.
        SongDoc f;
        Song& s = f.song();
        const int track = 2;
        ClearTrack(s, track);
        ASSERT_EQ(Reserve(s, track, 16), 0);
        ASSERT_NE(LockNotes(s, track, false), nullptr);
        for (const Event& e : c.events)
            InsertEvent(s, track, e, 0, false);
        Unlock(s, track, true);

        // Program 4 with bank 259. Whether the track had no program change or two, exactly one
        // must remain, first in the track at time 0, carrying both numbers.
        ASSERT_TRUE(SetTrackPatch(s, track, 4, 259));
        const Track& t = s.tracks[track];
        int programs = 0;
        for (int32_t i = 0; i < t.eventCount; ++i)
            programs += t.events[size_t(i)].Kind() == EventKind::PgmChg ? 1 : 0;
        EXPECT_EQ(programs, 1);
        const Event& first = t.events[0];
        EXPECT_EQ(first.Kind(), EventKind::PgmChg);
        EXPECT_EQ(first.time, 0);
        EXPECT_EQ(first.data1, 4);
        EXPECT_EQ(first.Bank(), 259);
        EXPECT_EQ(t.program, 4);
    }
}

TEST(TrackCommands, ClearPatchAndMoveToChannelOnTheSelectedTracks)
{
    SongDoc f;
    Song& s = f.song();
    ASSERT_TRUE(SetTrackPatch(s, 1, 10, -1));
    ASSERT_TRUE(SetTrackPatch(s, 2, 11, -1));
    ASSERT_TRUE(SetTrackPatch(s, 3, 12, -1));
    // Only tracks 1 and 3 are selected, so ClearPatch must leave track 2's program 11 untouched.
    f.Select({1, 3});
    ClearPatch(*f.doc);
    EXPECT_EQ(s.tracks[1].program, -1);
    EXPECT_EQ(s.tracks[2].program, 11);
    EXPECT_EQ(s.tracks[3].program, -1);

    // The track's own channel and the channel of each of its channel events must all become 11.
    ASSERT_TRUE(MoveToChannel(s, 2, 11));
    const Track& t = s.tracks[2];
    EXPECT_EQ(t.channel, 11);
    for (int32_t i = 0; i < t.eventCount; ++i) {
        if (t.events[size_t(i)].IsChannelKind()) {
            EXPECT_EQ(t.events[size_t(i)].Channel(), 11) << i;
        }
    }
}

}  // namespace
}  // namespace kv
