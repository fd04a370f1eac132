/*
 * Copies a time range of a track's events to later times. The range is gathered into a separate
 * list, the track is grown for every copy up front, then the copies are appended with shifted
 * times and the track is sorted.
 */
#include "trackops/replicaterange.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "platform/messages.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "trackops/payloadcopy.h"
#include "trackops/ticks.h"

namespace kv {
namespace {

void Show(Song& song, int number)
{
    if (song.messages)
        song.messages->ShowInfo(number);
}

}  // namespace

bool ReplicateRange(Song& song, int track, int32_t from, int32_t to, int32_t start, int32_t copies)
{
    if (copies < 1 || !LockNotes(song, track, false))
        return false;
    Track& t = song.tracks[track];
    // The range is copied aside because the copies are appended to the same event array it is read
    // from.
    std::vector<Event> range;
    try {
        for (int32_t i = 0; i < t.eventCount; ++i)
            if (t.events[size_t(i)].time >= from && t.events[size_t(i)].time <= to)
                range.push_back(t.events[size_t(i)]);
    } catch (const std::bad_alloc&) {
        Show(song, 337);
        return false;
    }
    if (range.empty()) {
        Show(song, 338);
        return false;
    }
    const int64_t wanted = int64_t(t.eventCount) + int64_t(copies) * int64_t(range.size());
    if (wanted > std::numeric_limits<int32_t>::max() || Reserve(song, track, int32_t(wanted)) != 0) {
        Show(song, 337);
        return false;
    }
    if (!LockNotes(song, track, true))
        return false;
    // Each copy sits one period later than the one before: with from 0, to 479 and start 960, an
    // event at 100 lands at 1060 in the first copy and at 1540 in the second.
    const int64_t period = int64_t(to) - from + 1;
    const int64_t offset = int64_t(start) - from;
    for (int64_t k = 0; k < copies; ++k) {
        for (const Event& source : range) {
            // Appending stops once the track's capacity is used up.
            if (t.eventCount >= t.capacity)
                break;
            Event e = source;
            e.time = ClampTick(source.time + offset + k * period);
            e.SetSelected(false);
            if (e.HasPayload())
                e.value = CopyPayload(song, track, track, source.value);
            t.events[size_t(t.eventCount++)] = e;
        }
    }
    SortTrackByTime(song, track);
    Unlock(song, track, true);
    return true;
}

}  // namespace kv
