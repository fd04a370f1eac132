/*
 * Picks what a score prints when nothing is chosen and how far it runs: the tracks that hold a
 * note, the largest length among them, and the number of measures up to that length.
 */
#include "score/scoretracks.h"

#include <algorithm>

#include "song/mapbuild.h"
#include "song/measuretime.h"
#include "song/song.h"

namespace kv {

std::vector<int> TracksWithNotes(const Song& song)
{
    std::vector<int> tracks;
    // Track 0 is skipped, and the loop stops at kMaxTracks even if trackCount is larger.
    for (int t = 1; t < song.trackCount && t < kMaxTracks; ++t) {
        const Track& track = song.tracks[t];
        const int32_t n =
            track.eventsBuilt ? std::min<int32_t>(track.eventCount, int32_t(track.events.size())) : 0;
        for (int32_t i = 0; i < n; ++i)
            if (track.events[size_t(i)].Kind() == EventKind::NoteOn) {
                tracks.push_back(t);
                break;
            }
    }
    return tracks;
}

int32_t LargestLength(const Song& song, const std::vector<int>& tracks)
{
    int32_t end = 0;
    for (int t : tracks)
        if (IsTrackIndex(t))
            end = std::max(end, song.tracks[t].length);
    return end;
}

int32_t MeasuresUpTo(const Song& song, int32_t firstMeasure, int32_t end)
{
    // A zero or negative end still gives one measure.
    if (end <= 0)
        return 1;
    const TimeParams p = TimeParamsOf(song);
    MeasureTime m;
    // end - 1 is the last tick inside the range, so an end exactly on a measure's first tick does
    // not add that measure; last is then counted from the song's first measure, like firstMeasure.
    TickToMeasureTime(p, end - 1, m);
    const int32_t last = m.measure - p.firstMeasure;
    return std::max(last - firstMeasure + 1, 1);
}

}  // namespace kv
