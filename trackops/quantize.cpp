#include "trackops/quantize.h"

#include <algorithm>

#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "trackops/fastdivide.h"
#include "trackops/ticks.h"

namespace kv {
namespace {

// The grid of one run: q x ((t + h) / q) for times and lengths, which are
// never negative, so the division is the grid's floor and t + h (both below
// 2^31) fits an unsigned 32-bit number.
struct Grid {
    explicit Grid(int32_t interval) : q(interval), h((int64_t(interval) + 1) / 2), divide(uint32_t(interval))
    {
    }
    int64_t Point(int32_t t) const
    {
        return q * int64_t(divide.Divide(uint32_t(int64_t(std::max(t, 0)) + h)));
    }

    int64_t q;
    int64_t h;
    FastDivider divide;
};

// The accuracy's share of a move; the division truncates towards zero.
int64_t Share(int64_t move, int64_t accuracy)
{
    return (move * accuracy) / 100;
}

int32_t QuantizedLength(int32_t length, const Grid& grid, int64_t accuracy, QuantizeLengths mode)
{
    switch (mode) {
        case QuantizeLengths::kUnaffected:
            return length;
        case QuantizeLengths::kAligned: {
            // One tick less than a whole number of intervals.
            const int64_t target = length < grid.q ? grid.q - 1 : grid.Point(length) - 1;
            return ClampTick(length + Share(target - length, accuracy));
        }
        case QuantizeLengths::kEqual:
            return ClampTick(grid.q - 1);
    }
    return length;
}

}  // namespace

void QuantizeTrack(Song& song, int track, Region region, const QuantizeParams& params)
{
    if (params.interval < 1)
        return;
    if (!LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    const RegionTest in(song, region);
    const Grid grid(params.interval);
    const int64_t accuracy = std::clamp(params.accuracy, 0, 100);
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (!in.Contains(e))
            continue;
        e.time = ClampTick(e.time + Share(grid.Point(e.time) - e.time, accuracy));
        if (e.Kind() == EventKind::NoteOn)
            e.value = QuantizedLength(e.value, grid, accuracy, params.lengths);
    }
    if (!in.Entire())
        SortTrackByTime(song, track);
    Unlock(song, track, true);
}

void RunQuantize(Song& song, TrackMenuState& state, const TrackSet& set, const QuantizeParams& params,
                 Region region, const TrackRunOptions& options)
{
    state.quantize = params;
    state.lastRegion = region;
    RunTrackOperation(
        song, set.tracks, "Quantize", [&](Song& s, int track) { QuantizeTrack(s, track, region, params); },
        options);
}

}  // namespace kv
