/*
 * Holds the inputs of one track's layout and the results read from it. Each setter marks the
 * layout dirty only when its value changes, and Lay reruns LayoutSteps only while that flag is
 * set. After a layout, the unit, tick and x conversions read the resolution, start tick and column
 * vectors it left behind. Justify widens one line's columns, while AlignColumns takes per-column
 * maxima over several tracks and gives each the same geometry through TakeColumns. MeasuresPerLine
 * estimates how many measures fit on a line before any layout exists.
 */
#include "score/scorelayout.h"

#include <algorithm>

#include "score/layoutsteps.h"

namespace kv {

// Picks the finest grid r, no finer than the one requested, whose step whole >> r divides the
// ticks of a whole note exactly. For example, timebase 7 gives whole 28: r 3 gives step 3 and 28 %
// 3 = 1, so the loop drops to r 2, whose step 7 divides 28.
ScoreResolution FindResolution(int32_t timebase, const ScoreSettings& s)
{
    const int32_t whole = 4 * std::max(timebase, 1);
    const int32_t requested = s.scRes >= 0 && s.scRes <= 6 ? s.scRes : 3;
    ScoreResolution res;
    res.r = requested;
    while (res.r >= 0 && ((whole >> res.r) == 0 || whole % (whole >> res.r) != 0))
        --res.r;
    if (res.r < 0)
        res.r = 2;
    res.lowered = res.r < requested;
    // Triplets triple the units of the grid, so r 3 with triplets gives 24 units per whole note.
    res.unitsPerWhole = (s.triplets ? 3 : 1) << res.r;
    const int32_t smDot = std::clamp(s.smDot, 0, 6);
    // The smDot length counts when it is coarser than the grid, otherwise twice the grid step
    // does; with whole 480, smDot 2 and r 3 this gives 120 ticks.
    res.smallestDotted = smDot < res.r ? whole >> smDot : 2 * (whole >> res.r);
    return res;
}

void ScoreLayout::SetRange(int32_t firstMeasure, int32_t measures)
{
    firstMeasure = std::clamp(firstMeasure, 0, 9999);
    // Measures are capped at 10000 - firstMeasure, so the range never runs past measure 10000.
    measures = std::clamp(measures, 1, 10000 - firstMeasure);
    // Setting the same range again leaves the flag alone, so it forces no relayout.
    if (firstMeasure != m_firstMeasure || measures != m_measures)
        m_dirty = true;
    m_firstMeasure = firstMeasure;
    m_measures = measures;
}

void ScoreLayout::SetClefMode(int mode)
{
    mode = mode >= 0 && mode <= 2 ? mode : kGrandStaff;
    m_dirty |= mode != m_clefMode;
    m_clefMode = mode;
}

void ScoreLayout::SetMinimumWidth(int32_t width, bool spread)
{
    m_dirty |= width != m_minWidth || spread != m_spread;
    m_minWidth = std::max(width, 0);
    m_spread = spread;
}

void ScoreLayout::SetEndLimit(int32_t tick)
{
    m_dirty |= tick != m_endLimit;
    m_endLimit = tick;
}

void ScoreLayout::Lay(const Song& song, int track, const ScoreSettings& settings, const ScoreMetrics& metrics)
{
    // The flag is cleared only after the steps have run, so a later setter or MarkDirty triggers
    // the next layout.
    if (!m_dirty)
        return;
    LayoutSteps(*this, song, track, settings, metrics).Run();
    m_dirty = false;
}

int32_t ScoreLayout::TickOfUnit(int32_t unit) const
{
    // A whole note spans 4 * timebase ticks over unitsPerWhole units, and the result saturates at
    // the int32 maximum.
    return int32_t(std::min<int64_t>(
        m_startTick + Scale64(4 * int64_t(m_timebase), unit, m_res.unitsPerWhole), 0x7FFFFFFF));
}

int32_t ScoreLayout::UnitOfTick(int32_t tick) const
{
    const int64_t u = Scale64(int64_t(tick) - m_startTick, m_res.unitsPerWhole, 4 * int64_t(m_timebase));
    // The clamp keeps the result a valid index into m_unitX, which holds Units() + 2 entries.
    return int32_t(std::clamp<int64_t>(u, 0, m_units));
}

int32_t ScoreLayout::XOfTick(int32_t tick) const
{
    // Before the first layout there are no columns, and every tick maps to x 0.
    return m_unitX.empty() ? 0 : m_unitX[size_t(UnitOfTick(tick))];
}

int32_t ScoreLayout::TickOfX(int32_t x) const
{
    // Keeps the largest unit whose heads, at its x plus its accidental room, start at or left of
    // x; an x left of every unit gives unit 0.
    int32_t unit = 0;
    for (int32_t u = 0; u < m_units; ++u)
        if (m_unitX[size_t(u)] + m_accRoom[size_t(u)] <= x)
            unit = u;
    return TickOfUnit(unit);
}

void ScoreLayout::Justify(int32_t extra)
{
    // Needs positive extra, at least one unit, and the complete column vector of a finished
    // layout.
    if (extra <= 0 || m_units <= 0 || m_unitX.size() != size_t(m_units) + 2)
        return;
    // Unit i moves right by the running sum of the shares E / (n - i) of
    // what is left, so the rounding spreads over the line.
    int32_t left = extra;
    int32_t moved = 0;
    std::vector<int32_t> shift(m_unitX.size(), 0);
    // For example, extra 10 over 3 units gives shares 3, 3 and 4 and shifts 0, 3, 6 and 10, so
    // unit 0 never moves.
    for (int32_t i = 0; i < m_units; ++i) {
        const int32_t share = left / (m_units - i);
        left -= share;
        moved += share;
        shift[size_t(i) + 1] = moved;
    }
    // The width entry grows by the whole extra, like the closing bar line.
    shift.back() = moved;
    for (size_t i = 0; i < m_unitX.size(); ++i)
        m_unitX[i] += shift[i];
    // Rests stay centred over the units they cover.
    for (ScoreSymbol& s : m_symbols) {
        if (!s.IsRest())
            continue;
        const int32_t cover = m_restCover[s.OnBass() ? 1 : 0][size_t(s.unit)];
        // A cover of 0 counts as one unit, and end stops at the closing bar.
        const int32_t end = std::min(m_units, s.unit + std::max<int32_t>(1, cover));
        // A rest's x is relative to its unit, so it adds half of what its span gained beyond that
        // unit's own shift; with the shifts above, a rest at unit 0 covering 3 units moves 5
        // right.
        s.x += (shift[size_t(end)] - shift[size_t(s.unit)]) / 2;
    }
}

void ScoreLayout::TakeColumns(const std::vector<int32_t>& unitX, const std::vector<int32_t>& accRoom,
                              const std::vector<int32_t>& headOffset)
{
    // Columns of a different length are ignored, and the layout stays as it was.
    if (unitX.size() != m_unitX.size() || headOffset.size() != m_headOffset.size())
        return;
    // Notes and texts move with their column's heads; rests and bars stay
    // at the column's start.
    for (ScoreSymbol& s : m_symbols)
        if (s.IsNote() || s.IsText()) {
            // Uses the old head offsets, so the geometry is replaced only after every symbol has
            // moved.
            const int32_t delta = headOffset[size_t(s.unit)] - m_headOffset[size_t(s.unit)];
            s.x += delta;
            s.accidentalX += delta;
        }
    m_unitX = unitX;
    m_accRoom = accRoom;
    m_headOffset = headOffset;
}

void AlignColumns(const std::vector<ScoreLayout*>& layouts)
{
    if (layouts.empty())
        return;
    // The first layout's column count rules; layouts with another count are skipped in both
    // passes.
    const size_t n = layouts.front()->UnitX().size();
    // Per column: the largest offset of the heads and the largest width
    // after them, so that every track's heads share one x and still fit.
    std::vector<int32_t> head(n - 1, 0), tail(n - 1, 0), room(n - 1, 0);
    for (const ScoreLayout* l : layouts) {
        if (l->UnitX().size() != n)
            continue;
        const std::vector<int32_t>& x = l->UnitX();
        for (size_t i = 0; i + 1 < n; ++i) {
            head[i] = std::max(head[i], l->HeadOffset()[i]);
            tail[i] = std::max(tail[i], x[i + 1] - x[i] - l->HeadOffset()[i]);
            room[i] = std::max(room[i], l->AccidentalRoom()[i]);
        }
    }
    std::vector<int32_t> x(n, 0);
    // Each column is as wide as its largest head offset plus its largest tail: tracks with head 8
    // and tail 20 and with head 12 and tail 15 give a column of 32.
    for (size_t i = 1; i < n; ++i)
        x[i] = x[i - 1] + head[i - 1] + tail[i - 1];
    for (ScoreLayout* l : layouts)
        if (l->UnitX().size() == n)
            l->TakeColumns(x, room, head);
}

int32_t MeasuresPerLine(const ScoreMetrics& m, int32_t available, int32_t minWidth, int32_t measLn)
{
    // A bare measure is a bar, a measure rest and four minimum widths; with the nominal metrics
    // and minWidth 10 that is 7 + 17 + 40 = 64.
    const int32_t w = m.Advance(sym::kBar) + m.Advance(sym::kMeasureRest) + 4 * minWidth;
    // Rounds up the room left after the treble clef, a space and the header reserve: available
    // 1000 leaves 938, and (64 + 938 - 1) / 64 = 15.
    int32_t n =
        w > 0
            ? (w + available - m.Advance(sym::kTrebleClef) - m.space - m.Advance(sym::kHeaderReserve) - 1) / w
            : 1;
    n = std::max(n, 1);
    // A positive measLn caps the estimate.
    if (measLn > 0)
        n = std::min(n, measLn);
    return n;
}

}  // namespace kv
