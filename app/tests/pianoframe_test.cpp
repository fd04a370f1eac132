// The piano roll as the program runs it: opened from the Window menu on the
// current track, the palette's tools and note values then taking it, a note
// drawn with the mouse, and its section of the settings written as it
// closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>

#include "app/mainframe.h"
#include "app/tests/startedprogram.h"
#include "document/viewtypes.h"
#include "editors/piano.h"
#include "editors/ui/pianowidget.h"
#include "song/song.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"

namespace kv {
namespace {

void Click(QWidget* w, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

TEST(PianoRollInTheProgram, PaletteDrawsAndTheSettingsAreWrittenOnClose)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    f.show();
    Song& song = s.program->doc().song();
    s.store.WriteInt(kProgramAppKey, "Piano Roll", "Alto", 1);

    f.RefreshCommands();
    EXPECT_FALSE(f.ActionNamed("actionToolDraw")->isEnabled());  // no editor yet
    f.ActionNamed("actionPianoRoll")->trigger();
    ASSERT_EQ(f.Windows().Registry().ViewTypes(), (std::vector<int>{kTrkList, kPiano}));
    auto* widget = f.Windows().Frames()[1]->findChild<PianoRollWidget*>();
    ASSERT_NE(widget, nullptr);
    CPiano& piano = widget->Piano();
    EXPECT_TRUE(piano.Flags().alto);  // read from the section
    const int track = piano.Track();

    f.RefreshCommands();
    QAction* draw = f.ActionNamed("actionToolDraw");
    ASSERT_TRUE(draw->isEnabled());
    EXPECT_FALSE(f.ActionNamed("actionNoteSixtyFourth")->isEnabled());
    draw->trigger();
    f.ActionNamed("actionNoteEighth")->trigger();
    EXPECT_EQ(piano.Mode(), PianoRollMode::kDraw);
    EXPECT_TRUE(draw->isChecked());

    const int32_t before = song.tracks[track].eventCount;
    const PianoGeometry g = piano.Geometry();
    Click(widget->Canvas(), QPoint(g.TickToX(song.timebase) + 2, g.MiddleLine()));
    ASSERT_EQ(song.tracks[track].eventCount, before + 1);
    EXPECT_EQ(f.ActionNamed("actionUndo")->isEnabled(), true);

    f.ActionNamed("actionToolSelect")->trigger();
    PianoWindowFlags flags = piano.Flags();
    flags.alto = false;
    piano.SetFlags(flags);
    f.Windows().Frames()[1]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.store.GetInt(kProgramAppKey, "Piano Roll", "Alto", 1), 0);
    EXPECT_EQ(s.store.GetString(kProgramAppKey, "Piano Roll", "NoteClr4", ""), "255");
}

}  // namespace
}  // namespace kv
