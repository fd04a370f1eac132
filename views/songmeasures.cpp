/*
 * Maps ticks to song-view columns (column k is measure firstMeasure + k) and builds each track's
 * MeasureMap. PlaceOf converts a tick into its column and the tick range of that measure.
 * MeasureMap scans a track's time-ordered events with the last Place kept, so a new lookup happens
 * only when an event leaves the current measure. The map is cached in the track's aux vector and
 * is returned as is until someone clears it.
 */
#include "views/songmeasures.h"

#include <algorithm>
#include <new>

#include "song/mapbuild.h"
#include "song/measuretime.h"
#include "song/song.h"
#include "song/trackstore.h"

namespace kv {
namespace {

// Where a tick lies: its column and the ticks of that column's measure
// (end exclusive; unbounded for the last measure).
struct Place {
    int32_t column = 0;
    int64_t start = 0;
    int64_t end = 0;
    bool onBarLine = false;
};

Place PlaceOf(const TimeParams& p, Tick tick)
{
    MeasureTime m;
    Place place;
    // Negative ticks are treated as tick 0, so the count-in falls in column 0; a measure before
    // firstMeasure also gives column 0.
    const bool beyond = TickToMeasureTime(p, std::max<Tick>(tick, 0), m);
    place.column = std::max(m.measure - p.firstMeasure, 0);
    // Steps back from the tick to its bar line: absTick 5000 on the third beat from firstBeat (2
    // beats back at 480 ticks per beat) with tick 100 gives 5000 - 960 - 100 = 3940.
    place.start = int64_t(m.absTick) - int64_t(m.beat - p.firstBeat) * m.beatTicks - m.tick;
    // Past the mapped time, or in the last measure, the range has no end, so every later tick
    // stays in this Place.
    place.end = beyond || m.measure >= kLastMeasure ? INT64_MAX : place.start + m.measureTicks;
    // A tick is on a bar line only when it falls on the first beat at tick 0.
    place.onBarLine = !beyond && m.beat == p.firstBeat && m.tick == 0;
    return place;
}

}  // namespace

ColumnTicks ColumnSpan(const TimeParams& p, int32_t column)
{
    MeasureTime m;
    // The measure is kept between firstMeasure and kLastMeasure, so columns beyond the end give
    // the last measure's span.
    m.measure = p.firstMeasure + std::clamp(column, 0, kLastMeasure - p.firstMeasure);
    m.beat = p.firstBeat;
    m.tick = 0;
    const Tick first = MeasureTimeToTick(p, m);
    MeasureTime at;
    TickToMeasureTime(p, first, at);
    // The last tick is first + measureTicks - 1 (at least first), and it is kept below kOpenEnd.
    const int64_t last = int64_t(first) + std::max(at.measureTicks, 1) - 1;
    return {first, Tick(std::min<int64_t>(last, kOpenEnd - 1))};
}

int32_t ColumnOf(const TimeParams& p, Tick tick)
{
    return PlaceOf(p, tick).column;
}

std::span<const uint8_t> MeasureMap(Song& song, int track)
{
    Track& t = song.tracks[track];
    // A non-empty aux is taken as the map already built; clearing aux is what forces a rebuild.
    if (!t.aux.empty())
        return t.aux;
    const Event* ev = LockNotes(song, track, false);
    if (!ev)
        return {};
    const TimeParams p = TimeParamsOf(song);
    const Place end = PlaceOf(p, t.length);
    // m is the column M of the track's end. A length on column 5's bar line gives m = 5; a length
    // inside column 5 gives m = 6. The map gets m + 1 bytes.
    const int32_t m = end.column + (end.onBarLine ? 0 : 1);
    try {
        t.aux.assign(size_t(m) + 1, kMeasureEmpty);
    } catch (const std::bad_alloc&) {
        return {};
    }
    // Events come in time order: one lookup per measure that holds any.
    Place at{-1, 0, -1, false};
    for (int32_t i = 0; i < t.eventCount; ++i) {
        if (ev[i].time < at.start || ev[i].time >= at.end)
            at = PlaceOf(p, ev[i].time);
        // Events that start beyond column m are not marked.
        if (at.column <= m)
            t.aux[size_t(at.column)] = kMeasureStarts;
    }
    // The end byte keeps kMeasureStarts when an event starts in that measure; otherwise it becomes
    // kMeasureEnd.
    if (t.aux.back() != kMeasureStarts)
        t.aux.back() = kMeasureEnd;
    return t.aux;
}

int32_t LastColumn(Song& song)
{
    return ColumnOf(TimeParamsOf(song), SongLength(song));
}

int32_t DrawnColumns(std::span<const uint8_t> map)
{
    if (map.empty())
        return 0;
    // The last byte is drawn only when it is kMeasureStarts; an empty map draws nothing.
    return int32_t(map.size()) - (map.back() == kMeasureStarts ? 0 : 1);
}

}  // namespace kv
