#pragma once

#include <cstdint>

#include "score/scoremetrics.h"

namespace kv {

class ScorePainter;

// The music font is the SMuFL reference font: every glyph kind maps to a
// SMuFL code point, and every width the layout uses is measured from it.
namespace smufl {
inline constexpr char32_t kStaff5 = 0xE014;
inline constexpr char32_t kGClef = 0xE050;
inline constexpr char32_t kFClef = 0xE062;
inline constexpr char32_t kLedger = 0xE022;
inline constexpr char32_t kHeadWhole = 0xE0A2;
inline constexpr char32_t kHeadHalf = 0xE0A3;
inline constexpr char32_t kHeadBlack = 0xE0A4;
inline constexpr char32_t kFlat = 0xE260;
inline constexpr char32_t kNatural = 0xE261;
inline constexpr char32_t kSharp = 0xE262;
inline constexpr char32_t kBarSingle = 0xE030;
inline constexpr char32_t kBarDouble = 0xE031;
inline constexpr char32_t kBarFinal = 0xE032;
inline constexpr char32_t kRestWhole = 0xE4E3;  // 0xE4E3 .. 0xE4E9: whole .. sixty-fourth
inline constexpr char32_t kDot = 0xE1E7;
inline constexpr char32_t kFlag8thUp = 0xE240;  // up and down alternate up to the 64th
inline constexpr char32_t kBrace = 0xE000;
inline constexpr char32_t kTimeSig0 = 0xE080;
inline constexpr char32_t kTuplet3 = 0xE883;
}  // namespace smufl

// The code point that stands for a glyph kind (the head of a note kind);
// kinds drawn from lines or several glyphs give their main glyph.
char32_t GlyphCode(int kind);
// A flag for a note value 3..6 (eighth .. sixty-fourth).
char32_t FlagCode(int value, bool stemDown);

// Measures the metrics layout spaces with from the painter's music font,
// whose ascent (half its height) is given.
ScoreMetrics MeasureMetrics(const ScorePainter& painter, int32_t ascent);

}  // namespace kv
