/*
 * Merges tracks. MergeInto appends copies of one track's events to another, copies their payload
 * blocks into the destination and sorts it by time. MergeTracks filters the chosen sources and
 * merges each in ascending order inside one undo step, then optionally deletes the merged ones.
 * Room is reserved once for all sources, then checked per source through the TrackRoom callback.
 */
#include "trackops/mergetracks.h"

#include <algorithm>
#include <optional>

#include "platform/messages.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "song/undotracks.h"
#include "trackops/payloadcopy.h"

namespace kv {
bool MergeInto(Song& song, int into, int source, const TrackRoom& room)
{
    if (!LockNotes(song, source, false) || !LockNotes(song, into, false))
        return false;
    const int32_t count = song.tracks[source].eventCount;
    // The sum is taken in 64 bits; a refusal leaves into untouched, since nothing has been written
    // yet.
    if (!room(song, into, int64_t(song.tracks[into].eventCount) + count)) {
        if (song.messages)
            song.messages->ShowInfo(337);
        return false;
    }
    Event* out = LockNotes(song, into, true);
    if (!out)
        return false;
    Track& t = song.tracks[into];
    const Event* in = song.tracks[source].events.data();
    // The copies' payloads are blocks of the source's heap; into gets its
    // own copies, so that they outlive the source.
    std::copy(in, in + count, out + t.eventCount);
    for (int32_t i = t.eventCount; i < t.eventCount + count; ++i)
        if (out[i].HasPayload())
            out[i].value = CopyPayload(song, source, into, out[i].value);
    // The count grows only after every copy has its own payload.
    t.eventCount += count;
    SortTrackByTime(song, into);
    Unlock(song, into, true);
    return true;
}

int MergeTracks(Song& song, const MergeParams& params, const TrackRoom& room, const TrackRunOptions& options)
{
    // into may equal trackCount, the row for a new track.
    if (!IsTrackIndex(params.into) || params.into > song.trackCount)
        return 0;
    std::vector<int> sources;
    for (int t : params.sources)
        if (t >= 0 && t < song.trackCount && t != params.into)
            sources.push_back(t);
    std::sort(sources.begin(), sources.end());
    // Sorted and deduplicated, so a source named twice is merged once.
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());

    std::optional<WaitCursor> wait;
    if (song.messages)
        wait.emplace(*song.messages);
    const int total = 2 * int(params.sources.size());
    int done = 0;
    std::vector<int> merged;
    {
        UndoStep step(song, "Track Merge");
        ShowTrackRunProgress(song, options, 0, total);
        // Room for all of them at once spares growing the destination for
        // each source; each source still asks for its own room, and one
        // refused is reported and skipped as before.
        int64_t all = song.tracks[params.into].eventCount;
        for (int source : sources)
            all += song.tracks[source].eventCount;
        ReserveRoom(song, params.into, all);
        for (int source : sources) {
            if (MergeInto(song, params.into, source, room))
                merged.push_back(source);
            ShowTrackRunProgress(song, options, ++done, total);
        }
        if (params.deleteSources) {
            // merged is ascending, so deleting from its end keeps the lower indexes valid for the
            // deletions still to come.
            for (auto it = merged.rbegin(); it != merged.rend(); ++it) {
                DeleteTrack(song, *it);
                ShowTrackRunProgress(song, options, ++done, total);
            }
            // Notified only when a track was actually deleted.
            if (!merged.empty())
                Notify(song, kNotifySongReplaced, -1, 0);
        }
    }
    SongLength(song);
    ShowTrackRunProgress(song, options, 0, 0);
    return int(merged.size());
}

}  // namespace kv
