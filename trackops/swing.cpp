#include "trackops/swing.h"

#include <algorithm>
#include <vector>

#include "controls/scale.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "trackops/fastdivide.h"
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

// The map of every position of the interval, worked out once, when the
// interval is short enough for a table (every interval a dialog allows at
// the usual timebases); else position by position.
class SwingPositions {
public:
    SwingPositions(int32_t interval, int32_t percent) : m_map(interval, percent), m_w(uint32_t(interval))
    {
        if (interval > kLargestTable)
            return;
        m_table.resize(size_t(interval));
        for (uint32_t f = 0; f < m_w.Divisor(); ++f)
            m_table[f] = uint32_t(m_map(f));
    }
    // Where time t goes: the start of its interval plus the mapped position.
    int64_t Move(int64_t t) const
    {
        const uint32_t f = m_w.Remainder(uint32_t(t));
        return t - f + (m_table.empty() ? m_map(f) : int64_t(m_table[f]));
    }

private:
    static constexpr int32_t kLargestTable = 1 << 16;
    SwingMap m_map;
    FastDivider m_w;
    std::vector<uint32_t> m_table;
};

}  // namespace

void SwingTrack(Song& song, int track, Region region, const SwingParams& params)
{
    // Every position within a 1-tick interval is 0: nothing moves.
    if (params.interval < 2)
        return;
    if (!LockNotes(song, track, true))
        return;
    Track& t = song.tracks[track];
    const RegionTest in(song, region);
    const SwingPositions swing(params.interval, std::clamp(params.percent, 0, 100));
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (!in.Contains(e))
            continue;
        const int64_t time = std::max(e.time, 0);
        const int32_t newTime = ClampTick(swing.Move(time));
        if (params.durations && e.Kind() == EventKind::NoteOn) {
            // A note's end is below 2^32: time and length are both 31 bits.
            const int64_t end = time + std::max(e.value, 0);
            const int64_t newEnd = std::min<int64_t>(swing.Move(end), kLastTick);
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
