/*
 * Picks the track a single-track command takes, and builds the main window's set from the song's
 * selected tracks.
 */
#include "trackops/trackset.h"

#include <algorithm>

#include "song/song.h"

namespace kv {

int TrackSet::CurrentTrack() const
{
    if (tracks.empty())
        return -1;
    if (std::find(tracks.begin(), tracks.end(), current) != tracks.end())
        return current;
    return tracks.front();
}

TrackSet SongTrackSet(const Song& song)
{
    TrackSet set;
    for (int i = 0; i < song.trackCount && i < kMaxTracks; ++i)
        if (song.tracks[i].trackSelected)
            set.tracks.push_back(i);
    // With nothing selected the set still holds track 0, so CurrentTrack on it never gives -1.
    if (set.tracks.empty())
        set.tracks.push_back(0);
    set.current = song.currentTrack;
    return set;
}

}  // namespace kv
