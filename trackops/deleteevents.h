#pragma once

#include <cstdint>

#include "song/event.h"
#include "song/song.h"
#include "song/trackstore.h"

namespace kv {

// Deletes every Event of the track that gone() accepts, in one pass (gone
// is asked once for each Event, in order, so it may keep state): the
// payload of each is freed and the others keep their order. Locks with undo,
// so it belongs inside the caller's undo step; the views are told once. A
// pass per event would move the rest of the track each time, which on a
// long track is quadratic. Returns how many went, -1 when the track's
// Events cannot be had.
template <typename Gone>
int32_t DeleteEventsWhere(Song& song, int track, Gone gone)
{
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return -1;
    Track& t = song.tracks[track];
    const int32_t n = t.eventCount;
    int32_t i = 0;
    // Nothing moves before the first Event that goes.
    while (i < n && !gone(ev[i]))
        ++i;
    int32_t out = i;
    for (; i < n; ++i) {
        const Event e = ev[i];
        if (gone(e)) {
            if (e.HasPayload())
                SubHeapFree(song, track, e.value);
            continue;
        }
        ev[out++] = e;
    }
    const int32_t removed = n - out;
    for (int32_t k = out; k < n; ++k)
        ev[k] = Event{};
    t.eventCount = out;
    Unlock(song, track, removed > 0);
    return removed;
}

}  // namespace kv
