#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// Clear Section on one track (ClearSection): every event with
// from <= time <= to goes, its payload freed; later events stay where they
// are. Returns how many went (-1 when the Events cannot be had).
int32_t ClearSection(Song& song, int track, int32_t from, int32_t to);

// The commands once confirmed, on every track of the set, without a region:
// Clear Section in the undo step "Clear Section"; Replicate (ReplicateRange,
// its messages per track) in the undo step "Replicate".
void RunClearSection(Song& song, const TrackSet& set, int32_t from, int32_t to,
                     const TrackRunOptions& options = {});
void RunReplicate(Song& song, const TrackSet& set, int32_t from, int32_t to, int32_t start, int32_t copies,
                  const TrackRunOptions& options = {});

}  // namespace kv
