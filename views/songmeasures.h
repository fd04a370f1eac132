#pragma once

#include <cstdint>
#include <span>

#include "song/event.h"
#include "song/timemaps.h"

namespace kv {

struct Song;

// The song view's measures: column k shows measure firstMeasure + k, and
// each track keeps a MeasureMap that tells in which measures an event starts.

// The first and last tick of column's measure (the last measure, 9999,
// for columns beyond it).
struct ColumnTicks {
    Tick first = 0;
    Tick last = 0;
};
ColumnTicks ColumnSpan(const TimeParams& p, int32_t column);

// The column of the measure that holds tick (0 for the count-in before
// tick 0, the last measure's column for ticks beyond it).
int32_t ColumnOf(const TimeParams& p, Tick tick);

// The bytes of a track's MeasureMap, one per column from the first measure
// to the measure M that holds the track's length (the one after it when the
// length is not on a bar line). The last byte, M's, marks the track's end:
// kMeasureStarts when an event starts there too (a controller or a text
// that ends the track exactly on a bar line), else kMeasureEnd.
inline constexpr uint8_t kMeasureEmpty = 0;
inline constexpr uint8_t kMeasureStarts = 1;
inline constexpr uint8_t kMeasureEnd = 2;

// The track's MeasureMap, built into its aux block when there is none (the
// block is dropped with the track's summary, and by the song view when the
// time signatures change). Empty when the track's Events or the memory for
// the map cannot be had: every column then lies beyond the track's end.
std::span<const uint8_t> MeasureMap(Song& song, int track);

// The columns a row draws from its map: every measure up to the one before
// M, and M too when an event starts there. Columns from there on lie beyond
// the track's end.
int32_t DrawnColumns(std::span<const uint8_t> map);

// Whether an event starts in column's measure, as the row draws it.
inline bool EventStartsIn(std::span<const uint8_t> map, int32_t column)
{
    return column >= 0 && column < DrawnColumns(map) && map[size_t(column)] == kMeasureStarts;
}

// A cell's mark, as the character of the symbol font the view draws it in
// (an empty or a filled circle and square).
enum class CellMark : char {
    kEmpty = 'w',            // no event starts there, or beyond the track's end
    kStarts = 'u',           // at least one event starts in the measure
    kEmptyInSection = 'o',   // as kEmpty, in the From..To section of a selected track
    kStartsInSection = 'n',  // as kStarts, in the section
};

// The cell of a track's row in column: inSection when the track is selected
// and the first tick of the column's measure lies within From..To.
inline CellMark CellMarkOf(std::span<const uint8_t> map, int32_t column, bool inSection)
{
    const bool starts = EventStartsIn(map, column);
    if (inSection)
        return starts ? CellMark::kStartsInSection : CellMark::kEmptyInSection;
    return starts ? CellMark::kStarts : CellMark::kEmpty;
}

// Whether column's measure starts within from..to.
inline bool ColumnInSection(const TimeParams& p, int32_t column, Tick from, Tick to)
{
    const Tick first = ColumnSpan(p, column).first;
    return first >= from && first <= to;
}

// The column of the song's end: the measure of the song's length.
int32_t LastColumn(Song& song);

}  // namespace kv
