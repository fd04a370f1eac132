#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"

namespace kv {

struct Song;

// A time or length at another timebase: value x to / from, truncated, from
// max(value, 0). A quotient past the last tick stays at the last tick.
int32_t RescaleTick(int32_t value, int32_t to, int32_t from);

// Song Time Base on OK: the song gets `timebase` ticks per quarter note and
// keeps its music where it was. Every event time and note length of every
// track, each track's delay, From, To and waveLead are rescaled (0x7FFFFFFF,
// the open end, stays as it is; lengths stay at least 1), in the one undo
// step "Change Timebase" whose Undo also puts the old timebase back. False,
// and nothing changed, when the timebase is not positive or already the
// song's.
bool ChangeTimebase(Song& song, int32_t timebase, const TrackRunOptions& options = {});

}  // namespace kv
