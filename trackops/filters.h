#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// Filter Channel on one track: every channel event (Note On to Pitch Bend)
// of the region on a channel of from..to goes; the rest stays. Returns how
// many went (-1 when the Events cannot be had).
int32_t FilterChannel(Song& song, int track, const FilterChannelParams& params, Region region);

// Filter Events on one track: the events of the region of every chosen
// kind go, whatever their channel; Key Pressure and Controller Change only
// of the given key or controller when one is given. The passes of the
// chosen kinds delete independent events, so one walk does them all.
int32_t FilterEvents(Song& song, int track, const FilterEventsParams& params, Region region);

// Whether an event is of a Filter Events kind (its key or controller
// included).
bool IsFilterKind(const Event& e, FilterKind kind, const FilterEventsParams& params);

// The commands once confirmed: the region is remembered, then every track
// of the set in the undo step "Filter Channel" or "Filter Event".
void RunFilterChannel(Song& song, TrackMenuState& state, const TrackSet& set,
                      const FilterChannelParams& params, Region region, const TrackRunOptions& options = {});
void RunFilterEvents(Song& song, TrackMenuState& state, const TrackSet& set, const FilterEventsParams& params,
                     Region region, const TrackRunOptions& options = {});

}  // namespace kv
