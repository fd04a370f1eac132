/*
 * Builds and queries a time-ordered index over the events of several tracks. Build does a
 * heap-based k-way merge of the tracks' event lists, ordering by Key so that ties fall to the
 * earlier set position. Ensure rebuilds only when the index is marked dirty or its length differs
 * from MergedEventCount. FirstRowAtOrAfter and RowOf rely on the rows being sorted by time.
 */
#include "views/evtlistindex.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "song/song.h"

namespace kv {
namespace {

// The merge key of an event: its time, then its track's position in the
// set. 64 bits hold every time there is, so no time counts as "after all
// events" and none drops out of the merge, up to 2,147,483,647.
uint64_t Key(Tick time, int position)
{
    // Adding 2^31 maps negative times below positive ones in unsigned order; the low 8 bits carry
    // the position (at most 254). Example: time 0, position 2 gives (0x80000000 << 8) | 2.
    return (uint64_t(int64_t(time) + 0x80000000LL) << 8) | uint64_t(position);
}

int32_t UsableCount(const Track& t)
{
    // Unbuilt tracks count as empty, and longer tracks are cut to what an entry's 24 index bits
    // can hold.
    return t.eventsBuilt ? std::min(t.eventCount, MergedIndex::kMaxEvents) : 0;
}

int SetSize(const std::vector<int>& tracks)
{
    return std::min(int(tracks.size()), MergedIndex::kMaxTracks);
}

}  // namespace

int64_t MergedEventCount(const Song& song, const std::vector<int>& tracks)
{
    int64_t total = 0;
    for (int p = 0; p < SetSize(tracks); ++p)
        total += UsableCount(song.tracks[tracks[size_t(p)]]);
    return total;
}

void MergedIndex::Ensure(const Song& song, const std::vector<int>& tracks)
{
    // A count mismatch triggers a rebuild even without a dirty mark.
    if (m_dirty || MergedEventCount(song, tracks) != int64_t(m_entries.size()))
        Build(song, tracks);
}

void MergedIndex::Build(const Song& song, const std::vector<int>& tracks)
{
    m_dirty = false;
    m_entries.clear();
    m_entries.reserve(size_t(MergedEventCount(song, tracks)));
    struct Head {
        uint64_t key;
        int position;
    };
    const auto later = [](const Head& a, const Head& b) { return a.key > b.key; };
    // `later` makes this a min-heap, so the top is always the earliest remaining head.
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    std::vector<int32_t> next(size_t(SetSize(tracks)), 0);
    for (int p = 0; p < SetSize(tracks); ++p) {
        const Track& t = song.tracks[tracks[size_t(p)]];
        if (UsableCount(t) > 0)
            heads.push({Key(t.events[0].time, p), p});
    }
    while (!heads.empty()) {
        const Head head = heads.top();
        heads.pop();
        const Track& t = song.tracks[tracks[size_t(head.position)]];
        const int32_t count = UsableCount(t);
        int32_t& i = next[size_t(head.position)];
        // A track's run of events before the next track's head goes out
        // without touching the heap: merged songs mostly alternate in runs.
        const uint64_t bound = heads.empty() ? UINT64_MAX : heads.top().key;
        // Keys from different positions never compare equal, so the strict < cleanly hands equal
        // times over to the other track only when it comes first in the set.
        do {
            m_entries.push_back(Entry(head.position, i));
            ++i;
        } while (i < count && Key(t.events[size_t(i)].time, head.position) < bound);
        if (i < count)
            heads.push({Key(t.events[size_t(i)].time, head.position), head.position});
    }
}

const Event& MergedIndex::EventAt(const Song& song, const std::vector<int>& tracks, int32_t row) const
{
    const uint32_t e = At(row);
    return song.tracks[tracks[size_t(PositionOf(e))]].events[size_t(IndexOf(e))];
}

int32_t MergedIndex::FirstRowAtOrAfter(const Song& song, const std::vector<int>& tracks, Tick time) const
{
    int32_t lo = 0;
    int32_t hi = Size();
    // Finds the first row whose time is not less than `time`, which depends on rows being sorted
    // by time.
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (EventAt(song, tracks, mid).time < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int32_t MergedIndex::RowOf(const Song& song, const std::vector<int>& tracks, int position,
                           int32_t index) const
{
    if (position < 0 || position >= SetSize(tracks) || index < 0)
        return -1;
    const Track& t = song.tracks[tracks[size_t(position)]];
    if (index >= UsableCount(t))
        return -1;
    const uint32_t want = Entry(position, index);
    const Tick time = t.events[size_t(index)].time;
    // Only the run of rows sharing the event's time is scanned.
    for (int32_t row = FirstRowAtOrAfter(song, tracks, time); row < Size(); ++row) {
        if (At(row) == want)
            return row;
        if (EventAt(song, tracks, row).time != time)
            break;
    }
    return -1;
}

}  // namespace kv
