// Layout steps 6 to 11: note, bar, rest and text symbols, their order,
// beams, stems and accidentals.
#include <algorithm>
#include <array>

#include "score/layoutsteps.h"
#include "song/song.h"
#include "song/spelling.h"

namespace kv {

namespace {

// Value index v means a length of m_whole >> v ticks, and a note's kind is kNoteUp + v.
constexpr int kValues = 7;  // whole .. sixty-fourth

int StaffOf(const ScoreSymbol& s)
{
    return s.OnBass() ? 1 : 0;
}

}  // namespace

// Step 6: each record's cells, piece by piece up to each bar line, as note
// values largest first, tied together.
void LayoutSteps::NoteSymbols()
{
    for (const NoteRecord& r : L.m_records) {
        const int staff = r.bass ? 1 : 0;
        const std::vector<int32_t>& g = L.m_grid[staff];
        const size_t first = L.m_symbols.size();
        int32_t p = std::max(r.start, 0);
        const int32_t end = std::min(r.start + r.length, L.m_units);
        while (p < end) {
            // A cell at or above 0, or a rest cell, ends the record's notes. Any other cell is
            // negative, and a piece takes at most -cell units; it is also cut at the next measure
            // start and at the record's end.
            const int32_t cell = g[size_t(p)];
            if (cell >= 0 || cell == kRestCell)
                break;
            const int32_t piece = std::min({-cell, MeasureEnd(p) - p, end - p});
            const bool inTriplet = S.triplets && TripletGroupAt(staff, p) >= 0;
            const int64_t pieceStart = TicksOf(p);
            int64_t b = TicksOf(p + piece) - pieceStart;
            int64_t used = 0;
            // Greedy from whole notes down. Inside a triplet group, values from the quarter (v >=
            // 2) down are tried at 2/3 length. With m_whole 1920 and b = 720 outside a triplet:
            // whole and half don't fit, 480 fits, and 720 >= 3*480/2 gives one dotted quarter.
            for (int v = 0; v < kValues; ++v) {
                // The max keeps each value at least 1 tick, so the inner loop always terminates
                // for a small m_whole.
                const int64_t value = std::max(m_whole >> v, 1);
                const int64_t e = inTriplet && v >= 2 ? 2 * value / 3 : value;
                while (e > 0 && b >= e) {
                    int32_t flags = r.bass ? kBassStaff : 0;
                    int64_t take = value;
                    if (b >= 7 * value / 4) {
                        flags |= kDoubleDotted;
                        take = 7 * value / 4;
                    } else if (b >= 3 * value / 2) {
                        flags |= kDotted;
                        take = 3 * value / 2;
                    } else if (b < value) {
                        flags |= kTriplet;
                        take = 2 * value / 3;
                    }
                    // Converts the ticks already written to units, rounding half up. With 16 units
                    // per whole, m_whole 1920 and used 720: (23040+1920)/3840 = 6.
                    const int32_t unit =
                        p + int32_t((2 * used * L.m_res.unitsPerWhole + m_whole) / (2 * int64_t(m_whole)));
                    ScoreSymbol s;
                    s.kind = uint8_t(sym::kNoteUp + v);
                    s.unit = std::min(unit, L.m_units - 1);
                    s.flags = flags;
                    s.event = r.event;
                    const int keySig = KeySigAtUnit(s.unit);
                    s.step = int8_t(DiatonicStep(r.key, keySig) - 35);
                    // For an out-of-key note, the neighbour one semitone toward the signature's
                    // direction is checked. If it spells on the same diatonic step, the note shows
                    // a natural; otherwise it shows the signature's kind of accidental.
                    if (IsOutOfKey(r.key, keySig)) {
                        const int neighbour = HasSharps(keySig) ? r.key + 1 : r.key - 1;
                        if (neighbour >= 0 && neighbour <= 127 &&
                            DiatonicStep(neighbour, keySig) == DiatonicStep(r.key, keySig))
                            s.flags |= kShowNatural;
                        else
                            s.flags |= HasSharps(keySig) ? kShowSharp : kShowFlat;
                    }
                    L.m_symbols.push_back(s);
                    used += take;
                    b -= take;
                }
            }
            p += piece;
        }
        // Every symbol of the record except its last is tied to the next symbol, and every one
        // except its first is tied from the one before. The symbols of this record are the last
        // ones pushed, so k + 1 < size stops exactly at the record's last symbol.
        for (size_t k = first; k < L.m_symbols.size(); ++k) {
            if (k + 1 < L.m_symbols.size())
                L.m_symbols[k].flags |= kTiedTo;
            if (k > first || r.start < 0)
                L.m_symbols[k].flags |= kTiedFrom;
        }
    }
}

// Step 7: bar lines and signatures at every measure start after the first,
// then rests in the empty cells of each shown staff.
void LayoutSteps::BarsAndRests()
{
    const KeySigMap& keys = m_song.keySigMap;
    const TimeSigMap& times = m_song.timeSigMap;
    // An empty map falls back to a key of 7 and to numerator 4 with power 2; TimeSigWidth would
    // print that power as 4.
    auto keyAt = [&](int64_t tick) {
        return keys.entries.empty() ? 7 : keys.entries[size_t(FindKeySig(keys, int32_t(tick)))].key;
    };
    auto timeAt = [&](int64_t tick) {
        if (times.entries.empty())
            return std::pair<int, int>(4, 2);
        const TimeSigEntry& e = times.entries[size_t(FindTimeSig(times, int32_t(tick)))];
        return std::pair<int, int>(e.numerator, e.denomPower);
    };
    // Measure 0's start gets no bar. When a measure start reaches m_endLimit or the 32-bit limit,
    // it gets the final bar and the loop stops, so no bars follow it.
    for (int32_t k = 1; k <= L.m_measures; ++k) {
        const int64_t tick = m_measureTicks[size_t(k)];
        const int32_t d = L.m_measureUnits[size_t(k)];
        ScoreSymbol s;
        s.unit = d;
        s.step = StepOfCode(kCodeBar);
        if (tick >= L.m_endLimit || tick >= 0x7FFFFFFF) {
            s.kind = sym::kFinalBar;
            L.m_symbols.push_back(s);
            break;
        }
        // The key and time in force one tick earlier are compared with those at the bar. Either
        // change makes the bar double and adds a signature symbol at the same unit, with its own
        // step so that Sort orders it.
        const bool keyChange = keyAt(tick - 1) != keyAt(tick);
        const bool timeChange = timeAt(tick - 1) != timeAt(tick);
        s.kind = keyChange || timeChange ? sym::kDoubleBar : sym::kBar;
        L.m_symbols.push_back(s);
        if (keyChange) {
            s.kind = sym::kKeySig;
            s.step = StepOfCode(kCodeKeySig);
            L.m_symbols.push_back(s);
        }
        if (timeChange) {
            s.kind = sym::kTimeSig;
            s.step = StepOfCode(kCodeTimeSig);
            L.m_symbols.push_back(s);
        }
    }
    // Rests go only on the staves the clef mode shows.
    for (int32_t m = 0; m < L.m_measures; ++m) {
        if (L.m_clefMode != kBassOnly)
            Rests(0, m);
        if (L.m_clefMode != kTrebleOnly)
            Rests(1, m);
    }
}

// Fills each run of empty (0) cells in the measure with rests, one per pass of the outer loop. The
// cells a rest covers become kRestCell, and the cover is recorded at its start unit for Spacing to
// centre it.
void LayoutSteps::Rests(int staff, int32_t measure)
{
    std::vector<int32_t>& g = L.m_grid[staff];
    const int32_t ms = L.m_measureUnits[size_t(measure)], me = L.m_measureUnits[size_t(measure) + 1];
    const int32_t base = S.triplets ? 3 : 1;
    int32_t i = ms;
    while (i < me) {
        if (g[size_t(i)] != 0) {
            ++i;
            continue;
        }
        int32_t j = i;
        while (j < me && g[size_t(j)] == 0)
            ++j;
        ScoreSymbol s;
        s.unit = i;
        s.step = StepOfCode(kCodeRest);
        s.flags = staff == 1 ? kBassStaff : 0;
        int32_t cover = j - i;
        if (i == ms && j == me) {
            s.kind = sym::kMeasureRest;
        } else {
            const int64_t offset = TicksOf(i) - TicksOf(ms);
            const int64_t run = TicksOf(j) - TicksOf(i);
            int64_t length = run;
            // The span w doubles from the base (3 units with triplets). A run start not aligned to
            // wt limits the rest to half of wt; reaching the run's length or a whole note ends the
            // search. If units map to ticks proportionally, a 6-unit run starting 2 units into the
            // measure stops at w = 4 and gets 2 units.
            for (int64_t w = base; w <= 2 * int64_t(L.m_res.unitsPerWhole); w *= 2) {
                const int64_t wt = std::max<int64_t>(TicksOf(w), 1);
                if (offset % wt != 0) {
                    length = wt / 2;
                    break;
                }
                if (wt >= run) {
                    length = run;
                    break;
                }
                if (wt >= m_whole) {
                    length = m_whole;
                    break;
                }
            }
            // The value picked is the longest that is no longer than length, or the shortest value
            // when none fits.
            int v = kValues - 1;
            for (int k = 0; k < kValues; ++k)
                if ((m_whole >> k) <= length) {
                    v = k;
                    break;
                }
            s.kind = uint8_t(sym::kRest + v);
            const int64_t units = UnitsOfTicks(m_whole >> v);
            // The cover is at least 1 unit and never more than the run, so the outer loop always
            // advances and stops at the run's end.
            cover = int32_t(std::clamp<int64_t>(units, 1, j - i));
        }
        for (int32_t k = i; k < i + cover; ++k)
            g[size_t(k)] = kRestCell;
        L.m_restCover[staff][size_t(i)] = cover;
        L.m_symbols.push_back(s);
        i += cover;
    }
}

// Step 8: lyrics and chord names at their quantised starts.
void LayoutSteps::Texts()
{
    if (!S.lyrics && !S.chords)
        return;
    // Reads no events until they are built, and never past either the event count or the vector's
    // size.
    const int32_t count =
        m_track.eventsBuilt ? std::min<int32_t>(m_track.eventCount, int32_t(m_track.events.size())) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const Event& e = m_track.events[size_t(i)];
        // Stops at the first event at or after m_endTick; later events are never looked at.
        if (e.time >= L.m_endTick)
            break;
        const bool lyric = S.lyrics && e.Kind() == EventKind::MetaTxt && e.data1 == 5;
        const bool chord = S.chords && e.Kind() == EventKind::Own && e.data1 == 1;
        if (!lyric && !chord)
            continue;
        // Texts whose quantised start falls outside the units are dropped.
        const int64_t unit = QuantiseStart(e.time);
        if (unit < 0 || unit >= L.m_units)
            continue;
        ScoreSymbol s;
        s.kind = uint8_t(lyric ? sym::kLyric : sym::kChordName);
        s.step = StepOfCode(kCodeText);
        s.unit = int32_t(unit);
        s.event = i;
        L.m_symbols.push_back(s);
    }
}

// Step 9: by unit, then step as a signed byte, then event. A Shell sort
// with halving gaps, so that equal keys come out in one fixed order.
void LayoutSteps::Sort()
{
    std::vector<ScoreSymbol>& v = L.m_symbols;
    // Steps compare as signed bytes, so within one unit lower steps come first. That puts chord
    // notes in rising order, which ChordOwners and the accidental stacking in Spacing use.
    auto less = [](const ScoreSymbol& a, const ScoreSymbol& b) {
        if (a.unit != b.unit)
            return a.unit < b.unit;
        if (a.step != b.step)
            return a.step < b.step;
        return a.event < b.event;
    };
    const size_t n = v.size();
    for (size_t gap = n / 2; gap > 0; gap /= 2)
        for (size_t i = gap; i < n; ++i) {
            const ScoreSymbol s = v[i];
            size_t j = i;
            for (; j >= gap && less(s, v[j - gap]); j -= gap)
                v[j] = v[j - gap];
            v[j] = s;
        }
}

// Step 10, beams: an eighth or shorter beams to the next note of its staff
// within the same click, a triplet to the next note of its group.
void LayoutSteps::Beams()
{
    std::vector<ScoreSymbol>& v = L.m_symbols;
    for (size_t a = 0; a < v.size(); ++a) {
        ScoreSymbol& p = v[a];
        // Only triplet notes and notes of value index 3 or more (eighth or shorter) start a beam.
        if (!p.IsNote() || (!(p.flags & kTriplet) && p.Value() < 3))
            continue;
        size_t b = a + 1;
        for (; b < v.size(); ++b) {
            const ScoreSymbol& s = v[b];
            // A bar before the next note of the same staff leaves p unbeamed.
            if (s.IsBar()) {
                b = v.size();
                break;
            }
            if (s.IsNote() && StaffOf(s) == StaffOf(p))
                break;
        }
        if (b >= v.size())
            continue;
        ScoreSymbol& q = v[b];
        const int staff = StaffOf(p);
        bool beam = false;
        if ((p.flags & kTriplet) && (q.flags & kTriplet)) {
            const int group = TripletGroupAt(staff, p.unit);
            beam = group >= 0 && group == TripletGroupAt(staff, q.unit);
        } else if (!(p.flags & kTriplet) && !(q.flags & kTriplet) && q.Value() >= 3) {
            const int32_t m = MeasureIndex(p.unit);
            const int32_t ms = L.m_measureUnits[size_t(m)], me = L.m_measureUnits[size_t(m) + 1];
            const int32_t c = ClickUnits(m);
            // The click ends at the next multiple of c after p's offset in the measure, capped at
            // the measure end; with the measure starting at 0, c = 4 and p at unit 5, it ends at
            // 8. A c of 0 or less uses the whole measure.
            const int32_t clickEnd = c > 0 ? std::min(me, ms + ((p.unit - ms) / c + 1) * c) : me;
            beam = q.unit < clickEnd && MeasureIndex(q.unit) == m;
        }
        if (beam) {
            p.flags |= kBeamNext;
            q.flags |= kBeamPrev;
        }
    }
    // Chords: the notes of one unit on one staff. A chord whose lowest and
    // highest notes share no beam flag is beamed to nothing outside itself.
    for (size_t a = 0; a < v.size();) {
        size_t b = a;
        while (b < v.size() && v[b].unit == v[a].unit)
            ++b;
        for (int staff = 0; staff < 2; ++staff) {
            std::vector<size_t> members;
            for (size_t k = a; k < b; ++k)
                if (v[k].IsNote() && StaffOf(v[k]) == staff)
                    members.push_back(k);
            if (members.size() < 2)
                continue;
            for (size_t k : members)
                v[k].flags |= kChordMember;
            // Lowest and highest members are first and last, since Sort orders them by step.
            if ((v[members.front()].flags & v[members.back()].flags & kBeamBits) == 0)
                for (size_t k : members)
                    v[k].flags &= ~kBeamBits;
        }
        a = b;
    }
}

// Step 10, stems: one direction for a single note, a beamed group or a
// chord, from its lowest and highest steps.
void LayoutSteps::Stems()
{
    std::vector<ScoreSymbol>& v = L.m_symbols;
    for (size_t a = 0; a < v.size(); ++a) {
        // kStemDone skips notes already given a direction as part of an earlier group, such as the
        // later notes of a beam.
        if (!v[a].IsNote() || (v[a].flags & kStemDone))
            continue;
        const int staff = StaffOf(v[a]);
        std::vector<size_t> group{a};
        // Only a beam's first note, one that beams forward but not back, gathers the group. The
        // group takes following notes of its staff while they carry kBeamPrev, and a bar ends it.
        // A beam start that is also a chord member takes this branch.
        if ((v[a].flags & kBeamNext) && !(v[a].flags & kBeamPrev)) {
            for (size_t k = a + 1; k < v.size(); ++k) {
                if (v[k].IsBar())
                    break;
                if (!v[k].IsNote() || StaffOf(v[k]) != staff)
                    continue;
                if (!(v[k].flags & kBeamPrev))
                    break;
                group.push_back(k);
            }
        } else if (v[a].flags & kChordMember) {
            for (size_t k = a + 1; k < v.size() && v[k].unit == v[a].unit; ++k)
                if (v[k].IsNote() && StaffOf(v[k]) == staff)
                    group.push_back(k);
        }
        bool down;
        if (group.size() == 1) {
            // A single treble note points its stem down from step 7 up, and a single bass note
            // from step -6 up.
            down = staff == 0 ? v[a].step >= 7 : v[a].step >= -6;
        } else {
            int lo = 127, hi = -128;
            for (size_t k : group) {
                lo = std::min<int>(lo, v[k].step);
                hi = std::max<int>(hi, v[k].step);
            }
            // A treble group points up when its lowest note lies at least as far below 6 as its
            // highest lies above: lo 2, hi 9 gives 4 >= 3, so up. A bass group points up when its
            // highest lies closer above -6 than its lowest lies below: lo -10, hi -4 gives 2 < 4,
            // so up.
            down = staff == 0 ? !(6 - lo >= hi - 6) : !(hi + 6 < -lo - 6);
        }
        for (size_t k : group) {
            v[k].flags |= kStemDone;
            v[k].flags = down ? (v[k].flags | kStemDown) : (v[k].flags & ~kStemDown);
        }
    }
    // Runs after every direction is set, because ChordOwners reads the stem direction of each
    // chord.
    for (size_t a = 0; a < v.size();) {
        size_t b = a;
        while (b < v.size() && v[b].unit == v[a].unit)
            ++b;
        for (int staff = 0; staff < 2; ++staff) {
            std::vector<size_t> members;
            for (size_t k = a; k < b; ++k)
                if (v[k].IsNote() && StaffOf(v[k]) == staff && (v[k].flags & kChordMember))
                    members.push_back(k);
            if (members.size() >= 2)
                ChordOwners(members);
        }
        a = b;
    }
}

// The stem belongs to the lowest note of a chord with stems down and to the
// highest with stems up; it carries the beam flags every member has (those
// are the beams to notes outside the chord). Heads a second apart alternate
// sides of the stem.
void LayoutSteps::ChordOwners(std::vector<size_t>& members)
{
    std::vector<ScoreSymbol>& v = L.m_symbols;
    int32_t common = kBeamBits;
    for (size_t k : members)
        common &= v[k].flags;
    const bool down = (v[members.front()].flags & kStemDown) != 0;
    const size_t owner = down ? members.front() : members.back();
    for (size_t k : members)
        v[k].flags &= ~kBeamBits;
    v[owner].flags |= kStemOwner | common;
    // A member one step above the previous one is displaced unless the previous one already is, so
    // a cluster alternates sides: steps 3, 4, 5 displace only 4.
    for (size_t i = 1; i < members.size(); ++i) {
        const ScoreSymbol& prev = v[members[i - 1]];
        if (v[members[i]].step == prev.step + 1 && !(prev.flags & kDisplaced))
            v[members[i]].flags |= kDisplaced;
    }
}

// Step 11: an accidental holds for the rest of the measure on its step.
void LayoutSteps::Accidentals()
{
    // Per staff and step slot, 0 means no accidental remembered, 1 sharp, 2 flat, 3 natural. Steps
    // beyond the slot range share the end slots.
    std::array<std::array<uint8_t, 72>, 2> memory{};
    for (ScoreSymbol& s : L.m_symbols) {
        if (s.IsBar()) {
            memory = {};
            continue;
        }
        if (!s.IsNote())
            continue;
        const int b = (s.flags & kShowSharp)     ? 1
                      : (s.flags & kShowFlat)    ? 2
                      : (s.flags & kShowNatural) ? 3
                                                 : 0;
        uint8_t& a = memory[size_t(StaffOf(s))][size_t(std::clamp(s.step + 35, 0, 71))];
        s.flags &= ~kAccidentalBits;
        // An accidental is shown only when it differs from the one remembered on that step, and
        // never on a note tied from before. A plain note after a sharp or flat gets a natural. A
        // plain note after a remembered natural gets the key's sharp or flat back.
        if (b != a && !(s.flags & kTiedFrom)) {
            if (b == 1)
                s.flags |= kShowSharp;
            else if (b == 2)
                s.flags |= kShowFlat;
            else if (b == 3 || a != 3)
                s.flags |= kShowNatural;
            else
                s.flags |= HasSharps(KeySigAtUnit(s.unit)) ? kShowSharp : kShowFlat;
        }
        // Memory is updated even when nothing is shown, so a tied note still sets the state for
        // later notes in the measure.
        a = uint8_t(b);
    }
}

}  // namespace kv
