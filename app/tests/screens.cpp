// kv_screens: pictures of the program as a user sees it, for looking at by
// hand (not a test): the main window with a song and its track list, the
// manual, in the light or the Fusion dark palette.
//   kv_screens OUTDIR [--dark] [SONG]
// Writes OUTDIR/main-light.png, OUTDIR/songview-light.png (the song view
// with a section selected by a drag over its cells) and OUTDIR/help-light.png
// (or -dark).
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleFactory>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/mainframe.h"
#include "app/program.h"
#include "app/ui/helpsystem.h"
#include "app/ui/helpwindow.h"
#include "controls/ui/tests/darkpalette.h"
#include "platform/memorysettings.h"
#include "settings/programfolder.h"
#include "views/songview.h"
#include "views/ui/songviewwidget.h"
#include "windows/helptopics.h"

namespace {

void Settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kv_screens OUTDIR [--dark] [SONG]\n");
        return 2;
    }
    const std::string out = argv[1];
    bool dark = false;
    std::string song;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dark"))
            dark = true;
        else
            song = argv[i];
    }
    std::filesystem::create_directories(out);
    if (dark) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(kv::test::DarkPalette());
    }
    const std::string mode = dark ? "dark" : "light";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kv_screens";
    std::filesystem::create_directories(folder);

    kv::MemorySettings store;
    store.WriteInt(kv::kProgramAppKey, "Tips", "Show", 0);
    kv::Program program(store, {song, folder.string() + "/",
                                kv::ShareFolder(QCoreApplication::applicationDirPath().toStdString())});
    program.messages().SetUnattended(true);
    if (!program.StartUp())
        return 1;
    kv::CMainFrame& frame = program.frame();
    frame.showNormal();
    frame.resize(1280, 800);
    Settle();
    frame.grab().save(QString::fromStdString(out + "/main-" + mode + ".png"));

    if (QAction* open = frame.findChild<QAction*>("actionSongView"))
        open->trigger();
    Settle();
    if (auto* view = frame.findChild<kv::SongViewWidget*>("songView")) {
        // A drag from the cell of measure 3 of track 2 to measure 6 of track 4.
        const auto centre = [&](int row, int column) {
            const kv::ViewRect r = view->View().CellRect(row, column);
            return QPointF(r.x + r.width / 2.0, r.y + r.height / 2.0);
        };
        QWidget* port = view->viewport();
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, port->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(port, &e);
        };
        send(QEvent::MouseButtonPress, centre(2, 2), Qt::LeftButton);
        send(QEvent::MouseMove, centre(4, 5), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, centre(4, 5), Qt::NoButton);
        program.doc().PlayState(8 * 480 + 30);
        Settle();
        frame.grab().save(QString::fromStdString(out + "/songview-" + mode + ".png"));
    }

    frame.Help()->ShowTopic(kv::kTopicTrackList);
    Settle();
    if (kv::HelpWindow* help = frame.Help()->Window()) {
        help->resize(900, 650);
        Settle();
        help->grab().save(QString::fromStdString(out + "/help-" + mode + ".png"));
    }
    return 0;
}
