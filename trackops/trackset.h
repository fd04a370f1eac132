#pragma once

#include <vector>

namespace kv {

struct Song;

// The tracks a Track-menu command works on, in order (indices into the
// song's TrackTable), and the set's current track: the one whose values a
// dialog starts from (Adjustments) and the one commands on a single track
// take. An editor window passes the tracks it shows; the track list, the
// song view and the main window pass the song's selected tracks.
struct TrackSet {
    std::vector<int> tracks;
    int current = -1;  // -1: the first track of the set

    bool Empty() const { return tracks.empty(); }
    // The current track when it is in the set, else the first; -1 when empty.
    int CurrentTrack() const;
};

// The main window's set: the song's selected tracks in track order, the
// next-track row left out; track 0 when none is selected (the commands are
// disabled then). The song's current track is the set's.
TrackSet SongTrackSet(const Song& song);

}  // namespace kv
