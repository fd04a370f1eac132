#pragma once

#include <cstdint>

#include "song/event.h"

namespace kv {

struct Song;

// Puts a track's Events in ascending time order in place: a Shell sort with
// the gaps n/2, n/4, ..., 1. It is not stable, and the order it leaves among
// events of one time is part of the song (playback sends them in stored
// order), so every caller gets exactly the order of that procedure: within a
// gap, each run of events g apart is insertion-sorted, swapping only when the
// earlier time is greater. The track must be locked; the caller's Unlock
// tells the views.
void SortTrackByTime(Song& song, int track);

// The same on an array, in less time than the procedure takes but to
// exactly its order: a pass whose gap is wider than any pair out of order
// moves nothing and is left out; and since each gap's pass is exactly a
// stable sort of every run g apart, a pass whose insertions would move more
// than insertionBudget records per record goes over to a merge sort of each
// run, which leaves the same order on badly shuffled input.
void SortEventsByTime(Event* events, int32_t count, int32_t insertionBudget = 8);

}  // namespace kv
