#pragma once

#include <cstdint>
#include <vector>

#include "editors/pianogeometry.h"
#include "editors/pianosettings.h"

namespace kv {

// What the piano roll draws besides the notes, worked out from its layout
// so that the skin only strokes the lines it is given.

// A horizontal line of the background: a staff line (solid) or one of the
// dotted lines that mark every other row.
struct StaffLine {
    int32_t y = 0;
    bool dotted = false;

    bool operator==(const StaffLine&) const = default;
};

// The background's lines inside the note area, top to bottom: the clefs'
// staff lines two rows apart around the middle line (treble above, bass
// below, alto across it) and, with "Dashes" on, dotted lines every two rows
// where no staff line is.
std::vector<StaffLine> PianoStaffLines(const PianoGeometry& g, const PianoWindowFlags& flags);

// The ledger lines through a note when the dotted lines are off: every two
// rows from the staff towards the note, stopping at its rectangle (below
// middle C for key 60 and lower, above it otherwise). Only the ones inside
// the note area.
std::vector<int32_t> PianoLedgerLines(const PianoGeometry& g, int key, const PixelRect& note);

// A vertical line of the grid: a beat (one pixel) or a measure start (two
// pixels, x - 1 and x), red where the key signature changes.
struct BarLine {
    int32_t x = 0;
    int32_t tick = 0;
    int32_t measure = 0;  // the number the ruler shows
    bool measureStart = false;
    bool keyChange = false;

    bool operator==(const BarLine&) const = default;
};
std::vector<BarLine> PianoBarLines(const PianoGeometry& g);

// A measure's box in the ruler: from its line to the next (or the right
// edge), with its number.
struct RulerBox {
    PixelRect rect;
    int32_t measure = 0;
};
std::vector<RulerBox> PianoRulerBoxes(const PianoGeometry& g);

// The y where a note's velocity line starts in the velocity strip (it runs
// to the strip's bottom); the strip's bottom for velocity 0.
int32_t VelocityLineTop(const PianoGeometry& g, int velocity);
// The y of the strip's middle mark (velocity 64).
int32_t VelocityMiddleLine(const PianoGeometry& g);

// What the cached background depends on: when any of it changes (a resize,
// a zoom, a scroll of the rows, another clef) the cache is made again;
// a scroll in time keeps it.
struct PianoBackgroundKey {
    int32_t width = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t middleLine = 0;
    int32_t rowPixels = 0;
    PianoWindowFlags flags;

    bool operator==(const PianoBackgroundKey&) const = default;
};
PianoBackgroundKey BackgroundKeyOf(const PianoGeometry& g, const PianoWindowFlags& flags);

}  // namespace kv
