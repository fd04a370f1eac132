#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// Swing: every event of the region moves within its interval, the first
// half stretched onto 0..d and the second squeezed onto d..interval, d
// being percent of the interval (the other way round below 50 percent).
// With durations on, a note's end moves the same way and its length follows
// (at least 1). The track is sorted afterwards. An interval of 1 tick leaves
// every time where it is (each position in it is 0).
void SwingTrack(Song& song, int track, Region region, const SwingParams& params);

// The Swing command once confirmed: remembers the values and the region,
// then swings every track of the set in the undo step "Swing".
void RunSwing(Song& song, TrackMenuState& state, const TrackSet& set, const SwingParams& params,
              Region region, const TrackRunOptions& options = {});

}  // namespace kv
