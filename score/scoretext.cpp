/*
 * Turns stored event text into printed text. It pulls a lyric or chord name out of the track's
 * payload heap and converts it for display. It applies the lyric hyphen rule, splits chord names
 * into word runs and accidental glyphs, and expands the footer's codes.
 */
#include "score/scoretext.h"

#include <cstring>

#include "score/scoresymbol.h"
#include "song/songtext.h"
#include "song/track.h"

namespace kv {

std::string EventDisplayText(const Track& track, const Event& e)
{
    // A value of 0 marks an event with no payload.
    if (e.value == 0)
        return {};
    const uint8_t* p = track.heap.Payload(e.value);
    const int32_t size = track.heap.PayloadSize(e.value);
    if (!p || size <= 0)
        return {};
    const char* text = reinterpret_cast<const char*>(p);
    // strnlen stops at the first NUL but never reads past size bytes, so a payload with no
    // terminator ends at its size.
    return DisplayText(std::string_view(text, strnlen(text, size_t(size))));
}

std::string LyricShown(std::string_view text, bool showDash)
{
    // This check comes before the "-" test, so "x " prints "x" with no hyphen even when hyphens
    // are shown, and a lone " " prints nothing.
    if (!text.empty() && text.back() == ' ')
        return std::string(text.substr(0, text.size() - 1));
    if (text == "-" || text.empty())
        return {};
    std::string shown(text);
    if (showDash)
        shown += '-';
    return shown;
}

std::vector<ChordPiece> ChordPieces(std::string_view text, char flat, char sharp)
{
    std::vector<ChordPiece> pieces;
    for (char c : text) {
        if (c == flat || c == sharp) {
            pieces.push_back({{}, c == flat ? sym::kChordFlat : sym::kChordSharp});
        } else {
            // A new run starts after a glyph piece; with flat 'b', "Bb7" gives "B", the flat
            // glyph, then "7" ('B' is not the flat character).
            if (pieces.empty() || pieces.back().text.empty())
                pieces.push_back({});
            pieces.back().text += c;
        }
    }
    return pieces;
}

std::string ExpandFooter(std::string_view footer, int page, int pages, bool pageNumbers)
{
    if (footer.empty())
        return pageNumbers ? "Page " + std::to_string(page) : std::string();
    std::string out;
    for (size_t i = 0; i < footer.size(); ++i) {
        const char c = footer[i];
        // An '&' at the very end has no code after it and is copied as is.
        if (c != '&' || i + 1 == footer.size()) {
            out += c;
            continue;
        }
        // The code character is consumed here, so "&&" yields one '&' and "&x" yields "x".
        const char code = footer[++i];
        if (code == 'P' || code == 'p')
            out += std::to_string(page);
        else if (code == 'T' || code == 't')
            out += std::to_string(pages);
        else
            out += code;
    }
    return out;
}

}  // namespace kv
