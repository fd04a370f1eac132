// The rules of the dialogs of Select, the filters, Fill, Thin, Split,
// Merge, Replicate and Clear Section, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/mapbuild.h"
#include "trackops/controllerforms.h"
#include "trackops/filterforms.h"
#include "trackops/sectionforms.h"
#include "trackops/selectform.h"
#include "trackops/tests/trackopsfixture.h"

namespace kv {
namespace {

using test::OpsFixture;

// Labels, bounds and enabling follow the kind; the program numbers are
// shown from the patch base and worked with from 0.
TEST(SelectForm, RangesByKind)
{
    // One row per event kind: whether the channel range is enabled, the value range's label and
    // default bounds, the second range's label (empty when the kind has none), and whether the
    // length range is enabled.
    struct Case {
        EventKind kind;
        bool channels;
        const char* value;
        int32_t lo, hi;
        const char* second;
        bool length;
    };
    // Program change shows 1..128, the numbers the user sees, not the stored 0..127; bend shows
    // signed offsets; SysEx has no value label at all.
    const Case cases[] = {
        {EventKind::Tempo, false, "Tempo &Range:", 8, 350, "", false},
        {EventKind::NoteOn, true, "Note &Range:", 0, 127, "&Velocity Range:", true},
        {EventKind::KeyPres, true, "Key &Range:", 0, 127, "&Pressure Range:", false},
        {EventKind::CtrlChg, true, "Controller &Range:", 0, 127, "&Data Range:", false},
        {EventKind::PgmChg, true, "Patch &Range:", 1, 128, "", false},
        {EventKind::CnlPres, true, "Pressure &Range:", 0, 127, "", false},
        {EventKind::PtchBnd, true, "Bend &Range:", -8192, 8191, "", false},
        {EventKind::SysEx, false, "", 0, 0, "", false},
    };
    OpsFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EventKindLabel(c.kind)));
        // A fresh form for each row, so a range set under one kind cannot leak into the next.
        SelectForm form(*f.song, OpsFixture::Set1(1), TimeParamsOf(*f.song), 1);
        form.ChooseKind(SelectKindEntry(c.kind));
        EXPECT_EQ(form.Enabled(SelectForm::kChannel), c.channels);
        EXPECT_EQ(form.Label(SelectForm::kValue), c.value);
        EXPECT_EQ(form.Label(SelectForm::kSecond), c.second);
        EXPECT_EQ(form.Enabled(SelectForm::kLength), c.length);
        // An empty value label means the kind has no value range, so its bounds are not checked.
        if (*c.value) {
            EXPECT_EQ(form.Field(SelectForm::kValue, SelectForm::kLow).value, c.lo);
            EXPECT_EQ(form.Field(SelectForm::kValue, SelectForm::kHigh).value, c.hi);
        }
    }
    SelectForm form(*f.song, OpsFixture::Set1(1), TimeParamsOf(*f.song), 1);
    form.ChooseKind(SelectKindEntry(EventKind::PgmChg));
    // The field holds the shown program number: 10 shown is 9 in Params, one below.
    form.Set(SelectForm::kValue, SelectForm::kLow, 10);
    EXPECT_EQ(form.Params().lowValue, 9);
    // Switching to Note On turns the value range into keys, which also accept note names.
    form.ChooseKind(SelectKindEntry(EventKind::NoteOn));
    // Middle C is key 60, named C5 as the song names it.
    EXPECT_TRUE(form.SetText(SelectForm::kValue, SelectForm::kLow, "C5"));
    // The text is written back in the form's own layout, with padding between the name and the
    // octave, not echoed as typed.
    EXPECT_EQ(form.Text(SelectForm::kValue, SelectForm::kLow), "C  5");
    // A rejected name returns false and leaves the field at 60 from the accepted "C5".
    EXPECT_FALSE(form.SetText(SelectForm::kValue, SelectForm::kLow, "H9")) << "no note name";
    EXPECT_EQ(form.Field(SelectForm::kValue, SelectForm::kLow).value, 60);
}

// Apply waits for every range to run upwards; one turned round in a kind
// that does not use it does not count.
TEST(SelectForm, ApplyOnlyWithUpwardRanges)
{
    OpsFixture f;
    f.Set(1, {test::Note(0, 60)});
    SelectForm form(*f.song, OpsFixture::Set1(1), TimeParamsOf(*f.song), 1);
    // With the default ranges and one note on track 1, the form can apply.
    EXPECT_TRUE(form.CanApply());
    form.Set(SelectForm::kChannel, SelectForm::kLow, 5);
    // Channels 5..4 run downwards, so Apply is held back.
    form.Set(SelectForm::kChannel, SelectForm::kHigh, 4);
    EXPECT_FALSE(form.CanApply());
    // A refused Apply selects nothing and reports 0.
    EXPECT_EQ(form.Apply(), 0) << "refused";
    // Tempo has no channel range, and choosing a kind resets the channels, so the turned-round
    // pair no longer blocks.
    form.ChooseKind(SelectKindEntry(EventKind::Tempo));
    EXPECT_TRUE(form.CanApply()) << "the channels start again with the kind";
    form.Set(SelectForm::kTime, SelectForm::kLow, 100);
    // Time applies to every kind, so a downward time range still blocks under Tempo.
    form.Set(SelectForm::kTime, SelectForm::kHigh, 99);
    EXPECT_FALSE(form.CanApply());
}

// "<Any Time Signature>" and each distinct signature once; the portion's
// times run within the chosen measure.
TEST(SelectForm, SignaturesAndPortion)
{
    OpsFixture f;
    // 4/4 from tick 0, 6/8 from tick 480, and 4/4 again from tick 840. The repeat of 4/4 adds no
    // second entry to the list.
    f.song->timeSigMap.entries = {TimeSigEntry{0, 1, 4, 2, 4}, TimeSigEntry{480, 2, 6, 3, 6},
                                  TimeSigEntry{840, 3, 4, 2, 4}};
    SelectForm form(*f.song, OpsFixture::Set1(1), TimeParamsOf(*f.song), 1);
    EXPECT_EQ(form.SignatureEntries(), (std::vector<std::string>{"<Any Time Signature>", "4/4", "6/8"}));
    // With "<Any Time Signature>" there is no single measure, so the portion is disabled.
    EXPECT_FALSE(form.Portion(SelectForm::kLow).enabled);
    // Entry 2 is 6/8, because entry 0 is the "any" choice.
    form.ChooseSignature(2);
    EXPECT_TRUE(form.Portion(SelectForm::kLow).enabled);
    // The first 4/4 measure spans ticks 0..480, so a quarter is 120 ticks. A 6/8 measure is then
    // six eighths of 60, 360 ticks, numbered 0..359.
    EXPECT_EQ(form.Portion(SelectForm::kHigh).max, 359);
    // 400 lies beyond the measure, so it is clamped to 359.
    form.SetPortion(SelectForm::kLow, 400);
    EXPECT_EQ(form.Portion(SelectForm::kLow).value, 359) << "past the measure lands on its end";
    const SelectParams p = form.Params();
    EXPECT_TRUE(p.portion);
    EXPECT_EQ(p.numerator, 6);
    // The denominator is kept as a power of two: 2^3 = 8.
    EXPECT_EQ(p.denomPower, 3);
}

// Track 0 fills tempo; another track never starts with Song Tempo. The
// number field starts again with its meaning; values keep to the kind.
TEST(FillForm, KindsNumbersAndValues)
{
    OpsFixture f;
    // The note is on zero-based channel 4, which the form shows as 5.
    f.Set(1, {test::Note(0, 60, 100, 60, 4)});
    TrackMenuState state;
    // The remembered kind is tempo, which only track 0 may fill.
    state.fillKind = FillKind::kTempo;
    const TimeParams p = TimeParamsOf(*f.song);
    EXPECT_EQ(FillForm(state, *f.song, p, 0).Kind(), FillKind::kTempo);
    FillForm form(state, *f.song, p, 1);
    // On track 1, a remembered tempo kind falls back to controller.
    EXPECT_EQ(form.Kind(), FillKind::kController);
    EXPECT_EQ(form.Channel().value, 5) << "the track's channel";
    EXPECT_EQ(form.NumberLabel(), "C&ontroller #:");
    // Controller number 7 is the starting number for this kind.
    EXPECT_EQ(form.Number().value, 7);
    form.SetKind(FillKind::kKeyPressure);
    EXPECT_EQ(form.NumberLabel(), "&Key #:");
    // Changing the kind resets the number field to the key meaning, starting at 60.
    EXPECT_EQ(form.Number().value, 60);
    form.SetKind(FillKind::kBend);
    // Bend has no number, so the field is disabled.
    EXPECT_FALSE(form.Number().enabled);
    // -9000 lies below the bend floor, so it is clamped to -8192.
    form.SetValue(FillForm::kStart, -9000);
    EXPECT_EQ(form.Value(FillForm::kStart).value, -8192);
    form.SetKind(FillKind::kVelocity);
    EXPECT_FALSE(form.Channel().enabled);
    // Velocity uses no channel, and the start value -8192 is brought into the velocity range at 1.
    EXPECT_EQ(form.Value(FillForm::kStart).value, 1);

    // The maximum is blank by default.
    EXPECT_TRUE(form.MaximumBlank());
    EXPECT_TRUE(form.SetMaximumText("1"));
    // The stored maximum is not the typed number: "1" is held as 2.
    EXPECT_EQ(form.Params().max, 2);
    // Blank text, here a single space, is accepted and gives 0.
    EXPECT_TRUE(form.SetMaximumText(" "));
    EXPECT_EQ(form.Params().max, 0);
    // Text that is not a number is refused.
    EXPECT_FALSE(form.SetMaximumText("x"));

    form.SetTime(FillForm::kStart, 480);
    form.SetTime(FillForm::kEnd, 480);
    // The start must lie below the end; equal times cannot be accepted.
    EXPECT_FALSE(form.CanAccept());
    form.SetTime(FillForm::kEnd, 481);
    EXPECT_TRUE(form.CanAccept());
}

TEST(ThinForm, RemembersAndEnables)
{
    TrackMenuState state;
    // The second argument bounds the per-quarter count: 500 is clamped to 120.
    ThinForm fresh(state, 120);
    // An empty state gives controller 7 on channel 1, thinned to 8 per quarter.
    EXPECT_EQ(fresh.Kind(), ThinKind::kController);
    EXPECT_EQ(fresh.Channel().value, 1);
    EXPECT_EQ(fresh.Number().value, 7);
    EXPECT_EQ(fresh.PerQuarter().value, 8);
    fresh.SetPerQuarter(500);
    EXPECT_EQ(fresh.PerQuarter().value, 120);
    fresh.SetKind(ThinKind::kChanPressure);
    // Channel pressure has no number, so the field is disabled.
    EXPECT_FALSE(fresh.Number().enabled);
    fresh.SetKind(ThinKind::kKeyPressure);
    EXPECT_EQ(fresh.NumberLabel(), "&Key #:");
}

TEST(FilterForms, ChannelOrderAndBlankNumbers)
{
    TrackMenuState state;
    FilterChannelForm channels(state);
    // The default channels run upwards, so the form can accept.
    EXPECT_TRUE(channels.CanAccept());
    channels.SetChannel(FilterChannelForm::kFrom, 9);
    channels.SetChannel(FilterChannelForm::kTo, 8);
    // From 9 to 8 runs downwards and is refused.
    EXPECT_FALSE(channels.CanAccept());

    FilterEventsForm events(state);
    // The key field stays disabled until Key Pressure is checked.
    EXPECT_FALSE(events.Number(FilterEventsForm::kKey).enabled);
    events.SetChecked(FilterKind::kKeyPressure, true);
    EXPECT_TRUE(events.Number(FilterEventsForm::kKey).enabled);
    EXPECT_EQ(events.NumberText(FilterEventsForm::kKey), "");
    // A blank key is -1 in Params, meaning any key.
    EXPECT_EQ(events.Params().key, -1) << "blank: any key";
    EXPECT_TRUE(events.SetNumberText(FilterEventsForm::kKey, "60"));
    EXPECT_EQ(events.Params().key, 60);
    // Clearing the text is accepted and returns the key to -1.
    EXPECT_TRUE(events.SetNumberText(FilterEventsForm::kKey, ""));
    EXPECT_EQ(events.Params().key, -1);
    // Has reports only the checked kinds.
    EXPECT_TRUE(events.Params().Has(FilterKind::kKeyPressure));
    EXPECT_FALSE(events.Params().Has(FilterKind::kNoteOn));
}

TEST(SectionForms, TimesAndAcceptance)
{
    OpsFixture f;
    f.song->from = 480;
    // From 480 to 959 is one 480-tick span.
    f.song->to = 959;
    const TimeParams p = TimeParamsOf(*f.song);
    ReplicateForm replicate(*f.song, p);
    // The replicate start defaults to one tick past To: 959 + 1.
    EXPECT_EQ(replicate.Time(ReplicateForm::kStart).value, 960);
    EXPECT_EQ(replicate.Copies().value, 1);
    replicate.SetCopies(100);
    // 100 copies is clamped to 99.
    EXPECT_EQ(replicate.Copies().value, 99);
    replicate.SetTime(ReplicateForm::kTo, 480);
    // Replicate accepts a span of one tick, with To equal to From.
    EXPECT_TRUE(replicate.CanAccept()) << "To may equal From";

    ClearSectionForm clear(*f.song, p);
    EXPECT_TRUE(clear.CanAccept());
    clear.SetTime(ClearSectionForm::kTo, 480);
    // Clear Section needs From strictly below To.
    EXPECT_FALSE(clear.CanAccept()) << "From must be below To";

    // An open To lands on the last tick a field shows, and Replicate's
    // start cannot go past it.
    f.song->to = kOpenEnd;
    // The form is built with To set to kOpenEnd.
    ReplicateForm open(*f.song, p);
    EXPECT_EQ(open.Time(ReplicateForm::kTo).value, LastFieldTick(p));
    // The start would be To + 1, but it is held at the last tick a field shows.
    EXPECT_EQ(open.Time(ReplicateForm::kStart).value, LastFieldTick(p));
}

TEST(SectionForms, MergeEntriesAndSplitKey)
{
    OpsFixture f;
    // Setting track 2 makes three tracks, 0..2.
    f.Set(2, {});
    f.song->tracks[1].name = "Bass";
    f.song->tracks[2].trackSelected = 1;
    f.song->currentTrack = 1;
    MergeForm merge(*f.song);
    // Each entry is the track number, a colon and the name; unnamed tracks end after the colon.
    EXPECT_EQ(merge.TrackEntries(), (std::vector<std::string>{" 0: ", " 1: Bass", " 2: "}));
    // The Into list ends with a new-track choice numbered after the last track.
    EXPECT_EQ(merge.IntoEntries().back(), " 3: <New Track>");
    // Into starts at the song's current track, 1.
    EXPECT_EQ(merge.Into(), 1);
    const MergeParams params = merge.Params();
    // The sources are the selected tracks, here only track 2; the current track 1 is the
    // destination, not a source.
    EXPECT_EQ(params.sources, (std::vector<int>{2}));
    EXPECT_FALSE(params.deleteSources);

    TrackMenuState state;
    // An empty state starts in channel mode, which needs no key.
    SplitForm split(state, TimeParamsOf(*f.song));
    EXPECT_EQ(split.Mode(), SplitMode::kChannel);
    EXPECT_FALSE(split.Key().enabled);
    split.SetMode(SplitMode::kBelowNote);
    EXPECT_TRUE(split.Key().enabled);
    EXPECT_TRUE(split.SetKeyText("C6"));
    // C6 is 72, twelve keys above C5 at 60.
    EXPECT_EQ(split.Params().key, 72);
    EXPECT_FALSE(split.SetKeyText("Q"));
    // A refused name leaves the key at 72.
    EXPECT_EQ(split.Params().key, 72);
}

}  // namespace
}  // namespace kv
