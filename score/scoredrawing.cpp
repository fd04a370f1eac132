/*
 * Draws laid-out score tracks through a ScorePainter. The geometry helpers here (StavesOf,
 * PlaceTrack, TrackHeight) are shared with page planning. ScoreDrawer draws a track's header,
 * staff lines, bars, notes and remaining symbols, with every vertical position coming from StepY
 * relative to a StaffPlace. Symbols walks the layout's symbols once, drawing each one and
 * collecting stems. A second pass draws stems, flags and beams, and a third brackets unbeamed
 * triplets. Key and time signatures are read from the song's maps at the layout's ticks.
 */
#include "score/scoredrawing.h"

#include <algorithm>
#include <map>
#include <vector>

#include "score/glyphs.h"
#include "score/keysignature.h"
#include "score/scoretext.h"
#include "song/song.h"
#include "song/spelling.h"

namespace kv {

namespace {

// With no key entries, 7 is returned, the value Header and HeaderWidth pass as the previous key.
// The tick is clamped to 0..0x7FFFFFFF, so the tick - 1 asked for at tick 0 reads the first entry.
int KeyAt(const Song& song, int64_t tick)
{
    const KeySigMap& keys = song.keySigMap;
    if (keys.entries.empty())
        return 7;
    return keys.entries[size_t(FindKeySig(keys, int32_t(std::clamp<int64_t>(tick, 0, 0x7FFFFFFF))))].key;
}

// nullptr when the song has no time signatures; every caller then skips drawing one.
const TimeSigEntry* TimeAt(const Song& song, int64_t tick)
{
    const TimeSigMap& times = song.timeSigMap;
    if (times.entries.empty())
        return nullptr;
    return &times.entries[size_t(FindTimeSig(times, int32_t(std::clamp<int64_t>(tick, 0, 0x7FFFFFFF))))];
}

// Grand staff shows both staves; treble only hides the bass, and bass only hides the treble.
bool ShowsTreble(int clefMode)
{
    return clefMode != kBassOnly;
}
bool ShowsBass(int clefMode)
{
    return clefMode != kTrebleOnly;
}

// A stem as drawn: its symbol, its x, the y of the head at its start and at
// its tip.
struct Stem {
    // Index of the note in layout.Symbols().
    size_t index;
    // x is the stem's centre; near is the y of the head farthest from the tip, far the y of the
    // stem's tip.
    int32_t x, near, far;
    bool down;
};

// An unbeamed triplet's bracket from x1 to x2: a space past the farthest
// tip, hooked at both ends towards the notes, open in the middle for the
// numeral.
void TripletBracket(ScorePainter& P, const ScoreMetrics& M, int32_t x1, int32_t x2, int32_t tip, bool down)
{
    const int32_t sp = M.StaffSpace();
    const int32_t thick = M.Line(&Engraving::beam);
    const int32_t y = down ? tip + sp : tip - sp;
    const int32_t hook = down ? -sp / 2 : sp / 2;
    const int32_t numeral = P.GlyphAdvance(smufl::kTuplet3);
    // The opening is half the numeral's advance plus a quarter space on each side of the middle.
    const int32_t middle = (x1 + x2) / 2, gap = numeral / 2 + sp / 4;
    P.Line(x1, y, x1, y + hook, thick);
    P.Line(x2, y, x2, y + hook, thick);
    // When the bracket is narrower than the opening, only the hooks and numeral are drawn.
    if (middle - gap > x1) {
        P.Line(x1, y, middle - gap, y, thick);
        P.Line(middle + gap, y, x2, y, thick);
    }
    // The numeral stands about 1.5 spaces tall on its baseline: centred on
    // the bracket's line.
    P.Glyph(smufl::kTuplet3, middle - numeral / 2, y + 3 * sp / 4);
}

}  // namespace

int StavesOf(int clefMode)
{
    return clefMode == kGrandStaff ? 2 : 1;
}

// place.treble and place.bass are the bottom lines of their staves; a grand staff's bass lies two
// ascents below its treble.
StaffPlace PlaceTrack(int clefMode, int32_t y, int32_t ascent)
{
    // A bass-only track draws its staff where a treble staff would be.
    return {y, clefMode == kGrandStaff ? y + 2 * ascent : y};
}

int32_t TrackHeight(int clefMode, int32_t ascent)
{
    // PlaceSystem and PrintFontHeight size systems from these heights.
    return clefMode == kGrandStaff ? 4 * ascent : 2 * ascent;
}

int32_t ScoreDrawer::StepY(const StaffPlace& place, bool bass, int step) const
{
    const int32_t sp = M.StaffSpace();
    // Each step is half a space. On the treble staff step 2 is the bottom line and 10 the top; on
    // the bass staff -10 is the bottom and -2 the top. Step 0 is therefore the first ledger line
    // beyond either staff towards the other.
    return bass ? place.bass - 5 * sp - step * sp / 2 : place.treble + sp - step * sp / 2;
}

int32_t ScoreDrawer::HeaderWidth(const ScoreLayout& layout, bool firstLine) const
{
    // Adds the same widths Header advances by: clef, key accidentals and a space, plus on the
    // first line the wider time number and a space. The two must change together, or justification
    // and drawing will disagree.
    const int key = KeyAt(m_song, layout.StartTick());
    const KeySigGlyphs g = KeyChangeGlyphs(7, key);
    int32_t w =
        M.Advance(sym::kTrebleClef) + g.count * M.Advance(g.sharps ? sym::kSharp : sym::kFlat) + M.space;
    if (firstLine)
        if (const TimeSigEntry* e = TimeAt(m_song, layout.StartTick()))
            w += std::max(M.Number(e->numerator), M.Number(1 << std::min<int>(e->denomPower, 30))) + M.space;
    return w;
}

void ScoreDrawer::StaffLines(int clefMode, const StaffPlace& place, int32_t x1, int32_t x2)
{
    const int32_t sp = M.StaffSpace();
    const int32_t thick = M.Line(&Engraving::staffLine);
    for (int staff = 0; staff < 2; ++staff) {
        if ((staff == 0 && !ShowsTreble(clefMode)) || (staff == 1 && !ShowsBass(clefMode)))
            continue;
        const int32_t base = staff == 0 ? place.treble : place.bass;
        for (int line = 0; line < 5; ++line)
            P.Line(x1, base - line * sp, x2, base - line * sp, thick);
    }
}

void ScoreDrawer::KeySignature(int clefMode, const StaffPlace& place, int32_t x, int previous, int next)
{
    // Naturals for the cancelled accidentals (cancelFrom..cancelTo) come first, then the new key's
    // accidentals, each advancing x by its glyph's width.
    const KeySigGlyphs g = KeyChangeGlyphs(previous, next);
    for (int staff = 0; staff < 2; ++staff) {
        if ((staff == 0 && !ShowsTreble(clefMode)) || (staff == 1 && !ShowsBass(clefMode)))
            continue;
        const bool bass = staff == 1;
        int32_t at = x;
        auto draw = [&](const std::array<uint8_t, 7>& keys, int i, int kind) {
            const int step = DiatonicStep(keys[size_t(i)], 7) - 35;
            P.Glyph(GlyphCode(kind), at, StepY(place, bass, step));
            at += M.Advance(kind);
        };
        const auto& cancel = bass ? (g.cancelSharps ? kBassSharps : kBassFlats)
                                  : (g.cancelSharps ? kTrebleSharps : kTrebleFlats);
        for (int i = g.cancelFrom; i < g.cancelTo; ++i)
            draw(cancel, i, sym::kNatural);
        const auto& own =
            bass ? (g.sharps ? kBassSharps : kBassFlats) : (g.sharps ? kTrebleSharps : kTrebleFlats);
        for (int i = 0; i < g.count; ++i)
            draw(own, i, g.sharps ? sym::kSharp : sym::kFlat);
    }
}

void ScoreDrawer::TimeSignature(int clefMode, const StaffPlace& place, int32_t x, int numerator,
                                int denominator)
{
    const int32_t sp = M.StaffSpace();
    const int32_t width = std::max(M.Number(numerator), M.Number(denominator));
    for (int staff = 0; staff < 2; ++staff) {
        if ((staff == 0 && !ShowsTreble(clefMode)) || (staff == 1 && !ShowsBass(clefMode)))
            continue;
        const int32_t base = staff == 0 ? place.treble : place.bass;
        // The numerator's baseline sits three spaces above the bottom line and the denominator's
        // one space above.
        for (auto [n, y] : {std::pair{numerator, base - 3 * sp}, std::pair{denominator, base - sp}}) {
            const std::string digits = std::to_string(n);
            // Each number is centred in the wider one's width; e.g. numerator 12 over 8 shifts the
            // 8 by half their width difference.
            int32_t at = x + (width - M.Number(n)) / 2;
            for (char d : digits) {
                P.Glyph(smufl::kTimeSig0 + char32_t(d - '0'), at, y);
                at += M.digit[size_t(d - '0')];
            }
        }
    }
}

void ScoreDrawer::Header(const ScoreLayout& layout, const StaffPlace& place, int32_t x, bool firstLine,
                         bool brace, const std::string& name, bool measureNumber)
{
    const int32_t sp = M.StaffSpace();
    const int mode = layout.ClefMode();
    // The brace is scaled from a four-space height to span from the treble's top line to the bass
    // base, and placed left of x by its scaled width plus a space.
    if (brace && mode == kGrandStaff) {
        const int32_t top = place.treble - 4 * sp;
        const double scale = double(place.bass - top) / (4.0 * sp);
        P.Glyph(smufl::kBrace, x - sp - int32_t(P.GlyphAdvance(smufl::kBrace) * scale), place.bass, scale);
    }
    const int32_t clefX = x + M.space / 2;
    if (ShowsTreble(mode))
        P.Glyph(smufl::kGClef, clefX, place.treble - sp);
    if (ShowsBass(mode))
        P.Glyph(smufl::kFClef, clefX, place.bass - 3 * sp);
    int32_t at = x + M.Advance(sym::kTrebleClef);
    const int key = KeyAt(m_song, layout.StartTick());
    // The key is drawn as a change from 7, matching the width HeaderWidth reserves.
    KeySignature(mode, place, at, 7, key);
    const KeySigGlyphs g = KeyChangeGlyphs(7, key);
    at += g.count * M.Advance(g.sharps ? sym::kSharp : sym::kFlat) + M.space;
    if (firstLine)
        if (const TimeSigEntry* e = TimeAt(m_song, layout.StartTick()))
            TimeSignature(mode, place, at, e->numerator, 1 << std::min<int>(e->denomPower, 30));
    const int32_t top = place.treble - 6 * sp;
    // The name is raised two more spaces when a measure number takes its place above the staff.
    if (!name.empty())
        P.Text(name, x, top - (measureNumber ? 2 * sp : 0));
    if (measureNumber)
        P.Text(std::to_string(m_song.firstMeasure + layout.FirstMeasure()), x, top);
}

void ScoreDrawer::Bar(const ScoreLayout& layout, const StaffPlace& place, int32_t x, int kind)
{
    const int32_t sp = M.StaffSpace();
    const int mode = layout.ClefMode();
    // The bar runs from the top line of the upper staff shown to the bottom line of the lower one.
    const int32_t top = ShowsTreble(mode) ? place.treble - 4 * sp : place.bass - 4 * sp;
    const int32_t bottom = ShowsBass(mode) ? place.bass : place.treble;
    const int32_t thin = M.Line(&Engraving::thinBarline);
    const int32_t thick = M.Line(&Engraving::thickBarline);
    const int32_t gap = Engraving::Of(M.engraving.barlineSeparation, sp);
    P.Line(x, top, x, bottom, thin);
    // A double bar adds a second thin line one thin width plus the gap to the right. Any other
    // non-plain kind adds a thick line whose centre lies the gap plus half of each width to the
    // right.
    if (kind == sym::kDoubleBar)
        P.Line(x + thin + gap, top, x + thin + gap, bottom, thin);
    else if (kind != sym::kBar)
        P.Line(x + thin / 2 + gap + thick / 2, top, x + thin / 2 + gap + thick / 2, bottom, thick);
}

void ScoreDrawer::Note(const ScoreLayout& layout, const ScoreSymbol& s, const StaffPlace& place, int32_t x0)
{
    const int32_t sp = M.StaffSpace();
    const bool bass = s.OnBass();
    const int32_t x = x0 + layout.SymbolX(s);
    const int32_t y = StepY(place, bass, s.step);
    const int32_t head = P.GlyphAdvance(GlyphCode(s.kind));
    // Ledger lines from the staff out to the note.
    const int lowLine = bass ? -12 : 0, highLine = bass ? 0 : 12;
    const int32_t ledger = M.Line(&Engraving::ledger);
    const int32_t reach = Engraving::Of(M.engraving.ledgerExtension, sp);
    for (int step = lowLine; step >= s.step; step -= 2)
        P.Line(x - reach, StepY(place, bass, step), x + head + reach, StepY(place, bass, step), ledger);
    for (int step = highLine; step <= s.step; step += 2)
        P.Line(x - reach, StepY(place, bass, step), x + head + reach, StepY(place, bass, step), ledger);
    if (s.flags & kAccidentalBits) {
        const int kind = (s.flags & kShowSharp)  ? sym::kSharp
                         : (s.flags & kShowFlat) ? sym::kFlat
                                                 : sym::kNatural;
        // The accidental is placed from its unit's column x plus its own offset, not from the
        // head's x.
        P.Glyph(GlyphCode(kind), x0 + layout.UnitX()[size_t(s.unit)] + s.accidentalX, y);
    }
    P.Glyph(GlyphCode(s.kind), x, y);
    if (s.flags & (kDotted | kDoubleDotted)) {
        // A dot on a line (even step) is raised half a space into the space above.
        const int32_t dotY = (s.step % 2 == 0) ? y - sp / 2 : y;
        P.Glyph(smufl::kDot, x + head + sp / 3, dotY);
        if (s.flags & kDoubleDotted)
            P.Glyph(smufl::kDot, x + head + sp / 3 + sp / 2, dotY);
    }
}

void ScoreDrawer::Symbols(const ScoreLayout& layout, int track, const StaffPlace& place, int32_t x0)
{
    const int32_t sp = M.StaffSpace();
    const int32_t stemLength = 7 * sp / 2;
    const int32_t stemWidth = M.Line(&Engraving::stem);
    const std::vector<ScoreSymbol>& v = layout.Symbols();
    const Track& t = m_song.tracks[track];
    std::vector<Stem> stems;
    // Ties start after the previous piece of the same event. A tied note with no earlier piece in
    // this layout ties in from one space before x0.
    std::map<int32_t, std::pair<int32_t, int32_t>> lastHead;  // event -> x, y of its previous piece
    const int32_t headWidth = P.GlyphAdvance(smufl::kHeadBlack);
    for (size_t i = 0; i < v.size(); ++i) {
        const ScoreSymbol& s = v[i];
        const int32_t x = x0 + layout.SymbolX(s);
        const bool bass = s.OnBass();
        const int32_t base = bass ? place.bass : place.treble;
        if (s.IsBar()) {
            Bar(layout, place, x, s.kind);
        } else if (s.kind == sym::kKeySig) {
            const int32_t tick = layout.TickOfUnit(s.unit);
            // A key change is drawn from the key just before its tick to the key at it.
            KeySignature(layout.ClefMode(), place, x, KeyAt(m_song, int64_t(tick) - 1), KeyAt(m_song, tick));
        } else if (s.kind == sym::kTimeSig) {
            if (const TimeSigEntry* e = TimeAt(m_song, layout.TickOfUnit(s.unit)))
                TimeSignature(layout.ClefMode(), place, x, e->numerator,
                              1 << std::min<int>(e->denomPower, 30));
        } else if (s.IsRest()) {
            const int value = s.kind == sym::kMeasureRest ? 0 : s.Value();
            // Measure rests and rests of value 0 hang three spaces above the bottom line; other
            // rests sit two spaces above it.
            P.Glyph(GlyphCode(s.kind), x, value == 0 ? base - 3 * sp : base - 2 * sp);
        } else if (s.kind == sym::kLyric && s.event >= 0 && s.event < t.eventCount) {
            const std::string text = LyricShown(EventDisplayText(t, t.events[size_t(s.event)]), S.showDash);
            if (!text.empty())
                P.Text(text, x, place.treble + 3 * sp);
        } else if (s.kind == sym::kChordName && s.event >= 0 && s.event < t.eventCount) {
            int32_t at = x;
            const std::string text = EventDisplayText(t, t.events[size_t(s.event)]);
            for (const ChordPiece& p : ChordPieces(text, char(S.chFlat), char(S.chSharp))) {
                if (p.text.empty()) {
                    // Chord glyph pieces are drawn at half scale and half a space higher than the
                    // text pieces.
                    P.Glyph(GlyphCode(p.glyph), at, place.treble - 6 * sp - sp / 2, 0.5);
                    at += M.Advance(p.glyph);
                } else {
                    P.Text(p.text, at, place.treble - 6 * sp);
                    at += P.TextWidth(p.text);
                }
            }
        } else if (s.IsNote()) {
            Note(layout, s, place, x0);
            const int32_t y = StepY(place, bass, s.step);
            const bool down = (s.flags & kStemDown) != 0;
            if (s.flags & kTiedFrom) {
                const auto it = lastHead.find(s.event);
                const int32_t from = it != lastHead.end() ? it->second.first + headWidth : x0 - sp;
                // The tie's height is half its span, at least 1 and at most half a space plus one.
                const int32_t height = std::min(sp / 2 + 1, std::max((x - from) / 2, 1));
                P.Tie(from + sp / 4, x - sp / 4, down ? y - sp / 2 : y + sp / 2, down ? -height : height);
            }
            lastHead[s.event] = {x, y};
            // Value-0 notes have no stem, and among chord members only the stem owner draws one.
            if (s.Value() == 0 || ((s.flags & kChordMember) && !(s.flags & kStemOwner)))
                continue;
            // The stem runs from the farthest head of a chord.
            int32_t near = y, far = y;
            // Widening over the chord's heads on the same staff leaves near at the head farthest
            // from the tip and far at the head nearest it; the tip is then stemLength beyond far.
            auto widen = [&](size_t j) {
                if (!v[j].IsNote() || v[j].OnBass() != bass || !(v[j].flags & kChordMember))
                    return;
                const int32_t my = StepY(place, bass, v[j].step);
                near = down ? std::min(near, my) : std::max(near, my);
                far = down ? std::max(far, my) : std::min(far, my);
            };
            if (s.flags & kChordMember) {
                // Chord members share a unit, so the scan runs both ways over neighbours with the
                // same unit.
                for (size_t j = i; j-- > 0 && v[j].unit == s.unit;)
                    widen(j);
                for (size_t j = i + 1; j < v.size() && v[j].unit == s.unit; ++j)
                    widen(j);
            }
            // Down stems sit at the head's left edge, up stems at its right.
            const int32_t stemX = down ? x + stemWidth / 2 : x + headWidth - stemWidth / 2;
            stems.push_back({i, stemX, near, down ? far + stemLength : far - stemLength, down});
        }
    }
    // Beamed groups: the tips of a group meet on one line past its extreme
    // note; unbeamed notes get their flags.
    for (size_t a = 0; a < stems.size(); ++a) {
        const ScoreSymbol& s = v[stems[a].index];
        // Only a note beaming forward but not back starts a group. Other beamed notes are drawn
        // with the group that started before them, and unbeamed notes get a stem plus a flag when
        // their value is at least 3.
        if (!(s.flags & kBeamNext) || (s.flags & kBeamPrev)) {
            if (!(s.flags & kBeamBits)) {
                P.Line(stems[a].x, stems[a].near, stems[a].x, stems[a].far, stemWidth);
                if (s.Value() >= 3)
                    P.Glyph(FlagCode(s.Value(), stems[a].down), stems[a].x - stemWidth / 2, stems[a].far);
            }
            continue;
        }
        // The group: this stem and those of its staff beamed on from it;
        // the other staff's stems between them are not part of it.
        std::vector<const Stem*> group{&stems[a]};
        for (size_t b = a + 1; b < stems.size(); ++b) {
            const ScoreSymbol& n = v[stems[b].index];
            // Stems of the other staff are skipped but do not end the group.
            if (n.OnBass() != s.OnBass())
                continue;
            if (!(n.flags & kBeamPrev))
                break;
            group.push_back(&stems[b]);
            if (!(n.flags & kBeamNext))
                break;
        }
        const bool down = stems[a].down;
        // Every stem in the group is extended to the most extreme tip, so the beams stay
        // horizontal.
        int32_t tip = stems[a].far;
        for (const Stem* stem : group)
            tip = down ? std::max(tip, stem->far) : std::min(tip, stem->far);
        const int32_t thick = M.Line(&Engraving::beam);
        const int32_t pitch = thick + Engraving::Of(M.engraving.beamSpacing, sp);
        for (const Stem* stem : group)
            P.Line(stem->x, stem->near, stem->x, tip, stemWidth);
        for (size_t k = 0; k + 1 < group.size(); ++k) {
            // Each pair of neighbours gets their smaller value minus 2 beams, at least one; e.g.
            // values 4 and 5 give 2.
            const int beams = std::min(v[group[k]->index].Value(), v[group[k + 1]->index].Value()) - 2;
            for (int level = 0; level < std::max(beams, 1); ++level) {
                // Extra beams stack towards the heads, one beam thickness plus the beam spacing
                // apart.
                const int32_t y = down ? tip - level * pitch : tip + level * pitch;
                P.Beam(group[k]->x, y, group[k + 1]->x, y, down ? -thick : thick);
            }
        }
        if (s.flags & kTriplet) {
            const int32_t middle = (group.front()->x + group.back()->x) / 2;
            // The numeral is centred between the group's first and last stems, beyond the tip.
            P.Glyph(smufl::kTuplet3, middle - sp / 2, down ? tip + 2 * sp : tip - sp);
        }
    }
    // Unbeamed triplets: one bracket for the unbeamed notes of each group,
    // from the first head's left to the last head's right.
    for (const bool bass : {false, true})
        for (const TripletGroup& g : layout.Triplets(bass)) {
            const Stem* first = nullptr;
            const Stem* last = nullptr;
            int32_t tip = 0;
            for (const Stem& stem : stems) {
                const ScoreSymbol& s = v[stem.index];
                // Only unbeamed triplet stems on this staff, within the group's units, take part.
                if (s.OnBass() != bass || !(s.flags & kTriplet) || (s.flags & kBeamBits) ||
                    s.unit < g.start || s.unit >= g.start + g.length)
                    continue;
                if (!first)
                    first = &stem, tip = stem.far;
                last = &stem;
                // The tip follows the first stem's direction for the whole bracket.
                tip = first->down ? std::max(tip, stem.far) : std::min(tip, stem.far);
            }
            if (!first)
                continue;
            auto headLeft = [&](const Stem& stem) {
                // The head's left edge follows from the stem side: at the stem for down stems, one
                // head width left of it for up stems.
                return stem.down ? stem.x - stemWidth / 2 : stem.x - headWidth + stemWidth / 2;
            };
            TripletBracket(P, M, headLeft(*first), headLeft(*last) + headWidth, tip, first->down);
        }
}

}  // namespace kv
