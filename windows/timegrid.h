#pragma once

#include <cstdint>
#include <vector>

#include "song/timemaps.h"

namespace kv {

// The horizontal geometry every time-based window shares (song view, piano
// roll, drum view, controller view, score): ticks to pixels and back at a
// zoom, the visible tick range, the measure and beat lines, snapping and
// following the play position. Pixels count from the left edge of the
// window's time area; a caller with a name column adds its own offset.
//
// Only ticks and the time-signature map enter here: tempo changes move the
// clock, never the grid, so two songs that differ only in tempo draw alike.

// The pixel farthest right that TickToPixel answers. Far-off ticks (the open
// end 0x7FFFFFFF at a close zoom) would otherwise overflow the 32-bit
// coordinates a painter takes; this leaves room to add widths to it.
inline constexpr int32_t kFarPixel = 1 << 24;

// Pixels per quarter note of a window quartersAcross quarter notes wide: the
// zoom of the piano roll, drum view and controller view. Never below 1, also
// for a window narrower than its zoom or a zoom of 0.
int32_t PixelsPerQuarter(int32_t widthPixels, int32_t quartersAcross);

// A note value to snap to or draw: notePower 0 whole, 1 half, 2 quarter, ...
// 6 sixty-fourth. Dotted adds half; triplet takes two thirds.
struct NoteValue {
    int32_t notePower = 2;
    bool dotted = false;
    bool triplet = false;
};

// Ticks of a note value: (4 x timebase) >> notePower, then x 3/2 when dotted,
// then x 2/3 when triplet (each rounded down). Never below 1, so a short
// value at a small timebase still gives a usable snap interval.
int32_t NoteValueTicks(int32_t timebase, const NoteValue& value);

// The first tick of the measure holding tick (count-in measures for negative
// ticks). Ticks past the last measure give the start of the last measure.
int32_t MeasureStartTick(const TimeParams& p, int32_t tick);

// Snaps tick down onto the grid of intervalTicks laid from the start of its
// measure: tick - (tick - measure start) mod intervalTicks. The grid restarts
// at every barline, so after a 7/8 measure a quarter-note snap still lands on
// the next barline and its beats, not on multiples of a quarter from tick 0.
// The last cell of a measure that is not a whole number of intervals is
// shorter. intervalTicks below 1 leaves tick as it is.
int32_t SnapTick(const TimeParams& p, int32_t tick, int32_t intervalTicks);

// A vertical line of the grid: a measure start (with its number as shown,
// counted from the song's first measure) or a beat inside a measure.
struct GridLine {
    int32_t tick = 0;
    int32_t pixel = 0;
    int32_t measure = 0;
    bool measureStart = false;

    bool operator==(const GridLine&) const = default;
};

// One window's horizontal geometry at one moment. The window keeps its zoom,
// width and left tick (a measure start while it scrolls by measures) and
// makes a grid when it draws or converts; a grid is cheap to make. It holds
// the song's TimeParams by value and so points into the song's maps: make a
// new one after the maps are rebuilt.
class TimeGrid {
public:
    TimeGrid(const TimeParams& p, int32_t pixelsPerQuarter, int32_t widthPixels, int32_t leftTick);

    int32_t LeftTick() const { return m_leftTick; }
    // The tick at the right edge: the visible range is [LeftTick, RightTick).
    int32_t RightTick() const { return m_rightTick; }
    int32_t WidthPixels() const { return m_widthPixels; }
    bool IsVisible(int32_t tick) const { return tick >= m_leftTick && tick < m_rightTick; }

    // Pixel of a tick: ticks after the left tick * pixelsPerQuarter /
    // timebase, rounded down. Ticks before the left edge give 0 (a note that
    // starts off the left edge is drawn from the edge); ticks far past the
    // right edge give at most kFarPixel.
    int32_t TickToPixel(int32_t tick) const;
    // The tick under pixel x: the one whose span holds the pixel's left edge
    // (x * timebase / pixelsPerQuarter, rounded down, after the left tick).
    // x left of the edge gives LeftTick; saturates at 0x7FFFFFFF.
    int32_t PixelToTick(int32_t x) const;

    // The measure and beat lines from LeftTick up to (not including)
    // RightTick, in tick order. Beat lines are left out when beats are fewer
    // than minBeatPixels apart (the drum view hides them below 7 pixels).
    // Measures past the last measure number have no lines.
    std::vector<GridLine> Lines(int32_t minBeatPixels = 0) const;

    // The left tick that keeps the play position in view: unchanged while it
    // is visible, else the start of its measure, so a view following playback
    // turns a page as the position runs off the right edge and jumps back
    // with it after a rewind. When the measure is wider than the window its
    // start would leave the position out of view, so the start of its beat
    // is taken then (or the position itself). A position below 0 (none, or a
    // run being set up) leaves the view alone.
    int32_t FollowPlayTick(int32_t playTick) const;

    // The left tick pages window widths to the right (pages > 0) or left
    // (pages < 0): the start of the measure that holds LeftTick + pages *
    // the width in ticks, never before tick 0. A page forward that would not move
    // (one measure wider than the window) takes the start of that beat, or
    // the tick itself, instead.
    int32_t PagedLeftTick(int32_t pages) const;

private:
    TimeParams m_params;
    int32_t m_pixelsPerQuarter;
    int32_t m_widthPixels;
    int32_t m_leftTick;
    int32_t m_rightTick;
};

}  // namespace kv
