/*
 * Tests the form models behind the track-operation dialogs (quantize, swing, humanize, transform,
 * transpose, change, slide and adjust) and the tempo and length text parsers and formatters they
 * use. Each form is built from a TrackMenuState holding remembered values, plus a timebase,
 * TimeParams or song. It clamps what it is given into ranges that follow that timebase or the
 * chosen kind of value, and hands back the result through Params(). Text setters return false and
 * keep the held value when a text does not parse.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "song/mapbuild.h"
#include "trackops/changeform.h"
#include "trackops/formfield.h"
#include "trackops/slideform.h"
#include "trackops/tests/trackopsfixture.h"
#include "trackops/timingforms.h"
#include "trackops/transformform.h"
#include "trackops/transposeform.h"

namespace kv {
namespace {

using test::OpsFixture;

// The interval starts as an eighth note the first time and stays
// remembered; the combo box and the ticks field follow each other.
TEST(QuantizeForm, NoteValuesAndTicksFollowEachOther)
{
    TrackMenuState state;
    // At 120 ticks per quarter the first interval is 60, entry 3, an eighth note. Entry 0 gives
    // 480, and entry 6 gives 120 / 16 = 7.5 truncated to 7.
    QuantizeForm form(state, 120);
    EXPECT_EQ(state.quantize.interval, 60);
    EXPECT_EQ(form.Ticks().value, 60);
    EXPECT_EQ(form.NoteEntry(), 3);
    EXPECT_EQ(QuantizeForm::NoteText(3), "Eighth Note");
    form.ChooseNote(0);
    EXPECT_EQ(form.Ticks().value, 480);
    form.ChooseNote(6);
    EXPECT_EQ(form.Ticks().value, 7);
    EXPECT_EQ(form.NoteEntry(), 6);
    // 80 ticks match no note value, so the combo shows no entry (-1).
    form.SetTicks(80);
    EXPECT_EQ(form.NoteEntry(), -1);
    form.SetTicks(1);
    // The range is 2 to 4 x 120 = 480, so 1 rises to 2 and 99999 falls to 480.
    EXPECT_EQ(form.Ticks().value, 2) << "2 .. 4 x timebase";
    form.SetTicks(99999);
    EXPECT_EQ(form.Ticks().value, 480);
    EXPECT_EQ(form.TimebaseText(), "There are 120 ticks per quarter note.");

    // A song of another timebase later: the remembered interval is kept
    // within its range.
    state.quantize.interval = 1920;
    // A remembered 1920 is clamped to 4 x 96 = 384 when the form opens for a song at timebase 96.
    QuantizeForm smaller(state, 96);
    EXPECT_EQ(smaller.Ticks().value, 384);
}

TEST(SwingForm, StartsOnAQuarterNote)
{
    TrackMenuState state;
    // At timebase 480 the swing interval starts at 480, a quarter note (entry 2), with 67 percent
    // and durations on.
    SwingForm form(state, 480);
    EXPECT_EQ(state.swing.interval, 480);
    EXPECT_EQ(form.NoteEntry(), 2);
    EXPECT_EQ(form.Percent().value, 67);
    EXPECT_TRUE(form.Durations());
    // Unlike quantize, swing accepts 1 tick; SwingTrack then moves nothing.
    form.SetTicks(1);
    EXPECT_EQ(form.Ticks().value, 1) << "a 1-tick interval is allowed";
    // The percent tops out at 75, so 90 comes back as 75 in Params.
    form.SetPercent(90);
    EXPECT_EQ(form.Params().percent, 75);
    EXPECT_EQ(SwingForm::NoteText(6), "Sixty-fourth Notes");
}

TEST(HumanizeForm, RangesFollowTheTimebase)
{
    TrackMenuState state;
    state.humanize = {500, 200, 50};
    state.lastRegion = Region::kSelected;
    // With timebase 120, a remembered start time of 500 comes back as 120 and a velocity of 200 as
    // 127, while a length of 50 is kept. The region is taken from lastRegion.
    HumanizeForm form(state, 120);
    EXPECT_EQ(form.Params().startTime, 120);
    EXPECT_EQ(form.Params().velocity, 127);
    EXPECT_EQ(form.Params().length, 50);
    EXPECT_EQ(form.GetRegion(), Region::kSelected);
}

TEST(FieldTexts, TempoReadsDigitsAfterThePointAsHundredths)
{
    // Digits after the point are read as a whole number of hundredths: "1.5" is 1 x 100 + 5 = 105,
    // and "99999.999" is 9999900 + 999 = 10000899.
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"120.00", 12000},
        {"1.5", 105},
        {"1.50", 150},
        {"-2", -200},
        {" 3.07 ", 307},
        // As many digits as typed count as hundredths.
        {"99999.999", 10000899},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"1.5x", std::nullopt},
        {"1,5", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTempoText(c.text), c.value);
    }
    // Too many digits saturate: no wrap to a small or negative number.
    const std::optional<int64_t> huge = ParseTempoText("999999999999999999999999.9");
    // The value only has to stay large and positive, so it is still clamped as a too-high tempo.
    ASSERT_TRUE(huge.has_value());
    EXPECT_GT(*huge, 35000);
    // Formatting always gives two decimals, and the sign stays even when the whole part is 0, as
    // in -5 to "-0.05".
    EXPECT_EQ(FormatTempoText(12000), "120.00");
    EXPECT_EQ(FormatTempoText(-150), "-1.50");
    EXPECT_EQ(FormatTempoText(-5), "-0.05");
    EXPECT_EQ(FormatTempoText(0), "0.00");
}

// 120 ticks per quarter note, 4/4.
TEST(FieldTexts, LengthsAsSlashBeatsOrBeatsAndTicks)
{
    OpsFixture f;
    // "/n" is a note of 1/n of a whole note (/4 = 120, /1 = 480). A bare number counts beats of
    // 120 ticks, and ":t" adds ticks, so "4:10" = 4 x 120 + 10 = 490.
    const TimeParams p = TimeParamsOf(*f.song);
    const struct {
        const char* text;
        std::optional<int64_t> ticks;
    } cases[] = {
        {"/4", 120},
        {"/1", 480},
        {"/0", 0},
        {"-/8", -60},
        {"4", 480},
        {"4:10", 490},
        {" -2 ", -240},
        {"999999999", int64_t(999999999) * 120},
        {"/-3", std::nullopt},
        {"4:", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.2", std::nullopt},
        {"/", std::nullopt},
        {"x", std::nullopt},
        {"4:10:2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseLengthText(p, c.text), c.ticks);
    }
    // Ticks are formatted with three digits after the colon.
    EXPECT_EQ(FormatLengthText(p, 490), "4:010");
    EXPECT_EQ(FormatLengthText(p, -60), "-0:060");
}

TEST(TransformForm, TheChoiceSetsTheAddingFields)
{
    OpsFixture f;
    TrackMenuState state;
    state.transform.add = 20;
    TransformForm form(state, TimeParamsOf(*f.song));
    // The remembered add of 20 opens in the default choice, where the controller field is off.
    EXPECT_EQ(form.Add(TransformForm::kAdd).value, 20) << "opens with the remembered values";
    EXPECT_FALSE(form.ControllerEnabled());
    EXPECT_EQ(form.ControllerLabel(), "");
    EXPECT_EQ(form.AddText(TransformForm::kAdd), "20");

    form.SetWhat(TransformWhat::kTempo);
    // Choosing tempo resets the add to 0 and its range to 35000 hundredths, shown as 350.00.
    EXPECT_EQ(form.Add(TransformForm::kAdd).value, 0);
    EXPECT_EQ(form.Add(TransformForm::kAdd).max, 35000);
    EXPECT_EQ(form.AddText(TransformForm::kAdd), "0.00");
    EXPECT_TRUE(form.SetAddText(TransformForm::kAdd, "1.5"));
    EXPECT_EQ(form.AddText(TransformForm::kAdd), "1.05");
    // A plain step moves a whole unit (100 hundredths), 1.05 to 2.05. The fine step moves one
    // hundredth.
    form.StepAdd(TransformForm::kAdd, 1, false);
    EXPECT_EQ(form.AddText(TransformForm::kAdd), "2.05");
    form.StepAdd(TransformForm::kAdd, -1, true);
    EXPECT_EQ(form.AddText(TransformForm::kAdd), "2.04");
    EXPECT_TRUE(form.SetAddText(TransformForm::kAdd, "99999.999"));
    // 10000899 hundredths are clamped to the 35000 maximum.
    EXPECT_EQ(form.AddText(TransformForm::kAdd), "350.00");
    EXPECT_FALSE(form.SetAddText(TransformForm::kFinalAdd, "-"));
    // The failed final-add text blocks OK until a valid value is set.
    EXPECT_FALSE(form.CanAccept());
    form.SetAdd(TransformForm::kFinalAdd, -150);
    EXPECT_TRUE(form.CanAccept());
    EXPECT_EQ(form.AddText(TransformForm::kFinalAdd), "-1.50");

    form.SetWhat(TransformWhat::kTime);
    EXPECT_EQ(form.Add(TransformForm::kFinalAdd).value, 0);
    EXPECT_TRUE(form.SetAddText(TransformForm::kAdd, "-/8"));
    EXPECT_EQ(form.Add(TransformForm::kAdd).value, -60);
    EXPECT_EQ(form.AddText(TransformForm::kAdd), "-0:060");
    EXPECT_TRUE(form.SetAddText(TransformForm::kAdd, "999999999"));
    // As a time, 999999999 beats are clamped to 999999 ticks.
    EXPECT_EQ(form.Add(TransformForm::kAdd).value, 999999);
    EXPECT_FALSE(form.SetAddText(TransformForm::kAdd, "4:"));

    form.SetWhat(TransformWhat::kController);
    EXPECT_TRUE(form.ControllerEnabled());
    EXPECT_EQ(form.ControllerLabel(), "&Controller:");
    // The controller choice starts on 7, and its adding range reaches down to -127.
    EXPECT_EQ(form.Controller(), 7);
    EXPECT_EQ(TransformForm::ControllerText(7), "7: Volume");
    EXPECT_EQ(TransformForm::ControllerText(3), "3: ");
    EXPECT_EQ(form.Add(TransformForm::kAdd).min, -127);
    form.SetMultiply(-20000);
    form.SetDivide(0);
    // The multiplier is clamped to -9999, and a divisor of 0 becomes 1.
    EXPECT_EQ(form.Params().multiply, -9999);
    EXPECT_EQ(form.Params().divide, 1);
}

TEST(TransposeForm, ModesAndTheSongsKey)
{
    OpsFixture f;
    // The form takes its key from the key signature at time 0. Key 10 reads as 3 sharps, and key 0
    // as 7 flats.
    f.song->keySigMap.entries = {KeySigEntry{0, 10, false}};
    TrackMenuState state;
    state.transpose.semitones = 5;
    TransposeForm form(state, *f.song);
    EXPECT_EQ(form.Key(), 10);
    EXPECT_EQ(TransposeForm::KeyText(form.Key()), "A Major/F# Minor (3#)");
    EXPECT_EQ(TransposeForm::KeyText(0), "Cb Major/Ab Minor (7b)");
    EXPECT_TRUE(form.Semitones().enabled);
    EXPECT_FALSE(form.Tones().enabled);
    EXPECT_FALSE(form.KeyEnabled());
    // In key, tones replace semitones. The disabled semitones keep their value (5) in Params, and
    // tones of -100 are clamped to -80.
    form.SetInKey(true);
    EXPECT_FALSE(form.Semitones().enabled);
    EXPECT_TRUE(form.Tones().enabled);
    form.SetTones(-100);
    EXPECT_EQ(form.Params().tones, -80);
    EXPECT_EQ(form.Params().semitones, 5);
    EXPECT_EQ(form.Params().key, 10);
}

TEST(ChangeForm, EachChoiceSetsItsFields)
{
    OpsFixture f;
    TrackMenuState state;
    ChangeForm form(state, TimeParamsOf(*f.song), 1);
    // Channels are shown 1..16 and passed on less one, so 1 becomes 0 and 2 becomes 1.
    EXPECT_EQ(form.Value(ChangeForm::kOld).value, 1);
    EXPECT_EQ(form.Value(ChangeForm::kOld).max, 16);
    EXPECT_FALSE(form.ComboEnabled());
    form.SetValue(ChangeForm::kNew, 2);
    EXPECT_EQ(form.Params().oldValue, 0) << "channels are used less one";
    EXPECT_EQ(form.Params().newValue, 1);

    form.SetWhat(ChangeWhat::kNote);
    EXPECT_EQ(form.ValueText(ChangeForm::kOld), "E  5");
    EXPECT_TRUE(form.SetValueText(ChangeForm::kOld, "C#4"));
    // "C#4" is 49, so C4 is 48. A step of 10 moves an octave, from 49 to 61.
    EXPECT_EQ(form.Value(ChangeForm::kOld).value, 49);
    EXPECT_FALSE(form.SetValueText(ChangeForm::kOld, "H9"));
    EXPECT_FALSE(form.SetValueText(ChangeForm::kOld, ""));
    EXPECT_EQ(form.Value(ChangeForm::kOld).value, 49);
    form.StepValue(ChangeForm::kOld, 10);
    EXPECT_EQ(form.Value(ChangeForm::kOld).value, 61) << "a larger step is an octave";

    form.SetWhat(ChangeWhat::kController);
    EXPECT_TRUE(form.ComboEnabled());
    ASSERT_EQ(form.ComboEntries().size(), 128u);
    EXPECT_EQ(form.ComboEntries()[64], "64: Damper Pedal (Sustain)");
    form.ChooseEntry(ChangeForm::kOld, 7);
    EXPECT_EQ(form.Value(ChangeForm::kOld).value, 7);
    form.SetValue(ChangeForm::kNew, 10);
    EXPECT_EQ(form.ComboEntry(ChangeForm::kNew), 10);
    EXPECT_FALSE(form.SetValueText(ChangeForm::kNew, "12x"));

    form.SetWhat(ChangeWhat::kPatch);
    EXPECT_EQ(form.Value(ChangeForm::kOld).min, 1);
    EXPECT_EQ(form.Value(ChangeForm::kOld).max, 128);
    // Patches are shown 1..128 with patch base 1, so 64 on screen is 63 in Params.
    EXPECT_EQ(form.Params().oldValue, 63) << "64 shown with patch base 1";

    form.SetWhat(ChangeWhat::kEventType);
    EXPECT_EQ(form.ComboEntries(), (std::vector<std::string>{"Key Pressure", "Controller Change",
                                                             "Channel Pressure", "Pitch Bend"}));
    EXPECT_EQ(form.ExtraLabel(), "for &Key:");
    // The extra field follows the new type: key pressure wants a key (60), and controller change
    // wants a controller (7).
    EXPECT_EQ(form.Extra().value, 60);
    EXPECT_TRUE(form.Extra().enabled);
    form.ChooseEntry(ChangeForm::kNew, 1);
    EXPECT_EQ(form.ExtraLabel(), "&for Controller:");
    EXPECT_EQ(form.Extra().value, 7);
    form.SetExtra(11);
    form.ChooseEntry(ChangeForm::kOld, 3);
    EXPECT_EQ(form.Extra().value, 11) << "kept while the new type stays";
    // Pitch bend (entry 3) takes no extra, so the field is disabled and Params carries 0.
    form.ChooseEntry(ChangeForm::kNew, 3);
    EXPECT_EQ(form.ExtraLabel(), "");
    EXPECT_FALSE(form.Extra().enabled);
    EXPECT_EQ(form.Params().extra, 0);

    form.SetWhat(ChangeWhat::kTextType);
    ASSERT_EQ(form.ComboEntries().size(), 7u);
    EXPECT_EQ(form.ComboEntries()[0], "Text");
    EXPECT_EQ(form.ComboEntry(ChangeForm::kOld), 0);
}

TEST(SlideAndAdjustForms, StartFromTheSongAndTheCurrentTrack)
{
    OpsFixture f;
    f.Set(1, {test::Note(0, 60)});
    f.song->from = 960;
    f.song->tracks[1].delay = 490;
    f.song->tracks[1].loops = 3;
    f.song->tracks[1].transpose = -5;
    const TimeParams p = TimeParamsOf(*f.song);

    SlideForm slide(*f.song, p);
    // From and To both start at the song's From. 960 ticks at 480 per 4/4 measure reads as measure
    // 3, beat 1.
    EXPECT_EQ(slide.Params().from, 960);
    EXPECT_EQ(slide.Params().to, 960);
    EXPECT_EQ(slide.TimeText(SlideForm::kTo), "3.1:000");
    EXPECT_TRUE(slide.SetTimeText(SlideForm::kTo, "2.1:000"));
    EXPECT_EQ(slide.Params().to, 480);
    EXPECT_FALSE(slide.SetTimeText(SlideForm::kTo, " "));
    EXPECT_EQ(slide.Params().to, 480) << "a blank text is no time";

    AdjustForm adjust(*f.song, p, 1);
    // The adjust form opens on the track's own delay, loops and transpose. The delay 490 reads
    // "4:010".
    EXPECT_EQ(adjust.Params().delay, 490);
    EXPECT_EQ(adjust.Params().loops, 3);
    EXPECT_EQ(adjust.Params().transpose, -5);
    EXPECT_FALSE(adjust.Permanent());
    EXPECT_EQ(adjust.DelayText(), "4:010");
    EXPECT_TRUE(adjust.SetDelayText("999999999"));
    // 999999999 beats overflow the range and clamp to 0x7FFFFFFF, and -4 clamps to 0.
    EXPECT_EQ(adjust.Delay().value, 0x7FFFFFFF);
    EXPECT_TRUE(adjust.SetDelayText("-4"));
    EXPECT_EQ(adjust.Delay().value, 0);
    EXPECT_FALSE(adjust.SetDelayText("soon"));
    // An unparsed text blocks OK until a later value is accepted.
    EXPECT_FALSE(adjust.CanAccept());
    adjust.SetLoops(0);
    // Loops below 1 rise to 1.
    EXPECT_EQ(adjust.Params().loops, 1);
}

// The arrows of a time or length field move the part under the caret and
// put the caret back on it. 120 ticks per quarter note, 4/4.
TEST(SlideAndAdjustForms, ArrowsStepThePartUnderTheCaret)
{
    OpsFixture f;
    f.Set(1, {test::Note(0, 60)});
    const TimeParams p = TimeParamsOf(*f.song);
    SlideForm slide(*f.song, p);
    const struct {
        const char* text;
        size_t caret;
        int32_t step;
        int32_t tick;
        size_t caretAfter;
    } times[] = {
        {"3.1:000", 0, 1, 1440, 0},  // the measure
        {"3.1:000", 2, 1, 1080, 2},  // the beat
        {"3.1:000", 5, -1, 959, 5},  // the tick, back into measure 2
        {"1.1:000", 0, -1, 0, 0},    // never before the start
    };
    for (const auto& c : times) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.caret));
        // Each step parses the text given and moves the part under the caret. From "3.1:000"
        // (960), a measure more gives 1440, a beat more 1080, and a tick less 959. The caret comes
        // back unchanged.
        EXPECT_EQ(slide.StepTime(SlideForm::kFrom, c.text, c.caret, c.step), c.caretAfter);
        EXPECT_EQ(slide.Time(SlideForm::kFrom).value, c.tick);
    }

    AdjustForm adjust(*f.song, p, 1);
    // From 490 a step on the beats adds 120 to give 610, and ten on the ticks give 500.
    EXPECT_EQ(adjust.StepDelay("4:010", 0, 1), 0u);
    EXPECT_EQ(adjust.Delay().value, 610) << "a beat more";
    EXPECT_EQ(adjust.StepDelay("4:010", 3, 10), 3u);
    EXPECT_EQ(adjust.Delay().value, 500) << "ten ticks more";
    // "soon" does not parse, so the step starts from the held 500 and adds a beat to give 620.
    // That valid value makes the form acceptable again.
    EXPECT_EQ(adjust.StepDelay("soon", 0, 1), 0u);
    EXPECT_EQ(adjust.Delay().value, 620) << "from the delay held";
    EXPECT_TRUE(adjust.CanAccept());
}

}  // namespace
}  // namespace kv
