#pragma once

#include <cstdint>

namespace kv {

struct Song;

// Appends copies copies of the track's events from..to (inclusive, in
// stored order), the first starting at start and each next one to - from + 1
// ticks later, then sorts the track. Copies are not selected and own their
// payloads. Times are worked out in 64 bits and kept at the last tick at
// most. Message 338 when no event lies in the range, 337 when the track
// cannot grow by the copies; either leaves the track as it was. True when
// the copies were made.
bool ReplicateRange(Song& song, int track, int32_t from, int32_t to, int32_t start, int32_t copies);

}  // namespace kv
