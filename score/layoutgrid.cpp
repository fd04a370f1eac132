// Layout steps 1 to 5: the range, note records and the two staff grids.
#include <algorithm>

#include "score/layoutsteps.h"
#include "song/song.h"
#include "song/spelling.h"

namespace kv {

namespace {

int Mod(int64_t a, int m)
{
    return int(((a % m) + m) % m);
}

bool IsPowerOfTwo(int64_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

LayoutSteps::LayoutSteps(ScoreLayout& layout, const Song& song, int track, const ScoreSettings& settings,
                         const ScoreMetrics& metrics)
    : L(layout),
      m_song(song),
      m_track(song.tracks[track]),
      m_trackIndex(track),
      S(settings),
      M(metrics),
      m_tb(std::max(song.timebase, 1)),
      m_whole(4 * std::max(song.timebase, 1))
{
}

void LayoutSteps::Run()
{
    L.m_res = FindResolution(m_tb, S);
    L.m_timebase = m_tb;
    Range();
    NoteRecords();
    FillGrids();
    if (S.triplets) {
        FindTriplets();
        Resnap();
        FillGrids();
    }
    if (S.noRest)
        MinimiseRests();
    if (S.triplets)
        MarkTriplets();
    L.m_symbols.clear();
    NoteSymbols();
    BarsAndRests();
    Texts();
    Sort();
    Beams();
    Stems();
    Accidentals();
    Spacing();
}

int64_t LayoutSteps::TicksOf(int64_t units) const
{
    return Scale64(m_whole, units, L.m_res.unitsPerWhole);
}

int64_t LayoutSteps::UnitsOfTicks(int64_t ticks) const
{
    return Scale64(ticks, L.m_res.unitsPerWhole, m_whole);
}

// The first measure's start, each measure's start after it, and the units
// they fall on. The range stops at the first measure start at or past the
// end limit, and before it would hold more than kMaxLayoutUnits.
void LayoutSteps::Range()
{
    const TimeSigMap& map = m_song.timeSigMap;
    TimeSigEntry first;
    if (!map.entries.empty())
        first = map.entries.front();
    else
        first.measure = m_song.firstMeasure;
    auto measureStart = [&](int32_t index) {
        const int32_t number = first.measure + index;
        TimeSigEntry e = first;
        if (!map.entries.empty())
            e = map.entries[size_t(FindTimeSigByMeasure(map, number))];
        return int64_t(e.tick) + int64_t(number - e.measure) * MeasureTicks(e, m_tb);
    };
    m_measureTicks.clear();
    L.m_measureUnits.clear();
    const int64_t start = std::min<int64_t>(measureStart(L.m_firstMeasure), 0x7FFFFFFF);
    m_measureTicks.push_back(start);
    L.m_measureUnits.push_back(0);
    for (int32_t k = 1; k <= L.m_measures; ++k) {
        const int64_t tick = measureStart(L.m_firstMeasure + k);
        const int64_t units = UnitsOfTicks(tick - start);
        if (tick > 0x7FFFFFFF || (k > 1 && units > kMaxLayoutUnits))
            break;
        m_measureTicks.push_back(tick);
        L.m_measureUnits.push_back(int32_t(std::min<int64_t>(units, kMaxLayoutUnits)));
        if (tick >= L.m_endLimit)
            break;
    }
    if (m_measureTicks.size() < 2) {  // one measure past the end of time: a bar's worth of units
        m_measureTicks.push_back(0x7FFFFFFF);
        L.m_measureUnits.push_back(int32_t(std::clamp<int64_t>(UnitsOfTicks(0x7FFFFFFF - start), 1, 4096)));
    }
    // A measure shorter than one unit still gets one.
    for (size_t k = 1; k < L.m_measureUnits.size(); ++k)
        L.m_measureUnits[k] = std::max(L.m_measureUnits[k], L.m_measureUnits[k - 1] + 1);
    L.m_measures = int32_t(L.m_measureUnits.size()) - 1;
    L.m_startTick = int32_t(start);
    L.m_endTick = int32_t(m_measureTicks.back());
    L.m_units = L.m_measureUnits.back();
    for (int staff = 0; staff < 2; ++staff) {
        L.m_triplets[staff].clear();
        L.m_restCover[staff].assign(size_t(L.m_units) + 1, 0);
    }
}

int32_t LayoutSteps::MeasureIndex(int32_t unit) const
{
    const auto& mu = L.m_measureUnits;
    const auto it = std::upper_bound(mu.begin(), mu.end(), unit);
    return std::clamp(int32_t(it - mu.begin()) - 1, 0, L.m_measures - 1);
}

int32_t LayoutSteps::MeasureEnd(int32_t unit) const
{
    return L.m_measureUnits[size_t(MeasureIndex(unit)) + 1];
}

int32_t LayoutSteps::ClickUnits(int32_t measure) const
{
    const int64_t ticks = m_measureTicks[size_t(measure) + 1] - m_measureTicks[size_t(measure)];
    int32_t clicks = 1;
    if (!m_song.timeSigMap.entries.empty()) {
        const TimeSigEntry& e =
            m_song.timeSigMap
                .entries[size_t(FindTimeSig(m_song.timeSigMap, int32_t(m_measureTicks[size_t(measure)])))];
        clicks = std::max(e.clicks, 1);
    }
    return int32_t(UnitsOfTicks(ticks / clicks));
}

int LayoutSteps::KeySigAtUnit(int32_t unit) const
{
    if (m_song.keySigMap.entries.empty())
        return 7;
    const int64_t tick = std::min<int64_t>(L.m_startTick + TicksOf(unit), 0x7FFFFFFF);
    return m_song.keySigMap.entries[size_t(FindKeySig(m_song.keySigMap, int32_t(tick)))].key;
}

int LayoutSteps::TripletGroupAt(int staff, int32_t unit) const
{
    const auto& groups = L.m_triplets[staff];
    auto it = std::upper_bound(groups.begin(), groups.end(), unit,
                               [](int32_t u, const TripletGroup& g) { return u < g.start; });
    if (it == groups.begin())
        return -1;
    --it;
    return unit < it->start + it->length ? int(it - groups.begin()) : -1;
}

// Step 1: starts round to the nearest unit; with triplets, starts between
// the even and the triplet grid round to the even one.
int64_t LayoutSteps::QuantiseStart(int32_t time) const
{
    const int32_t D = L.m_res.unitsPerWhole;
    const int64_t a = int64_t(time) - (int64_t(L.m_startTick) + S.stAdj);
    const int64_t h = a >= 0 ? 2 * m_tb / D : 1 - 2 * m_tb / D;
    int64_t unit = Scale64(a + h, D, m_whole);
    if (S.triplets && (Mod(unit, 6) == 1 || Mod(unit, 6) == 5)) {
        const int64_t third = int64_t(3) << L.m_res.r;
        unit = 2 * Scale64(a + m_whole / third, third, 2 * m_whole);
    }
    return unit;
}

int64_t LayoutSteps::QuantiseLength(int32_t length) const
{
    const int32_t D = L.m_res.unitsPerWhole;
    const int32_t lnPer = std::clamp(S.lnPer, 50, 150);
    // Stored lengths are one tick short.
    const int64_t a = Scale64(std::max(length, 0), 100, lnPer) + S.lnAdj + 1;
    int64_t n = Scale64(2 * m_tb / D + a, D, m_whole);
    if (S.triplets && (Mod(n, 6) == 1 || Mod(n, 6) == 5)) {
        const int64_t third = int64_t(3) << L.m_res.r;
        n = 2 * Scale64(a + m_whole / third, third, 2 * m_whole);
    }
    if (n <= 0)
        n = S.triplets ? 2 : 1;
    if (S.simple && !S.triplets)
        n = Simplify(n, a);
    return n;
}

// Rounds n units to a plain, dotted or double length, comparing in ticks
// with the adjusted length a.
int64_t LayoutSteps::Simplify(int64_t n, int64_t a) const
{
    if (IsPowerOfTwo(n))
        return n;
    int64_t P = 1;
    while (P < n)
        P *= 2;
    const int64_t H = P / 2;
    const int64_t tP = TicksOf(P), tH = TicksOf(H);
    if (tP > L.m_res.smallestDotted) {
        if (a <= tP * 3 / 4)
            return a - tH >= tP * 3 / 4 - a ? 3 * H / 2 : H;
        return a - tP * 3 / 4 < tP - a ? 3 * H / 2 : P;
    }
    return a - tH < tP - a ? H : P;
}

void LayoutSteps::NoteRecords()
{
    L.m_records.clear();
    const int32_t count =
        m_track.eventsBuilt ? std::min<int32_t>(m_track.eventCount, int32_t(m_track.events.size())) : 0;
    const int64_t rangeStart = L.m_startTick;
    const int64_t rangeEnd = L.m_endTick;
    int32_t i = 0;
    for (; i < count; ++i) {
        const Event& e = m_track.events[size_t(i)];
        if (e.Kind() == EventKind::NoteOn &&
            (e.time >= rangeStart || int64_t(e.time) + e.value >= rangeStart))
            break;
    }
    const int32_t units = L.m_units;
    for (; i < count; ++i) {
        const Event& e = m_track.events[size_t(i)];
        if (e.time >= rangeEnd)
            break;
        if (e.Kind() != EventKind::NoteOn)
            continue;
        int64_t start = QuantiseStart(e.time);
        int64_t end = start + QuantiseLength(e.value);
        if (end <= 0)
            continue;  // ends before the range
        // Only what lies in the range is kept, and a start before it as -1 so
        // that the note shows it was tied into the range.
        start = std::max<int64_t>(start, -1);
        end = std::min<int64_t>(end, units + 1);
        if (start >= units)
            continue;
        NoteRecord r;
        r.event = i;
        r.start = int32_t(start);
        r.length = int32_t(std::max<int64_t>(end - start, 1));
        r.key = e.data1 & 0x7F;
        r.bass = L.m_clefMode == kBassOnly || (L.m_clefMode == kGrandStaff && r.key < S.split);
        L.m_records.push_back(r);
    }
}

// Step 2.
void LayoutSteps::FillGrids()
{
    for (int staff = 0; staff < 2; ++staff)
        L.m_grid[staff].assign(size_t(L.m_units) + 1, 0);
    for (size_t k = 0; k < L.m_records.size(); ++k) {
        const NoteRecord& r = L.m_records[k];
        const int32_t from = std::max(r.start, 0);
        const int32_t to = std::min(r.start + r.length, L.m_units);
        if (to > from)
            Mark(r.bass ? 1 : 0, from, to - from, S.noTies);
    }
    for (int staff = 0; staff < 2; ++staff)
        SplitAtBars(staff);
}

void LayoutSteps::WriteNote(int staff, int32_t i, int32_t n)
{
    std::vector<int32_t>& g = L.m_grid[staff];
    g[size_t(i)] = -n;
    for (int32_t k = i + 1; k < i + n; ++k)
        g[size_t(k)] = n;
}

void LayoutSteps::SetRecordEnds(int staff, int32_t cellStart, int32_t end)
{
    for (NoteRecord& r : L.m_records)
        if ((r.bass ? 1 : 0) == staff && std::max(r.start, 0) == cellStart)
            r.length = std::max(end - r.start, 1);
}

// Marks the span (i, n) on a grid, sharing cells with the notes already
// there: a chord where starts meet, a shortened note where one overlaps the
// next. Each turn either ends or moves i on or shortens the note under it,
// so the loop is bounded by the span.
void LayoutSteps::Mark(int staff, int32_t i, int32_t n, bool noTies)
{
    std::vector<int32_t>& g = L.m_grid[staff];
    for (int guard = 0; n > 0 && i < L.m_units && guard <= 2 * L.m_units + 2; ++guard) {
        n = std::min(n, L.m_units - i);
        const int32_t cell = g[size_t(i)];
        if (cell == -n || cell == kRestCell)
            return;
        if (cell == 0) {
            int32_t j = i + 1;
            while (j < i + n && g[size_t(j)] == 0)
                ++j;
            WriteNote(staff, i, j - i);
            n -= j - i;
            i = j;
            continue;
        }
        if (cell < 0) {
            const int32_t c = -cell;
            if (noTies) {
                const int32_t keep = std::min(c, n);
                if (c > n) {
                    for (int32_t k = i + n; k < i + c; ++k)
                        g[size_t(k)] = 0;
                    WriteNote(staff, i, n);
                }
                SetRecordEnds(staff, i, i + keep);
                return;
            }
            if (n < c) {
                WriteNote(staff, i, n);
                WriteNote(staff, i + n, c - n);
                return;
            }
            i += c;
            n -= c;
            continue;
        }
        // Inside an earlier note: it ends here.
        int32_t k = i;
        while (k > 0 && g[size_t(k)] > 0)
            --k;
        const int32_t oldEnd = k + (g[size_t(k)] < 0 ? -g[size_t(k)] : 0);
        for (int32_t c = i; c < oldEnd; ++c)
            g[size_t(c)] = 0;
        if (i > k)
            WriteNote(staff, k, i - k);
        SetRecordEnds(staff, k, i);
    }
}

// Every note that crosses a bar line is split there; the parts are tied.
void LayoutSteps::SplitAtBars(int staff)
{
    std::vector<int32_t>& g = L.m_grid[staff];
    int32_t i = 0;
    while (i < L.m_units) {
        const int32_t cell = g[size_t(i)];
        if (cell >= 0 || cell == kRestCell) {
            ++i;
            continue;
        }
        const int32_t n = -cell;
        const int32_t end = MeasureEnd(i);
        if (i + n > end) {
            WriteNote(staff, i, end - i);
            WriteNote(staff, end, std::min(i + n, L.m_units) - end);
            i = end;
        } else {
            i += n;
        }
    }
}

// Step 3: a click of at least six units is searched for groups of three
// notes of a third each (or a third and two, or two and a third).
void LayoutSteps::FindTriplets()
{
    for (int32_t m = 0; m < L.m_measures; ++m) {
        const int32_t ms = L.m_measureUnits[size_t(m)], me = L.m_measureUnits[size_t(m) + 1];
        const int32_t c = ClickUnits(m);
        if (c < 6)
            continue;
        for (int32_t span = ms; span + c <= me; span += c) {
            for (int32_t f = 6; f <= c; f *= 2) {
                bool found = false;
                for (int32_t i = span; i + f <= span + c; i += f) {
                    const int32_t d = f / 3;
                    for (int staff = 0; staff < 2; ++staff) {
                        const std::vector<int32_t>& g = L.m_grid[staff];
                        auto at = [&](int32_t k) { return g[size_t(k)]; };
                        const bool triplet = (at(i) == -d && at(i + d) == -d && at(i + 2 * d) == -d) ||
                                             (at(i) == -d && at(i + d) == -2 * d) ||
                                             (at(i) == -2 * d && at(i + 2 * d) == -d);
                        if (triplet) {
                            L.m_triplets[staff].push_back({i, f});
                            found = true;
                        }
                    }
                }
                if (found)
                    break;
            }
        }
    }
}

// Starts and ends move to the triplet grid inside a group and to the plain
// grid outside.
void LayoutSteps::Resnap()
{
    auto snap = [&](int staff, int32_t u) {
        if (TripletGroupAt(staff, u) >= 0)
            return Mod(u, 2) == 1 ? u - 1 : u;
        const int r = Mod(u, 3);
        return r == 1 ? u - 1 : (r == 2 ? u + 1 : u);
    };
    for (NoteRecord& r : L.m_records) {
        if (r.start < 0)
            continue;
        const int staff = r.bass ? 1 : 0;
        const int32_t start = snap(staff, r.start);
        int32_t end = std::min(snap(staff, r.start + r.length), L.m_units + 1);
        if (end <= start)
            end = start + (TripletGroupAt(staff, start) >= 0 ? 2 : 3);
        r.start = std::min(start, L.m_units);
        r.length = end - r.start;
    }
}

// Step 4: a note followed by empty cells grows to the largest plain length
// that fits before the next note or bar line.
void LayoutSteps::MinimiseRests()
{
    const int32_t base = S.triplets ? 3 : 1;
    for (int staff = 0; staff < 2; ++staff) {
        std::vector<int32_t>& g = L.m_grid[staff];
        int32_t s = 0;
        while (s < L.m_units) {
            const int32_t cell = g[size_t(s)];
            if (cell >= 0 || cell == kRestCell) {
                ++s;
                continue;
            }
            const int32_t a = -cell;
            const int32_t next = s + a;
            if (next < L.m_units && g[size_t(next)] == 0 && TripletGroupAt(staff, s) < 0) {
                const int32_t me = MeasureEnd(s);
                int32_t o = next;
                while (o < me && g[size_t(o)] == 0)
                    ++o;
                const int32_t e = std::min(me, o) - s;
                int32_t len = base;
                while (len * 2 <= e)
                    len *= 2;
                if (len <= e && len > a) {
                    WriteNote(staff, s, len);
                    SetRecordEnds(staff, s, s + len);
                    s += len;
                    continue;
                }
            }
            s += a;
        }
    }
}

// Step 5: every third of a group holds its own note (tied where one note
// spans two thirds).
void LayoutSteps::MarkTriplets()
{
    for (int staff = 0; staff < 2; ++staff)
        for (const TripletGroup& t : L.m_triplets[staff]) {
            const int32_t d = t.length / 3;
            for (int k = 0; k < 3; ++k)
                if (L.m_grid[staff][size_t(t.start + k * d)] != 0)
                    Mark(staff, t.start + k * d, d, false);
        }
}

}  // namespace kv
