/*
 * Checks the text helpers used when drawing a score: lyric hyphenation, splitting chord names into
 * text and accidental glyphs, footer code expansion, and the naturals and signs printed at a key
 * change.
 */
#include "score/scoretext.h"

#include <gtest/gtest.h>

#include "score/keysignature.h"
#include "score/scoresymbol.h"

namespace kv {
namespace {

TEST(ScoreText, LyricsGetHyphensUnlessTheWordEnds)
{
    struct Case {
        const char* text;
        bool showDash;
        const char* shown;
    };
    // A lone hyphen or space shows nothing. A trailing space ends the word, so no hyphen is added
    // and the space is dropped, and showDash false keeps the syllable bare.
    for (const Case& c : {Case{"-", true, ""}, Case{" ", true, ""}, Case{"x ", true, "x"},
                          Case{"Hal", true, "Hal-"}, Case{"Hal", false, "Hal"}, Case{"", true, ""}})
        EXPECT_EQ(LyricShown(c.text, c.showDash), c.shown) << '"' << c.text << '"';
}

TEST(ScoreText, ChordNamesDrawSharpAndFlatAsGlyphs)
{
    // The last two arguments are the characters read as flat and sharp; the name splits into text,
    // glyph, text.
    const std::vector<ChordPiece> p = ChordPieces("Bb7", 'b', '#');
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].text, "B");
    EXPECT_EQ(p[1].glyph, sym::kChordFlat);
    EXPECT_EQ(p[2].text, "7");
    const std::vector<ChordPiece> sharp = ChordPieces("F#m", 'b', '#');
    ASSERT_EQ(sharp.size(), 3u);
    EXPECT_EQ(sharp[1].glyph, sym::kChordSharp);
}

TEST(ScoreText, FooterCodes)
{
    struct Case {
        const char* footer;
        bool pageNumbers;
        const char* shown;
    };
    // &P and &p give the page, &T and &t the total, && a single &, an unknown code its letter, and
    // a trailing & stays; an empty footer reads Page N only with page numbers on.
    for (const Case& c :
         {Case{"&P of &T", true, "2 of 5"}, Case{"&p/&t", false, "2/5"}, Case{"A && B", true, "A & B"},
          Case{"&x", true, "x"}, Case{"end&", true, "end&"}, Case{"", true, "Page 2"}, Case{"", false, ""}})
        EXPECT_EQ(ExpandFooter(c.footer, 2, 5, c.pageNumbers), c.shown) << c.footer;
}

TEST(KeySignature, AChangeCancelsWhatTheNewKeyDoesNotKeep)
{
    struct Case {
        int from, to, cancelFrom, cancelTo, count;
        bool sharps;
    };
    // Two sharps to one flat: two naturals, then the flat.
    for (const Case& c : {Case{9, 6, 0, 2, 1, false}, Case{10, 8, 1, 3, 1, true}, Case{7, 10, 0, 0, 3, true},
                          Case{4, 7, 0, 3, 0, false}, Case{5, 3, 0, 0, 4, false}}) {
        // cancelFrom and cancelTo bound the old signs turned into naturals, half-open as the first
        // case's 0 to 2 for two naturals shows; count and sharps describe the new signs that
        // follow them.
        const KeySigGlyphs g = KeyChangeGlyphs(c.from, c.to);
        EXPECT_EQ(g.cancelFrom, c.cancelFrom) << c.from << "->" << c.to;
        EXPECT_EQ(g.cancelTo, c.cancelTo) << c.from << "->" << c.to;
        EXPECT_EQ(g.count, c.count) << c.from << "->" << c.to;
        EXPECT_EQ(g.sharps, c.sharps) << c.from << "->" << c.to;
    }
}

}  // namespace
}  // namespace kv
