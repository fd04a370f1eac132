// The track list as the program runs it: its whole-track commands through
// the main window's command table, the desktop clipboard and clipboard files.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>

#include <filesystem>

#include "app/mainframe.h"
#include "app/tests/startedprogram.h"
#include "document/viewtypes.h"
#include "song/song.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"

namespace kv {
namespace {

// Copy a track in the track list, save the clipboard to a file, clear the
// clipboard, load the file back and paste at track 2: the copied track is
// there once, the song marked changed.
TEST(TrkListInTheProgram, CopiedTrackGoesThroughAClipboardFileAndPastesAtTheCurrentTrack)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    f.show();
    CMidiDoc& doc = s.program->doc();
    const Song& song = doc.song();
    ASSERT_EQ(f.Windows().Registry().ViewTypes(), std::vector<int>{kTrkList});
    ASSERT_EQ(song.tracks[10].name, "Drums");
    const int count = song.trackCount;

    doc.CurrentTrackChanged(10, true);
    f.RefreshCommands();
    QAction* copy = f.ActionNamed("actionCopy");
    QAction* paste = f.ActionNamed("actionPaste");
    QAction* save = f.ActionNamed("actionSaveClipboard");
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(paste->isEnabled());

    const std::string file = (s.folder / "drums.kvc").string();
    f.chooseClipboardFile = [&](bool) { return file; };
    save->trigger();
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    QApplication::clipboard()->clear();
    f.RefreshCommands();
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_FALSE(save->isEnabled()) << "nothing to save";

    f.ActionNamed("actionLoadClipboard")->trigger();
    doc.CurrentTrackChanged(2, true);
    f.RefreshCommands();
    ASSERT_TRUE(paste->isEnabled());
    EXPECT_FALSE(doc.IsModified());
    paste->trigger();
    EXPECT_EQ(song.trackCount, count + 1);
    EXPECT_EQ(song.tracks[2].name, "Drums");
    EXPECT_EQ(song.tracks[11].name, "Drums") << "the copied track moved down by one";
    EXPECT_TRUE(doc.IsModified());
}

}  // namespace
}  // namespace kv
