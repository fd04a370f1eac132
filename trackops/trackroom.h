#pragma once

#include <cstdint>
#include <functional>

namespace kv {

struct Song;

// Makes room in a track's Events for events records in all; false when the
// track cannot hold them (the caller reports message 337 and leaves the
// track as it was). Commands take it as a parameter so that a test can play
// a full memory.
using TrackRoom = std::function<bool(Song& song, int track, int64_t events)>;

// The track storage's Reserve; false past what 32 bits count as well.
bool ReserveRoom(Song& song, int track, int64_t events);

}  // namespace kv
