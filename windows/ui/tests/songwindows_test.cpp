#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>

#include <memory>
#include <vector>

#include "document/viewtypes.h"
#include "document/windowlayout.h"
#include "platform/memorysettings.h"
#include "windows/activewindow.h"
#include "windows/commandtable.h"
#include "windows/tests/windowfixture.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"
#include "windows/windowcommands.h"

namespace kv {
namespace {

using test::StandInWindow;
using test::WindowDocFixture;

// One QApplication serves the whole test binary: it is created on the first call and never
// deleted, and argc and argv are static because QApplication keeps referring to them for its
// lifetime.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "kv_windows_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Closed frames are deleted by the event loop.
void DeleteClosed()
{
    // No event loop runs in these tests, so deferred deletions are flushed by hand; until then a
    // closed frame can still be in the area's sub-window list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window that edits the events it has selected: enough context for the
// Edit commands to follow the active window.
class SelectingWindow : public StandInWindow, public EventSelection {
public:
    // The selected count is what SelectedEventCount reports; the fixture's keyboard passes 2.
    SelectingWindow(CMidiDoc& doc, int viewType, int selected)
        : StandInWindow(doc, viewType, {1}), m_selected(selected)
    {
    }
    int SelectedEventCount() const override { return m_selected; }
    void OfferContext(ActiveContext& context) const override
    {
        StandInWindow::OfferContext(context);
        context.editTarget = EditTarget::kEvents;
        context.events = this;
    }
    // Records each command handed to this window so a test can check which Edit command reached
    // it.
    void RunContextCommand(int32_t id) override { ran.push_back(id); }
    std::vector<int32_t> ran;

private:
    int m_selected;
};

// The window area of a main window, with stand-in windows of every kind on
// track 1 (the keyboard selecting two events) and the Window menu's
// commands routed as the main window routes them.
struct AreaFixture {
    QApplication& app = App();  // before the first widget
    WindowDocFixture doc;
    QMdiArea area;
    // Declared after the area and the document, so both exist when it is built.
    SongWindows windows{&area, *doc.doc};
    // The menu commands read the registry for their states and hand their actions to SongWindows
    // as the arranger.
    WindowMenuCommands menu{windows.Registry(), windows};
    CommandRouter router;

    // The default registers all ten kinds; a test passes fewer to see that an unregistered kind
    // cannot open.
    explicit AreaFixture(std::vector<int> kinds = {kTrkList, kEvtList, kPiano, kKeyboard, kSongView, kScore,
                                                   kStepRecord, kController, kMixer, kDrumView})
    {
        area.resize(1000, 700);
        area.show();
        for (int kind : kinds)
            windows.RegisterKind(kind, [this, kind](CMidiDoc& d) {
                if (kind == kKeyboard)
                    return MadeWindow{std::make_unique<SelectingWindow>(d, kind, 2), nullptr, {}};
                MadeWindow made{std::make_unique<StandInWindow>(d, kind, std::vector<int>{1}), nullptr, {}};
                // Track lists hold the song: closing one asks.
                if (kind == kTrkList)
                    made.mayClose = [this] {
                        ++guardAsked;
                        return guardAnswer;
                    };
                return made;
            });
        // Makes the Window menu commands the handler the router queries and runs.
        router.SetFrame(&menu);
    }
    // The kinds of the open windows in registry order, which is the order they were opened.
    std::vector<int> Kinds() const { return windows.Registry().ViewTypes(); }
    int guardAsked = 0;
    bool guardAnswer = false;
};

// Converts a size into edges: Rect(10, 20, 300, 200) gives right 310 and bottom 220.
WindowPlacement Rect(int left, int top, int width, int height)
{
    WindowPlacement p;
    p.left = left;
    p.top = top;
    p.right = left + width;
    p.bottom = top + height;
    return p;
}

// Each command runs twice. Kinds that may open many times end with two windows and stay enabled.
// Keyboard, Song View and Step Record end with one, and their command turns disabled.
TEST(SongWindows, WindowCommandsOpenEachKindAndTheSingleKindsOnce)
{
    struct Case {
        int32_t command;
        int kind;
        int openAfterTwoRuns;
    };
    const Case cases[] = {
        {kCmdEventList, kEvtList, 2},         {kCmdPianoRoll, kPiano, 2},   {kCmdScore, kScore, 2},
        {kCmdControllerView, kController, 2}, {kCmdDrumView, kDrumView, 2}, {kCmdMixer, kMixer, 2},
        {kCmdKeyboard, kKeyboard, 1},         {kCmdSongView, kSongView, 1}, {kCmdStepRecord, kStepRecord, 1},
    };
    AreaFixture f;
    // With the registry empty, the arrange and Close All commands are disabled.
    for (const int32_t id : {kCmdWindowCascade, kCmdWindowTile, kCmdWindowArrange, kCmdWindowCloseAll})
        EXPECT_FALSE(f.router.State(id).enabled) << "no window open: " << id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(f.router.State(c.command).enabled);
        f.router.Run(c.command);
        f.router.Run(c.command);
        EXPECT_EQ(f.windows.Registry().Count(c.kind), c.openAfterTwoRuns);
        EXPECT_EQ(f.router.State(c.command).enabled, c.openAfterTwoRuns == 2);
    }
    for (const int32_t id : {kCmdWindowCascade, kCmdWindowTile, kCmdWindowArrange, kCmdWindowCloseAll})
        EXPECT_TRUE(f.router.State(id).enabled) << id;

    // Close All empties the registry at once, but the sub-windows leave the area only after the
    // deferred deletes are flushed.
    f.router.Run(kCmdWindowCloseAll);
    EXPECT_TRUE(f.windows.Registry().Windows().empty());
    DeleteClosed();
    EXPECT_TRUE(f.area.subWindowList().isEmpty());
    EXPECT_TRUE(f.router.State(kCmdKeyboard).enabled) << "a closed single window may open again";
}

// Close All skips the guarded track list and does not ask. A user close asks, and the refusal
// keeps the window. A restore closes it without asking. With guardAnswer true, the user close goes
// through.
TEST(SongWindows, AGuardedWindowAsksOnlyWhenTheUserClosesIt)
{
    AreaFixture f;
    // The pointer stays usable because neither Close All nor the refused close deletes this
    // window.
    CFrame* list = f.windows.Open(kTrkList);
    f.windows.Open(kPiano);
    f.windows.CloseAll();
    DeleteClosed();
    EXPECT_EQ(f.Kinds(), std::vector<int>{kTrkList}) << "Close All leaves the song's window";
    EXPECT_EQ(f.guardAsked, 0);

    list->close();
    DeleteClosed();
    EXPECT_EQ(f.guardAsked, 1);
    EXPECT_EQ(f.Kinds(), std::vector<int>{kTrkList}) << "the guard kept it";

    // Restoring a layout without it closes it without asking.
    WindowLayout layout;
    layout.main = Rect(0, 0, 800, 600);
    // The layout names no windows, so every open window, the guarded one included, is closed.
    f.windows.Restore(layout);
    DeleteClosed();
    EXPECT_EQ(f.guardAsked, 1);
    EXPECT_TRUE(f.Kinds().empty());

    f.guardAnswer = true;
    f.windows.Open(kTrkList)->close();
    DeleteClosed();
    EXPECT_EQ(f.guardAsked, 2);
    EXPECT_TRUE(f.Kinds().empty());
}

TEST(SongWindows, AKindWithoutAWindowYetStaysDisabled)
{
    // Only the piano roll is registered: the score command is disabled, running it reports failure
    // and Open returns nullptr.
    AreaFixture f({kPiano});
    EXPECT_TRUE(f.router.State(kCmdPianoRoll).enabled);
    EXPECT_FALSE(f.router.State(kCmdScore).enabled);
    EXPECT_FALSE(f.router.Run(kCmdScore));
    EXPECT_EQ(f.windows.Open(kScore), nullptr);
}

TEST(SongWindows, LayoutRoundTripReopensFourWindowsWhereTheyStood)
{
    AreaFixture f;
    const std::vector<std::pair<int, WindowPlacement>> saved = {
        {kPiano, Rect(10, 20, 300, 200)},
        {kPiano, Rect(320, 20, 400, 250)},
        {kScore, Rect(30, 300, 500, 300)},
        {kKeyboard, Rect(600, 400, 350, 120)},
    };
    for (const auto& [kind, place] : saved)
        ASSERT_NE(f.windows.Open(kind, &place), nullptr);
    MemorySettings store;
    // The four windows are saved to MemorySettings with their placements, then read back for the
    // restore below.
    SaveWindowPositions(store, Rect(0, 0, 1200, 900), f.windows.Layout());

    // Other windows now: a track list and the first piano roll moved; the
    // restore closes the one, moves the other back, and opens the rest.
    f.windows.CloseAll();
    DeleteClosed();
    const WindowPlacement elsewhere = Rect(100, 100, 300, 200);
    f.windows.Open(kTrkList);
    f.windows.Open(kPiano, &elsewhere);
    f.windows.Restore(ReadWindowLayout(store));
    DeleteClosed();

    // The restore leaves exactly the saved kinds, in the saved order.
    EXPECT_EQ(f.Kinds(), (std::vector<int>{kPiano, kPiano, kScore, kKeyboard}));
    const std::vector<CFrame*> frames = f.windows.Frames();
    ASSERT_EQ(frames.size(), saved.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i]->Placement().show, WindowPlacement::kNormal);
        // QRect takes a width and height, so the saved edges are turned back with Width and
        // Height.
        EXPECT_EQ(frames[i]->geometry(), QRect(saved[i].second.left, saved[i].second.top,
                                               saved[i].second.Width(), saved[i].second.Height()));
    }
    EXPECT_EQ(f.area.subWindowList().size(), 4);
}

TEST(SongWindows, RestoringMovesAnOpenWindowButKeepsItsSize)
{
    // An open piano roll takes the saved top-left of its class, here 200,210, but keeps its own
    // 250x150 rather than the saved 600x400.
    AreaFixture f;
    const WindowPlacement now = Rect(50, 60, 250, 150);
    CFrame* piano = f.windows.Open(kPiano, &now);
    WindowLayout layout;
    layout.main = Rect(0, 0, 800, 600);
    layout.windows = {{"CPiano", Rect(200, 210, 600, 400)}};
    f.windows.Restore(layout);
    EXPECT_EQ(piano->geometry(), QRect(200, 210, 250, 150));
}

TEST(SongWindows, ANewWindowTakesTheSavedPlaceOfItsClass)
{
    AreaFixture f;
    WindowLayout layout;
    layout.windows = {{"CScore", Rect(40, 50, 420, 310)}};
    // With a saved rect for the score's class, a new score opens at 40,50 with size 420x310.
    f.windows.savedLayout = [&] { return layout; };
    EXPECT_EQ(f.windows.Open(kScore)->geometry(), QRect(40, 50, 420, 310));
}

TEST(SongWindows, MaximisedWindowKeepsItsNormalPlaceInTheLayout)
{
    // A maximised window reports kMaximised, yet its placement still carries the normal rect it
    // was opened with.
    AreaFixture f;
    WindowPlacement maximised = Rect(30, 40, 300, 200);
    maximised.show = WindowPlacement::kMaximised;
    CFrame* frame = f.windows.Open(kEvtList, &maximised);
    EXPECT_TRUE(frame->isMaximized());
    const WindowPlacement p = frame->Placement();
    EXPECT_EQ(p.show, WindowPlacement::kMaximised);
    EXPECT_EQ(QRect(p.left, p.top, p.Width(), p.Height()), QRect(30, 40, 300, 200));
}

TEST(SongWindows, TheActiveWindowDecidesTheEditCommands)
{
    AreaFixture f;
    // The program context gives three tracks; the connection below keeps the active-window
    // commands and the router in step with the active window.
    ActiveWindowCommands active([] {
        ActiveContext program;
        program.trackCount = 3;
        return program;
    });
    QObject::connect(&f.windows, &SongWindows::activeWindowChanged, [&](SongWindow* window) {
        active.SetWindow(window);
        f.router.SetActiveWindow(window ? &active : nullptr);
    });
    // The window opened last becomes active.
    CFrame* keyboard = f.windows.Open(kKeyboard);  // two events selected
    CFrame* piano = f.windows.Open(kPiano);        // nothing to edit
    ASSERT_EQ(f.windows.ActiveWindow(), &piano->View());
    EXPECT_FALSE(f.router.State(kCmdEditCut).enabled);
    EXPECT_TRUE(f.router.State(kCmdMute).enabled) << "its track is the set";

    f.windows.Activate(keyboard);
    EXPECT_TRUE(f.router.State(kCmdEditCut).enabled);
    // Running Delete succeeds and reaches the keyboard window's RunContextCommand.
    EXPECT_TRUE(f.router.Run(kCmdEditDelete));
    EXPECT_EQ(static_cast<SelectingWindow&>(keyboard->View()).ran, std::vector<int32_t>{kCmdEditDelete});

    // Closing the active window hands the commands to the next one, and
    // with none left, to the rest of the route.
    keyboard->close();
    // The closed keyboard window's commands are gone before any deferred delete runs: the piano
    // roll became active on the close itself.
    EXPECT_FALSE(f.router.State(kCmdEditCut).enabled);
    piano->close();
    DeleteClosed();
    // With no window left, the active commands hold none and the router gets nullptr, so Mute is
    // disabled too.
    EXPECT_EQ(active.Window(), nullptr);
    EXPECT_FALSE(f.router.State(kCmdMute).enabled);
}

TEST(SongWindows, TitlesAndTheWindowListFollowTheOpenWindows)
{
    AreaFixture f;
    CFrame* first = f.windows.Open(kPiano);
    f.windows.Open(kEvtList);
    CFrame* second = f.windows.Open(kPiano);
    // Two piano rolls get :1 and :2 by opening order; the single event list gets no number.
    EXPECT_EQ(first->windowTitle(), "Track 1 - Untitled:1");
    EXPECT_EQ(second->windowTitle(), "Track 1 - Untitled:2");

    QMenu menu;
    menu.addAction("Cascade");
    f.windows.FillWindowList(&menu);
    // Filling the list twice must replace the window entries, not append them again.
    f.windows.FillWindowList(&menu);  // refilled, not added twice
    QStringList texts;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            texts << a->text() + (a->isChecked() ? " *" : "");
    // Window entries follow the registry order with &n accelerators, after the existing Cascade
    // entry; the active window, opened last, is checked.
    EXPECT_EQ(texts, (QStringList{"Cascade", "&1 Track 1 - Untitled:1", "&2 Track 1 - Untitled",
                                  "&3 Track 1 - Untitled:2 *"}));

    // The first window entry is named actionWindow1; triggering it activates that window.
    for (QAction* a : menu.actions())
        if (a->objectName() == "actionWindow1")
            a->trigger();
    EXPECT_EQ(f.windows.ActiveWindow(), &first->View());

    // A window showing another track, and one closed: renamed, renumbered.
    static_cast<StandInWindow&>(second->View()).SetTracks({2, 3});
    EXPECT_EQ(second->windowTitle(), "Multi-Track - Untitled:2");
    first->close();
    EXPECT_EQ(second->windowTitle(), "Multi-Track - Untitled");
}

}  // namespace
}  // namespace kv
