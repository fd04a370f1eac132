// Renders the librarian's dialogs into PNG files for a person to look at:
//
//     kv_sysex_shots FOLDER
//
// once in the platform's own style and palette and once in Fusion with a
// dark palette; the librarian idle and receiving.

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include <cstdio>

#include "controls/ui/tests/darkpalette.h"
#include "controls/ui/tests/dialogpicture.h"
#include "platform/fakemessages.h"
#include "platform/memorysettings.h"
#include "sysex/tests/fakelibrarian.h"
#include "sysex/ui/sysexcustomizedialog.h"
#include "sysex/ui/sysexlibrariandialog.h"

int main(int argc, char** argv)
{
    // QApplication is built before argc is checked, so Qt removes its own options from argc and
    // argv first.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_sysex_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath creates the folder and any missing parents.
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        // The first pass keeps the platform's style and palette; the second switches to Fusion and
        // the dark palette.
        if (dark) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(kv::test::DarkPalette());
        }
        const QString tail = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        // 64 K, the default buffer size in the settings.
        std::vector<uint8_t> block(64 * 1024);
        kv::SysExBuffer buffer(block.data(), block.size());
        kv::test::FakeEngine engine;
        kv::QtLibrarianTimer timer;
        kv::FakeMessages messages;
        kv::Librarian librarian(buffer, engine, timer, messages, kv::SysExSettings{},
                                kv::BuiltInSysExRequests());
        // A pasted request gives the idle picture a non-empty buffer to report.
        librarian.Paste(true, "F0 41 10 16 11 05 00 00 03 00 00 78 F7");
        {
            kv::SysExLibrarianDialog dialog(librarian, timer, "SYX");
            kv::test::SaveDialogPicture(dialog, folder + "/librarian" + tail);
            // Starting a receive and a progress tick with 2310 bytes captured put the librarian
            // into the state drawn next.
            librarian.Receive(1);
            engine.captured = 2310;
            librarian.OnTimer(kv::LibrarianTimer::kProgress);
        }
        {
            // A second dialog, built after the first is gone, is drawn in the receiving state;
            // StopReceive returns the librarian to idle.
            kv::SysExLibrarianDialog dialog(librarian, timer, "SYX");
            kv::test::SaveDialogPicture(dialog, folder + "/librarian-receiving" + tail);
            librarian.StopReceive();
        }
        // Customize is drawn over the built-in requests with a port count of 4.
        kv::SysExCustomize form(kv::BuiltInSysExRequests(), kv::SysExSettings{}, 4);
        kv::MemorySettings store;
        kv::SysExCustomizeDialog customize(form, store);
        kv::test::SaveDialogPicture(customize, folder + "/customize" + tail);
    }
    return 0;
}
