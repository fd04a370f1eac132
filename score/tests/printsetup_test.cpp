/*
 * Checks the print setup layer four ways. Score settings written to an in-memory store come back
 * unchanged, and single hand-edited keys are pulled back into range on read. The page-setup form
 * parses typed distances in inches or centimetres into hundredths of a millimetre, capped by the
 * field's maximum. Clef suggestions follow a track's lowest and highest notes, and the
 * print-tracks form lists tracks from 1 up, ticks the requested ones and writes each row's clef
 * back to the song on Apply.
 */
#include <gtest/gtest.h>

#include "platform/memorysettings.h"
#include "score/pagesetupform.h"
#include "score/printtracks.h"
#include "score/scorelayout.h"
#include "score/scoresettingsio.h"
#include "song/song.h"
#include "song/songreset.h"

namespace kv {
namespace {

// Application name given to every store call; a write and a read only meet when both pass the same
// one.
constexpr const char* kApp = "Kelvane Professional";

TEST(ScoreSettingsStore, ChangedValuesComeBackAndHandEditsAreHeldInRange)
{
    MemorySettings store;
    ScoreSettings s;
    s.left = 635;
    s.units = 1;
    s.staves = 12;
    s.measLn = 0;
    s.pageNumbers = false;
    s.printTrackNames = true;
    s.chFlat = '-';
    WriteScoreSettings(store, kApp, s);
    const ScoreSettings back = ReadScoreSettings(store, kApp);
    EXPECT_EQ(back.left, 635);
    EXPECT_EQ(back.units, 1);
    EXPECT_EQ(back.staves, 12);
    EXPECT_EQ(back.measLn, 0);
    EXPECT_FALSE(back.pageNumbers);
    EXPECT_TRUE(back.printTrackNames);
    EXPECT_EQ(back.chFlat, '-');

    // Each case writes one raw key, bypassing WriteScoreSettings, and a pointer to member names
    // which int32_t field of the result to check. Staves of 40 and 0 come back as 15 and 5, so the
    // reader holds values at the ends of the field's range rather than falling back to a default.
    struct Case {
        const char* key;
        int stored;
        int32_t ScoreSettings::*field;
        int32_t read;
    };
    for (const Case& c :
         {Case{"Staves", 40, &ScoreSettings::staves, 15}, Case{"Staves", 0, &ScoreSettings::staves, 5},
          Case{"FontPt", 2, &ScoreSettings::fontPt, 8}, Case{"Top", -5, &ScoreSettings::top, 0},
          Case{"ScRes", 9, &ScoreSettings::scRes, 6}, Case{"Units", 3, &ScoreSettings::units, 1}}) {
        MemorySettings edited;
        edited.WriteInt(kApp, kScoreSection, c.key, c.stored);
        EXPECT_EQ(ReadScoreSettings(edited, kApp).*c.field, c.read) << c.key << " " << c.stored;
    }
    MemorySettings edited;
    edited.WriteInt(kApp, kScoreSection, "chSharp", 9);  // a tab: not printable
    edited.WriteInt(kApp, kScoreSection, "Justify", 7);
    // An unprintable sharp character is replaced by '#', and a Justify value of 7, nonzero but not
    // 1, still reads as true.
    EXPECT_EQ(ReadScoreSettings(edited, kApp).chSharp, '#');
    EXPECT_TRUE(ReadScoreSettings(edited, kApp).justify);
}

TEST(PageSetupForm, TypedDistancesReadAsDecimalsWithinTheFieldsRange)
{
    // Each case types text into the left margin after choosing units; storedMm is what Apply
    // writes, in hundredths of a millimetre, so 1.5 inches is 1.5 × 2540 = 3810 and 1.505 inches
    // rounds to 1.51, giving 3835.
    struct Case {
        int units;
        bool unitsChanged;
        const char* text;
        int32_t storedMm;  // hundredths of a millimetre; -1: refused
    };
    for (const Case& c : {
             Case{0, false, "1.5", 3810},    // 1.50 inches, not 1.05
             Case{0, false, "1.05", 2667},   //
             Case{1, false, "1.5", 1500},    // centimetres
             Case{0, false, "1.505", 3835},  // rounded to 1.51
             Case{0, false, "9", 10160},     // held at 4.00 inches
             Case{1, false, "20", 10160},    // held at 10.16 cm
             Case{0, true, "3", 5080},       // after a unit change: 2.00 inches
             Case{1, true, "7", 5000},       // and 5.00 cm
             Case{0, false, "1,5", -1},
             Case{0, false, "", -1},
         }) {
        ScoreSettings s;
        // When unitsChanged is set, the form starts in the other unit, so SetUnits below is a real
        // switch; the caps then become 2.00 inches and 5.00 cm instead of 4.00 inches and 10.16
        // cm.
        s.units = c.unitsChanged ? 1 - c.units : c.units;
        PageSetupForm form(s, {});
        form.SetUnits(c.units);
        // SetDistanceText reports whether the text was taken; a comma decimal and empty text are
        // refused and leave the field as it was.
        EXPECT_EQ(form.SetDistanceText(PageSetupForm::kLeft, c.text), c.storedMm >= 0) << c.text;
        ScoreSettings out;
        PrintTexts texts;
        form.Apply(out, texts);
        // A refused entry leaves left at the 1270 the form was built with, which is half an inch.
        EXPECT_EQ(out.left, c.storedMm >= 0 ? c.storedMm : 1270) << c.text << " units " << c.units;
    }
}

TEST(PageSetupForm, UntypedValuesSurviveAUnitChangeAndTitleOneIsMarkedWhenChanged)
{
    ScoreSettings s;
    // Top 1000 is 1000 / 2540 = 0.3937 inches, shown rounded as 0.39; the field's value and max
    // are in hundredths of the displayed unit, so 400 is 4.00 inches.
    s.top = 1000;  // shown as 0.39 inches
    s.measLn = 0;  // no maximum, set by hand
    PageSetupForm form(s, PrintTexts{"Song", "", ""});
    EXPECT_EQ(form.DistanceText(PageSetupForm::kTop), "0.39");
    EXPECT_EQ(form.Field(PageSetupForm::kTop).max, 400);
    form.SetUnits(1);
    EXPECT_EQ(form.DistanceText(PageSetupForm::kTop), "1.00");
    // Switching to centimetres converts from the stored 1000, giving 1.00 cm, not from the rounded
    // 0.39 inches, which would give 0.99.
    EXPECT_EQ(form.Field(PageSetupForm::kTop).value, 100);
    EXPECT_EQ(form.Field(PageSetupForm::kTop).max, 500);
    form.SetUnits(0);
    ScoreSettings out = s;
    PrintTexts texts;
    // Apply returns false when nothing differs; switching units and back left the stored top of
    // 1000 and the hand-set measLn of 0 untouched.
    EXPECT_FALSE(form.Apply(out, texts));
    EXPECT_EQ(out.top, 1000);
    EXPECT_EQ(out.measLn, 0);
    EXPECT_EQ(texts.title1, "Song");

    form.texts.title1 = "Other";
    // Set holds out-of-range values at the field's ends: 30 measures per line becomes 20 and 2
    // staves becomes 5. With the changed title, Apply now reports a change.
    form.measuresPerLine.Set(30);
    form.staves.Set(2);
    EXPECT_TRUE(form.Apply(out, texts));
    EXPECT_EQ(texts.title1, "Other");
    EXPECT_EQ(out.measLn, 20);
    EXPECT_EQ(out.staves, 5);
}

TEST(PrintTracks, ClefSuggestionsFollowTheNoteRange)
{
    struct Case {
        int lowest, highest, clef;
    };
    Song song;
    // Two tracks make index 1 a real track; only its note range changes from case to case.
    song.trackCount = 2;
    // With the lowest note at 56, moving the highest from 64 to 65 turns a bass suggestion into
    // grand; a lowest above the highest, as in 127 and 0, gets grand.
    for (const Case& c : {Case{57, 72, kTrebleOnly}, Case{40, 70, kGrandStaff}, Case{36, 64, kBassOnly},
                          Case{56, 64, kBassOnly}, Case{56, 65, kGrandStaff}, Case{127, 0, kGrandStaff}}) {
        song.tracks[1].lowestNote = uint8_t(c.lowest);
        song.tracks[1].highestNote = uint8_t(c.highest);
        EXPECT_EQ(SuggestClef(song, 1), c.clef) << c.lowest << ".." << c.highest;
    }
    // Track 0 is left at its defaults, and its range text is the no-notes message.
    EXPECT_EQ(PrintTracksForm(song, {}).RangeText(0), "No notes in track.");
}

TEST(PrintTracks, TheFormTicksTracksAndStoresTheirClefs)
{
    Song song;
    song.trackCount = 4;
    song.tracks[1].name = "Flute";
    song.tracks[1].lowestNote = 60;
    song.tracks[1].highestNote = 84;
    song.tracks[2].clefMode = 9;  // out of range: grand
    song.tracks[3].clefMode = kBassOnly;
    // Rows cover tracks 1 to 3, row r being track r + 1, and the list {1, 3} ticks rows 0 and 2.
    PrintTracksForm form(song, {1, 3});
    ASSERT_EQ(form.Rows(), 3);
    // Entries show the stored clef, not the suggestion: track 1 keeps its default and shows grand
    // although its range suggests treble.
    EXPECT_EQ(form.Entry(0), "1: Flute\tGrand (Treble & Bass)");
    // An empty name still keeps the tab between name and clef.
    EXPECT_EQ(form.Entry(1), "2: \tGrand (Treble & Bass)");
    EXPECT_EQ(form.SuggestText(0), "Suggest: Treble");
    EXPECT_TRUE(form.Printed(2));
    // SuggestAll replaces each row's clef with its suggestion, overriding track 3's stored bass
    // with grand because the track has no notes.
    form.SuggestAll();
    EXPECT_EQ(form.Clef(0), kTrebleOnly);
    EXPECT_EQ(form.Clef(2), kGrandStaff);  // no notes
    form.SetClef(2, kBassOnly);
    form.SetPrinted(0, false);
    // Apply returns the ticked track numbers and writes every row's clef, ticked or not: track 1
    // gets treble, and track 2's out-of-range 9 is stored as grand.
    EXPECT_EQ(form.Apply(song), std::vector<int>{3});
    EXPECT_EQ(song.tracks[1].clefMode, kTrebleOnly);
    EXPECT_EQ(song.tracks[2].clefMode, kGrandStaff);
    EXPECT_EQ(song.tracks[3].clefMode, kBassOnly);
    form.SetPrinted(2, false);
    EXPECT_TRUE(form.Apply(song).empty());  // nothing to print: message 347
}

TEST(PrintTracks, TheSongTitleIsTheConductorTracksOwnName)
{
    Song song;
    for (const auto& [name, title] : {std::pair{kConductorTrackName, ""}, std::pair{"", ""},
                                      std::pair{"Moonlight Sonata", "Moonlight Sonata"}}) {
        // Track 0's name is the song title, except that the conductor track's default name and an
        // empty name both give an empty title.
        song.tracks[0].name = name;
        EXPECT_EQ(SongTitle(song), title) << name;
    }
}

}  // namespace
}  // namespace kv
