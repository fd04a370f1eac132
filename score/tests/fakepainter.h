/*
 * A painter for tests that records each drawing request instead of drawing. Fixed widths let
 * layout tests predict positions exactly. Texts and Glyphs filter the record down to the words and
 * glyph codes drawn, in call order.
 */
#pragma once

#include <string>
#include <vector>

#include "score/scorepainter.h"

namespace kv::test {

// Records what drawing asks for; every glyph is 10 wide and every
// character of text 6.
class FakePainter : public ScorePainter {
public:
    // One recorded request; only the fields its kind uses are filled.
    struct Call {
        char what;  // 'g' glyph, 't' text, 'l' line, 'b' beam, 'i' tie
        char32_t glyph = 0;
        std::string text;
        int32_t x = 0, y = 0;
    };
    void Glyph(char32_t c, int32_t x, int32_t y, double) override { calls.push_back({'g', c, {}, x, y}); }
    int32_t GlyphAdvance(char32_t) const override { return 10; }
    void Text(std::string_view t, int32_t x, int32_t y, Words) override
    {
        calls.push_back({'t', 0, std::string(t), x, y});
    }
    int32_t TextWidthIn(std::string_view t, Words) const override { return 6 * int32_t(t.size()); }
    // Lines and beams keep only their first point, enough for tests that count or order them.
    void Line(int32_t x1, int32_t y1, int32_t, int32_t, int32_t) override
    {
        calls.push_back({'l', 0, {}, x1, y1});
    }
    void Beam(int32_t x1, int32_t y1, int32_t, int32_t, int32_t) override
    {
        calls.push_back({'b', 0, {}, x1, y1});
    }
    // A tie records its third argument, not a first y, as y.
    void Tie(int32_t x1, int32_t, int32_t y, int32_t) override { calls.push_back({'i', 0, {}, x1, y}); }
    // Colour changes are dropped, so they never appear among calls.
    void SetColour(uint32_t) override {}

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.what == 't')
                out.push_back(c.text);
        return out;
    }
    std::vector<char32_t> Glyphs() const
    {
        std::vector<char32_t> out;
        for (const Call& c : calls)
            if (c.what == 'g')
                out.push_back(c.glyph);
        return out;
    }

    // Grows with every request until a test clears it.
    std::vector<Call> calls;
};

}  // namespace kv::test
