#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class OutlineFont;
class PdfDocument;

// One outline font's glyphs in a PDF as Type 3 fonts: each glyph used gets
// a code in a font of up to 256, drawn from its outline in font units, and
// a text mapping so that readers can search and copy it. Only the glyphs a
// document uses go into it.
class PdfType3Font {
public:
    PdfType3Font(PdfDocument& document, const OutlineFont& font);

    struct Code {
        int resource = 0;  // the font resource: /F<resource>
        uint8_t code = 0;
    };
    // The glyph's code, given one on its first use; text is the character
    // it shows.
    Code CodeOf(uint32_t glyph, char32_t text);
    // Writes the fonts with their glyphs; once, after the last page.
    void Write();

private:
    struct Part {
        int object = 0, resource = 0;
        std::vector<uint32_t> glyphs;  // by code
        std::vector<char32_t> texts;
    };
    void WritePart(const Part& part);

    PdfDocument& m_document;
    const OutlineFont& m_font;
    std::vector<Part> m_parts;
    std::vector<int32_t> m_codes;  // per glyph: part * 256 + code, or -1
};

}  // namespace kv
