// The song view as the program runs it: opened once from the Window menu,
// New Track reading as New Measures while it is active, and the keys
// choosing a section that the Edit commands cut and paste back, the
// toolbar's track selector keeping the view's current track.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <utility>
#include <vector>

#include "app/mainframe.h"
#include "app/tests/startedprogram.h"
#include "document/viewtypes.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "views/songview.h"
#include "views/ui/songviewwidget.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"

namespace kv {
namespace {

// The times and values of controller 20 in the track.
std::vector<std::pair<int32_t, int>> Marked(const Song& song, int track)
{
    std::vector<std::pair<int32_t, int>> out;
    const Track& t = song.tracks[track];
    for (int32_t i = 0; i < t.eventCount; ++i)
        if (t.events[size_t(i)].status == 0xB0 && t.events[size_t(i)].data1 == 20)
            out.emplace_back(t.events[size_t(i)].time, t.events[size_t(i)].data2);
    return out;
}

void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

TEST(SongViewInTheProgram, KeysChooseASectionTheEditCommandsCutAndPaste)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    f.show();
    CMidiDoc& doc = s.program->doc();
    Song& song = doc.song();
    const int32_t measure = 4 * song.timebase;
    LockNotes(song, 1, false);
    for (int i = 0; i < 3; ++i) {
        Event e;
        e.time = measure * i + 10;
        e.status = 0xB0;
        e.data1 = 20;
        e.data2 = uint8_t(i);
        InsertEvent(song, 1, e, song.tracks[1].eventCount, false);
    }
    Unlock(song, 1, true);
    doc.journal().Discard();
    f.RefreshCommands();

    f.ActionNamed("actionSongView")->trigger();
    ASSERT_EQ(f.Windows().Registry().ViewTypes(), (std::vector<int>{kTrkList, kSongView}));
    f.RefreshCommands();
    EXPECT_FALSE(f.ActionNamed("actionSongView")->isEnabled());  // one at most
    auto* view = f.Windows().Frames()[1]->findChild<SongViewWidget*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(f.ActionNamed("actionNewTrack")->text(), "&New Measures\tIns");

    // Measure 2 of track 1, by the keys alone.
    view->setFocus();
    Press(view, Qt::Key_Down);
    Press(view, Qt::Key_Right);
    EXPECT_EQ(song.from, measure);
    EXPECT_EQ(song.to, 2 * measure - 1);
    f.RefreshCommands();
    ASSERT_TRUE(f.ActionNamed("actionCut")->isEnabled());
    f.ActionNamed("actionCut")->trigger();
    using Marks = std::vector<std::pair<int32_t, int>>;
    EXPECT_EQ(Marked(song, 1), (Marks{{10, 0}, {measure + 10, 2}}));
    // The edit replaced the song's views; the toolbar still shows the track.
    EXPECT_EQ(f.findChild<QComboBox*>("selectTrack")->currentIndex(), 1);
    f.RefreshCommands();
    ASSERT_TRUE(f.ActionNamed("actionPaste")->isEnabled());
    f.ActionNamed("actionPaste")->trigger();
    EXPECT_EQ(Marked(song, 1), (Marks{{10, 0}, {measure + 10, 1}, {2 * measure + 10, 2}}));

    // The track list active again: New Track is itself.
    f.Windows().Frames()[0]->setFocus();
    f.Windows().Activate(f.Windows().Frames()[0]);
    EXPECT_EQ(f.ActionNamed("actionNewTrack")->text(), "&New Track\tIns");
}

}  // namespace
}  // namespace kv
