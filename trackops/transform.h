#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// The widest ranges of the multiplier and divisor; the workers keep them
// within these (the adding fields may hold any time).
inline constexpr int32_t kTransformFactorLimit = 9999;

// The combo box's text of a Transform choice; empty outside 0..7.
const char* TransformWhatText(int what);

// Rounded a x b / c as the bend formula wants it: to the nearest, halves
// away from zero, the product in 64 bits. c must not be 0.
int64_t MulDiv(int64_t a, int64_t b, int64_t c);

// The value one Transform row gives (an event's velocity, pressure, value,
// bend as 0..16383, tempo in hundredths of beats per minute, time or
// length), with the row's own limits.
//
// Starting time and length take max(0, value + add) times the multiplier
// over the divisor in 64 bits, so a time near the end plus a delay stays at
// the end instead of wrapping. A negative multiplier (left open by the
// design) scales towards zero like any other signed product: the row's floor
// (time 0, length 1) then catches what goes below it.
int32_t TransformValue(TransformWhat what, int32_t value, const TransformParams& params);

// Transform: the formula of the choice on the region's events of its kind
// (for the controller, of its number). After "Event Starting Time" the track
// is sorted. Tempo events exist on the conductor track only.
void TransformTrack(Song& song, int track, Region region, const TransformParams& params);

// The Transform command once confirmed: remembers the values and the region,
// then transforms every track of the set in the undo step "Transform".
void RunTransform(Song& song, TrackMenuState& state, const TrackSet& set, const TransformParams& params,
                  Region region, const TrackRunOptions& options = {});

}  // namespace kv
