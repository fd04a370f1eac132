#pragma once

#include <cstdint>

#include "trackops/trackopparams.h"
#include "trackops/trackroom.h"

namespace kv {

struct Event;
struct Song;

// Split (SplitTrack): the groups of the mode in order (channels 0..15, kinds
// 0x00..0xF0, keys 0..127, or the keys below params.key) each move, in
// order, to a new track made in the next-track row, which gets the source's
// port and no name; the source keeps the rest in order. A group that would
// take every event the mode sorts (channel events by channel, any event by
// kind, notes and key pressure by key) stays, and ends the split: the last
// group is the source's. Payloads move with their events. Stops quietly
// when the song has 256 tracks, and with message 337 when a new track
// cannot hold its group (that group stays). Returns how many tracks were
// made (-1 when the source's Events cannot be had).
int SplitTrack(Song& song, int track, const SplitParams& params, const TrackRoom& room = ReserveRoom);

// The group of an event in the mode (0.., the order the groups go in), -1
// when the mode does not sort it; in the "at note" mode only the keys below
// the split key are in group 0, the others sorted but in no group (-2).
int SplitGroup(const Event& e, const SplitParams& params);

// The command once confirmed, with the wait cursor: the mode and the key are
// remembered, then SplitTrack in the undo step "Track Split".
int RunSplit(Song& song, TrackMenuState& state, int track, const SplitParams& params,
             const TrackRoom& room = ReserveRoom);

}  // namespace kv
