#include "trackops/splittrack.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "platform/messages.h"
#include "song/event.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "trackops/payloadcopy.h"

namespace kv {
namespace {

constexpr int kNotSorted = -1;
constexpr int kNoGroup = -2;

int GroupCount(SplitMode mode)
{
    switch (mode) {
        case SplitMode::kChannel:
        case SplitMode::kEventType:
            return 16;
        case SplitMode::kEachNote:
            return 128;
        case SplitMode::kBelowNote:
            return 1;
    }
    return 0;
}

bool IsKeyed(const Event& e)
{
    return e.Kind() == EventKind::NoteOn || e.Kind() == EventKind::KeyPres;
}

// One group to a new track in the next-track row: its events first..last
// (copies of the source's, in order), their payloads copied from the
// source's heap. False (337) when the row cannot hold them.
bool MakeTrack(Song& song, int source, const Event* first, const Event* last, const TrackRoom& room)
{
    const int next = song.trackCount;
    if (!room(song, next, int64_t(last - first))) {
        if (song.messages)
            song.messages->ShowInfo(337);
        return false;
    }
    Event* out = LockNotes(song, next, true);
    if (!out)
        return false;
    Track& t = song.tracks[next];
    for (const Event* in = first; in != last; ++in) {
        Event e = *in;
        if (e.HasPayload())
            e.value = CopyPayload(song, source, next, e.value);
        out[t.eventCount++] = e;
    }
    t.port = song.tracks[source].port;
    Unlock(song, next, true);
    song.tracks[next].port = song.tracks[source].port;
    return true;
}

}  // namespace

int SplitGroup(const Event& e, const SplitParams& p)
{
    switch (p.mode) {
        case SplitMode::kChannel:
            return e.IsChannelKind() ? e.Channel() : kNotSorted;
        case SplitMode::kEventType:
            return e.status >> 4;
        case SplitMode::kEachNote:
            return IsKeyed(e) ? (e.data1 & 0x7F) : kNotSorted;
        case SplitMode::kBelowNote:
            return !IsKeyed(e) ? kNotSorted : e.data1 < p.key ? 0 : kNoGroup;
    }
    return kNotSorted;
}

int SplitTrack(Song& song, int track, const SplitParams& params, const TrackRoom& room)
{
    if (!LockNotes(song, track, false))
        return -1;
    const int groups = GroupCount(params.mode);
    const Track& source = song.tracks[track];
    const int32_t n = source.eventCount;
    // Each event's group (one walk), then the events of each group side by
    // side in order (a counting sort: one more walk, where gathering each
    // group from the whole track would read all of it once per group), and
    // how many the mode sorts: a group that would take all of those stays.
    std::vector<int8_t> groupOf;
    std::vector<Event> staged;
    try {
        groupOf.resize(size_t(n));
        staged.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        if (song.messages)
            song.messages->ShowInfo(337);
        return 0;
    }
    std::vector<int32_t> start(size_t(groups) + 1, 0);
    int64_t sorted = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int g = SplitGroup(source.events[size_t(i)], params);
        groupOf[size_t(i)] = int8_t(g);
        sorted += g != kNotSorted;
        if (g >= 0)
            ++start[size_t(g) + 1];
    }
    for (int g = 0; g < groups; ++g)
        start[size_t(g) + 1] += start[size_t(g)];
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (int32_t i = 0; i < n; ++i)
        if (const int g = groupOf[size_t(i)]; g >= 0)
            staged[size_t(fill[size_t(g)]++)] = source.events[size_t(i)];

    std::vector<bool> moved(size_t(groups), false);
    int made = 0;
    for (int g = 0; g < groups; ++g) {
        const Event* first = staged.data() + start[size_t(g)];
        const Event* last = staged.data() + start[size_t(g) + 1];
        if (first == last)
            continue;
        if (song.trackCount >= kMaxTracks || int64_t(last - first) == sorted)
            break;
        if (!MakeTrack(song, track, first, last, room))
            break;
        moved[size_t(g)] = true;
        sorted -= int64_t(last - first);
        ++made;
    }
    if (made == 0)
        return 0;
    // The source keeps what did not move, in order; the payloads of what
    // moved are the new tracks' now.
    Event* ev = LockNotes(song, track, true);
    if (!ev)
        return made;
    Track& t = song.tracks[track];
    int32_t out = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Event e = ev[i];
        const int g = groupOf[size_t(i)];
        if (g >= 0 && moved[size_t(g)]) {
            if (e.HasPayload())
                SubHeapFree(song, track, e.value);
            continue;
        }
        ev[out++] = e;
    }
    std::fill(ev + out, ev + n, Event{});
    t.eventCount = out;
    Unlock(song, track, true);
    return made;
}

int RunSplit(Song& song, TrackMenuState& state, int track, const SplitParams& params, const TrackRoom& room)
{
    state.split = params;
    if (track < 0 || track >= song.trackCount)
        return 0;
    std::optional<WaitCursor> wait;
    if (song.messages)
        wait.emplace(*song.messages);
    int made;
    {
        UndoStep step(song, "Track Split");
        made = SplitTrack(song, track, params, room);
    }
    SongLength(song);
    return made;
}

}  // namespace kv
