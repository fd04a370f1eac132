/*
 * Tests how an ActiveContext describes the active window (its selected rows, current track, edit
 * target, From..To region, selection and clipboard), how ContextEnabled turns that description
 * into an enabled or disabled state per ContextRule, and how CommandRouter consults handlers built
 * on it. ContextCommandHandler and TrackMenuHandler both take a callable that returns the context
 * by value. The tests therefore change the local context, or the selection it points to, between
 * calls and see the router's answers follow. The Track menu test runs a real command on a fixture
 * document with dialogs that always cancel, so it observes only what a dialog opened with.
 */
#include <gtest/gtest.h>

#include <vector>

#include "trackops/slideform.h"
#include "windows/activecontext.h"
#include "windows/commandrouter.h"
#include "windows/commandtable.h"
#include "windows/tests/windowfixture.h"

namespace kv {
namespace {

// A window's selected events, as an event window will give them.
class StandInSelection : public EventSelection {
public:
    // The count is fixed at construction, so a test changes it by assigning a whole new object
    // over the one the context points to.
    explicit StandInSelection(int count) : m_count(count) {}
    int SelectedEventCount() const override { return m_count; }

private:
    int m_count;
};

// With nothing set the set is empty. Track 0 counts as a current track, and once rows are selected
// the current track (4 here) no longer takes part.
TEST(ActiveContext, TrackSetIsTheSelectedRowsElseTheCurrentTrack)
{
    ActiveContext c;
    EXPECT_TRUE(c.TrackSet().empty());
    c.currentTrack = 0;
    EXPECT_EQ(c.TrackSet(), std::vector<int>{0});
    c.currentTrack = 4;
    c.selectedTracks = {2, 3};
    EXPECT_EQ(c.TrackSet(), (std::vector<int>{2, 3}));
}

TEST(ActiveContext, EnablingRulesFollowFromTheContext)
{
    // These must outlive the cases array, because contexts built below hold their addresses in
    // events.
    const StandInSelection none(0);
    const StandInSelection two(2);
    using R = ContextRule;
    using T = EditTarget;
    struct Case {
        const char* what;
        ActiveContext c;
        R rule;
        bool enabled;
    };
    // Every case starts from a non-empty region (0..480) and three tracks, so it varies only what
    // its text names.
    auto Ctx = [](std::vector<int> selected, int current, T target) {
        ActiveContext c;
        c.selectedTracks = selected;
        c.currentTrack = current;
        c.editTarget = target;
        c.from = 0;
        c.to = 480;
        c.trackCount = 3;
        return c;
    };
    auto With = [](ActiveContext c, auto change) {
        change(c);
        return c;
    };
    // For a section, From equal to To or after To disables Cut and Delete. An events target
    // ignores the region. A kNone target disables Cut and Paste even with events selected. Record
    // ignores the track set but not the busy engine.
    const Case cases[] = {
        {"no track set: Track menu disabled", Ctx({}, -1, T::kNone), R::kTrackCommand, false},
        {"current track only: Track menu enabled", Ctx({}, 2, T::kNone), R::kTrackCommand, true},
        {"selected rows: Track menu enabled", Ctx({1, 2}, -1, T::kNone), R::kTrackCommand, true},
        {"one track: Split enabled", Ctx({}, 1, T::kEvents), R::kSingleTrack, true},
        {"two tracks: Split disabled", Ctx({1, 2}, 1, T::kEvents), R::kSingleTrack, false},
        {"no track set: Split disabled", Ctx({}, -1, T::kEvents), R::kSingleTrack, false},
        {"the next-track row alone: Fill enabled",
         With(Ctx({}, -1, T::kTracks), [](auto& c) { c.nextTrackSelected = true; }), R::kFillTrack, true},
        {"a track and the next-track row: Fill disabled",
         With(Ctx({1}, 1, T::kTracks), [](auto& c) { c.nextTrackSelected = true; }), R::kFillTrack, false},
        {"one track: Fill enabled", Ctx({2}, 1, T::kTracks), R::kFillTrack, true},
        {"Merge with 3 tracks", Ctx({}, -1, T::kNone), R::kMerge, true},
        {"Merge while recording", With(Ctx({}, 1, T::kNone), [](auto& c) { c.recording = true; }), R::kMerge,
         false},
        {"Merge with one track", With(Ctx({}, 1, T::kNone), [](auto& c) { c.trackCount = 1; }), R::kMerge,
         false},
        {"no track set: Mute/Solo disabled", Ctx({}, -1, T::kTracks), R::kMuteSolo, false},
        {"current track: Mute/Solo enabled", Ctx({}, 0, T::kTracks), R::kMuteSolo, true},
        // Track list: whole tracks.
        {"track list: Cut on the current track", Ctx({}, 1, T::kTracks), R::kCut, true},
        {"track list: Cut without tracks", Ctx({}, -1, T::kTracks), R::kCut, false},
        {"track list: Delete on selected rows", Ctx({1}, 0, T::kTracks), R::kDelete, true},
        {"track list: Paste needs a MIDI file",
         With(Ctx({1}, 1, T::kTracks), [](auto& c) { c.clipboardHasSection = true; }), R::kPaste, false},
        {"track list: Paste a MIDI file",
         With(Ctx({}, -1, T::kTracks), [](auto& c) { c.clipboardHasMidiFile = true; }), R::kPaste, true},
        // Song view: the From..To section of the set.
        {"section: Cut", Ctx({1}, 1, T::kSection), R::kCut, true},
        {"section: empty region disables Cut",
         With(Ctx({1}, 1, T::kSection), [](auto& c) { c.from = c.to = 480; }), R::kCut, false},
        {"section: From after To disables Delete",
         With(Ctx({1}, 1, T::kSection), [](auto& c) { c.from = 960; }), R::kDelete, false},
        {"section: no track set disables Cut", Ctx({}, -1, T::kSection), R::kCut, false},
        {"section: Paste a section",
         With(Ctx({1}, 1, T::kSection), [](auto& c) { c.clipboardHasSection = true; }), R::kPaste, true},
        {"section: Paste without tracks",
         With(Ctx({}, -1, T::kSection), [](auto& c) { c.clipboardHasSection = true; }), R::kPaste, false},
        {"section: Paste a MIDI file",
         With(Ctx({1}, 1, T::kSection), [](auto& c) { c.clipboardHasMidiFile = true; }), R::kPaste, false},
        // Event windows: the selected events.
        {"events: no selection object", Ctx({1}, 1, T::kEvents), R::kCut, false},
        {"events: nothing selected", With(Ctx({1}, 1, T::kEvents), [&](auto& c) { c.events = &none; }),
         R::kCut, false},
        {"events: two selected", With(Ctx({1}, 1, T::kEvents), [&](auto& c) { c.events = &two; }), R::kCut,
         true},
        {"events: Delete two selected", With(Ctx({1}, 1, T::kEvents), [&](auto& c) { c.events = &two; }),
         R::kDelete, true},
        {"events: an empty region does not matter",
         With(Ctx({1}, 1, T::kEvents), [&](auto& c) { c.events = &two, c.from = c.to; }), R::kCut, true},
        {"events: Paste a section",
         With(Ctx({}, -1, T::kEvents), [](auto& c) { c.clipboardHasSection = true; }), R::kPaste, true},
        {"events: Paste with an empty clipboard", Ctx({1}, 1, T::kEvents), R::kPaste, false},
        // A window with nothing to edit.
        {"mixer: Cut", With(Ctx({1}, 1, T::kNone), [&](auto& c) { c.events = &two; }), R::kCut, false},
        {"mixer: Paste", With(Ctx({1}, 1, T::kNone), [](auto& c) { c.clipboardHasSection = true; }),
         R::kPaste, false},
        // Record keeps the transport's rule whatever the window shows.
        {"Record without a track set", Ctx({}, -1, T::kNone), R::kRecord, true},
        {"Record while the engine is busy",
         With(Ctx({1}, 1, T::kTracks), [](auto& c) { c.transport.engineBusy = true; }), R::kRecord, false},
    };
    // On failure each case is reported by its text.
    for (const Case& c : cases)
        EXPECT_EQ(ContextEnabled(c.rule, c.c), c.enabled) << c.what;
}

// A document or main window that takes every command, enabled.
class TakesAll : public CommandHandler {
public:
    // Records every command that reached it, so a test can tell which commands got past the
    // window.
    std::vector<int32_t> ran;
    std::optional<CommandState> QueryCommand(int32_t) override { return CommandState{true, false}; }
    void RunCommand(int32_t id) override { ran.push_back(id); }
};

TEST(ActiveContext, RouterAsksTheActiveWindowsContextAtEachQuery)
{
    ActiveContext context;
    context.editTarget = EditTarget::kEvents;
    context.currentTrack = 1;
    StandInSelection selection(0);
    context.events = &selection;
    std::vector<int32_t> ran;
    // The context lambda copies context at each call, so the assignments below to context and to
    // selection are seen by later queries.
    ContextCommandHandler window([&] { return context; }, [&](int32_t id) { ran.push_back(id); });
    TakesAll document;
    CommandRouter router;
    router.SetActiveWindow(&window);
    router.SetDocument(&document);

    // The window takes Cut and Copy and keeps them disabled while nothing is
    // selected, although the document would run them.
    EXPECT_FALSE(router.State(kCmdEditCut).enabled);
    // Run returns false because the window decides Copy and finds it disabled; neither its runner
    // nor the document runs it.
    EXPECT_FALSE(router.Run(kCmdEditCopy));
    EXPECT_TRUE(document.ran.empty());

    // Assigning into the same object keeps context.events valid while the count becomes 3, which
    // enables Cut.
    selection = StandInSelection(3);
    EXPECT_TRUE(router.State(kCmdEditCut).enabled);
    EXPECT_TRUE(router.Run(kCmdEditCut));
    // Paste for an events target needs a section on the clipboard, so it stays disabled until
    // clipboardHasSection is set.
    EXPECT_FALSE(router.State(kCmdEditPaste).enabled);
    context.clipboardHasSection = true;
    EXPECT_TRUE(router.Run(kCmdEditPaste));
    EXPECT_EQ(ran, (std::vector<int32_t>{kCmdEditCut, kCmdEditPaste}));

    // Commands the context does not decide go on to the document.
    EXPECT_TRUE(router.Run(kCmdEditUndo));
    EXPECT_TRUE(router.Run(kCmdRecord));
    EXPECT_EQ(document.ran, (std::vector<int32_t>{kCmdEditUndo, kCmdRecord}));
}

// Track-menu dialogs that record what the Adjustments dialog opened with
// and cancel every dialog.
class CancellingDialogs : public TrackMenuDialogs {
public:
    // Each time the Adjustments dialog opens, it appends the loops value its form started with.
    std::vector<int32_t> loopsShown;
    bool Quantize(QuantizeForm&) override { return false; }
    bool Humanize(HumanizeForm&) override { return false; }
    bool Swing(SwingForm&) override { return false; }
    bool Transpose(TransposeForm&) override { return false; }
    bool Transform(TransformForm&) override { return false; }
    bool Slide(SlideForm&) override { return false; }
    bool Change(ChangeForm&) override { return false; }
    // Returning false cancels, so the command ends without changing the document.
    bool Adjustments(AdjustForm& form) override
    {
        loopsShown.push_back(form.Loops().value);
        return false;
    }
    bool FilterChannel(FilterChannelForm&) override { return false; }
    bool FilterEvents(FilterEventsForm&) override { return false; }
    bool ControllerFill(FillForm&) override { return false; }
    bool ControllerThin(ThinForm&) override { return false; }
    bool Split(SplitForm&) override { return false; }
    bool Merge(MergeForm&) override { return false; }
    bool Replicate(ReplicateForm&) override { return false; }
    bool ClearSection(ClearSectionForm&) override { return false; }
    void Select(SelectForm&) override {}
    void Information(const TrackInfo&) override {}
};

// The Track menu takes the commands its runner has, enabled from the
// context of the moment, and runs them on that context's set; the others
// pass on (and nobody takes them yet).
TEST(ActiveContext, TrackMenuRunsOnTheContextsSet)
{
    test::WindowDocFixture f;
    CancellingDialogs dialogs;
    TrackMenuCommands commands(*f.doc, dialogs);
    ActiveContext context;
    // The track count comes from the fixture's song, so the Merge rule sees the real number of
    // tracks.
    context.trackCount = f.doc->song().trackCount;
    TrackMenuHandler menu([&] { return context; }, commands);
    CommandRouter router;
    router.SetFrame(&menu);

    // With neither a current track nor selected rows the track set is empty, so a kTrackCommand
    // command such as Quantize is disabled.
    EXPECT_FALSE(router.State(kCmdTrackQuantize).enabled);
    context.currentTrack = 0;
    EXPECT_TRUE(router.State(kCmdTrackQuantize).enabled);
    // A command with no runner behind it stays disabled even though it is in the Track menu.
    EXPECT_FALSE(router.State(kCmdTrackPatterns).enabled) << "no runner takes Patterns yet";
    EXPECT_EQ(TrackMenuRuleOf(kCmdTrackControllerFill), ContextRule::kFillTrack);
    EXPECT_EQ(TrackMenuRuleOf(kCmdTrackSplit), ContextRule::kSingleTrack);
    EXPECT_EQ(TrackMenuRuleOf(kCmdTrackMerge), ContextRule::kMerge);
    EXPECT_EQ(TrackMenuRuleOf(kCmdTrackSwing), ContextRule::kTrackCommand);
    // A command outside the Track menu has no rule.
    EXPECT_EQ(TrackMenuRuleOf(kCmdEditCut), std::nullopt);

    // Track 0 is the context's current track, so the dialog should open with 4. Run still returns
    // true although the dialog was cancelled.
    f.doc->song().tracks[0].loops = 4;
    EXPECT_TRUE(router.Run(kCmdTrackAdjustments));
    EXPECT_EQ(dialogs.loopsShown, std::vector<int32_t>{4});
}

}  // namespace
}  // namespace kv
