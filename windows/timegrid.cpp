#include "windows/timegrid.h"

#include <algorithm>
#include <limits>

#include "song/measuretime.h"

namespace kv {

namespace {

int32_t ClampTick(int64_t tick)
{
    return static_cast<int32_t>(std::clamp<int64_t>(tick, std::numeric_limits<int32_t>::min(), kOpenEnd));
}

// The first tick of the beat holding tick, from the same split as the
// measure start.
int32_t BeatStartTick(const TimeParams& p, int32_t tick)
{
    MeasureTime m;
    TickToMeasureTime(p, tick, m);
    return m.absTick - m.tick;
}

}  // namespace

int32_t PixelsPerQuarter(int32_t widthPixels, int32_t quartersAcross)
{
    return std::max(1, widthPixels / std::max(1, quartersAcross));
}

int32_t NoteValueTicks(int32_t timebase, const NoteValue& value)
{
    int64_t ticks = (int64_t(std::max(timebase, 0)) * 4) >> std::clamp(value.notePower, 0, 6);
    if (value.dotted)
        ticks = ticks * 3 / 2;
    if (value.triplet)
        ticks = ticks * 2 / 3;
    return ClampTick(std::max<int64_t>(ticks, 1));
}

int32_t MeasureStartTick(const TimeParams& p, int32_t tick)
{
    // Past the last measure the split answers its last tick; absTick says so.
    MeasureTime m;
    TickToMeasureTime(p, tick, m);
    return ClampTick(int64_t(m.absTick) - int64_t(m.beat - p.firstBeat) * m.beatTicks - m.tick);
}

int32_t SnapTick(const TimeParams& p, int32_t tick, int32_t intervalTicks)
{
    if (intervalTicks < 1)
        return tick;
    const int64_t start = MeasureStartTick(p, tick);
    return ClampTick(tick - (int64_t(tick) - start) % intervalTicks);
}

TimeGrid::TimeGrid(const TimeParams& p, int32_t pixelsPerQuarter, int32_t widthPixels, int32_t leftTick)
    : m_params(p),
      m_pixelsPerQuarter(std::max(1, pixelsPerQuarter)),
      m_widthPixels(std::max(0, widthPixels)),
      m_leftTick(leftTick),
      m_rightTick(PixelToTick(m_widthPixels))
{
}

int32_t TimeGrid::TickToPixel(int32_t tick) const
{
    if (tick <= m_leftTick)
        return 0;
    const int64_t pixel = (int64_t(tick) - m_leftTick) * m_pixelsPerQuarter / std::max(1, m_params.timebase);
    return static_cast<int32_t>(std::min<int64_t>(pixel, kFarPixel));
}

int32_t TimeGrid::PixelToTick(int32_t x) const
{
    if (x <= 0)
        return m_leftTick;
    const int64_t ticks = int64_t(x) * std::max(1, m_params.timebase) / m_pixelsPerQuarter;
    return ClampTick(m_leftTick + ticks);
}

std::vector<GridLine> TimeGrid::Lines(int32_t minBeatPixels) const
{
    std::vector<GridLine> lines;
    if (m_rightTick <= m_leftTick)
        return lines;
    int64_t measureTick = MeasureStartTick(m_params, m_leftTick);
    while (measureTick < m_rightTick) {
        MeasureTime m;
        if (TickToMeasureTime(m_params, int32_t(measureTick), m))
            break;  // past the last measure: nothing there can be shown
        const bool beats =
            int64_t(m.beatTicks) * m_pixelsPerQuarter >= int64_t(minBeatPixels) * m_params.timebase;
        for (int64_t t = measureTick; t < measureTick + m.measureTicks && t < m_rightTick; t += m.beatTicks) {
            const bool start = t == measureTick;
            if (t >= m_leftTick && (start || beats))
                lines.push_back({int32_t(t), TickToPixel(int32_t(t)), m.measure, start});
            if (!beats)
                break;
        }
        measureTick += m.measureTicks;
    }
    return lines;
}

int32_t TimeGrid::FollowPlayTick(int32_t playTick) const
{
    if (playTick < 0 || IsVisible(playTick))
        return m_leftTick;
    // The measure start keeps the barline at the edge as the view turns; a
    // measure wider than the window would leave the position out of view,
    // so then its beat, and failing that the position itself.
    const int32_t width = m_rightTick - m_leftTick;
    for (const int32_t left : {MeasureStartTick(m_params, playTick), BeatStartTick(m_params, playTick)}) {
        if (playTick >= left && int64_t(playTick) - left < width)
            return left;
    }
    return playTick;
}

int32_t TimeGrid::PagedLeftTick(int32_t pages) const
{
    if (pages == 0)
        return m_leftTick;
    const int64_t width = int64_t(m_rightTick) - m_leftTick;
    const int32_t target = ClampTick(std::max<int64_t>(m_leftTick + width * pages, 0));
    // A page forward that stays in the measure (one measure wider than the
    // window) would not move at all; turn to the beat, or the tick, instead.
    for (const int32_t left : {MeasureStartTick(m_params, target), BeatStartTick(m_params, target), target}) {
        if (pages < 0 || left > m_leftTick)
            return std::max(left, 0);
    }
    return target;
}

}  // namespace kv
