#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// Quantize: every event of the region moves towards the nearest point of a
// grid of interval ticks, by accuracy percent of the way; notes' lengths
// follow the mode. Unless the whole track was quantized (which cannot change
// the order) the track is then sorted.
void QuantizeTrack(Song& song, int track, Region region, const QuantizeParams& params);

// The Quantize command once confirmed: remembers the values and the region,
// then quantizes every track of the set in the undo step "Quantize".
void RunQuantize(Song& song, TrackMenuState& state, const TrackSet& set, const QuantizeParams& params,
                 Region region, const TrackRunOptions& options = {});

}  // namespace kv
