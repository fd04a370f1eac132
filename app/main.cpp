#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <string>

#include "app/program.h"
#include "platform/qt/qtsettings.h"
#include "platform/settingsstore.h"
#include "settings/programfolder.h"

// kvpro [--quit-after-startup] [--] [song.mid]
// --quit-after-startup ends the program as soon as the main window is up and
// idle, for timing the start-up. Nobody is there to answer a message then:
// each is printed and answered with its default, and no song is saved.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(kv::kCompanyKey);
    QApplication::setApplicationName(kv::kProgramAppKey);
    QApplication::setApplicationVersion(KV_VERSION);
    QApplication::setDesktopFileName(KV_APP_ID);

    // Qt has taken its own options out of argv. File names stay bytes: a
    // name need not be valid in any encoding.
    bool quitAfterStartup = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quit-after-startup") {
            quitAfterStartup = true;
        } else if (arg == "--") {
            if (i + 1 < argc && file.empty())
                file = argv[i + 1];
            break;
        } else if (file.empty()) {
            file = arg;
        }
    }

    kv::QtSettings store;
    kv::Program::Options options{file, kv::ProgramFolder(),
                                 kv::ShareFolder(QCoreApplication::applicationDirPath().toStdString())};
    // The desktop's copy of the program's icon when installed, else the one
    // it ships.
    QApplication::setWindowIcon(QIcon::fromTheme(
        KV_APP_ID, QIcon(QString::fromStdString(options.shareFolder + "/icons/kelvane/kvpro.svg"))));
    kv::Program program(store, options);
    program.messages().SetUnattended(quitAfterStartup);
    if (!program.StartUp())
        return 1;
    if (quitAfterStartup)
        QTimer::singleShot(0, &app, [] {
            QCoreApplication::processEvents();
            QCoreApplication::quit();
        });
    return app.exec();
}
