/*
 * Maps layout glyph kinds to SMuFL code points and measures, from the painter's music font, the
 * advance of each kind. MeasureMetrics asks the painter for each glyph's width, with a floor of
 * one unit. It then widens notes, rests, clefs, bars, dots and accidentals by fractions of the
 * staff space taken from the given ascent.
 */
#include "score/glyphs.h"

#include <algorithm>

#include "score/scorepainter.h"
#include "score/scoresymbol.h"

namespace kv {

char32_t GlyphCode(int kind)
{
    using namespace sym;
    // This range is read in blocks of seven. Offset 0 in a block gives the whole head, offset 1
    // the half head, and offsets 2..6 the black head.
    if (kind >= kNoteUp && kind <= kBeamedDown + 6) {
        const int value = (kind - kNoteUp) % 7;
        return value == 0 ? smufl::kHeadWhole : value == 1 ? smufl::kHeadHalf : smufl::kHeadBlack;
    }
    // Rests map one to one onto consecutive glyphs, from kRest (whole) to kRest + 6
    // (sixty-fourth).
    if (kind >= kRest && kind <= kRest + 6)
        return smufl::kRestWhole + char32_t(kind - kRest);
    switch (kind) {
        case kStaff:
            return smufl::kStaff5;
        case kTrebleClef:
            return smufl::kGClef;
        case kBassClef:
            return smufl::kFClef;
        case kLedger:
        case kLedgerDisplaced:
            return smufl::kLedger;
        case kNatural:
            return smufl::kNatural;
        case kFlat:
        case kChordFlat:
            return smufl::kFlat;
        case kSharp:
        case kChordSharp:
            return smufl::kSharp;
        case kBar:
            return smufl::kBarSingle;
        case kFinalBar:
            return smufl::kBarFinal;
        case kDoubleBar:
            return smufl::kBarDouble;
        case kMeasureRest:
            return smufl::kRestWhole;
        case kDot:
        case kDoubleDot:
            return smufl::kDot;
        case kChordHeadUp:
        case kChordHeadDown:
        case kHeadOffset:
            return smufl::kHeadBlack;
        case kBraceUpper:
        case kBraceLower:
            return smufl::kBrace;
        case kTimeSig:
        case kKeySig:
            return smufl::kTimeSig0;
        case kTripletNumeral:
            return smufl::kTuplet3;
        default:
            return U' ';
    }
}

char32_t FlagCode(int value, bool stemDown)
{
    // Up and down flags alternate. For example, value 4 with the stem down gives index 1, so the
    // code is kFlag8thUp + 3.
    const int index = std::clamp(value, 3, 6) - 3;
    return smufl::kFlag8thUp + char32_t(2 * index + (stemDown ? 1 : 0));
}

ScoreMetrics MeasureMetrics(const ScorePainter& painter, int32_t ascent)
{
    using namespace sym;
    ScoreMetrics m;
    m.ascent = ascent;
    // StaffSpace is derived from the ascent set on the line above, so that assignment must come
    // first.
    const int32_t sp = std::max(m.StaffSpace(), 1);
    m.space = sp;
    m.words = &painter;
    auto width = [&](char32_t c) { return std::max(painter.GlyphAdvance(c), 1); };
    m.head = width(smufl::kHeadBlack);
    m.bar = width(smufl::kBarSingle);
    for (int d = 0; d < 10; ++d)
        m.digit[size_t(d)] = width(smufl::kTimeSig0 + char32_t(d));
    for (int k = 0; k < kCount; ++k)
        m.advance[size_t(k)] = width(GlyphCode(k));
    // Notes and rests are followed by a space; a flag of a note with its
    // stem up sticks out to the right of the head.
    for (int v = 0; v < 7; ++v) {
        // Only stem-up notes of value 3..6 make room for a flag. Rests keep the glyph width
        // measured above and gain one space.
        const int32_t flag = v >= 3 ? width(FlagCode(v, false)) : 0;
        m.advance[size_t(kNoteUp + v)] = width(GlyphCode(kNoteUp + v)) + flag + sp;
        m.advance[size_t(kNoteDown + v)] = width(GlyphCode(kNoteUp + v)) + sp;
        m.advance[size_t(kBeamedUp + v)] = width(GlyphCode(kNoteUp + v)) + sp;
        m.advance[size_t(kBeamedDown + v)] = width(GlyphCode(kNoteUp + v)) + sp;
        m.advance[size_t(kRest + v)] += sp;
    }
    m.advance[kMeasureRest] += sp;
    m.advance[kTrebleClef] += 2 * sp;
    m.advance[kBassClef] += 2 * sp;
    m.advance[kBar] += sp;
    m.advance[kDoubleBar] += sp;
    m.advance[kFinalBar] += sp;
    m.advance[kDot] += sp / 2;
    // Set after kDot is widened, so a double dot is twice the widened width.
    m.advance[kDoubleDot] = 2 * m.advance[kDot];
    for (int k : {kNatural, kFlat, kSharp})
        m.advance[size_t(k)] += sp / 4;
    // These entries are fixed multiples of the space and replace whatever the loop measured.
    m.advance[kHeaderReserve] = 2 * sp;
    m.advance[kBlank] = sp;
    return m;
}

}  // namespace kv
