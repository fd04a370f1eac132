// Renders the Import System Exclusive dialog into PNG files for a person to
// look at:
//
//     kv_sysimport_shots FOLDER
//
// once in the platform's own style and palette and once in Fusion with a
// dark palette.

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include <cstdio>

#include "controls/ui/tests/darkpalette.h"
#include "controls/ui/tests/dialogpicture.h"
#include "eventdialogs/sysimportform.h"
#include "eventdialogs/ui/sysimportdialog.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/songreset.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_sysimport_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    auto song = std::make_unique<kv::Song>();
    kv::TimeMapBuilder maps;
    song->timeMaps = &maps;
    kv::ResetSong(*song);
    for (const bool dark : {false, true}) {
        if (dark) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(kv::test::DarkPalette());
        }
        kv::SysExImportForm form(kv::SysExImportTimes{}, song->timebase, kv::TimeParamsOf(*song));
        kv::SysExImportDialog dialog(form);
        kv::test::SaveDialogPicture(dialog, folder + (dark ? "/import-dark.png" : "/import-light.png"));
    }
    return 0;
}
