#include "trackops/swing.h"

#include <algorithm>

#include "controls/scale.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "trackops/sorttrack.h"
#include "trackops/ticks.h"

namespace kv {
namespace {

struct SwingMap {
    uint32_t w;
    uint32_t d;  // where the half-interval point goes
    uint32_t g;  // the half-interval point

    SwingMap(int32_t interval, int32_t percent)
        : w(uint32_t(interval)), d(ScaleUnsigned(w, uint32_t(percent), 100)), g(w / 2)
    {
    }
    int64_t operator()(uint32_t f) const
    {
        if (g == 0)
            return f;
        if (f <= g)
            return ScaleUnsigned(f, d, g);
        return int64_t(ScaleUnsigned(f - g, w - d, g)) + d;
    }
};

}  // namespace

int64_t SwingPosition(int64_t f, int32_t interval, int32_t percent)
{
    return SwingMap(interval, std::clamp(percent, 0, 100))(uint32_t(f));
}

void SwingTrack(Song& song, int track, Region region, const SwingParams& params)
{
    // Every position within a 1-tick interval is 0: nothing moves.
    if (params.interval < 2)
        return;
    if (!LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    const RegionTest in(song, region);
    const SwingMap map(params.interval, std::clamp(params.percent, 0, 100));
    const int64_t w = params.interval;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (!in.Contains(e))
            continue;
        const int64_t time = e.time;
        const int64_t f = time % w;
        const int32_t newTime = ClampTick(time - f + map(uint32_t(f)));
        if (params.durations && e.Kind() == EventKind::NoteOn) {
            const int64_t end = time + e.value;
            const int64_t m = end % w;
            const int64_t newEnd = std::min<int64_t>(end - m + map(uint32_t(m)), kLastTick);
            e.value = int32_t(std::clamp<int64_t>(newEnd - newTime, 1, kLastTick));
        }
        e.time = newTime;
    }
    SortTrackByTime(song, track);
    Unlock(song, track, true);
}

void RunSwing(Song& song, TrackMenuState& state, const TrackSet& set, const SwingParams& params,
              Region region, const TrackRunOptions& options)
{
    state.swing = params;
    state.lastRegion = region;
    RunTrackOperation(
        song, set.tracks, "Swing", [&](Song& s, int track) { SwingTrack(s, track, region, params); },
        options);
}

}  // namespace kv
