#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// A scalable font file read through FreeType: its glyphs' advances and
// outlines in font units, for a writer that draws the glyphs itself.
class OutlineFont {
public:
    // Null when the file cannot be read or holds no scalable font.
    static std::unique_ptr<OutlineFont> Open(const std::string& file, int faceIndex = 0);
    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    int32_t UnitsPerEm() const { return m_unitsPerEm; }
    int32_t GlyphCount() const { return m_glyphCount; }
    // The glyph of a character; 0 (the font's missing-glyph mark) when it has none.
    uint32_t GlyphOf(char32_t c) const;
    int32_t Advance(uint32_t glyph) const;
    // The font's kerning of a pair of glyphs, in font units; 0 when its
    // kerning table has none.
    int32_t Kerning(uint32_t left, uint32_t right) const;

    struct Outline {
        int32_t box[4] = {0, 0, 0, 0};  // left, bottom, right, top
        std::string path;               // PDF path operators, filled by the caller
        bool evenOdd = false;
    };
    // The glyph's outline as PDF path operators in font units, y upwards;
    // quadratic curves are raised to cubic ones.
    Outline OutlineOf(uint32_t glyph) const;

private:
    OutlineFont() = default;
    struct Handles;
    std::unique_ptr<Handles> m_ft;
    int32_t m_unitsPerEm = 1000;
    int32_t m_glyphCount = 0;
    mutable std::vector<int32_t> m_advances;  // -1 until read
};

}  // namespace kv
