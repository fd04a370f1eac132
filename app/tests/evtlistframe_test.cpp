// The event list as the program runs it: opened from the Window menu on the
// current track, its keys reaching the Event menu through the command
// table, and an edit undone in one step.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include "app/mainframe.h"
#include "app/tests/startedprogram.h"
#include "document/viewtypes.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "views/evtlist.h"
#include "views/ui/evtlistview.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"

namespace kv {
namespace {

void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

TEST(EvtListInTheProgram, OpensOnTheCurrentTrackAndItsKeysSelectSetFromAndDelete)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    f.show();
    CMidiDoc& doc = s.program->doc();
    Song& song = doc.song();
    LockNotes(song, 1, false);
    for (int i = 0; i < 3; ++i) {
        Event note;
        note.time = 120 * (i + 1);
        note.status = 0x90;
        note.data1 = uint8_t(60 + i);
        note.data2 = 100;
        note.value = 60;
        InsertEvent(song, 1, note, song.tracks[1].eventCount, false);
    }
    Unlock(song, 1, true);
    doc.journal().Discard();
    doc.CurrentTrackChanged(1, true);
    f.RefreshCommands();
    ASSERT_TRUE(f.ActionNamed("actionEventList")->isEnabled());
    f.ActionNamed("actionEventList")->trigger();
    ASSERT_EQ(f.Windows().Registry().ViewTypes(), (std::vector<int>{kTrkList, kEvtList}));
    auto& list = static_cast<CEvtList&>(f.Windows().Frames()[1]->View());
    EXPECT_EQ(list.Tracks(), std::vector<int>{1});
    EXPECT_EQ(list.Subject(), "Track 1");
    auto* view = f.Windows().Frames()[1]->findChild<EvtListView*>();
    ASSERT_NE(view, nullptr);
    const int32_t rows = list.RowCount();
    ASSERT_GE(rows, 4);

    view->setFocus();
    Press(view, Qt::Key_Down);
    Press(view, Qt::Key_Down, Qt::ShiftModifier);
    f.RefreshCommands();
    EXPECT_EQ(list.SelectedEventCount(), 2);
    ASSERT_TRUE(f.ActionNamed("actionSetFromTime")->isEnabled());
    f.ActionNamed("actionSetFromTime")->trigger();
    EXPECT_EQ(song.from, song.tracks[1].events[size_t(list.RowIndex(list.Caret()))].time);

    Press(view, Qt::Key_Delete);
    EXPECT_EQ(list.RowCount(), rows - 2);
    f.RefreshCommands();
    ASSERT_TRUE(f.ActionNamed("actionUndo")->isEnabled());
    f.ActionNamed("actionUndo")->trigger();
    EXPECT_EQ(list.RowCount(), rows);
}

}  // namespace
}  // namespace kv
