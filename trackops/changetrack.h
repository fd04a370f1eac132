#pragma once

#include <cstdint>
#include <string_view>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// The combo box's text of a Change choice, and of an event type of "Event
// Type"; empty outside their ranges.
std::string_view ChangeWhatText(int what);
std::string_view ChangeTypeText(int type);

// Change: on every event of the region, one value replaced by another:
// - channel: channel events on channel old move to channel new;
// - note: Note On and Key Pressure of key old get key new;
// - controller: Controller Changes of number old get number new;
// - patch: Program Changes of program old get program new;
// - event type: events of type old become type new, keeping their time and
//   channel and the one value the type carries (extra: the key or
//   controller number of the new type);
// - text type: text events of type old get type new.
// Values outside their ranges change nothing.
void ChangeTrack(Song& song, int track, Region region, const ChangeParams& params);

// The Change command once confirmed: remembers the choice and the region,
// then changes every track of the set in the undo step "Track Change". Equal
// old and new values change nothing and open no step.
void RunChange(Song& song, TrackMenuState& state, const TrackSet& set, const ChangeParams& params,
               Region region, const TrackRunOptions& options = {});

}  // namespace kv
