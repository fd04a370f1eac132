// The Open dialog and the recent-file list: where the dialog starts, what it
// shows, and how opened files are remembered.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <fstream>

#include "app/mainframe.h"
#include "app/tests/startedprogram.h"
#include "document/defaultsong.h"

namespace kv {
namespace {

// The names the dialog lists in its folder once it has read it.
QStringList ListedNames(QFileDialog& dialog, int expected)
{
    QListView* list = dialog.findChild<QListView*>("listView");
    EXPECT_NE(list, nullptr);
    if (list == nullptr)
        return {};
    QAbstractItemModel* model = list->model();
    // The folder is read on a thread; wait for it (the timer only ends a run
    // whose folder never arrives).
    if (auto* files = dialog.findChild<QFileSystemModel*>()) {
        QEventLoop loop;
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        if (model->rowCount(list->rootIndex()) < expected)
            loop.exec();
    }
    QStringList names;
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
        names << model->index(row, 0, list->rootIndex()).data().toString();
    names.sort(Qt::CaseInsensitive);
    return names;
}

TEST(FileCommands, OpenDialogStartsInTheSongFolderWithNoNameTyped)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    // The default song folder under the program folder, not made yet.
    const std::string songs = s.program->settings().folders[kSongFolder];
    ASSERT_FALSE(std::filesystem::exists(songs));
    QString folder, typed = "?";
    OnDialog<QFileDialog> dialog([&](QFileDialog& d) {
        folder = d.directory().absolutePath();
        if (auto* name = d.findChild<QLineEdit*>("fileNameEdit"))
            typed = name->text();
        return false;
    });
    s.frame().FileOpen();
    ASSERT_TRUE(dialog.seen);
    EXPECT_EQ(folder.toStdString(), std::filesystem::path(songs).lexically_normal().string());
    EXPECT_EQ(typed, "");
}

TEST(FileCommands, OpenDialogShowsEveryMidiFileWhateverItsCase)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    const std::filesystem::path songs = s.folder / "songs";
    std::filesystem::create_directories(songs);
    for (const char* name :
         {"a.mid", "B.MID", "c.Midi", "d.kar", "e.RMI", "f.smf", "g.txt", "h.bak", "i.mff"})
        std::ofstream(songs / name) << "x";
    s.program->settings().folders[kSongFolder] = songs.string() + "/";
    QStringList names;
    OnDialog<QFileDialog> dialog([&](QFileDialog& d) {
        names = ListedNames(d, 7);
        return false;
    });
    s.frame().FileOpen();
    ASSERT_TRUE(dialog.seen);
    EXPECT_EQ(names.join(",").toStdString(), "a.mid,B.MID,c.Midi,d.kar,e.RMI,f.smf,i.mff");
}

// However a file was named when it was opened, the list holds its one
// absolute, canonical name, usable from any folder.
TEST(FileCommands, RecentListHoldsOneCanonicalNamePerFile)
{
    namespace fs = std::filesystem;
    const fs::path folder = FreshTestFolder();
    fs::create_directories(folder / "songs" / "sub");
    const fs::path song = folder / "songs" / "a.mid";
    ASSERT_TRUE(WriteDefaultSong(song.string()));
    fs::create_symlink(song, folder / "link.mid");
    const std::string canonical = fs::canonical(song).string();
    const std::string relative = fs::relative(song, fs::current_path()).string();
    ASSERT_FALSE(relative.empty());

    Started s(relative);  // as typed on the command line
    ASSERT_TRUE(s.program->StartUp());
    ASSERT_FALSE(s.frame().Recent().Files().empty());
    EXPECT_EQ(s.frame().Recent().Files()[0], canonical);
    for (const fs::path& spelling : {folder / "songs" / "sub" / ".." / "." / "a.mid", folder / "link.mid"})
        ASSERT_TRUE(s.frame().OpenFile(spelling.string())) << spelling;
    EXPECT_EQ(s.frame().Recent().Files(), std::vector<std::string>{canonical});
    EXPECT_EQ(s.store.GetString(kProgramAppKey, "Recent File List", "File1", ""), canonical);
    EXPECT_FALSE(s.store.Has(kProgramAppKey, "Recent File List", "File2"));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kv
