/*
 * Embeds the glyphs an outline font actually uses into a PDF as Type 3 fonts of up to 256 codes
 * each. CodeOf gives each glyph a code the first time it is asked for. It opens a new part, with a
 * font object from the document, whenever the current part already holds 256 glyphs. m_codes
 * records part * 256 + code per glyph, so repeat calls return the same code. Write then emits
 * every part: one content stream per glyph, a ToUnicode CMap built from the texts recorded, and
 * the font dictionary written into the object reserved when the part was opened.
 */
#include "score/pdftype3font.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "score/outlinefont.h"
#include "score/pdfdocument.h"

namespace kv {

namespace {

// Appends the low `digits` hex digits of value in upper case, most significant first; e.g. value
// 0x1F with 4 digits appends "001F".
void AppendHex(std::string& out, uint32_t value, int digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out.push_back(kHex[(value >> shift) & 0xF]);
}

// A one-byte code to Unicode map; characters past the basic plane as
// surrogate pairs.
std::string ToUnicodeMap(const std::vector<char32_t>& texts)
{
    // The codespace is one byte, <00> to <FF>, matching the 256 codes a part can hold.
    std::string map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 mappings, so the texts are split into blocks; e.g. 256
    // texts give blocks of 100, 100 and 56.
    for (size_t first = 0; first < texts.size(); first += 100) {
        const size_t count = std::min<size_t>(100, texts.size() - first);
        map += std::to_string(count) + " beginbfchar\n";
        for (size_t k = first; k < first + count; ++k) {
            map += '<';
            // The code is the text's index within the part, because CodeOf hands out codes in push
            // order.
            AppendHex(map, uint32_t(k), 2);
            map += "> <";
            const char32_t c = texts[k];
            // Characters above the basic plane become a UTF-16 surrogate pair; e.g. 0x1F600 gives
            // 0xF600 after subtracting, high 0xD800 + 0x3D = D83D, low 0xDC00 + 0x200 = DE00.
            if (c >= 0x10000) {
                AppendHex(map, 0xD800 + ((c - 0x10000) >> 10), 4);
                AppendHex(map, 0xDC00 + ((c - 0x10000) & 0x3FF), 4);
            } else {
                AppendHex(map, c, 4);
            }
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

}  // namespace

// One slot per glyph, with at least one even when the font reports no glyphs, so the fallback to
// glyph 0 can always index; -1 marks a glyph with no code yet.
PdfType3Font::PdfType3Font(PdfDocument& document, const OutlineFont& font)
    : m_document(document), m_font(font), m_codes(size_t(std::max(font.GlyphCount(), 1)), -1)
{
}

PdfType3Font::Code PdfType3Font::CodeOf(uint32_t glyph, char32_t text)
{
    // An out-of-range glyph id falls back to glyph 0 and shares its code and its first text.
    if (glyph >= m_codes.size())
        glyph = 0;
    int32_t& code = m_codes[glyph];
    if (code < 0) {
        // A part is opened only when there is none or the last is full, and is then immediately
        // given a glyph, so no part is ever empty.
        if (m_parts.empty() || m_parts.back().glyphs.size() == 256) {
            Part part;
            part.object = m_document.AddFont(part.resource);
            m_parts.push_back(part);
        }
        Part& part = m_parts.back();
        // E.g. the third glyph of the second part gets 1 * 256 + 2 = 258, which the return below
        // splits into part 1, code 2.
        code = int32_t((m_parts.size() - 1) * 256 + part.glyphs.size());
        part.glyphs.push_back(glyph);
        // Only the text of the first use is kept; later calls for the same glyph with another text
        // return the existing code unchanged.
        part.texts.push_back(text);
    }
    return {m_parts[size_t(code / 256)].resource, uint8_t(code % 256)};
}

void PdfType3Font::Write()
{
    for (const Part& part : m_parts)
        WritePart(part);
}

void PdfType3Font::WritePart(const Part& part)
{
    // The font box starts at the origin and grows to cover every glyph's box, so it always
    // contains (0, 0).
    int32_t box[4] = {0, 0, 0, 0};
    std::string procs, widths, names;
    for (size_t k = 0; k < part.glyphs.size(); ++k) {
        const OutlineFont::Outline outline = m_font.OutlineOf(part.glyphs[k]);
        const int32_t advance = m_font.Advance(part.glyphs[k]);
        // Indices 0 and 1 take the smallest left and bottom, 2 and 3 the largest right and top.
        for (int e = 0; e < 2; ++e) {
            box[e] = std::min(box[e], outline.box[e]);
            box[e + 2] = std::max(box[e + 2], outline.box[e + 2]);
        }
        // d1: the glyph's width and box; its colour is the text's.
        char head[96];
        std::snprintf(head, sizeof head, "%d 0 %d %d %d %d d1\n", advance, outline.box[0], outline.box[1],
                      outline.box[2], outline.box[3]);
        std::string body = head;
        // A glyph with an empty outline gets only its d1 line, so it advances without painting
        // anything.
        if (!outline.path.empty()) {
            body += outline.path;
            // The outline's own fill rule is kept: even-odd (f*) or nonzero winding (f).
            body += outline.evenOdd ? "f*\n" : "f\n";
        }
        // Each glyph procedure is its own stream object, referenced from CharProcs under the name
        // /g<k>.
        const int proc = m_document.Reserve();
        m_document.Stream(proc, {}, body, false);
        // Names follow code order, so Differences [0 /g0 /g1 ...] maps code k to procedure /g<k>
        // and Widths lines up with FirstChar 0.
        const std::string name = "/g" + std::to_string(k);
        procs += name + " " + std::to_string(proc) + " 0 R ";
        names += name + " ";
        widths += std::to_string(advance) + " ";
    }
    const int map = m_document.Reserve();
    m_document.Stream(map, {}, ToUnicodeMap(part.texts), false);
    char matrix[64];
    // The matrix scales font units to text space, so procedures, widths and box stay in font
    // units; e.g. 1000 units per em gives 0.001.
    std::snprintf(matrix, sizeof matrix, "[%.9g 0 0 %.9g 0 0]", 1.0 / m_font.UnitsPerEm(),
                  1.0 / m_font.UnitsPerEm());
    // Never wraps, because a part always holds at least one glyph.
    const std::string last = std::to_string(part.glyphs.size() - 1);
    m_document.Object(part.object, "<< /Type /Font /Subtype /Type3 /FontBBox [" + std::to_string(box[0]) +
                                       " " + std::to_string(box[1]) + " " + std::to_string(box[2]) + " " +
                                       std::to_string(box[3]) + "] /FontMatrix " + matrix +
                                       " /CharProcs << " + procs +
                                       ">> /Encoding << /Type /Encoding /Differences [0 " + names +
                                       "] >> /FirstChar 0 /LastChar " + last + " /Widths [" + widths +
                                       "] /ToUnicode " + std::to_string(map) + " 0 R /Resources << >> >>");
}

}  // namespace kv
