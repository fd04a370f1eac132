#pragma once

#include <cstdint>

#include "editors/pianosettings.h"
#include "song/event.h"

namespace kv {

// A note's fill: each of red, green and blue runs from the soft colour at
// velocity 0 to the loud one at 127 (truncated toward zero); the pair is the
// in-key or the out-of-key one. A selected note shows each component
// inverted (255 - c).
uint32_t NoteFillColor(const PianoShared& shared, bool outOfKey, int velocity, bool selected);

class PianoGeometry;
// The fill of a note event: out of key by the key signature at its time.
uint32_t NoteFillColor(const PianoShared& shared, const PianoGeometry& geometry, const Event& note);

}  // namespace kv
