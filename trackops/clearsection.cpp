/*
 * Runs Clear Section and Replicate, each through RunTrackOperation over every track of a set under
 * its own undo step name. ClearSection itself is a single DeleteEventsWhere pass over an inclusive
 * time range.
 */
#include "trackops/clearsection.h"

#include "song/song.h"
#include "trackops/deleteevents.h"
#include "trackops/replicaterange.h"

namespace kv {

int32_t ClearSection(Song& song, int track, int32_t from, int32_t to)
{
    // A reversed range deletes nothing and returns before the track is locked.
    if (to < from)
        return 0;
    return DeleteEventsWhere(song, track,
                             [from, to](const Event& e) { return e.time >= from && e.time <= to; });
}

void RunClearSection(Song& song, const TrackSet& set, int32_t from, int32_t to,
                     const TrackRunOptions& options)
{
    RunTrackOperation(
        song, set.tracks, "Clear Section", [&](Song& s, int track) { ClearSection(s, track, from, to); },
        options);
}

void RunReplicate(Song& song, const TrackSet& set, int32_t from, int32_t to, int32_t start, int32_t copies,
                  const TrackRunOptions& options)
{
    RunTrackOperation(
        song, set.tracks, "Replicate",
        [&](Song& s, int track) { ReplicateRange(s, track, from, to, start, copies); }, options);
}

}  // namespace kv
