/*
 * Wraps one FreeType face for drawing glyphs directly. Open builds the library and face, prefers a
 * Unicode character map, records units per em and the glyph count, and sizes an advance cache that
 * Advance fills on first use. Advance and Kerning answer in unscaled font units. OutlineOf loads a
 * glyph unscaled and unhinted, and walks its contours through PathSink callbacks that write PDF
 * move, line, curve and close operators, turning quadratic segments into cubic ones. Every method
 * but Open dereferences the face, so it needs an object that Open returned.
 */
#include "score/outlinefont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <charconv>

#include "score/pdfdocument.h"

namespace kv {

struct OutlineFont::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is freed before the library that created it.
    ~Handles()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

std::unique_ptr<OutlineFont> OutlineFont::Open(const std::string& file, int faceIndex)
{
    // On any failure below, the returned null drops the object, and ~Handles frees whatever was
    // already opened.
    std::unique_ptr<OutlineFont> font(new OutlineFont);
    font->m_ft = std::make_unique<Handles>();
    Handles& ft = *font->m_ft;
    if (FT_Init_FreeType(&ft.library) != 0)
        return nullptr;
    if (FT_New_Face(ft.library, file.c_str(), faceIndex, &ft.face) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(ft.face) || ft.face->units_per_EM == 0)
        return nullptr;
    // A font without a Unicode map is read by whatever map it has.
    if (FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE) != 0 && ft.face->num_charmaps > 0)
        FT_Set_Charmap(ft.face, ft.face->charmaps[0]);
    font->m_unitsPerEm = ft.face->units_per_EM;
    font->m_glyphCount = int32_t(ft.face->num_glyphs);
    font->m_advances.assign(size_t(std::max(font->m_glyphCount, 0)), -1);
    return font;
}

OutlineFont::~OutlineFont() = default;

uint32_t OutlineFont::GlyphOf(char32_t c) const
{
    return FT_Get_Char_Index(m_ft->face, FT_ULong(c));
}

int32_t OutlineFont::Advance(uint32_t glyph) const
{
    if (glyph >= m_advances.size())
        return 0;
    int32_t& advance = m_advances[glyph];
    if (advance < 0) {
        FT_Fixed units = 0;
        // A failed read is cached as 0, so it is not retried.
        advance = FT_Get_Advance(m_ft->face, glyph, FT_LOAD_NO_SCALE, &units) == 0 ? int32_t(units) : 0;
    }
    return advance;
}

int32_t OutlineFont::Kerning(uint32_t left, uint32_t right) const
{
    if (!FT_HAS_KERNING(m_ft->face))
        return 0;
    FT_Vector delta{0, 0};
    return FT_Get_Kerning(m_ft->face, left, right, FT_KERNING_UNSCALED, &delta) == 0 ? int32_t(delta.x) : 0;
}

namespace {

// Writes path operators for FreeType's outline walk, keeping the pen to
// raise quadratic segments.
struct PathSink {
    std::string* out;
    FT_Vector pen{0, 0};
    bool open = false;

    // Writes integer coordinates followed by a space.
    void Number(FT_Pos v)
    {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, long(v)).ptr;
        out->append(text, end);
        out->push_back(' ');
    }
    void Point(const FT_Vector& p)
    {
        Number(p.x);
        Number(p.y);
    }
    // A control point two thirds of the way from an end to the quadratic one.
    void Third(const FT_Vector& end, const FT_Vector& control)
    {
        AppendPdfNumber(*out, double(end.x) + 2.0 * double(control.x - end.x) / 3.0);
        out->push_back(' ');
        AppendPdfNumber(*out, double(end.y) + 2.0 * double(control.y - end.y) / 3.0);
        out->push_back(' ');
    }

    static PathSink& Of(void* user) { return *static_cast<PathSink*>(user); }
    static int Move(const FT_Vector* to, void* user)
    {
        PathSink& s = Of(user);
        // A new contour closes the previous one with h first.
        if (s.open)
            s.out->append("h ");
        s.Point(*to);
        s.out->append("m ");
        s.pen = *to;
        s.open = true;
        return 0;
    }
    static int Line(const FT_Vector* to, void* user)
    {
        PathSink& s = Of(user);
        s.Point(*to);
        s.out->append("l ");
        s.pen = *to;
        return 0;
    }
    // A quadratic from P0 through Q to P2 becomes a cubic with controls P0+2/3(Q-P0) and
    // P2+2/3(Q-P2). For (0,0), (30,30), (60,0), the controls are (20,20) and (40,20).
    static int Conic(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        PathSink& s = Of(user);
        s.Third(s.pen, *control);
        s.Third(*to, *control);
        s.Point(*to);
        s.out->append("c ");
        s.pen = *to;
        return 0;
    }
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        PathSink& s = Of(user);
        s.Point(*c1);
        s.Point(*c2);
        s.Point(*to);
        s.out->append("c ");
        s.pen = *to;
        return 0;
    }
};

}  // namespace

OutlineFont::Outline OutlineFont::OutlineOf(uint32_t glyph) const
{
    Outline result;
    FT_Face face = m_ft->face;
    // A glyph out of range, a failed load or a non-outline format gives an empty Outline.
    if (glyph >= uint32_t(m_glyphCount) ||
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return result;
    FT_Outline& outline = face->glyph->outline;
    if (outline.n_points == 0)
        return result;
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    result.box[0] = int32_t(box.xMin);
    result.box[1] = int32_t(box.yMin);
    result.box[2] = int32_t(box.xMax);
    result.box[3] = int32_t(box.yMax);
    result.evenOdd = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
    PathSink sink{&result.path};
    FT_Outline_Funcs funcs{};
    funcs.move_to = &PathSink::Move;
    funcs.line_to = &PathSink::Line;
    funcs.conic_to = &PathSink::Conic;
    funcs.cubic_to = &PathSink::Cubic;
    // A failed walk discards the partial path and box.
    if (FT_Outline_Decompose(&outline, &funcs, &sink) != 0) {
        result = Outline();
        return result;
    }
    // Closes the final contour, since only a later move closes earlier ones.
    if (sink.open)
        result.path.append("h\n");
    return result;
}

}  // namespace kv
