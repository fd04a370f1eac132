#include <gtest/gtest.h>

#include <memory>

#include "document/viewtypes.h"
#include "platform/memorysettings.h"
#include "song/notify.h"
#include "windows/songwindow.h"
#include "windows/tests/windowfixture.h"
#include "windows/windowregistry.h"

namespace kv::test {
namespace {

// Only subscribed kinds reach a window. stays never subscribed to the play position, so of the
// three later notifications it records the other two, and the -1 and 40 subscriptions add nothing
// to what it records.
TEST(SongWindow, PassesOnlySubscribedHintsAndLeavesTheDocumentWhenDestroyed)
{
    WindowDocFixture f;
    StandInWindow stays(*f.doc, kPiano, {1});
    stays.Subscribe(kNotifyTrackChanged);
    stays.Subscribe(kNotifyGoToTime);
    stays.Subscribe(-1);  // out of range: ignored
    stays.Subscribe(40);
    {
        // gone is held on the heap so that it can be destroyed at the end of this block, before
        // the document is notified again.
        auto gone = std::make_unique<StandInWindow>(*f.doc, kEvtList, std::vector<int>{1});
        gone->Subscribe(kNotifyTrackChanged);
        f.doc->Notify(kNotifyTrackChanged, 0);
        EXPECT_EQ(gone->kinds, std::vector<int>{kNotifyTrackChanged});
    }
    // The destroyed window is no longer told anything (the sanitizer build
    // reports a call into it).
    f.doc->Notify(kNotifyPlayPosition, -1, 5);
    f.doc->Notify(kNotifyGoToTime, -1, 240);
    f.doc->Notify(kNotifyTrackChanged, 0);
    EXPECT_EQ(stays.kinds, (std::vector<int>{kNotifyTrackChanged, kNotifyGoToTime, kNotifyTrackChanged}));
}

TEST(SongWindow, KeepsTracksZoomAndScrollInRange)
{
    WindowDocFixture f;
    StandInWindow w(*f.doc, kPiano);
    // SetTracks drops duplicates and numbers outside 0..255 and keeps the order of first
    // appearance, so {3, 1, 3, -1, 256, 255} gives {3, 1, 255}.
    w.SetTracks({3, 1, 3, -1, 256, 255});
    EXPECT_EQ(w.Tracks(), (std::vector<int>{3, 1, 255}));
    // Zoom is held at no less than 1 pixel a quarter, while a negative tick, row or width becomes
    // 0.
    w.SetPixelsPerQuarter(0);
    w.SetLeftTick(-480);
    w.SetTopRow(-2);
    w.SetWidthPixels(-1);
    EXPECT_EQ(w.PixelsPerQuarter(), 1);
    EXPECT_EQ(w.LeftTick(), 0);
    EXPECT_EQ(w.TopRow(), 0);
    EXPECT_EQ(w.WidthPixels(), 0);

    // The grid follows the window's zoom and scroll over the song's maps
    // (timebase 120, 4/4): 480 pixels at 48 per quarter are 10 quarters.
    w.SetPixelsPerQuarter(48);
    w.SetWidthPixels(480);
    w.SetLeftTick(480);
    const TimeGrid grid = w.Grid();
    EXPECT_EQ(grid.LeftTick(), 480);
    // RightTick is LeftTick plus the quarters across times the timebase: 480 + 10 x 120 = 1680.
    // Tick 600 is one quarter past the left edge, so it falls on pixel 48.
    EXPECT_EQ(grid.RightTick(), 480 + 10 * f.doc->song().timebase);
    EXPECT_EQ(grid.TickToPixel(480 + 120), 48);
}

TEST(SongWindow, TitlesFollowKindCountOrderAndTheSongsTitle)
{
    struct Open {
        int type;
        std::vector<int> tracks;
    };
    struct Case {
        const char* what;
        std::vector<Open> windows;
        bool titleFirst;
        std::vector<std::string> titles;
    };
    // A single track names the subject, and several tracks or none read Multi-Track. The :n suffix
    // counts windows of one kind in opening order and appears only when that kind has two or more;
    // the event list between two piano rolls stays unnumbered.
    const Case cases[] = {
        {"one track list of an untitled song", {{kTrkList, {0}}}, true, {"Untitled - Track 0"}},
        {"subject first", {{kTrkList, {0}}}, false, {"Track 0 - Untitled"}},
        {"several tracks", {{kEvtList, {1, 2}}}, true, {"Untitled - Multi-Track"}},
        {"no tracks while the song is replaced", {{kEvtList, {}}}, true, {"Untitled - Multi-Track"}},
        {"two piano rolls on one track are numbered in opening order",
         {{kPiano, {1}}, {kEvtList, {1}}, {kPiano, {1}}},
         true,
         {"Untitled - Track 1:1", "Untitled - Track 1", "Untitled - Track 1:2"}},
        {"three event lists",
         {{kEvtList, {2}}, {kEvtList, {1, 3}}, {kEvtList, {4}}},
         false,
         {"Track 2 - Untitled:1", "Multi-Track - Untitled:2", "Track 4 - Untitled:3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowDocFixture f;
        WindowRegistry registry;
        std::vector<std::unique_ptr<StandInWindow>> windows;
        for (const Open& o : c.windows) {
            windows.push_back(std::make_unique<StandInWindow>(*f.doc, o.type, o.tracks));
            ASSERT_TRUE(registry.Add(*windows.back()));
        }
        EXPECT_EQ(registry.Titles(f.doc->Title(), c.titleFirst), c.titles);
    }
}

TEST(SongWindow, TitlesFollowARenameAndRenumberWhenAWindowCloses)
{
    WindowDocFixture f;
    WindowRegistry registry;
    auto first = std::make_unique<StandInWindow>(*f.doc, kPiano, std::vector<int>{1});
    NamedWindow mixer(*f.doc, kMixer, "Mixer");
    StandInWindow second(*f.doc, kPiano, {2});
    ASSERT_TRUE(registry.Add(*first));
    ASSERT_TRUE(registry.Add(mixer));
    ASSERT_TRUE(registry.Add(second));
    EXPECT_EQ(registry.Titles(f.doc->Title(), true),
              (std::vector<std::string>{"Untitled - Track 1:1", "Untitled - Mixer", "Untitled - Track 2:2"}));

    // Saving under a file name changes the document's title. Titles are rebuilt from that title on
    // each call, so the registry needs no update.
    ASSERT_TRUE(f.doc->OnSaveDocument(f.File("tune.mid")));
    EXPECT_EQ(registry.Titles(f.doc->Title(), true),
              (std::vector<std::string>{"tune.mid - Track 1:1", "tune.mid - Mixer", "tune.mid - Track 2:2"}));

    // Destroying first without calling Remove takes it off the list. second is now the only piano
    // roll, so it loses its :2.
    first.reset();  // a closed window leaves the list by itself
    EXPECT_EQ(registry.Titles(f.doc->Title(), true),
              (std::vector<std::string>{"tune.mid - Mixer", "tune.mid - Track 2"}));
}

TEST(WindowRegistry, SingleInstanceKindsOpenOnce)
{
    struct Case {
        int type;
        bool second;
    };
    // second says whether a second window of the kind may open; the keyboard, song view and step
    // record kinds allow one only.
    const Case cases[] = {
        {kTrkList, true}, {kEvtList, true},     {kPiano, true},      {kKeyboard, false}, {kSongView, false},
        {kScore, true},   {kStepRecord, false}, {kController, true}, {kMixer, true},     {kDrumView, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ViewClassName(c.type));
        WindowDocFixture f;
        WindowRegistry registry;
        StandInWindow a(*f.doc, c.type);
        StandInWindow b(*f.doc, c.type);
        EXPECT_TRUE(registry.CanOpen(c.type));
        EXPECT_TRUE(registry.Add(a));
        // A repeated Add of the same window is refused and does not raise the count.
        EXPECT_FALSE(registry.Add(a));  // never listed twice
        EXPECT_EQ(registry.CanOpen(c.type), c.second);
        EXPECT_EQ(registry.Add(b), c.second);
        EXPECT_EQ(registry.Count(c.type), c.second ? 2 : 1);
        // Find returns the first listed window of the kind, which is a, even when b is listed too.
        EXPECT_EQ(registry.Find(c.type), &a);
        // Removing a makes the kind openable again, single-instance kinds included.
        registry.Remove(a);
        EXPECT_TRUE(registry.CanOpen(c.type));
    }
}

// The registry is destroyed while w still lives, and w must then be free to join another registry.
TEST(WindowRegistry, WindowsOutlivingTheListDoNotReachIntoIt)
{
    WindowDocFixture f;
    StandInWindow w(*f.doc, kPiano);
    {
        WindowRegistry registry;
        ASSERT_TRUE(registry.Add(w));
    }
    WindowRegistry other;
    EXPECT_TRUE(other.Add(w));
}

// Four windows saved and restored through the stored layout land on new
// windows of the same kinds with the same placements.
TEST(WindowRegistry, LayoutRoundTripRestoresFourWindows)
{
    WindowDocFixture f;
    WindowRegistry saved;
    StandInWindow list(*f.doc, kTrkList, {0});
    StandInWindow piano1(*f.doc, kPiano, {1});
    StandInWindow song(*f.doc, kSongView);
    StandInWindow piano2(*f.doc, kPiano, {2});
    StandInWindow* const windows[] = {&list, &piano1, &song, &piano2};
    // Placements step 40 pixels apart and only the song view is maximised, so an entry restored
    // onto the wrong window shows up as a wrong placement or show state.
    int32_t x = 0;
    for (StandInWindow* w : windows) {
        WindowPlacement p;
        p.left = x;
        p.top = x / 2;
        p.right = x + 300;
        p.bottom = x / 2 + 200;
        p.show = w == &song ? WindowPlacement::kMaximised : WindowPlacement::kNormal;
        w->SetPlacement(p);
        ASSERT_TRUE(saved.Add(*w));
        x += 40;
    }
    MemorySettings store;
    WindowPlacement main;
    main.right = 800;
    main.bottom = 600;
    // The main window's placement is saved along with the windows' layouts and then read back with
    // them as one WindowLayout.
    SaveWindowPositions(store, main, saved.Layout());
    const WindowLayout layout = ReadWindowLayout(store);

    // Restoring onto a new set: one track list is open already.
    WindowRegistry restored;
    StandInWindow openList(*f.doc, kTrkList, {0});
    ASSERT_TRUE(restored.Add(openList));
    std::vector<std::unique_ptr<StandInWindow>> opened;
    size_t entry = 0;
    // Actions are matched to stored entries in order, and an action of any other kind still uses
    // up an entry. kPlace reuses the open window at index a.window, and kOpen creates a new window
    // of a.viewType, which is restored before it is added.
    for (const RestoreAction& a : PlanRestore(layout, restored.ViewTypes())) {
        ASSERT_LT(entry, layout.windows.size());
        const LayoutEntry& e = layout.windows[entry++];
        if (a.kind == RestoreAction::kPlace) {
            EXPECT_TRUE(restored.Windows()[a.window]->RestoreLayout(e));
        } else if (a.kind == RestoreAction::kOpen) {
            opened.push_back(std::make_unique<StandInWindow>(*f.doc, a.viewType));
            ASSERT_TRUE(opened.back()->RestoreLayout(e));
            ASSERT_TRUE(restored.Add(*opened.back()));
        }
    }
    const std::vector<OpenWindow> before = saved.Layout();
    const std::vector<OpenWindow> after = restored.Layout();
    // The already open track list takes the first entry, and the rest are opened in saved order,
    // so the two lists match window for window.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].viewType, before[i].viewType) << i;
        EXPECT_EQ(after[i].placement, before[i].placement) << i;
    }
    // An entry of another kind is refused and changes nothing.
    const WindowPlacement kept = piano1.Placement();
    // RestoreLayout accepts only an entry whose class name matches the window's kind, so piano1
    // refuses the mixer's entry and an unknown name and keeps its placement.
    EXPECT_FALSE(piano1.RestoreLayout({"CMixer", main}));
    EXPECT_FALSE(piano1.RestoreLayout({"CNothing", main}));
    EXPECT_EQ(piano1.Placement(), kept);
}

}  // namespace
}  // namespace kv::test
