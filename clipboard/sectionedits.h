#pragma once

#include <cstdint>

#include "song/event.h"

namespace kv {

struct Song;

// The edits a cut makes after its copy. Each locks the track with undo, so
// it belongs inside the caller's undo step, and tells the views through the
// track storage. Both return the number of Events removed, -1 when the
// track's Events cannot be had.

// Every Event with from <= time <= to goes (its payload freed) and every
// later Event moves to - from + 1 ticks earlier. Notes that start before
// from keep their length.
int32_t DeleteSection(Song& song, int track, Tick from, Tick to);
// Every selected Event of the track goes, its payload freed.
int32_t DeleteSelectedEvents(Song& song, int track);
// Every Event at or after from moves length ticks later, leaving length
// empty ticks at from (New Measures); notes keep their length. Returns the
// number of Events moved, -1 when the track's Events cannot be had, and -2,
// the track left as it was, when a moved Event or the end of a moved note
// would pass 0x7FFFFFFE.
int32_t OpenSection(Song& song, int track, Tick from, Tick length);

}  // namespace kv
