/*
 * Tests print layout on A4 at 600 dpi with the recording painter. Margins are raised to the
 * unprintable border, and the font height comes from the staves. Planning covers a system taller
 * than a page, progress reports and cancelling. It also checks the texts and glyphs a page draws
 * and the Page Setup distance parsing. PrintFixture copies track 1 into extra tracks, plans with
 * PlanPages, then draws one page with DrawPage.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "score/glyphs.h"
#include "score/pagesetup.h"
#include "score/printplan.h"
#include "score/scoredrawing.h"
#include "score/tests/fakepainter.h"
#include "score/tests/scorefixture.h"

namespace kv {
namespace {

using test::FakePainter;
using test::ScoreFixture;

// A4 at 600 dots per inch.
PageDevice A4(int32_t border = 0)
{
    PageDevice d;
    d.dpi = 600;
    // 4961 by 7016 dots is 210 by 297 mm at 600 dpi, rounded.
    d.width = 4961;
    d.height = 7016;
    std::fill(std::begin(d.border), std::end(d.border), border);
    return d;
}

TEST(Printing, MarginsInsideTheUnprintableBorderAreRaisedOnce)
{
    ScoreSettings s;
    s.left = 0;
    s.footer = 100;
    EXPECT_TRUE(FitMarginsToDevice(s, A4(150)));  // 6.35 mm at 600 dpi
    EXPECT_EQ(s.left, 635);
    EXPECT_EQ(s.footer, 635);
    EXPECT_EQ(s.right, 1270);  // outside the border: kept
    // Nothing is left under the border, so the return reports whether any margin changed.
    EXPECT_FALSE(FitMarginsToDevice(s, A4(150)));
}

TEST(Printing, TheFontFollowsStavesAndNeverShrinksBelowIt)
{
    ScoreSettings s;  // "Staves" 8: a = 600 x 9 / 16 = 337
    // One treble staff, c = 3: seven systems of 3a fill the page's 5816
    // printable units, so the font is 2 x 5816 / 21.
    EXPECT_EQ(PrintFontHeight(s, A4(), 1), 553);
    // Forty staves make a system taller than the page: the size of "Staves".
    EXPECT_EQ(PrintFontHeight(s, A4(), 40), 2 * 337);
}

struct PrintFixture : ScoreFixture {
    FakePainter painter;
    ScoreMetrics m;
    PrintPlan plan;

    PrintFixture() { m = MeasureMetrics(painter, 100); }

    void Plan(int tracks, int clef, int32_t measures, PrintProgress* progress = nullptr)
    {
        // Every extra track copies track 1, so all tracks print the same music; trackCount also
        // counts track 0.
        for (int t = 2; t <= tracks; ++t)
            song->tracks[t].Copy(song->tracks[1]);
        song->trackCount = tracks + 1;
        plan.device = A4();
        for (int t = 1; t <= tracks; ++t) {
            plan.tracks.push_back(t);
            plan.clefModes.push_back(clef);
            // endLimit becomes the largest track length, the same limit LargestLength gives.
            plan.endLimit = std::max(plan.endLimit, song->tracks[t].length);
        }
        plan.ascent = 100;
        ScoreDrawer drawer(painter, m, settings, *song);
        PlanPages(plan, *song, settings, m, drawer, 0, measures, progress);
    }
    std::vector<std::string> Page(int n, const PrintTexts& texts)
    {
        // Clearing first leaves only this page's calls in the record.
        painter.calls.clear();
        ScoreDrawer drawer(painter, m, settings, *song);
        DrawPage(plan, n, *song, settings, texts, m, drawer, painter);
        return painter.Texts();
    }
};

TEST(Printing, ASystemTallerThanAPageGoesOnBetweenTracks)
{
    PrintFixture f;
    f.Note(0, 60, 479);
    f.song->tracks[1].length = 480;
    // Twenty grand-staff tracks are forty staves, too tall for A4, so the one system must split
    // between tracks.
    f.Plan(20, kGrandStaff, 1);  // forty staves
    ASSERT_EQ(f.plan.lines.size(), 1u);
    ASSERT_GE(f.plan.pages.size(), 2u);
    // Slices must chain across pages: each starts where the last ended, none is empty, and the
    // last ends at track 20, so no track is lost or repeated.
    int next = 0;
    for (const auto& page : f.plan.pages)
        for (const PageSlice& slice : page) {
            EXPECT_EQ(slice.firstTrack, next);
            EXPECT_GT(slice.endTrack, slice.firstTrack);
            next = slice.endTrack;
        }
    EXPECT_EQ(next, 20);
    // Every page draws a clef for each of its tracks.
    const std::vector<std::string> texts = f.Page(1, {});
    const auto glyphs = f.painter.Glyphs();
    const auto& slice = f.plan.pages[1].front();
    // A grand staff has one G clef per track, so the count equals the tracks on that page's slice.
    EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), smufl::kGClef), slice.endTrack - slice.firstTrack);
}

// "Preparing for Print" counts the pages as they are found and its Cancel
// leaves nothing to print.
TEST(Printing, PreparationReportsPagesAndCanBeCancelled)
{
    // Records each report; returning false from Page cancels the planning.
    struct Counter : PrintProgress {
        int stopAtPage = 0;  // 0: never
        std::vector<int> pages;
        int32_t done = 0, of = 0;
        bool Page(int page, int32_t measuresDone, int32_t measures) override
        {
            pages.push_back(page);
            done = measuresDone;
            of = measures;
            return page != stopAtPage;
        }
    };
    // 0 never cancels; 2 cancels when the second page is reported.
    for (int stopAt : {0, 2}) {
        PrintFixture f;
        f.Note(0, 60, 479);
        f.song->tracks[1].length = 200 * 1920;
        Counter counter;
        counter.stopAtPage = stopAt;
        f.Plan(4, kGrandStaff, 200, &counter);
        ASSERT_FALSE(counter.pages.empty());
        EXPECT_TRUE(std::is_sorted(counter.pages.begin(), counter.pages.end()));
        if (stopAt == 0) {
            EXPECT_GE(f.plan.pages.size(), 3u);
            EXPECT_EQ(counter.pages.back(), int(f.plan.pages.size()));
            EXPECT_EQ(counter.done, counter.of);
            EXPECT_EQ(counter.of, 200);
        } else {
            EXPECT_EQ(counter.pages.back(), 2);
            // After a cancel the plan holds neither pages nor lines, so nothing is printed.
            EXPECT_TRUE(f.plan.pages.empty());
            EXPECT_TRUE(f.plan.lines.empty());
        }
    }
}

TEST(Printing, TitlesFooterLyricsAndChordNames)
{
    PrintFixture f;
    f.settings.chords = true;
    f.Note(0, 72, 119);
    f.Note(120, 74, 119);
    f.Note(240, 76, 239);
    // "-" prints nothing, "x " loses its space and its hyphen, and "Hal" gains one; the chord
    // "Bb7" splits around the flat character.
    f.Text(0, "-");
    f.Text(120, "x ");
    f.Text(240, "Hal");
    f.Text(0, "Bb7", true);
    f.song->tracks[1].length = 480;
    f.Plan(1, kTrebleOnly, 1);
    ASSERT_EQ(f.plan.pages.size(), 1u);
    const std::vector<std::string> texts = f.Page(0, {"Title", "Sub", "&P of &T"});
    // Chord pieces come first, then lyrics, titles and the footer with its codes filled in.
    EXPECT_EQ(texts, (std::vector<std::string>{"B", "7", "x", "Hal-", "Title", "Sub", "1 of 1"}));
    const auto glyphs = f.painter.Glyphs();
    EXPECT_NE(std::find(glyphs.begin(), glyphs.end(), smufl::kFlat), glyphs.end());
    f.settings.pageNumbers = false;
    // Without page numbers the empty footer expands to nothing, and the empty titles draw nothing.
    EXPECT_EQ(f.Page(0, {}), (std::vector<std::string>{"B", "7", "x", "Hal-"}));
}

TEST(Printing, AKeyChangeCancelsBeforeItsAccidentals)
{
    PrintFixture f;
    f.song->keySigMap.entries = {KeySigEntry{0, 9, false}, KeySigEntry{480, 6, false}};
    f.song->tracks[1].length = 960;
    f.Plan(1, kTrebleOnly, 2);
    f.Page(0, {});
    std::vector<char32_t> signs;
    for (char32_t g : f.painter.Glyphs())
        if (g == smufl::kNatural || g == smufl::kFlat || g == smufl::kSharp)
            signs.push_back(g);
    // The header's two sharps, then naturals on F and C and the flat.
    EXPECT_EQ(signs, (std::vector<char32_t>{smufl::kSharp, smufl::kSharp, smufl::kNatural, smufl::kNatural,
                                            smufl::kFlat}));
}

// Four eighths on the treble staff keep their beams when bass notes sound
// between them or with them: the other staff's stems are not part of the
// group.
TEST(Printing, ABeamRunsOverTheOtherStaffsNotes)
{
    // Counts beam calls for four treble eighths (keys 72 to 75, 60 ticks apart) with bass notes of
    // key 48 at the given ticks.
    auto beams = [](std::vector<int32_t> bass) {
        PrintFixture f;
        for (int32_t t = 0; t < 240; t += 60)
            f.Note(t, 72 + t / 60, 59);
        for (int32_t t : bass)
            f.Note(t, 48, 59);
        f.song->tracks[1].length = 480;
        f.Plan(1, kGrandStaff, 1);
        f.Page(0, {});
        return std::count_if(f.painter.calls.begin(), f.painter.calls.end(),
                             [](const FakePainter::Call& c) { return c.what == 'b'; });
    };
    const auto alone = beams({});
    ASSERT_GT(alone, 0);
    // The bass notes fall with the second eighth, with the third and fourth, and just after the
    // group.
    for (const std::vector<int32_t>& bass : {std::vector<int32_t>{60}, {120, 180}, {240}})
        EXPECT_EQ(beams(bass), alone) << "bass notes from " << bass.front();
}

TEST(PageSetup, TypedDistancesAreDecimals)
{
    struct Case {
        const char* text;
        int32_t value;  // hundredths; -1 refused
    };
    // A third decimal rounds half up ("1.555" is 156); a sign, a second point, a lone point or
    // letters are refused.
    for (const Case& c : {Case{"1.5", 150}, Case{"1.50", 150}, Case{"1.05", 105}, Case{"2", 200},
                          Case{".5", 50}, Case{"1.555", 156}, Case{"1.554", 155}, Case{" 0.25 ", 25},
                          Case{"1.2.3", -1}, Case{"abc", -1}, Case{"", -1}, Case{"-1", -1}, Case{".", -1}}) {
        const std::optional<int32_t> v = ParseDistance(c.text);
        EXPECT_EQ(v ? *v : -1, c.value) << c.text;
    }
    // Units 0 shows inches and 1 centimetres: 1270 hundredths of a millimetre is 0.50 inch, and
    // 1.50 inches is 3810 hundredths of a millimetre.
    EXPECT_EQ(FormatDistance(1270, 0), "0.50");
    EXPECT_EQ(FormatDistance(2540, 1), "2.54");
    EXPECT_EQ(DistanceToMm(150, 0), 3810);
    EXPECT_EQ(DistanceToMm(150, 1), 1500);
}

}  // namespace
}  // namespace kv
