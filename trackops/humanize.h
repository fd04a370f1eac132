#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// What one Humanize pass varies.
enum class HumanizeWhat { kStartTime, kVelocity, kLength };

// One pass over a track: each event the pass touches (any event of the
// region for the start time, the region's notes otherwise) draws one random
// variation of at most maximum, in stored order. Times stay 0 or more (and
// the track is sorted after a start-time pass), velocities 1..127, lengths
// 1 or more.
void HumanizeTrack(Song& song, int track, Region region, HumanizeWhat what, int32_t maximum,
                   RandomSource& random);

// The Humanize command once confirmed: remembers the values and the region,
// then in the undo step "Humanize" runs on each track the start-time,
// velocity and length passes whose variation is not 0. With all three 0
// nothing is opened, drawn or changed, and the last undo step stays.
void RunHumanize(Song& song, TrackMenuState& state, const TrackSet& set, const HumanizeParams& params,
                 Region region, const TrackRunOptions& options = {});

}  // namespace kv
