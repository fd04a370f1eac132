/*
 * Draws the score as PDF content operators into m_content, one page at a time, and hands each page
 * to PdfDocument::AddPage. Open loads the music font and the words fonts. Each font file, keyed by
 * path and face index, gets one Face pairing its outline with a PdfType3Font, and fallback faces
 * are added on demand the same way. m_inText, m_textFont, m_textSize, m_lineWidth and m_pageColour
 * remember what the page's content has already set, so repeated operators are skipped. BeginPage
 * resets that state. The calls run Open, SetAscent, then BeginPage and EndPage for each page, and
 * Finish after the last page, before the document is finished.
 */
#include "score/pdfscorepainter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "score/fontlookup.h"
#include "score/pdfdocument.h"
#include "song/songtext.h"

namespace kv {

namespace {

constexpr const char* kWordsFamily = "Liberation Serif";

// Controls and the byte-order mark neither draw nor take room.
bool Blank(char32_t c)
{
    // C0 controls, DEL and the C1 controls, and the byte-order mark.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF;
}

}  // namespace

std::unique_ptr<PdfScorePainter> PdfScorePainter::Open(PdfDocument& document, const std::string& musicFont,
                                                       int32_t dpi)
{
    std::unique_ptr<OutlineFont> music = OutlineFont::Open(musicFont);
    if (!music)
        return nullptr;
    // A dpi of at least 1 keeps 72.0 / m_dpi and the word sizes finite.
    std::unique_ptr<PdfScorePainter> painter(new PdfScorePainter(document, std::max(dpi, 1)));
    // The music face is not entered in m_facesByFile, so a words file that is the same file opens
    // a second face.
    painter->m_music = painter->AddFace(std::move(music));
    for (int bold = 0; bold < 2; ++bold) {
        // Without any font for words they are drawn with the music font's
        // glyphs, which shows the missing-glyph mark at worst.
        painter->m_words[bold] = painter->m_music;
        const FontFile file = FindFontFile(kWordsFamily, bold != 0);
        // Path and face index together, because one collection file can hold several faces.
        const std::string key = file.path + "#" + std::to_string(file.index);
        // Regular and bold may resolve to the same file, which then shares a single Face.
        if (const auto known = painter->m_facesByFile.find(key); known != painter->m_facesByFile.end())
            painter->m_words[bold] = known->second;
        else if (std::unique_ptr<OutlineFont> words =
                     file.path.empty() ? nullptr : OutlineFont::Open(file.path, file.index))
            painter->m_words[bold] = painter->m_facesByFile[key] = painter->AddFace(std::move(words));
    }
    // 56 * 5 / 28 = 10, giving a music size of 40 and words of 18.
    painter->SetAscent(56);  // a staff space of 10 until the print sizes the font
    return painter;
}

PdfScorePainter::~PdfScorePainter() = default;

PdfScorePainter::Face* PdfScorePainter::AddFace(std::unique_ptr<OutlineFont> font) const
{
    auto face = std::make_unique<Face>();
    // The PdfType3Font is built before the outline is moved in. Each Face lives behind a
    // unique_ptr, so Face pointers stay valid as m_faces grows.
    face->pdf = std::make_unique<PdfType3Font>(m_document, *font);
    face->font = std::move(font);
    m_faces.push_back(std::move(face));
    return m_faces.back().get();
}

void PdfScorePainter::SetAscent(int32_t ascent)
{
    // The font's em is four staff spaces; a staff space is 5/28 of the ascent.
    m_musicSize = std::max(1, 4 * (ascent * 5 / 28));
    m_wordsSize = std::max(1, ascent / 3);
}

double PdfScorePainter::WordsSize(Words style) const
{
    switch (style) {
        case Words::Normal:
            return m_wordsSize;
        case Words::Title:
            // Points converted to device units: at 300 dpi a title is 14 * 300 / 72 = 58.
            return std::max(1, 14 * m_dpi / 72);
        case Words::Subtitle:
        case Words::Footer:
            return std::max(1, 10 * m_dpi / 72);
    }
    return m_wordsSize;
}

PdfScorePainter::Placed PdfScorePainter::WordsGlyph(char32_t c, bool bold) const
{
    Face* primary = m_words[bold ? 1 : 0];
    const uint32_t glyph = primary->font->GlyphOf(c);
    // Glyph 0 means the font lacks the character.
    if (glyph != 0)
        return {primary, glyph};
    auto& fallbacks = m_fallbacks[bold ? 1 : 0];
    if (const auto it = fallbacks.find(c); it != fallbacks.end())
        return it->second;
    // The default is the primary face's glyph 0, which draws the missing-glyph mark.
    Placed placed{primary, 0};
    const FontFile file = FindFontFileFor(kWordsFamily, bold, c);
    if (!file.path.empty()) {
        const std::string key = file.path + "#" + std::to_string(file.index);
        Face* face = nullptr;
        if (const auto known = m_facesByFile.find(key); known != m_facesByFile.end()) {
            face = known->second;
        } else if (std::unique_ptr<OutlineFont> font = OutlineFont::Open(file.path, file.index)) {
            face = AddFace(std::move(font));
            m_facesByFile[key] = face;
        }
        // A face found for c may still report no glyph; the primary face's glyph 0 is kept then.
        if (face && face->font->GlyphOf(c) != 0)
            placed = {face, face->font->GlyphOf(c)};
    }
    // Misses are cached too, so the font search runs once per character and weight.
    fallbacks[c] = placed;
    return placed;
}

void PdfScorePainter::Number(int32_t v)
{
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    m_content.append(text, end);
    m_content.push_back(' ');
}

void PdfScorePainter::Number(double v)
{
    AppendPdfNumber(m_content, v);
    m_content.push_back(' ');
}

void PdfScorePainter::Point(int32_t x, int32_t y, const char* op)
{
    Number(x);
    Number(y);
    m_content += op;
}

void PdfScorePainter::BeginPage(double widthPt, double heightPt)
{
    m_pageWidth = widthPt;
    m_pageHeight = heightPt;
    // Each page's content stream starts from the default graphics state, whose colour is black, so
    // the cached state is reset to match. m_colour is kept, so the first drawing re-sends a
    // non-black colour.
    m_content.clear();
    m_inText = false;
    m_textFont = -1;
    m_lineWidth = -1;
    m_pageColour = 0;
    // Device units from the sheet's top-left corner, y downwards.
    m_content += "q ";
    Number(72.0 / m_dpi);
    m_content += "0 0 ";
    Number(-72.0 / m_dpi);
    m_content += "0 ";
    Number(heightPt);
    m_content += "cm\n";
}

void PdfScorePainter::EndPage()
{
    // Closes any open text object before Q restores the saved state.
    EndText();
    m_content += "Q\n";
    m_document.AddPage(m_pageWidth, m_pageHeight, m_content);
}

void PdfScorePainter::Finish()
{
    // Every face is written, including fallbacks added while drawing.
    for (const auto& face : m_faces)
        face->pdf->Write();
}

void PdfScorePainter::EndText()
{
    if (m_inText)
        m_content += "ET\n";
    m_inText = false;
    // Forgetting the font makes the next Show send Tf again.
    m_textFont = -1;
}

void PdfScorePainter::UseColour()
{
    if (m_colour == m_pageColour)
        return;
    m_pageColour = m_colour;
    char text[128];
    // Red is in the low byte, so 0x0000FF is pure red. It is set for both fill (rg) and stroke
    // (RG).
    const double r = (m_colour & 0xFF) / 255.0, g = ((m_colour >> 8) & 0xFF) / 255.0,
                 b = ((m_colour >> 16) & 0xFF) / 255.0;
    std::snprintf(text, sizeof text, "%.3g %.3g %.3g rg %.3g %.3g %.3g RG\n", r, g, b, r, g, b);
    m_content += text;
}

// One glyph on its baseline at (x, y); the text matrix turns the glyph
// upright again on the page's downward y.
void PdfScorePainter::Show(Face& face, uint32_t glyph, char32_t text, double size, double x, int32_t y)
{
    const PdfType3Font::Code code = face.pdf->CodeOf(glyph, text);
    UseColour();
    if (!m_inText) {
        m_content += "BT\n";
        m_inText = true;
    }
    // Tf is written only when the resource or the size differs from the last one sent.
    if (m_textFont != code.resource || m_textSize != size) {
        m_textFont = code.resource;
        m_textSize = size;
        m_content += "/F";
        Number(code.resource);
        Number(size);
        m_content += "Tf\n";
    }
    // The -1 cancels the page's flipped y for this glyph.
    m_content += "1 0 0 -1 ";
    Number(x);
    Number(y);
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The one-byte code is written as two hex digits, high nibble first.
    const char show[] = {'T', 'm', ' ', '<', kHex[code.code >> 4], kHex[code.code & 0xF],
                         '>', 'T', 'j', '\n'};
    m_content.append(show, sizeof show);
}

uint32_t PdfScorePainter::MusicGlyph(char32_t codePoint) const
{
    auto it = m_musicGlyphs.find(codePoint);
    if (it == m_musicGlyphs.end())
        it = m_musicGlyphs.emplace(codePoint, m_music->font->GlyphOf(codePoint)).first;
    return it->second;
}

void PdfScorePainter::Glyph(char32_t codePoint, int32_t x, int32_t y, double scale)
{
    Show(*m_music, MusicGlyph(codePoint), codePoint, m_musicSize * scale, x, y);
}

int32_t PdfScorePainter::GlyphAdvance(char32_t codePoint) const
{
    const OutlineFont& f = *m_music->font;
    // The advance is in font units scaled to the em size: 500 units of a 1000-unit em at size 40
    // gives 20.
    return int32_t(std::lround(f.Advance(MusicGlyph(codePoint)) * m_musicSize / f.UnitsPerEm()));
}

void PdfScorePainter::Text(std::string_view utf8, int32_t x, int32_t y, Words style)
{
    const double size = WordsSize(style);
    // TextWidthIn runs the same layout with no callback, so a measured width matches the drawn
    // text.
    LayOutWords(utf8, style, [&](const Placed& p, char32_t c, double offset) {
        Show(*p.face, p.glyph, c, size, x + offset, y);
    });
}

int32_t PdfScorePainter::TextWidthIn(std::string_view utf8, Words style) const
{
    return int32_t(std::lround(LayOutWords(utf8, style, nullptr)));
}

// Places each character of the words in its font, advancing by the glyphs'
// widths and the font's kerning of each pair; returns the whole width.
double PdfScorePainter::LayOutWords(std::string_view utf8, Words style,
                                    const std::function<void(const Placed&, char32_t, double)>& place) const
{
    const std::string text = DisplayText(utf8);
    // Only the title is drawn in bold.
    const bool bold = style == Words::Title;
    const double size = WordsSize(style);
    double width = 0;
    Placed previous;
    char32_t c = 0;
    for (size_t i = 0; i < text.size() && NextUtf8(text, i, c);) {
        if (Blank(c))
            continue;
        const Placed p = WordsGlyph(c, bold);
        const OutlineFont& font = *p.face->font;
        // Kerning applies only between glyphs of one face; a fallback glyph breaks the pair.
        if (previous.face == p.face)
            width += font.Kerning(previous.glyph, p.glyph) * size / font.UnitsPerEm();
        // The glyph is placed after its kerning and before its own advance.
        if (place)
            place(p, c, width);
        width += font.Advance(p.glyph) * size / font.UnitsPerEm();
        previous = p;
    }
    return width;
}

void PdfScorePainter::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness)
{
    EndText();
    UseColour();
    // Thickness is at least one device unit, and w is sent only when it changes.
    thickness = std::max(thickness, 1);
    if (thickness != m_lineWidth) {
        m_lineWidth = thickness;
        Number(thickness);
        m_content += "w\n";
    }
    Point(x1, y1, "m ");
    Point(x2, y2, "l S\n");
}

void PdfScorePainter::Beam(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t thickness)
{
    EndText();
    UseColour();
    // A filled quadrilateral whose thickness extends down in device y; h closes the path and f
    // fills it.
    Point(x1, y1, "m ");
    Point(x2, y2, "l ");
    Point(x2, y2 + thickness, "l ");
    Point(x1, y1 + thickness, "l h f\n");
}

void PdfScorePainter::Tie(int32_t x1, int32_t x2, int32_t y, int32_t height)
{
    EndText();
    UseColour();
    // A crescent: two curves, the inner one a little flatter.
    const double thick = std::max(std::abs(height) / 4.0, 1.0) * (height < 0 ? -1 : 1);
    // Example: x1 0, x2 100, y 50, height -20 gives thick -5, outer 24, inner 29 and quarter 25,
    // so the controls sit at x 25 and 75.
    const double quarter = (x2 - x1) / 4.0, outer = y + height * 1.3, inner = outer - thick;
    Point(x1, y, "m ");
    for (double v : {x1 + quarter, outer, x2 - quarter, outer, double(x2), double(y)})
        Number(v);
    m_content += "c ";
    for (double v : {x2 - quarter, inner, x1 + quarter, inner, double(x1), double(y)})
        Number(v);
    m_content += "c f\n";
}

void PdfScorePainter::SetColour(uint32_t rgb)
{
    // Only recorded here; UseColour emits it before the next drawing.
    m_colour = rgb & 0xFFFFFF;
}

}  // namespace kv
