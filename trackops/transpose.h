#pragma once

#include <cstdint>

#include "trackops/runtrackop.h"
#include "trackops/trackopparams.h"
#include "trackops/trackset.h"

namespace kv {

struct Song;

// Transposes the region's Note On and Key Pressure events by n semitones,
// keys kept within 0..127. 0 leaves the track unopened.
void TransposeSemitones(Song& song, int track, Region region, int32_t n);

// Transposes by scale steps (tones) in key (sharps or flats + 7, 0..14):
// whole octaves are folded out of the steps first, so -1 is an octave down
// and six steps up, and 7 is an octave. A note off the scale moves with the
// scale note below it raised (keys without flats) or the one above it
// lowered (flat keys).
void TransposeInKey(Song& song, int track, Region region, int32_t tones, int32_t key);

// The Transpose command once confirmed: remembers the mode, semitones and
// tones and the region, then transposes every track of the set in the undo
// step "Transpose".
void RunTranspose(Song& song, TrackMenuState& state, const TrackSet& set, const TransposeParams& params,
                  Region region, const TrackRunOptions& options = {});

}  // namespace kv
