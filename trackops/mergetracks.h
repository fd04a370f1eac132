#pragma once

#include <cstdint>
#include <vector>

#include "trackops/runtrackop.h"
#include "trackops/trackroom.h"

namespace kv {

struct Song;

// Copies of every event of track source appended to track into, which then
// owns copies of their texts, own data and system exclusive data, and is
// sorted by time (MergeInto). False with message 337 when into cannot hold
// them; it is then as it was.
bool MergeInto(Song& song, int into, int source, const TrackRoom& room = ReserveRoom);

struct MergeParams {
    std::vector<int> sources;  // the chosen tracks, in track order
    int into = 0;              // a track, or the next-track row for a new one
    bool deleteSources = false;
};

// Merge, with the wait cursor and a progress range of twice the chosen
// tracks, in the undo step "Track Merge": every chosen track other than
// into, in order, merged into it; then, with deleteSources, every source
// that was merged (not one refused for 337, whose events would be lost)
// deleted, the highest first, so that one Undo brings them all back.
// Returns how many were merged.
int MergeTracks(Song& song, const MergeParams& params, const TrackRoom& room = ReserveRoom,
                const TrackRunOptions& options = {});

}  // namespace kv
