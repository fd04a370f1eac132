/*
 * Tests the Track menu's command runner. MenuFixture connects TrackMenuCommands to a one-note
 * document and to ScriptedDialogs. Each scripted dialog records its name, lets the test edit the
 * form through an optional hook, and answers OK or Cancel from one shared flag. The tests check
 * several things: Cancel leaves the song and the remembered state alone; OK applies the edit as a
 * single undo step and keeps the form's values in State() for the next opening; the region carries
 * across commands; Select touches only the selection; Fill on the row after the last track adds a
 * track.
 */
#include "trackops/trackmenucommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "song/eventops.h"
#include "song/trackstore.h"
#include "trackops/changeform.h"
#include "trackops/controllerforms.h"
#include "trackops/filterforms.h"
#include "trackops/sectionforms.h"
#include "trackops/selectform.h"
#include "trackops/slideform.h"
#include "trackops/tests/onenotesong.h"
#include "trackops/timingforms.h"
#include "trackops/transformform.h"
#include "trackops/transposeform.h"

namespace kv {
namespace {

// Dialogs that answer from the test: each may change its form, and says OK
// or Cancel.
struct ScriptedDialogs : TrackMenuDialogs {
    // One answer for every dialog that opens while it is set, so a test flips it between runs, not
    // per dialog.
    bool ok = true;
    std::function<void(QuantizeForm&)> quantize;
    std::function<void(TransposeForm&)> transpose;
    std::function<void(TransformForm&)> transform;
    std::function<void(AdjustForm&)> adjust;
    // Dialog names in the order they opened; staying empty proves a command refused before any
    // dialog.
    std::vector<const char*> shown;

    // The edit hook runs only when one is set, and the answer is always the shared ok flag,
    // whatever the hook did to the form.
    template <typename Form>
    bool Show(const char* name, Form& form, const std::function<void(Form&)>& edit)
    {
        shown.push_back(name);
        if (edit)
            edit(form);
        return ok;
    }
    bool Quantize(QuantizeForm& f) override { return Show("Quantize", f, quantize); }
    bool Humanize(HumanizeForm& f) override { return Show<HumanizeForm>("Humanize", f, {}); }
    bool Swing(SwingForm& f) override { return Show<SwingForm>("Swing", f, {}); }
    bool Transpose(TransposeForm& f) override { return Show("Transpose", f, transpose); }
    bool Transform(TransformForm& f) override { return Show("Transform", f, transform); }
    bool Slide(SlideForm& f) override { return Show<SlideForm>("Slide", f, {}); }
    bool Change(ChangeForm& f) override { return Show<ChangeForm>("Change", f, {}); }
    bool Adjustments(AdjustForm& f) override { return Show("Adjustments", f, adjust); }
    bool FilterChannel(FilterChannelForm& f) override
    {
        return Show<FilterChannelForm>("FilterChannel", f, {});
    }
    bool FilterEvents(FilterEventsForm& f) override { return Show<FilterEventsForm>("FilterEvents", f, {}); }
    bool ControllerFill(FillForm& f) override { return Show("Fill", f, fill); }
    bool ControllerThin(ThinForm& f) override { return Show<ThinForm>("Thin", f, {}); }
    bool Split(SplitForm& f) override { return Show("Split", f, split); }
    bool Merge(MergeForm& f) override { return Show<MergeForm>("Merge", f, {}); }
    bool Replicate(ReplicateForm& f) override { return Show<ReplicateForm>("Replicate", f, {}); }
    bool ClearSection(ClearSectionForm& f) override { return Show<ClearSectionForm>("ClearSection", f, {}); }
    // Select has no OK or Cancel, so the ok flag has no effect here; the hook must call Apply
    // itself for anything to be selected.
    void Select(SelectForm& f) override { Show("Select", f, select); }
    // Information has no form to edit; the shown TrackInfo is kept so a test can read its title
    // and lines.
    void Information(const TrackInfo& info) override
    {
        shown.push_back("Information");
        shownInfo = info;
    }

    // Hooks for Fill, Split and Select; left empty, the dialog opens and answers without changing
    // its form.
    std::function<void(FillForm&)> fill;
    std::function<void(SplitForm&)> split;
    std::function<void(SelectForm&)> select;
    TrackInfo shownInfo;
};

// The one-note song and the Track menu's commands over scripted dialogs.
struct MenuFixture : test::OneNoteSong {
    ScriptedDialogs dialogs;
    // dialogs is declared before commands, so it is constructed before commands is given a
    // reference to it.
    TrackMenuCommands commands{*doc, dialogs};
};

// Cancel leaves the song, the remembered values and the region alone; OK
// remembers them for the next opening and runs in one undo step.
TEST(TrackMenuCommands, OkRunsAndRemembersCancelChangesNothing)
{
    MenuFixture f;
    // Cancel after changing both the ticks and the region, to show that neither is kept.
    f.dialogs.ok = false;
    f.dialogs.quantize = [](QuantizeForm& form) {
        form.SetTicks(120);
        form.SetRegion(Region::kSelected);
    };
    EXPECT_FALSE(f.commands.Run(kCmdTrackQuantize, TrackSet{{1}, 1}));
    // The one note stays at tick 59.
    EXPECT_EQ(f.Note().time, 59);
    // The region is not remembered on Cancel; it stays at the default entire track.
    EXPECT_EQ(f.commands.State().lastRegion, Region::kEntireTrack);
    EXPECT_FALSE(f.doc->IsModified());

    f.dialogs.ok = true;
    f.dialogs.quantize = [](QuantizeForm& form) { form.SetTicks(120); };
    // Quantizing to 120 ticks moves the note at 59 to 0.
    EXPECT_TRUE(f.commands.Run(kCmdTrackQuantize, TrackSet{{1}, 1}));
    EXPECT_EQ(f.Note().time, 0);
    EXPECT_TRUE(f.doc->IsModified());
    // OK stores the confirmed interval in the command state.
    EXPECT_EQ(f.commands.State().quantize.interval, 120);

    // The next opening shows what was confirmed.
    int shownTicks = 0;
    // The next opening is cancelled, but its form is read while open, so it shows the stored 120,
    // not a default.
    f.dialogs.ok = false;
    f.dialogs.quantize = [&](QuantizeForm& form) { shownTicks = form.Ticks().value; };
    f.commands.Run(kCmdTrackQuantize, TrackSet{{1}, 1});
    EXPECT_EQ(shownTicks, 120);

    // A single undo brings the note back to 59, so the quantize was one journal step.
    ASSERT_TRUE(f.doc->journal().EditUndo(f.doc->song(), false, false));
    EXPECT_EQ(f.Note().time, 59);
}

// The region chosen in one command is the next command's default.
TEST(TrackMenuCommands, TheLastRegionCarriesToTheNextCommand)
{
    MenuFixture f;
    f.dialogs.transpose = [](TransposeForm& form) {
        form.SetSemitones(2);
        // The transpose is limited to From..To, and that choice becomes the remembered region.
        form.SetRegion(Region::kFromTo);
    };
    f.doc->song().from = 0;
    // From 0 to 10 leaves the note at tick 59 outside the region.
    f.doc->song().to = 10;
    EXPECT_TRUE(f.commands.Run(kCmdTrackTranspose, TrackSet{{1}, 1}));
    EXPECT_EQ(f.Note().data1, 60) << "59 is outside From..To";
    Region shown = Region::kEntireTrack;
    f.dialogs.transform = [&](TransformForm& form) { shown = form.GetRegion(); };
    // Transform is cancelled but still opens, so its form's starting region can be read.
    f.dialogs.ok = false;
    f.commands.Run(kCmdTrackTransform, TrackSet{{1}, 1});
    EXPECT_EQ(shown, Region::kFromTo);
}

// Adjustments open with the set's current track's values, and an invalid
// delay text keeps the command from running.
TEST(TrackMenuCommands, AdjustmentsStartFromTheSetsCurrentTrack)
{
    MenuFixture f;
    // Only track 2 has 5 loops, so the shown value tells which track filled the form.
    f.doc->song().tracks[2].loops = 5;
    int shownLoops = 0;
    f.dialogs.adjust = [&](AdjustForm& form) {
        shownLoops = form.Loops().value;
        // Text that is not a time makes the dialog's OK fail to run the command.
        form.SetDelayText("later");
    };
    // The set holds tracks 1 and 2 with 2 as current; the form takes track 2's loops, and Run
    // reports false because of the bad delay.
    EXPECT_FALSE(f.commands.Run(kCmdTrackAdjustments, TrackSet{{1, 2}, 2}));
    EXPECT_EQ(shownLoops, 5);
    EXPECT_FALSE(f.doc->IsModified());
}

// Temporary adjustments are an edit: the automatic save is armed, the song's
// length follows the loops, and the values are saved with the song.
TEST(TrackMenuCommands, TemporaryAdjustmentsAreSavedWithTheSong)
{
    MenuFixture f;
    f.dialogs.adjust = [](AdjustForm& form) {
        form.SetLoops(3);
        form.SetDelay(480);
    };
    // The timer start count before the run; a larger count afterwards shows the automatic save was
    // armed.
    const int armed = f.timer.starts;
    const int32_t length = f.doc->song().tracks[1].length;
    EXPECT_TRUE(f.commands.Run(kCmdTrackAdjustments, TrackSet{{1}, 1}));
    EXPECT_TRUE(f.doc->IsModified());
    EXPECT_GT(f.timer.starts, armed);
    // The song length is the delay plus three loops of the track: 480 + 3 × length.
    EXPECT_EQ(f.doc->song().songLength, 480 + 3 * length);

    // Saving and reopening the file shows that loops and delay are written with the song, not only
    // kept in memory.
    const std::string path = f.folder.File("adjusted.mid");
    ASSERT_TRUE(f.doc->OnSaveDocument(path));
    ASSERT_TRUE(f.doc->OpenDocumentFile(path));
    EXPECT_EQ(f.doc->song().tracks[1].loops, 3);
    EXPECT_EQ(f.doc->song().tracks[1].delay, 480);
}

TEST(TrackMenuCommands, OnlyTheCommandsItRunsAndNeverOnAnEmptySet)
{
    // Handles is static, so it answers without a document.
    EXPECT_TRUE(TrackMenuCommands::Handles(kCmdTrackSwing));
    EXPECT_TRUE(TrackMenuCommands::Handles(kCmdTrackSplit));
    EXPECT_FALSE(TrackMenuCommands::Handles(kCmdTrackPatterns));
    MenuFixture f;
    // An empty set refuses even a handled command.
    EXPECT_FALSE(f.commands.Run(kCmdTrackSwing, TrackSet{}));
    EXPECT_FALSE(f.commands.Run(kCmdTrackPatterns, TrackSet{{1}, 1}));
    // No dialog opened for the empty set or for the unhandled command.
    EXPECT_TRUE(f.dialogs.shown.empty());
}

// Select marks the note and nothing else: no undo step, not modified.
TEST(TrackMenuCommands, SelectChangesOnlyTheSelection)
{
    MenuFixture f;
    int64_t count = -1;
    // Apply is called from inside the dialog and returns the number selected: the one note.
    f.dialogs.select = [&](SelectForm& form) { count = form.Apply(); };
    EXPECT_TRUE(f.commands.Run(kCmdTrackSelect, TrackSet{{1}, 1}));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(f.Note().Selected());
    EXPECT_FALSE(f.doc->IsModified());
    // Selection alone is neither a modification nor an undo step.
    EXPECT_FALSE(f.doc->journal().IsUndoAvailable());
}

// Fill on the next-track row makes a track of the ramp, in one undo step;
// the kind is remembered.
TEST(TrackMenuCommands, FillIntoTheNextTrackRowMakesATrack)
{
    MenuFixture f;
    Song& song = f.doc->song();
    // trackCount is the index one past the last track: the next-track row.
    const int next = song.trackCount;
    // A channel-pressure ramp from tick 0 to 10 and from value 0 to 10.
    f.dialogs.fill = [](FillForm& form) {
        form.SetKind(FillKind::kChanPressure);
        form.SetTime(FillForm::kStart, 0);
        form.SetTime(FillForm::kEnd, 10);
        form.SetValue(FillForm::kStart, 0);
        form.SetValue(FillForm::kEnd, 10);
    };
    EXPECT_TRUE(f.commands.Run(kCmdTrackControllerFill, TrackSet{{next}, next}));
    ASSERT_EQ(song.trackCount, next + 1);
    // The new track holds the 11 events of the ramp.
    EXPECT_EQ(song.tracks[next].eventCount, 11);
    EXPECT_EQ(f.commands.State().fillKind, FillKind::kChanPressure);
    // One undo removes the whole new track, so creating it and filling it were one step.
    ASSERT_TRUE(f.doc->journal().EditUndo(song, false, false));
    EXPECT_EQ(song.trackCount, next);
}

TEST(TrackMenuCommands, SplitRemembersAndInformationShowsTheCurrentTrack)
{
    MenuFixture f;
    // Split by each note; the mode chosen is kept in State() after OK.
    f.dialogs.split = [](SplitForm& form) { form.SetMode(SplitMode::kEachNote); };
    EXPECT_TRUE(f.commands.Run(kCmdTrackSplit, TrackSet{{1}, 1}));
    EXPECT_EQ(f.commands.State().split.mode, SplitMode::kEachNote);
    // The set lists 2 before 1 but has 1 as current, and the title names track 1, so the current
    // track decides, not the first listed.
    EXPECT_TRUE(f.commands.Run(kCmdTrackInformation, TrackSet{{2, 1}, 1}));
    EXPECT_EQ(f.dialogs.shownInfo.title, "Track 1 Information");
    // The fourth line reports the single-note track as monophonic.
    EXPECT_EQ(f.dialogs.shownInfo.lines[3], "Monophonic track");
}

}  // namespace
}  // namespace kv
