#pragma once

#include <cstdint>

namespace kv {

struct Song;

// A copy of the payload block handle of track from in track to's SubHeap
// (the same track or another); 0 when the handle names no live block or no
// memory is left.
int32_t CopyPayload(Song& song, int from, int to, int32_t handle);

}  // namespace kv
