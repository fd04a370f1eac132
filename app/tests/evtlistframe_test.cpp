// The event list as the program runs it: opened from the Window menu on the
// current track, its keys reaching the Event menu through the command
// table, and an edit undone in one step.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <algorithm>

#include "app/mainframe.h"
#include "app/tests/startedprogram.h"
#include "document/viewtypes.h"
#include "engine/midilib.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "transport/programtransport.h"
#include "transport/transportcommands.h"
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

// A run played on simulated time into the capture port: the list follows
// the engine from note to note, scrolling each one that leaves the rows
// shown to the top, and the playing row goes when the run ends.
// The toolbar's track selector over an event list: one that follows the
// current track makes the chosen track the song's current track; a second
// list, which does not follow, is reset on the chosen track and leaves the
// song's current track alone.
TEST(EvtListInTheProgram, TheTrackSelectorMovesTheSongOrOnlyAListThatDoesNotFollow)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    f.show();
    CMidiDoc& doc = s.program->doc();
    doc.CurrentTrackChanged(1, true);
    f.RefreshCommands();
    f.ActionNamed("actionEventList")->trigger();
    f.ActionNamed("actionEventList")->trigger();
    ASSERT_EQ(f.Windows().Registry().ViewTypes(), (std::vector<int>{kTrkList, kEvtList, kEvtList}));
    auto& following = static_cast<CEvtList&>(f.Windows().Frames()[1]->View());
    auto& second = static_cast<CEvtList&>(f.Windows().Frames()[2]->View());
    ASSERT_TRUE(following.Follows());
    ASSERT_FALSE(second.Follows());

    QComboBox* selector = f.SelectTrackList();
    ASSERT_GE(selector->count(), 4);
    f.Windows().Activate(f.Windows().Frames()[2]);
    QApplication::processEvents();
    selector->setCurrentIndex(3);
    emit selector->activated(3);
    EXPECT_EQ(second.CurrentTrack(), 3);
    EXPECT_EQ(doc.song().currentTrack, 1) << "the song's current track stays";

    f.Windows().Activate(f.Windows().Frames()[1]);
    QApplication::processEvents();
    selector->setCurrentIndex(2);
    emit selector->activated(2);
    EXPECT_EQ(doc.song().currentTrack, 2);
    EXPECT_EQ(following.CurrentTrack(), 2);
}

TEST(EvtListInTheProgram, APlayingRunMovesThePlayingRowAndScrollsToIt)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    ProgramTransport& transport = s.program->transport();
    ASSERT_TRUE(transport.ChooseOutput("Kelvane Capture"));
    const MidiLibrary& lib = *transport.Engine().Lib();
    ASSERT_NE(lib.SimulateTime, nullptr);
    lib.SimulateTime(1);
    s.program->settings().updateTimer = 20;
    s.program->settings().aReset = false;
    CMainFrame& f = s.frame();
    f.show();
    CMidiDoc& doc = s.program->doc();
    Song& song = doc.song();
    // Twelve notes a sixteenth apart: 30 ticks, 125 ms at 120 beats a minute.
    constexpr int kNotes = 12;
    LockNotes(song, 1, false);
    for (int i = 0; i < kNotes; ++i) {
        Event note;
        note.time = 30 * i;
        note.status = 0x90;
        note.data1 = uint8_t(60 + i);
        note.data2 = 100;
        note.value = 20;
        InsertEvent(song, 1, note, song.tracks[1].eventCount, false);
    }
    Unlock(song, 1, true);
    doc.journal().Discard();
    doc.CurrentTrackChanged(1, true);
    f.ActionNamed("actionEventList")->trigger();
    auto& list = static_cast<CEvtList&>(f.Windows().Frames()[1]->View());
    // The new song's track 1 has its own events before the notes.
    const int32_t rowCount = list.RowCount();
    ASSERT_GE(rowCount, kNotes);
    list.SetRowsShown(4);
    list.ScrollTo(0);

    ASSERT_TRUE(transport.OnCommand(kCmdPlay));
    std::vector<int32_t> played;
    bool playingRowShown = true;
    int32_t furthestTop = 0;
    for (int ms = 0; ms < 4000 && transport.IsPlaying(); ++ms) {
        lib.AdvanceTime(1000);
        QCoreApplication::processEvents();
        const int32_t row = list.PlayingRow();
        if (row >= 0 && (played.empty() || played.back() != row)) {
            played.push_back(row);
            playingRowShown &= row >= list.FirstRow() && row < list.FirstRow() + list.RowsShown();
            furthestTop = std::max(furthestTop, list.FirstRow());
        }
    }
    ASSERT_FALSE(transport.IsPlaying()) << "the run ended";
    ASSERT_FALSE(played.empty()) << "the playing row never moved";
    EXPECT_TRUE(std::is_sorted(played.begin(), played.end()));
    EXPECT_EQ(played.back(), rowCount - 1) << "the last note was followed";
    EXPECT_GE(played.size(), size_t(kNotes / 2)) << "refreshed every 20 ms, notes 125 ms apart";
    EXPECT_TRUE(playingRowShown);
    EXPECT_EQ(furthestTop, list.LastFirstRow()) << "scrolled along to the last page";
    EXPECT_EQ(list.PlayingRow(), -1) << "cleared when the run ended";
}

}  // namespace
}  // namespace kv
