#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// The values the Adjustments dialog starts from: the track's velocity
// adjust, transpose, delay and loops, not permanent.
AdjustParams TrackAdjustments(const Song& song, int track);

// Adjustments on one track. Not permanent: the four values are stored in
// the track, which playback applies. Permanent: on the whole track, the
// velocity adjust as Transform "Note Velocity" adding it, the transpose in
// semitones, loops - 1 copies of 0..length after the track's length, and
// the delay as Transform "Event Starting Time" adding it; the values then
// return to 0, 0, 1 and 0. Every event ends deselected.
//
// The track's old values go into the undo step with its events, so Undo
// brings them back and the change counts as one (the song is modified and
// the automatic save armed) even when only the values changed.
void AdjustTrack(Song& song, int track, const AdjustParams& params);

// The Adjustments command once confirmed: every track of the set in the
// undo step "Track Adjustments".
void RunAdjustments(Song& song, const TrackSet& set, const AdjustParams& params,
                    const TrackRunOptions& options = {});

}  // namespace kv
