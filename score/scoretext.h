#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct Track;
struct Event;

// The text of a lyric or chord-name event as the track stores it (bytes up
// to the first NUL), for display (valid UTF-8).
std::string EventDisplayText(const Track& track, const Event& e);

// A lyric as printed: a trailing space is dropped and ends the word; "-"
// and a lone space print nothing; any other syllable gets a hyphen when
// hyphens are shown.
std::string LyricShown(std::string_view text, bool showDash);

// A chord name as printed: runs of words-font text, with the characters
// standing for sharp and flat drawn as glyphs of the music font.
struct ChordPiece {
    std::string text;  // empty for a glyph
    int glyph = 0;     // sym::kChordSharp or sym::kChordFlat when text is empty
};
std::vector<ChordPiece> ChordPieces(std::string_view text, char flat, char sharp);

// The footer with its codes replaced: &P page, &T pages, && an ampersand,
// & before any other letter dropped. An empty footer is "Page %d" when page
// numbers are on, else nothing.
std::string ExpandFooter(std::string_view footer, int page, int pages, bool pageNumbers);

}  // namespace kv
