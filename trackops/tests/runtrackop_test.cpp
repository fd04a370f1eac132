#include "trackops/runtrackop.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "song/trackstore.h"
#include "trackops/tests/trackopsfixture.h"
#include "trackops/transpose.h"

namespace kv {
namespace {

using test::Note;
using test::OpsFixture;

// One undo step for the whole set, progress after each track, the wait
// cursor balanced, and Undo bringing every track back.
TEST(RunTrackOperation, OneUndoStepWithProgressForTheSet)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60)});
    f.Set(2, {Note(0, 62)});
    f.Set(3, {Note(0, 64)});
    std::vector<std::pair<int, int>> progress;
    TrackRunOptions options;
    options.progress = [&](int done, int total) { progress.emplace_back(done, total); };
    std::vector<int> visited;
    RunTrackOperation(
        *f.song, {3, 1}, "Test",
        [&](Song& s, int track) {
            visited.push_back(track);
            TransposeSemitones(s, track, Region::kEntireTrack, 1);
        },
        options);
    EXPECT_EQ(visited, (std::vector<int>{3, 1}));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {0, 0}}));
    EXPECT_EQ(f.messages.waitDepth, 0);
    EXPECT_EQ(f.journal.ChangeCount(), 1u);
    EXPECT_EQ(f.journal.SlotsInUse(), 2);
    EXPECT_EQ(f.Events(2)[0].data1, 62);

    ASSERT_TRUE(f.journal.Undo(*f.song));
    EXPECT_EQ(f.Events(1)[0].data1, 60);
    EXPECT_EQ(f.Events(3)[0].data1, 64);
}

// Without a callback progress goes to the status bar; the empty next-track
// row and tracks outside the song are passed over, so no command grows the
// song by a track of nothing.
TEST(RunTrackOperation, PassesOverTracksOutsideTheSong)
{
    OpsFixture f;
    f.Set(1, {Note(0, 60)});
    ASSERT_EQ(f.song->trackCount, 2);
    std::vector<int> visited;
    RunTrackOperation(*f.song, {1, 2, 300, -1}, "Test", [&](Song&, int track) { visited.push_back(track); });
    EXPECT_EQ(visited, (std::vector<int>{1}));
    EXPECT_EQ(f.song->trackCount, 2);
    EXPECT_EQ(f.messages.progressMaximum, 0);
}

// The main window's set: the selected tracks in order, track 0 when none is
// (the commands are disabled then); the set's current track is the song's
// when it is in the set, else the set's first.
TEST(TrackSet, TheSongsSelectedTracksElseTrackZero)
{
    OpsFixture f;
    for (int t = 1; t <= 4; ++t)
        f.Set(t, {Note(0, 60)});
    f.song->currentTrack = 2;
    EXPECT_EQ(SongTrackSet(*f.song).tracks, std::vector<int>{0});
    f.song->tracks[3].trackSelected = 1;
    f.song->tracks[1].trackSelected = 1;
    f.song->tracks[5].trackSelected = 1;  // the next-track row
    const TrackSet set = SongTrackSet(*f.song);
    EXPECT_EQ(set.tracks, (std::vector<int>{1, 3}));
    EXPECT_EQ(set.CurrentTrack(), 1);
    f.song->currentTrack = 3;
    EXPECT_EQ(SongTrackSet(*f.song).CurrentTrack(), 3);
    EXPECT_EQ(TrackSet{}.CurrentTrack(), -1);
}

}  // namespace
}  // namespace kv
