#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "score/engraving.h"
#include "score/scoresymbol.h"

namespace kv {

// Measures text in the words font; the painter that draws the score is one.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Width of UTF-8 text in the words font, in the painter's units.
    virtual int32_t TextWidth(std::string_view text) const = 0;
};

// The widths layout spaces with, in the units drawing uses (device pixels
// or points). Drawing measures them from the music font; tests and the
// command-line symbol list use fixed ones.
struct ScoreMetrics {
    std::array<int32_t, sym::kCount> advance{};  // each glyph kind's advance
    int32_t space = 0;                           // width of a space
    int32_t bar = 0;                             // width of a bar line
    int32_t head = 0;                            // width of a quarter-note head
    int32_t ascent = 0;                          // half the music font's height
    std::array<int32_t, 10> digit{};             // time-signature digits
    const TextMeasure* words = nullptr;          // null: text takes no room
    Engraving engraving;                         // line widths, from the font's metadata

    int32_t Advance(int kind) const
    {
        return kind >= 0 && kind < sym::kCount ? advance[size_t(kind)] : advance[sym::kBlank];
    }
    int32_t Text(std::string_view text) const { return words ? words->TextWidth(text) : 0; }
    int32_t StaffSpace() const { return ascent * 5 / 28; }
    // A line width of the engraving defaults at this staff space.
    int32_t Line(int32_t Engraving::*width) const { return Engraving::Of(engraving.*width, StaffSpace()); }
    // Width of a number of time-signature digits.
    int32_t Number(int32_t n) const;
};

// Widths of a font of staff space 10 (ascent 56), whole numbers of tenths of
// a space: what tests and a symbol list without a font lay out with.
ScoreMetrics NominalMetrics();

}  // namespace kv
