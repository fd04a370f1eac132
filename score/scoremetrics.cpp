/*
 * Supplies the fixed glyph widths used for layout without a font, and measures a time-signature
 * number by adding up the widths of its digits.
 */
#include "score/scoremetrics.h"

namespace kv {

int32_t ScoreMetrics::Number(int32_t n) const
{
    // The sign is dropped, so -12 measures like 12, and the do-while loop gives 0 the width of one
    // digit.
    if (n < 0)
        n = -n;
    int32_t width = 0;
    do {
        width += digit[size_t(n % 10)];
        n /= 10;
    } while (n > 0);
    return width;
}

ScoreMetrics NominalMetrics()
{
    ScoreMetrics m;
    // Ascent 56 gives StaffSpace 56 * 5 / 28 = 10.
    m.ascent = 56;
    m.space = 5;
    m.bar = 2;
    m.head = 12;
    m.digit.fill(10);
    m.advance.fill(12);
    m.advance[sym::kBlank] = m.space;
    // Every note glyph kind from kNoteUp up to six past kBeamedDown takes a head plus a space,
    // which is 17.
    for (int k = sym::kNoteUp; k < sym::kBeamedDown + 7; ++k)
        m.advance[size_t(k)] = m.head + m.space;
    for (int k : {sym::kNatural, sym::kFlat, sym::kSharp})
        m.advance[size_t(k)] = 8;
    m.advance[sym::kBar] = m.bar + m.space;
    m.advance[sym::kFinalBar] = 7 + m.space;
    m.advance[sym::kDoubleBar] = 6 + m.space;
    m.advance[sym::kLedger] = 16;
    m.advance[sym::kLedgerDisplaced] = 16;
    m.advance[sym::kDot] = 6 + m.space;
    m.advance[sym::kDoubleDot] = 10 + m.space;
    m.advance[sym::kHeadOffset] = 11;
    m.advance[sym::kMeasureRest] = 12 + m.space;
    for (int k = sym::kRest; k < sym::kRest + 7; ++k)
        m.advance[size_t(k)] = 12 + m.space;
    m.advance[sym::kTrebleClef] = 27 + 2 * m.space;
    m.advance[sym::kBassClef] = 27 + 2 * m.space;
    m.advance[sym::kHeaderReserve] = 20;
    m.advance[sym::kChordSharp] = 8;
    m.advance[sym::kChordFlat] = 7;
    return m;
}

}  // namespace kv
