#pragma once

#include <cstdint>
#include <vector>

#include "song/event.h"

namespace kv {

struct Song;

// The merged order of a track set's events: one 32-bit entry per event of
// all the set's tracks, (position of the track in the set) << 24 | (index
// of the event in its track), ordered by time; equal times go to the track
// that comes first in the set, and within a track the stored order holds.
// The set holds at most 255 tracks here and each track at most 16,777,215
// events, the widths of an entry; what lies beyond is left out.
//
// The index is rebuilt lazily: when marked dirty, or when the number of
// events of the set's tracks no longer matches its length (an event came or
// went without a hint reaching the window). Counting is one pass over the
// set's tracks, never over their events, so a paint may ask for it.
class MergedIndex {
public:
    static constexpr int kMaxTracks = 255;
    static constexpr int32_t kMaxEvents = 0xFFFFFF;

    static int PositionOf(uint32_t entry) { return int(entry >> 24); }
    static int32_t IndexOf(uint32_t entry) { return int32_t(entry & 0xFFFFFF); }
    static uint32_t Entry(int position, int32_t index) { return uint32_t(position) << 24 | uint32_t(index); }

    void MarkDirty() { m_dirty = true; }
    bool Dirty() const { return m_dirty; }
    // Rebuilds when dirty or when the count differs. Tracks whose Events are
    // not built count as empty: the window builds them first.
    void Ensure(const Song& song, const std::vector<int>& tracks);
    // Rebuilds now, whatever the state.
    void Build(const Song& song, const std::vector<int>& tracks);

    int32_t Size() const { return int32_t(m_entries.size()); }
    uint32_t At(int32_t row) const { return m_entries[size_t(row)]; }
    const std::vector<uint32_t>& Entries() const { return m_entries; }

    // The row of event index in the track at position of the set; -1 when
    // the index holds no such entry. A binary search on time, then the
    // events of that time.
    int32_t RowOf(const Song& song, const std::vector<int>& tracks, int position, int32_t index) const;
    // The first row whose event time is at or after time; Size() when none.
    int32_t FirstRowAtOrAfter(const Song& song, const std::vector<int>& tracks, Tick time) const;
    // The event of a row.
    const Event& EventAt(const Song& song, const std::vector<int>& tracks, int32_t row) const;

private:
    std::vector<uint32_t> m_entries;
    bool m_dirty = true;
};

// The events the index would hold for the tracks (built ones only, each
// limited to the entry's width); the count a rebuild is checked against.
int64_t MergedEventCount(const Song& song, const std::vector<int>& tracks);

}  // namespace kv
