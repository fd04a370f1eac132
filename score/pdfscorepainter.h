#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "score/outlinefont.h"
#include "score/pdftype3font.h"
#include "score/scorepainter.h"

namespace kv {

class PdfDocument;

// The score's painter on the pages of a PDF document: device units of the
// print resolution, the music font's glyphs and the words drawn from their
// outlines. Words are in Liberation Serif (or what the system's fonts give
// for it), and a character it lacks comes from an installed font that has
// it.
class PdfScorePainter : public ScorePainter {
public:
    // Null when the music font file holds no font (message 343).
    static std::unique_ptr<PdfScorePainter> Open(PdfDocument& document, const std::string& musicFont,
                                                 int32_t dpi);
    ~PdfScorePainter() override;

    // The music font's ascent (half its height) in device units; sets the
    // size of the music font and of the words under the staves.
    void SetAscent(int32_t ascent);
    void BeginPage(double widthPt, double heightPt);
    void EndPage();
    // Writes the fonts; after the last page.
    void Finish();

    void Glyph(char32_t codePoint, int32_t x, int32_t y, double scale) override;
    int32_t GlyphAdvance(char32_t codePoint) const override;
    void Text(std::string_view utf8, int32_t x, int32_t y, Words style) override;
    int32_t TextWidthIn(std::string_view utf8, Words style) const override;
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness) override;
    void Beam(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness) override;
    void Tie(int32_t x1, int32_t x2, int32_t y, int32_t height) override;
    void SetColour(uint32_t rgb) override;

private:
    PdfScorePainter(PdfDocument& document, int32_t dpi) : m_document(document), m_dpi(dpi) {}

    // A font file with its glyphs in the document.
    struct Face {
        std::unique_ptr<OutlineFont> font;
        std::unique_ptr<PdfType3Font> pdf;
    };
    struct Placed {
        Face* face = nullptr;
        uint32_t glyph = 0;
    };
    Face* AddFace(std::unique_ptr<OutlineFont> font) const;
    // The face and glyph that show a character of the words.
    Placed WordsGlyph(char32_t c, bool bold) const;
    double WordsSize(Words style) const;
    uint32_t MusicGlyph(char32_t codePoint) const;
    double LayOutWords(std::string_view utf8, Words style,
                       const std::function<void(const Placed&, char32_t, double)>& place) const;

    void Number(int32_t v);
    void Number(double v);
    // A point of a path and the operator that takes it.
    void Point(int32_t x, int32_t y, const char* op);
    void Show(Face& face, uint32_t glyph, char32_t text, double size, double x, int32_t y);
    void EndText();
    void UseColour();

    PdfDocument& m_document;
    int32_t m_dpi;
    double m_musicSize = 1;
    double m_wordsSize = 1;
    Face* m_music = nullptr;
    Face* m_words[2] = {nullptr, nullptr};  // regular, bold
    mutable std::vector<std::unique_ptr<Face>> m_faces;
    mutable std::unordered_map<std::string, Face*> m_facesByFile;
    mutable std::unordered_map<char32_t, Placed> m_fallbacks[2];
    mutable std::unordered_map<char32_t, uint32_t> m_musicGlyphs;

    // The page being drawn and the graphics state its content has set.
    std::string m_content;
    double m_pageWidth = 0, m_pageHeight = 0;
    bool m_inText = false;
    int m_textFont = -1;
    double m_textSize = 0;
    int32_t m_lineWidth = -1;
    uint32_t m_colour = 0, m_pageColour = 0;
};

}  // namespace kv
