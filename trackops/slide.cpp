/*
 * Moves events in time for the Slide command. SlideTrack shifts every event at or after `from` in
 * one locked track by `to - from`, clamping each result through ClampTick. When the slide goes
 * earlier, it re-sorts the track. SlideFrom runs SlideTrack over the set's tracks through
 * RunTrackOperation under the name "Slide", with progress turned off.
 */
#include "trackops/slide.h"

#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "trackops/ticks.h"

namespace kv {

void SlideTrack(Song& song, int track, int32_t from, int32_t to)
{
    // A slide to the same time does nothing, and a track whose notes cannot be locked is left
    // without an Unlock.
    if (from == to || !LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    // The shift is kept in 64 bits so that 2147483000 + 1000 cannot overflow before ClampTick.
    const int64_t shift = int64_t(to) - from;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (e.time >= from)
            e.time = ClampTick(e.time + shift);
    }
    // Sliding from 960 to 0 moves an event at 960 ahead of one at 480 that stayed put, so the
    // order must be rebuilt.
    if (to < from)
        SortTrackByTime(song, track);
    Unlock(song, track, true);
}

void SlideFrom(Song& song, const TrackSet& set, const SlideParams& params, const TrackRunOptions& options)
{
    if (params.from == params.to)
        return;
    TrackRunOptions noProgress = options;
    noProgress.showProgress = false;
    RunTrackOperation(
        song, set.tracks, "Slide", [&](Song& s, int track) { SlideTrack(s, track, params.from, params.to); },
        noProgress);
}

}  // namespace kv
