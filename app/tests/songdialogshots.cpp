// Renders the Song menu's dialogs and "ROL Patch Assignments" into PNG
// files for a person to look at:
//
//     kv_songdialog_shots FOLDER
//
// once in the platform's own style and palette and once in Fusion with a
// dark palette.

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <cstdio>

#include "app/songdialogs.h"
#include "controls/ui/tests/darkpalette.h"
#include "controls/ui/tests/dialogpicture.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/songreset.h"
#include "trackops/rolpatchform.h"
#include "trackops/songforms.h"

// Writes a picture of each of five dialogs, built from forms with fixed values, into the folder
// named by the only argument, creating the folder if it is missing; any other argument count
// prints the usage and returns 2. One song feeds only the fit-to-time form: it is reset with a
// track zero and points at a time-map builder that lives on this stack. The loop runs twice. The
// first pass keeps the platform's style and names files ending -light.png; the second switches the
// whole application to Fusion with the dark palette and names files ending -dark.png. Each pass
// builds its dialogs after its palette is set.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_songdialog_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    kv::Song song;
    kv::TimeMapBuilder maps;
    song.timeMaps = &maps;
    kv::ResetSong(song);
    kv::CreateTrackZero(song);
    for (const bool dark : {false, true}) {
        if (dark) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(kv::test::DarkPalette());
        }
        const QString tail = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        auto save = [&](QDialog& dialog, const char* name) {
            kv::test::SaveDialogPicture(dialog, folder + QLatin1Char('/') + QLatin1String(name) + tail);
        };
        kv::TimebaseForm timebase(120);
        kv::TimebaseDialog timebaseDialog(timebase);
        save(timebaseDialog, "songtimebase");
        kv::TimebaseForm odd(100);
        kv::TimebaseDialog oddDialog(odd);
        save(oddDialog, "songtimebase-unplayable");
        // 2:34.567 long, ending in measure 78.
        kv::FitToTimeForm fit(kv::TimeParamsOf(song), 37000, 154567);
        kv::FitToTimeDialog fitDialog(fit);
        save(fitDialog, "songfittotime");
        kv::WavePrepForm wave(240, 120, 2);
        kv::WavePrepDialog waveDialog(wave);
        save(waveDialog, "wavepreparation");
        kv::RolPatchForm patches({{"PIANO1", 0}, {"BRASS", 61}, {"tunhit2", 127}}, 1);
        kv::RolPatchDialog patchDialog(patches);
        save(patchDialog, "rolpatchassignments");
    }
    return 0;
}
