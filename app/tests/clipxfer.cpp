// kv_clipxfer: one end of a clipboard hand-over between two processes, as
// the program does it on the desktop clipboard.
//   kv_clipxfer put FILE.kvc READY   loads the clipboard file onto the
//                                    clipboard, creates READY, and serves the
//                                    clipboard until another program owns it
//                                    (or 30 s pass)
//   kv_clipxfer get OUT.kvc          saves the clipboard to a clipboard file
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "clipboard/clipfile.h"
#include "platform/consolemessages.h"
#include "platform/qt/qtclipboard.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::ConsoleMessages messages(stderr, false);
    kv::QtClipboard clipboard;
    if (argc == 4 && !std::strcmp(argv[1], "put")) {
        if (!kv::LoadClipboardFile(argv[2], clipboard, messages))
            return 1;
        QFile ready(argv[3]);
        if (!ready.open(QIODevice::WriteOnly))
            return 1;
        ready.close();
        // The X clipboard lives as long as its owner: serve it until another
        // program takes the clipboard over.
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &app, [] {
            if (QApplication::clipboard()->ownsClipboard() == false)
                QApplication::quit();
        });
        QTimer::singleShot(30000, &app, [] { QApplication::exit(2); });
        return app.exec();
    }
    if (argc == 3 && !std::strcmp(argv[1], "get"))
        return kv::SaveClipboardFile(argv[2], clipboard, messages) ? 0 : 1;
    std::fprintf(stderr, "usage: kv_clipxfer put FILE.kvc READY | get OUT.kvc\n");
    return 2;
}
