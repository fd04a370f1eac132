#include "trackops/quantize.h"

#include <algorithm>

#include "song/song.h"
#include "song/trackstore.h"
#include "trackops/sorttrack.h"
#include "trackops/ticks.h"

namespace kv {
namespace {

// Signed division truncates towards zero, as the grid and the accuracy
// need; times are never negative, so (t + h) / q is the grid's floor.
int64_t GridPoint(int64_t t, int64_t q, int64_t h)
{
    return q * ((t + h) / q);
}

int32_t QuantizedLength(int32_t length, int64_t q, int64_t h, int64_t accuracy, QuantizeLengths mode)
{
    switch (mode) {
        case QuantizeLengths::kUnaffected:
            return length;
        case QuantizeLengths::kAligned: {
            // One tick less than a whole number of intervals.
            const int64_t target = length < q ? q - 1 : GridPoint(length, q, h) - 1;
            return ClampTick(length + ((target - length) * accuracy) / 100);
        }
        case QuantizeLengths::kEqual:
            return ClampTick(q - 1);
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
    const int64_t q = params.interval;
    const int64_t h = (q + 1) / 2;
    const int64_t accuracy = std::clamp(params.accuracy, 0, 100);
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (!in.Contains(e))
            continue;
        const int64_t time = e.time;
        e.time = ClampTick(time + ((GridPoint(time, q, h) - time) * accuracy) / 100);
        if (e.Kind() == EventKind::NoteOn)
            e.value = QuantizedLength(e.value, q, h, accuracy, params.lengths);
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
