#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Event;
struct Song;

// Controller Thin on one track (ThinTrack): of the region's events of the
// kind and channel (any tempo for Song Tempo; only the key or controller
// number for Key Pressure and Controller Change), each that comes less than
// timebase / perQuarter ticks after the last one kept goes. The first is
// measured from one quarter note before the song. Returns how many went
// (-1 when the Events cannot be had).
int32_t ThinTrack(Song& song, int track, const ThinParams& params, Region region);

// Whether an event is one Thin spaces out.
bool IsThinned(const Event& e, const ThinParams& params);

// The command once confirmed: the values and the region are remembered,
// then every track of the set in the undo step "Thin".
void RunControllerThin(Song& song, TrackMenuState& state, const TrackSet& set, const ThinParams& params,
                       Region region, const TrackRunOptions& options = {});

}  // namespace kv
