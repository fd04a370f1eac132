// Layout step 12: column widths and the x of every symbol.
#include <algorithm>

#include "score/keysignature.h"
#include "score/layoutsteps.h"
#include "score/scoretext.h"
#include "song/song.h"

namespace kv {

namespace {

// Treble notes need a ledger line when their step falls outside 1 to 11, and bass notes when it
// falls outside -11 to -1; for example, treble step 0 or 12 needs one.
bool NeedsLedger(const ScoreSymbol& s)
{
    return s.OnBass() ? (s.step < -11 || s.step > -1) : (s.step < 1 || s.step > 11);
}

// A sharp flag wins over a flat flag, and any other flags give the natural glyph, even with no
// accidental flag set, so callers test kAccidentalBits first.
int AccidentalKind(int32_t flags)
{
    return (flags & kShowSharp) ? sym::kSharp : (flags & kShowFlat) ? sym::kFlat : sym::kNatural;
}

}  // namespace

// Compares the key in force one tick before the unit with the key at the unit; the width is the
// cancelling naturals, then the new key's sharps or flats, then a space. An empty key map gives 0.
int32_t LayoutSteps::KeySigWidth(int32_t unit) const
{
    const KeySigMap& keys = m_song.keySigMap;
    if (keys.entries.empty())
        return 0;
    const int32_t tick = L.TickOfUnit(unit);
    const int before = keys.entries[size_t(FindKeySig(keys, tick - 1))].key;
    const int after = keys.entries[size_t(FindKeySig(keys, tick))].key;
    const KeySigGlyphs g = KeyChangeGlyphs(before, after);
    return (g.cancelTo - g.cancelFrom) * M.Advance(sym::kNatural) +
           g.count * M.Advance(g.sharps ? sym::kSharp : sym::kFlat) + M.space;
}

int32_t LayoutSteps::TimeSigWidth(int32_t unit) const
{
    const TimeSigMap& times = m_song.timeSigMap;
    if (times.entries.empty())
        return 0;
    const TimeSigEntry& e = times.entries[size_t(FindTimeSig(times, L.TickOfUnit(unit)))];
    // The wider of the printed numerator and denominator decides. The denominator is 1 <<
    // denomPower, with the shift capped at 30 so it stays inside an int; a power of 3 prints 8.
    return std::max(M.Number(e.numerator), M.Number(1 << std::min<int>(e.denomPower, 30))) + M.space;
}

// Lyrics are measured as printed, chord names with their sharp and flat
// glyphs.
int32_t LayoutSteps::TextSymbolWidth(const ScoreSymbol& s) const
{
    const std::string text = EventDisplayText(m_track, m_track.events[size_t(s.event)]);
    if (s.kind == sym::kLyric)
        return M.Text(LyricShown(text, S.showDash)) + M.space;
    int32_t width = M.space;
    // A piece with empty text stands for a glyph, such as a sharp or flat sign, and is measured by
    // its advance; other pieces are measured as text.
    for (const ChordPiece& p : ChordPieces(text, char(S.chFlat), char(S.chSharp)))
        width += p.text.empty() ? M.Advance(p.glyph) : M.Text(p.text);
    return width;
}

// Walks the symbols in runs that share a unit, which relies on Sort having grouped them by unit; a
// unit split over two runs would have its widths overwritten by the later run. Each unit gets a
// lead (bars and signatures), room for accidentals and displaced heads, and a body (the widest
// head or text).
void LayoutSteps::Spacing()
{
    const int32_t units = L.m_units;
    std::vector<ScoreSymbol>& v = L.m_symbols;
    // Each vector has one slot more than the unit count, so a symbol at unit == units, such as the
    // final bar, still has a slot.
    std::vector<int32_t> width(size_t(units) + 1, 0), pre(size_t(units) + 1, 0), room(size_t(units) + 1, 0);
    std::vector<bool> occupied(size_t(units) + 1, false);
    const int32_t offset = M.Advance(sym::kHeadOffset);
    for (size_t a = 0; a < v.size();) {
        const int32_t u = v[a].unit;
        size_t b = a;
        while (b < v.size() && v[b].unit == u)
            ++b;
        occupied[size_t(u)] = true;
        // Bar lines and signatures come first, one after the other.
        int32_t before = 0;
        int32_t front[2] = {0, 0}, body[2] = {0, 0}, accidentals[2] = {0, 0};
        for (size_t k = a; k < b; ++k) {
            ScoreSymbol& s = v[k];
            if (s.IsBar() || s.kind == sym::kKeySig || s.kind == sym::kTimeSig) {
                s.x = before;
                before += s.IsBar() ? M.Advance(s.kind)
                                    : (s.kind == sym::kKeySig ? KeySigWidth(u) : TimeSigWidth(u));
                if (S.triplets || L.m_spread)
                    before = std::max(before, 1);
            }
        }
        for (int staff = 0; staff < 2; ++staff) {
            bool displacedLeft = false, ledger = false;
            for (size_t k = a; k < b; ++k) {
                const ScoreSymbol& s = v[k];
                if (!s.IsNote() || (s.OnBass() ? 1 : 0) != staff)
                    continue;
                const bool down = (s.flags & kStemDown) != 0;
                // Beamed notes and chord members are measured as a bare head plus a space, without
                // the stemmed glyph's flag. Single notes use the advance of the stemmed glyph for
                // their value and stem direction.
                int32_t head = (s.flags & (kBeamBits | kChordMember))
                                   ? M.space + M.head
                                   : M.Advance((down ? sym::kNoteDown : sym::kNoteUp) + s.Value());
                if (s.flags & (kDotted | kDoubleDotted))
                    head += M.Advance((s.flags & kDoubleDotted) ? sym::kDoubleDot : sym::kDot);
                if ((s.flags & kDisplaced) && !down)
                    head += offset;
                body[staff] = std::max(body[staff], head);
                // The accidentals of one staff at one unit are set side by side, so their widths
                // add up; a sharp and a flat take both widths.
                if (s.flags & kAccidentalBits)
                    accidentals[staff] += M.Advance(AccidentalKind(s.flags));
                displacedLeft |= (s.flags & kDisplaced) && down;
                ledger |= NeedsLedger(s);
            }
            // The ledger term is how far the ledger glyph reaches past a head, never less than 0.
            front[staff] = accidentals[staff] + (displacedLeft ? M.space / 2 + offset : 0) +
                           (ledger ? std::max(0, M.Advance(sym::kLedger) - M.head) : 0);
        }
        for (size_t k = a; k < b; ++k)
            if (v[k].kind == sym::kLyric || v[k].kind == sym::kChordName)
                body[0] = std::max(body[0], TextSymbolWidth(v[k]));
        // Both staves share one head column, so the larger front decides where the heads of both
        // staves sit.
        const int32_t r = std::max(front[0], front[1]);
        const int32_t headAt = before + r;
        int32_t stacked[2] = {0, 0};
        for (size_t k = a; k < b; ++k) {
            ScoreSymbol& s = v[k];
            if (s.IsText()) {
                s.x = headAt;
                s.accidentalX = headAt;
            } else if (s.IsNote()) {
                const int staff = s.OnBass() ? 1 : 0;
                s.x = headAt;
                if (s.flags & kDisplaced)
                    s.x += (s.flags & kStemDown) ? -offset : offset;
                // Accidentals of a staff are laid left to right from headAt - front in symbol
                // order, which is step order after Sort. With front 20 and two sharps 8 wide, they
                // start at headAt-20 and headAt-12.
                s.accidentalX = headAt - front[staff] + stacked[staff];
                if (s.flags & kAccidentalBits)
                    stacked[staff] += M.Advance(AccidentalKind(s.flags));
            }
        }
        pre[size_t(u)] = before;
        room[size_t(u)] = r;
        width[size_t(u)] = headAt + std::max(body[0], body[1]);
        a = b;
    }
    // In spread mode, each run from an occupied unit to the next occupied unit in the measure
    // shares the first unit's width, and the remainder goes to the first unit. A width of 10 over
    // 3 units gives 4, 3, 3.
    if (L.m_spread)
        for (int32_t m = 0; m < L.m_measures; ++m) {
            const int32_t me = L.m_measureUnits[size_t(m) + 1];
            for (int32_t u = L.m_measureUnits[size_t(m)]; u < me;) {
                int32_t next = u + 1;
                while (next < me && !occupied[size_t(next)])
                    ++next;
                const int32_t n = next - u, total = width[size_t(u)];
                for (int32_t k = u; k < next; ++k)
                    width[size_t(k)] = total / n + (k == u ? total % n : 0);
                u = next;
            }
        }
    const int32_t minimum = L.m_minWidth;
    // With triplets, units 1 and 5 of every six add their width to the unit before and become 0
    // wide. For example, unit 7 moves its width to unit 6.
    for (int32_t u = 0; u < units; ++u) {
        const int sixth = u % 6;
        if (S.triplets && (sixth == 1 || sixth == 5)) {
            width[size_t(u) - 1] += width[size_t(u)];
            width[size_t(u)] = 0;
        }
    }
    // Without triplets every unit gets the minimum width. With triplets the other units get half
    // the minimum, and units 1 and 5 of each six stay 0.
    for (int32_t u = 0; u < units; ++u) {
        const int sixth = u % 6;
        if (!S.triplets)
            width[size_t(u)] = std::max(width[size_t(u)], minimum);
        else if (sixth != 1 && sixth != 5)
            width[size_t(u)] = std::max(width[size_t(u)], minimum / 2);
    }
    // Rests sit in the middle of the units they cover.
    for (ScoreSymbol& s : v) {
        if (!s.IsRest())
            continue;
        const int32_t cover = std::max(L.m_restCover[s.OnBass() ? 1 : 0][size_t(s.unit)], 1);
        const int32_t last = std::min(s.unit + cover, units) - 1;
        int32_t sum = 0;
        for (int32_t k = s.unit; k <= last; ++k)
            sum += width[size_t(k)];
        const int32_t glyph = M.Advance(s.kind);
        // The rest needs the glyph's width after the start unit's lead. If it falls short, the
        // last covered unit grows by the shortfall. It is then centred after the lead: with pre 4,
        // sum 30 and a glyph of 10, x = 4 + (30-4-10)/2 = 12.
        const int32_t space = sum - pre[size_t(s.unit)];
        if (space < glyph) {
            width[size_t(last)] += glyph - space;
            sum += glyph - space;
        }
        s.x = pre[size_t(s.unit)] + (sum - pre[size_t(s.unit)] - glyph) / 2;
    }
    // Prefix sums give each unit's left edge: m_unitX[u] is the left edge of unit u, and the last
    // slot, units+1, holds the total width including the end unit.
    L.m_unitX.assign(size_t(units) + 2, 0);
    for (int32_t u = 0; u <= units; ++u)
        L.m_unitX[size_t(u) + 1] = L.m_unitX[size_t(u)] + width[size_t(u)];
    L.m_accRoom = room;
    L.m_headOffset.assign(size_t(units) + 1, 0);
    // Equals the headAt used for each occupied unit. It is 0 for units that hold no symbol.
    for (int32_t u = 0; u <= units; ++u)
        L.m_headOffset[size_t(u)] = pre[size_t(u)] + room[size_t(u)];
    L.m_width = width;
}

}  // namespace kv
