/*
 * Removes and shifts the Events of one track for section edits. RemoveEvents compacts the locked
 * array in place, while DeleteSection and DeleteSelectedEvents supply the keep and shift rules.
 * OpenSection moves every Event from a tick on later. Each function returns a count, or -1 when
 * the track cannot be locked, and tells Unlock whether anything changed.
 */
#include "clipboard/sectionedits.h"

#include <algorithm>

#include "song/song.h"
#include "song/timemaps.h"
#include "song/trackstore.h"

namespace kv {
namespace {

// Keeps the Events keep() accepts, in order, after move() has adjusted them
// (true when it changed one); frees the payloads of the others.
template <typename Keep, typename Move>
int32_t RemoveEvents(Song& song, int track, Keep keep, Move move)
{
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return -1;
    Track& t = song.tracks[track];
    int32_t out = 0;
    bool moved = false;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event e = ev[i];
        if (!keep(e)) {
            // The dropped Event's slot may be overwritten by a later kept one, so its payload is
            // freed now.
            if (e.HasPayload())
                SubHeapFree(song, track, e.value);
            continue;
        }
        moved |= move(e);
        ev[out++] = e;
    }
    const int32_t removed = t.eventCount - out;
    t.eventCount = out;
    Unlock(song, track, removed > 0 || moved);
    return removed;
}

}  // namespace

int32_t DeleteSection(Song& song, int track, Tick from, Tick to)
{
    if (to < from)
        return 0;
    // An example of the clamp: from 0 to 0x7FFFFFFF gives 0x80000000 ticks, which does not fit, so
    // the length becomes 0x7FFFFFFF. An example of the shift: from 100 to 199 gives 100 ticks, and
    // an Event at 250 moves to 150.
    const int32_t length = int32_t(int64_t(to) - from + 1 > 0x7FFFFFFF ? 0x7FFFFFFF : int64_t(to) - from + 1);
    return RemoveEvents(
        song, track, [&](const Event& e) { return e.time < from || e.time > to; },
        [&](Event& e) {
            if (e.time <= to)
                return false;
            e.time -= length;
            return true;
        });
}

int32_t DeleteSelectedEvents(Song& song, int track)
{
    return RemoveEvents(
        song, track, [](const Event& e) { return !e.Selected(); }, [](Event&) { return false; });
}

int32_t OpenSection(Song& song, int track, Tick from, Tick length)
{
    if (length <= 0)
        return 0;
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return -1;
    Track& t = song.tracks[track];
    // 0x7FFFFFFF is the open end of a range, never a time an Event may reach.
    constexpr int64_t kLastTick = int64_t(kOpenEnd) - 1;
    // The search assumes the track is in time order. p is then the first Event at or after from.
    const Event* first = std::lower_bound(ev, ev + t.eventCount, from,
                                          [](const Event& e, Tick tick) { return e.time < tick; });
    const int32_t p = int32_t(first - ev);
    for (int32_t i = p; i < t.eventCount; ++i) {
        // Every Event is checked before any of them moves, so a -2 return leaves the track
        // untouched. A note counts with its full length.
        const int64_t end =
            int64_t(ev[i].time) + length + (ev[i].Kind() == EventKind::NoteOn ? ev[i].value : 0);
        if (end > kLastTick) {
            Unlock(song, track, false);
            return -2;
        }
    }
    // Every Event from p on moves by the same amount, so the time order holds.
    for (int32_t i = p; i < t.eventCount; ++i)
        ev[i].time += length;
    const int32_t moved = t.eventCount - p;
    Unlock(song, track, moved > 0);
    return moved;
}

}  // namespace kv
