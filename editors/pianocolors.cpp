/*
 * Blends a note's fill colour from a soft and a loud colour by velocity, one colour channel at a
 * time. The event overload finds whether the note is out of key at its time through the geometry,
 * then defers to the first overload.
 */
#include "editors/pianocolors.h"

#include <algorithm>

#include "editors/pianogeometry.h"
#include "song/spelling.h"

namespace kv {

uint32_t NoteFillColor(const PianoShared& shared, bool outOfKey, int velocity, bool selected)
{
    const uint32_t soft = shared.colors[outOfKey ? kSoftOutOfKey : kSoftInKey];
    const uint32_t loud = shared.colors[outOfKey ? kLoudOutOfKey : kLoudInKey];
    velocity = std::clamp(velocity, 0, 127);
    uint32_t color = 0;
    // Only the low three bytes are blended, so the top byte of the result stays 0.
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = int((soft >> shift) & 0xFF);
        const int l = int((loud >> shift) & 0xFF);
        // The integer blend truncates toward zero: with soft 0, loud 200 and velocity 64,
        // 200*64/127 gives 100.
        int c = s + (l - s) * velocity / 127;
        if (selected)
            c = 255 - c;
        color |= uint32_t(c) << shift;
    }
    return color;
}

uint32_t NoteFillColor(const PianoShared& shared, const PianoGeometry& geometry, const Event& note)
{
    const bool outOfKey = IsOutOfKey(note.data1, geometry.KeySigAt(note.time));
    return NoteFillColor(shared, outOfKey, note.data2, note.Selected());
}

}  // namespace kv
