// The Song menu and File Import ROL as the program runs them: each dialog
// used from the keyboard, its command in one step where it has one.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "app/mainframe.h"
#include "app/songdialogs.h"
#include "app/tests/startedprogram.h"
#include "controls/ui/kvspinbutton.h"
#include "files/tests/rolbuilder.h"
#include "platform/qt/qtmessages.h"
#include "song/song.h"

namespace kv {
namespace {

const std::string kTwoTracks = KV_SOURCE_DIR "/tools/kvtool/tests/twotracks.mid";

// Lets queued work run until done, at most n turns of the event loop.
void Turn(const std::function<bool()>& done, int n = 200)
{
    for (int i = 0; i < n && !done(); ++i)
        QCoreApplication::processEvents();
}

// Types text over the field's whole text, then Enter: the dialog's default
// button.
void TypeAndEnter(KVSpinButton* spin, const char* text)
{
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(spin->Edit(), nullptr);
    spin->Edit()->selectAll();
    QTest::keyClicks(spin->Edit(), QString::fromLatin1(text));
    QTest::keyClick(spin->Edit(), Qt::Key_Return);
}

int32_t FirstTempo(const Song& song)
{
    const Track& t = song.tracks[0];
    for (int32_t i = 0; i < t.eventCount; ++i)
        if (t.events[size_t(i)].Kind() == EventKind::Tempo)
            return t.events[size_t(i)].TempoBpm100();
    return 0;
}

// Opening a song at 100 ticks per quarter asks 398; Yes opens Song Time
// Base, where the arrow keys choose 96 and Enter confirms. Undo puts 100
// back.
TEST(SongMenuInTheProgram, UnplayableTimebaseOffersTheTimebaseDialog)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    s.program->messages().SetUnattended(true);
    CMainFrame& f = s.frame();
    f.show();
    OnDialog<TimebaseDialog> choose([](TimebaseDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("timebase");
        if (list == nullptr || !list->selectedItems().isEmpty())
            return false;
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        return true;
    });
    ASSERT_TRUE(f.OpenFile(KV_SOURCE_DIR "/tools/kvtool/tests/timebase100.mid"));
    Turn([&] { return choose.seen && s.program->doc().song().timebase != 100; });
    ASSERT_TRUE(choose.seen);
    CMidiDoc& doc = s.program->doc();
    EXPECT_EQ(doc.song().timebase, 96);
    f.ActionNamed("actionUndo")->trigger();
    EXPECT_EQ(doc.song().timebase, 100);
}

TEST(SongMenuInTheProgram, FitToTimeAndWavePreparationFromTheKeyboard)
{
    Started s(kTwoTracks);
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    f.show();
    CMidiDoc& doc = s.program->doc();
    ASSERT_EQ(FirstTempo(doc.song()), 12000);

    // The song lasts 1.5 s; typed as the field reads it, 0.75 s doubles
    // the tempo.
    OnDialog<FitToTimeDialog> fit([](FitToTimeDialog& dialog) {
        TypeAndEnter(dialog.findChild<KVSpinButton*>("length"), "0:00:00.750");
        return true;
    });
    f.ActionNamed("actionSongFitToTime")->trigger();
    ASSERT_TRUE(fit.seen);
    EXPECT_EQ(FirstTempo(doc.song()), 24000);

    OnDialog<WavePrepDialog> prep([](WavePrepDialog& dialog) {
        TypeAndEnter(dialog.findChild<KVSpinButton*>("songPrep"), "3");
        return true;
    });
    f.ActionNamed("actionWavePreparation")->trigger();
    ASSERT_TRUE(prep.seen);
    EXPECT_EQ(doc.song().waveLead, 360);
    EXPECT_TRUE(doc.IsModified());
}

struct RolProgram : Started {
    RolProgram() : Started(kTwoTracks)
    {
        test::RolBuilder b;
        b.Header(120, 4).Tempo(120.0f, {});
        b.Notes(120, {{60, 120}}).Instruments({{0, "PIANO1"}}).Volumes({}).Pitch({});
        b.Notes(120, {{64, 120}}).Instruments({{0, "BRASS"}}).Volumes({}).Pitch({});
        b.EmptyVoices(9);
        rol = (folder / "song.rol").string();
        std::ofstream(rol, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.bytes.data()), std::streamsize(b.bytes.size()));
    }
    std::string rol;
};

// A modified song is offered for saving first, and Cancel there stops the
// import; then the second instrument gets patch 41 from the keyboard.
TEST(SongMenuInTheProgram, ImportRolAsksToSaveAndAssignsPatches)
{
    RolProgram s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    f.show();
    CMidiDoc& doc = s.program->doc();
    doc.SetModifiedFlag(true);
    int chosen = 0;
    f.chooseRolFile = [&] {
        ++chosen;
        return s.rol;
    };
    f.askSave = [] { return QMessageBox::Cancel; };
    f.ActionNamed("actionImportRol")->trigger();
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(doc.song().trackCount, 2);

    f.askSave = [] { return QMessageBox::No; };
    OnDialog<RolPatchDialog> assign([](RolPatchDialog& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>("instruments");
        if (list == nullptr)
            return false;
        QTest::keyClick(list, Qt::Key_Down);
        TypeAndEnter(dialog.findChild<KVSpinButton*>("program"), "41");
        return true;
    });
    f.ActionNamed("actionImportRol")->trigger();
    ASSERT_TRUE(assign.seen);
    const Song& song = doc.song();
    ASSERT_EQ(song.trackCount, 12);
    ASSERT_GT(song.tracks[2].eventCount, 0);
    EXPECT_EQ(song.tracks[2].events[0].Kind(), EventKind::PgmChg);
    EXPECT_EQ(song.tracks[2].events[0].data1, 40);
    EXPECT_EQ(song.tracks[1].events[0].data1, 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.PathName().empty());
}

TEST(SongMenuInTheProgram, ImportRolCancelledGivesANewSong)
{
    RolProgram s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    CMidiDoc& doc = s.program->doc();
    f.chooseRolFile = [&] { return s.rol; };
    OnDialog<RolPatchDialog> cancel([](RolPatchDialog&) { return false; });
    f.ActionNamed("actionImportRol")->trigger();
    ASSERT_TRUE(cancel.seen);
    EXPECT_NE(doc.song().trackCount, 12);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.Title(), kUntitledTitle);
}

}  // namespace
}  // namespace kv
