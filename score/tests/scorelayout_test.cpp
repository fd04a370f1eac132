/*
 * Drives ScoreLayout through ScoreFixture, which lays one track over a 4/4, C major conductor map,
 * and checks the symbols it emits as (unit, kind, step, flags) rows. In these songs a quarter is
 * 120 ticks and a 4/4 measure 480, as the 119-tick quarters and the two-measure end limit of 960
 * show, so at the default resolution a unit is an eighth and a measure 8 units. The cases cover
 * resolution fallback, start rounding, rests, chords and ties, triplets and beams, stems,
 * accidentals, signature changes, text columns, cross-track alignment, justification, hostile
 * input and ranges that start mid-song.
 */
#include "score/scorelayout.h"

#include <gtest/gtest.h>

#include "score/tests/scorefixture.h"

namespace kv {
namespace {

using test::ScoreFixture;
using Row = ScoreFixture::Row;

// Short names for the done flag and for the vertical steps that rests and bar lines sit on, so the
// expected rows read compactly.
constexpr int kDone = kStemDone;
const int kRestStep = StepOfCode(kCodeRest);
const int kBarStep = StepOfCode(kCodeBar);

TEST(ScoreResolution, FallsBackToWhatTheTimebaseDivides)
{
    // r is the resolution asked for and got; lowered is set only when FindResolution had to step
    // down from a valid request. By the rule the comment below uses, unit = 4 × timebase >> r: at
    // timebase 100, 400 >> 6 = 6 and 400 >> 5 = 12 do not divide evenly but 400 >> 4 = 25 does, so
    // r is 4. Out-of-range requests of 9 and -1 give 3 without counting as lowered.
    struct Case {
        int32_t timebase, scRes, r;
        bool lowered;
    };
    // 480 >> 6 = 7 does not divide 480; at timebase 1 only quarters do.
    for (const Case& c :
         {Case{120, 6, 5, true}, Case{120, 3, 3, false}, Case{96, 6, 6, false}, Case{100, 6, 4, true},
          Case{1, 3, 2, true}, Case{120, 9, 3, false}, Case{120, -1, 3, false}}) {
        ScoreSettings s;
        s.scRes = c.scRes;
        const ScoreResolution res = FindResolution(c.timebase, s);
        EXPECT_EQ(res.r, c.r) << c.timebase << " " << c.scRes;
        EXPECT_EQ(res.lowered, c.lowered) << c.timebase << " " << c.scRes;
    }
}

TEST(ScoreLayout, StartsRoundToTheNearestUnitAndLengthsCountTheMissingTick)
{
    ScoreFixture f;
    f.settings.noRest = false;
    f.Note(29, 72, 10);
    f.Note(59, 76, 119);  // a quarter stored one tick short
    f.Lay();
    ASSERT_EQ(f.layout.Records().size(), 2u);
    // With 60-tick units, tick 29 is 0.48 of a unit and rounds to 0, and tick 59 is 0.98 and
    // rounds to 1; the 119-tick length plus the missing tick is 120, exactly 2 units.
    EXPECT_EQ(f.layout.Records()[0].start, 0);
    EXPECT_EQ(f.layout.Records()[1].start, 1);
    EXPECT_EQ(f.layout.Records()[1].length, 2);
    // A 4/4 measure at eighth units gives 8.
    EXPECT_EQ(f.layout.Units(), 8);
}

TEST(ScoreLayout, RestsFollowAQuarterUnlessTheNoteGrowsOverThem)
{
    ScoreFixture f;
    f.Note(0, 72, 119);
    f.settings.noRest = false;
    f.Lay(0, 1, kTrebleOnly);
    // The quarter takes units 0 and 1, then rests of kind kRest + 2 at unit 2 and kRest + 1 at
    // unit 4 fill the measure up to the bar at 8.
    EXPECT_EQ(f.Rows(), (std::vector<Row>{{0, 7, 7, kStemDown | kDone},
                                          {2, sym::kRest + 2, kRestStep, 0},
                                          {4, sym::kRest + 1, kRestStep, 0},
                                          {8, sym::kBar, kBarStep, 0}}));
    f.settings.noRest = true;
    f.Lay(0, 1, kTrebleOnly);
    // With noRest set, no rests are drawn and the note takes the rest of the measure instead, its
    // kind changing from 7 to 5.
    EXPECT_EQ(f.Rows(), (std::vector<Row>{{0, 5, 7, kStemDown | kDone}, {8, sym::kBar, kBarStep, 0}}));
}

TEST(ScoreLayout, AnEmptyMeasureRestsOnEachShownStaff)
{
    ScoreFixture f;
    f.Lay(0, 1, kGrandStaff);
    // An empty measure on a grand staff gives one measure rest per staff, the lower one flagged
    // kBassStaff.
    EXPECT_EQ(f.Rows(), (std::vector<Row>{{0, sym::kMeasureRest, kRestStep, 0},
                                          {0, sym::kMeasureRest, kRestStep, kBassStaff},
                                          {8, sym::kBar, kBarStep, 0}}));
    // Laid by hand to set an end limit: of the three measures asked for, only two are laid, and
    // their last bar becomes a final bar.
    f.layout = ScoreLayout();
    f.layout.SetRange(0, 3);
    f.layout.SetClefMode(kBassOnly);
    f.layout.SetEndLimit(960);  // the song ends after two measures
    f.layout.Lay(*f.song, 1, f.settings, f.metrics);
    EXPECT_EQ(f.Rows(), (std::vector<Row>{{0, sym::kMeasureRest, kRestStep, kBassStaff},
                                          {8, sym::kBar, kBarStep, 0},
                                          {8, sym::kMeasureRest, kRestStep, kBassStaff},
                                          {16, sym::kFinalBar, kBarStep, 0}}));
}

TEST(ScoreLayout, NotesStartingTogetherBecomeAChordOrATiedRemainder)
{
    ScoreFixture f;
    f.settings.noRest = false;
    f.Note(0, 72, 119);  // 2 units
    f.Note(0, 76, 239);  // 4 units
    // In this stem-down chord the lowest note owns the stem, and every member carries the chord
    // flag.
    const int lowest = kChordMember | kStemOwner | kStemDown | kDone;
    const int upper = kChordMember | kStemDown | kDone;
    f.Lay(0, 1, kTrebleOnly);
    // While noTies is still set, the longer note is drawn at the shorter's kind 7 and its
    // remaining 2 units are not shown.
    EXPECT_EQ(f.Rows(true), (std::vector<Row>{{0, 7, 7, lowest}, {0, 7, 9, upper}}));
    f.settings.noTies = false;
    f.Lay(0, 1, kTrebleOnly);
    // With ties allowed, the upper note is tied to a remainder at unit 2 that stands alone, no
    // longer a chord member.
    EXPECT_EQ(f.Rows(true),
              (std::vector<Row>{
                  {0, 7, 7, lowest}, {0, 7, 9, upper | kTiedTo}, {2, 7, 9, kStemDown | kDone | kTiedFrom}}));
}

TEST(ScoreLayout, ANoteOverABarLineIsSplitAndTiedWhateverNoTiesSays)
{
    for (bool noTies : {true, false}) {
        ScoreFixture f;
        f.settings.noTies = noTies;
        f.settings.noRest = false;
        // Ticks 360 to 599 cross the bar at 480: 2 units fall before it from unit 6 and 2 after it
        // from unit 8, tied under both settings.
        f.Note(360, 72, 239);
        f.Lay(0, 2, kTrebleOnly);
        EXPECT_EQ(f.Rows(true), (std::vector<Row>{{6, 7, 7, kStemDown | kDone | kTiedTo},
                                                  {8, 7, 7, kStemDown | kDone | kTiedFrom}}))
            << noTies;
    }
}

TEST(ScoreLayout, EighthTripletsFormOneBeamedGroup)
{
    ScoreFixture f;
    // With triplets on, a measure is 24 units, so a unit is 20 ticks and notes at 0, 40 and 80
    // land on units 0, 2 and 4; the group spans 6 units and the three heads are beamed to one
    // another.
    f.settings.triplets = true;
    for (int32_t t : {0, 40, 80})
        f.Note(t, 67, 39);
    f.Lay(0, 1, kTrebleOnly);
    ASSERT_EQ(f.layout.Triplets(false).size(), 1u);
    EXPECT_EQ(f.layout.Triplets(false)[0].start, 0);
    EXPECT_EQ(f.layout.Triplets(false)[0].length, 6);
    const int t = kTriplet | kDone;
    EXPECT_EQ(f.Rows(), (std::vector<Row>{{0, 8, 4, t | kBeamNext},
                                          {2, 8, 4, t | kBeamNext | kBeamPrev},
                                          {4, 8, 4, t | kBeamPrev},
                                          {6, sym::kRest + 2, kRestStep, 0},
                                          {12, sym::kRest + 1, kRestStep, 0},
                                          {24, sym::kBar, kBarStep, 0}}));
}

TEST(ScoreLayout, EighthsBeamWithinAClickAndChordsShareTheirStem)
{
    ScoreFixture f;
    f.settings.noRest = false;
    // Two eighths in beat one, then an eighth chord alone in beat two.
    f.Note(0, 67, 59);
    f.Note(60, 69, 59);
    f.Note(120, 64, 59);
    f.Note(120, 65, 59);  // a second: its head goes to the other side
    f.Lay(0, 1, kTrebleOnly);
    // The first two eighths share a beat and are beamed; the chord at unit 2 is alone in its beat
    // and unbeamed. With its stem up, the upper note owns the stem and takes the displaced head,
    // whereas in the stem-down chord above the lowest note owned it.
    EXPECT_EQ(f.Rows(true), (std::vector<Row>{{0, 8, 4, kBeamNext | kDone},
                                              {1, 8, 5, kBeamPrev | kDone},
                                              {2, 8, 2, kChordMember | kDone},
                                              {2, 8, 3, kChordMember | kStemOwner | kDisplaced | kDone}}));
}

TEST(ScoreLayout, StemsTurnAtTheMiddleLine)
{
    struct Case {
        int key, clef;
        bool down;
    };
    // B4 and C5 on the treble staff; D3 and G2 on the bass staff.
    for (const Case& c : {Case{71, kTrebleOnly, false}, Case{72, kTrebleOnly, true},
                          Case{50, kGrandStaff, true}, Case{43, kGrandStaff, false}}) {
        ScoreFixture f;
        // A whole-measure note; the kStemDown bit of the first note row gives its direction.
        f.Note(0, c.key, 479);
        f.Lay(0, 1, c.clef);
        ASSERT_FALSE(f.Rows(true).empty());
        EXPECT_EQ((std::get<3>(f.Rows(true)[0]) & kStemDown) != 0, c.down) << c.key;
    }
}

TEST(ScoreLayout, AccidentalsHoldUntilTheNextBarLine)
{
    ScoreFixture f;
    f.song->keySigMap.entries = {KeySigEntry{0, 8, false}};  // G major
    f.settings.noRest = false;
    f.Note(0, 77, 119);    // F natural
    f.Note(120, 77, 119);  // again: no sign
    f.Note(240, 78, 119);  // F sharp after the natural: the sharp again
    f.Note(480, 77, 119);  // a new measure: the natural again
    f.Lay(0, 2, kTrebleOnly);
    std::vector<int> shown;
    // Only the accidental bits are compared: the natural on F shows once per measure, and
    // returning to F sharp after it shows the sharp again.
    for (const Row& r : f.Rows(true))
        shown.push_back(std::get<3>(r) & kAccidentalBits);
    EXPECT_EQ(shown, (std::vector<int>{kShowNatural, 0, kShowSharp, kShowNatural}));
    EXPECT_EQ(std::get<2>(f.Rows(true)[0]), 10);  // the top line
}

TEST(ScoreLayout, KeyAndTimeChangesGetADoubleBarAndTheirSignatures)
{
    ScoreFixture f;
    // From tick 960 the measures are 6 units long, so the third measure runs from unit 16 to 22.
    f.song->timeSigMap.entries = {TimeSigEntry{0, 1, 4, 2, 4}, TimeSigEntry{960, 3, 3, 2, 3}};
    f.song->keySigMap.entries = {KeySigEntry{0, 7, false}, KeySigEntry{480, 9, false}};
    f.Lay(0, 3, kTrebleOnly);
    std::vector<std::pair<int, int>> bars;
    for (const ScoreSymbol& s : f.layout.Symbols())
        if (s.IsBar() || s.kind == sym::kKeySig || s.kind == sym::kTimeSig)
            bars.emplace_back(s.unit, s.kind);
    // Each change gets a double bar at the start of its measure, followed by the new signature;
    // the plain bar at 22 ends the range.
    EXPECT_EQ(bars, (std::vector<std::pair<int, int>>{{8, sym::kDoubleBar},
                                                      {8, sym::kKeySig},
                                                      {16, sym::kDoubleBar},
                                                      {16, sym::kTimeSig},
                                                      {22, sym::kBar}}));
    EXPECT_EQ(f.layout.MeasureStarts(), (std::vector<int32_t>{0, 8, 16, 22}));
}

TEST(ScoreLayout, LyricsAndChordNamesSortFirstInTheirColumnAndWidenIt)
{
    class Chars : public TextMeasure {
    public:
        // A fixed width of 10 per character makes the column width predictable.
        int32_t TextWidth(std::string_view text) const override { return 10 * int32_t(text.size()); }
    } chars;
    ScoreFixture f;
    // metrics.words points at chars, which has to stay alive while the layout measures text.
    f.metrics.words = &chars;
    f.settings.chords = true;
    f.Note(0, 72, 479);
    f.Text(0, "Hallelujah");
    f.Text(0, "Bb7", true);
    f.Lay(0, 1, kTrebleOnly);
    const auto& v = f.layout.Symbols();
    ASSERT_GE(v.size(), 3u);
    // At the note's unit the lyric sorts first, then the chord name, then the note.
    EXPECT_EQ(v[0].kind, sym::kLyric);
    EXPECT_EQ(v[1].kind, sym::kChordName);
    EXPECT_TRUE(v[2].IsNote());
    // "Hallelujah-" at 10 per character and a space.
    EXPECT_GE(f.layout.UnitX()[1] - f.layout.UnitX()[0], 110 + f.metrics.space);
}

TEST(ScoreLayout, ColumnsAlignAcrossTracks)
{
    ScoreFixture a, b;
    a.Note(0, 73, 119);  // C sharp: an accidental before the head
    a.Note(120, 72, 119);
    b.Note(0, 60, 59);
    b.Note(60, 62, 59);
    a.Lay(0, 1, kTrebleOnly);
    b.Lay(0, 1, kTrebleOnly);
    // Each track is laid alone, then AlignColumns gives both the same unit positions, so the head
    // after a's sharp and b's plain head at unit 0 share an x.
    AlignColumns({&a.layout, &b.layout});
    EXPECT_EQ(a.layout.UnitX(), b.layout.UnitX());
    // Finds the x of the first note head at a unit, or -1 when there is none.
    auto headX = [](const ScoreLayout& l, int unit) {
        for (const ScoreSymbol& s : l.Symbols())
            if (s.IsNote() && s.unit == unit)
                return l.SymbolX(s);
        return -1;
    };
    EXPECT_EQ(headX(a.layout, 0), headX(b.layout, 0));
    for (size_t i = 1; i < a.layout.UnitX().size(); ++i)
        EXPECT_GE(a.layout.UnitX()[i], a.layout.UnitX()[i - 1]);
}

TEST(ScoreLayout, JustifyingStretchesToTheWidthAndKeepsOrder)
{
    ScoreFixture f;
    f.Note(0, 72, 119);
    f.Note(240, 74, 119);
    f.Lay(0, 2, kTrebleOnly);
    const int32_t before = f.layout.Width();
    f.layout.Justify(101);
    // Justify adds exactly the extra width asked for, 101 here, while unit positions stay in
    // order.
    EXPECT_EQ(f.layout.Width(), before + 101);
    for (size_t i = 1; i < f.layout.UnitX().size(); ++i)
        EXPECT_GE(f.layout.UnitX()[i], f.layout.UnitX()[i - 1]);
}

// Hostile songs: every layout ends, stays inside its units, and names only
// Events the track has.
TEST(ScoreLayout, HostileInputStaysBounded)
{
    struct Case {
        const char* name;
        int32_t timebase;
        uint8_t numerator, denomPower;
        int32_t measures;
    };
    // Extreme signatures and timebases: 128 whole notes per measure for 9999 measures, measures of
    // one sixty-fourth, and timebases of 100 and 1.
    for (const Case& c : {Case{"long measures", 960, 128, 0, 9999}, Case{"short measures", 960, 1, 6, 40},
                          Case{"timebase 100", 100, 4, 2, 4}, Case{"timebase 1", 1, 4, 2, 4}}) {
        for (bool triplets : {false, true}) {
            ScoreFixture f;
            f.song->timebase = c.timebase;
            f.song->timeSigMap.entries = {TimeSigEntry{0, 1, c.numerator, c.denomPower, c.numerator}};
            f.settings.scRes = 6;
            f.settings.triplets = triplets;
            f.settings.chords = true;
            // Adds a zero-length note, one of maximum length, 200 notes piled on tick 13, one
            // starting near the largest tick, a 10000-character lyric and an empty chord name.
            f.Note(0, 60, 0);
            f.Note(7, 61, 0x7FFFFFFF);
            for (int k = 0; k < 200; ++k)
                f.Note(13, k % 128, 17 + k);
            f.Note(0x7FFFFF00, 127, 0x7FFFFFFF);
            f.Text(11, std::string(10000, 'x'));
            f.Text(5, "", true);
            f.Lay(0, c.measures, kGrandStaff);
            const ScoreLayout& l = f.layout;
            // Units are capped near kMaxLayoutUnits, with 8192 units of slack allowed.
            EXPECT_LE(l.Units(), kMaxLayoutUnits + 8192) << c.name;
            // UnitX holds one position per unit plus two.
            EXPECT_EQ(l.UnitX().size(), size_t(l.Units()) + 2) << c.name;
            for (const ScoreSymbol& s : l.Symbols()) {
                ASSERT_GE(s.unit, 0) << c.name;
                ASSERT_LE(s.unit, l.Units()) << c.name;
                // Every symbol's event index must name an Event the track holds.
                ASSERT_LT(s.event, f.song->tracks[1].eventCount) << c.name;
            }
        }
    }
}

TEST(ScoreLayout, TheRangeStartsAtItsMeasureAndNotesBeforeItTieIn)
{
    ScoreFixture f;
    f.settings.noRest = false;
    f.Note(240, 72, 479);  // from beat three of measure 1 into measure 2
    // Lays measure 1, counting from 0, which starts at tick 480.
    f.Lay(1, 1, kTrebleOnly);
    EXPECT_EQ(f.layout.StartTick(), 480);
    ASSERT_FALSE(f.Rows(true).empty());
    // The note from 240 to 720 enters at unit 0, marked as tied from before; its 240 ticks inside
    // the range make 4 units, kind 6.
    EXPECT_EQ(f.Rows(true)[0], (Row{0, 6, 7, kStemDown | kDone | kTiedFrom}));
}

}  // namespace
}  // namespace kv
