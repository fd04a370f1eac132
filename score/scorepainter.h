#pragma once

#include <cstdint>
#include <string_view>

#include "score/scoremetrics.h"

namespace kv {

// The one surface score drawing goes through: the PDF writer, the printer,
// the screen and the tests each implement it. Coordinates are device units
// with y growing downwards; glyphs are drawn on their baseline.
class ScorePainter : public TextMeasure {
public:
    enum class Words { Normal, Title, Subtitle, Footer };
    // A glyph of the music font by its code point, scale 1 at the music
    // font's size.
    virtual void Glyph(char32_t codePoint, int32_t x, int32_t y, double scale = 1.0) = 0;
    virtual int32_t GlyphAdvance(char32_t codePoint) const = 0;
    virtual void Text(std::string_view utf8, int32_t x, int32_t y, Words style = Words::Normal) = 0;
    virtual int32_t TextWidthIn(std::string_view utf8, Words style) const = 0;
    int32_t TextWidth(std::string_view utf8) const override { return TextWidthIn(utf8, Words::Normal); }
    virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness) = 0;
    // A beam: a band of the given thickness from (x1, y1) to (x2, y2).
    virtual void Beam(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness) = 0;
    // A tie from x1 to x2 at y, bulging by height (downwards when positive).
    virtual void Tie(int32_t x1, int32_t x2, int32_t y, int32_t height) = 0;
    // 0 black; the screen marks selected and entered notes.
    virtual void SetColour(uint32_t rgb) = 0;
};

}  // namespace kv
