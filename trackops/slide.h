#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// Slide on one track: every event at from or later moves by to - from, the
// sum in 64 bits and kept within 0..2147483647 (what then passes measure
// 9999 is cut by the rescan, message 241). Sliding earlier re-sorts the
// track.
void SlideTrack(Song& song, int track, int32_t from, int32_t to);

// The Slide command once confirmed: in the undo step "Slide", every track of
// the set at once, with the wait cursor and no progress. Equal times change
// nothing and open no step.
void SlideFrom(Song& song, const TrackSet& set, const SlideParams& params,
               const TrackRunOptions& options = {});

}  // namespace kv
