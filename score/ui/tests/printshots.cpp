// Renders the printing dialogs and the print preview into PNG files for a
// person to look at:
//
//     kv_print_shots FOLDER
//
// once in the platform's own style and palette and once in Fusion with a
// dark palette.

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QStyleFactory>
#include <cstdio>

#include "controls/ui/tests/darkpalette.h"
#include "controls/ui/tests/dialogpicture.h"
#include "score/pagesetupform.h"
#include "score/printtracks.h"
#include "score/tests/scorefixture.h"
#include "score/ui/printdialogs.h"
#include "score/ui/printpreview.h"
#include "score/ui/scoreprint.h"
#include "windows/icons.h"

namespace {

// Two tracks of a melody in G major over a bass, eight measures.
struct ShotSong : kv::test::ScoreFixture {
    // Builds a three-track song: Note lays down sixteen melody notes started 120 apart, track 1
    // gets a name and a range, track 2 becomes a copy of it 24 keys lower, and track 0 carries
    // only the title.
    ShotSong()
    {
        song->keySigMap.entries = {kv::KeySigEntry{0, 8, false}};
        const int melody[] = {67, 71, 74, 72, 71, 69, 67, 66, 67, 74, 76, 74, 72, 71, 69, 67};
        for (int i = 0; i < 16; ++i)
            Note(i * 120, melody[i], 119);
        song->tracks[1].name = "Flute";
        song->tracks[1].lowestNote = 66;
        song->tracks[1].highestNote = 76;
        song->tracks[1].length = 16 * 120;
        // Copying first and then lowering each event's data1 by 24 keeps both tracks in step; the
        // cello's stored range 42..52 is the flute's 66..76 minus 24, and no value drops below 0,
        // so the uint8_t cast cannot wrap.
        song->tracks[2].Copy(song->tracks[1]);
        song->tracks[2].name = "Cello";
        for (kv::Event& e : song->tracks[2].events)
            e.data1 = uint8_t(e.data1 - 24);
        song->tracks[2].lowestNote = 42;
        song->tracks[2].highestNote = 52;
        song->trackCount = 3;
        song->tracks[0].name = "Study in G";
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // QApplication is made before the argument check because it removes the options it recognises
    // from argc and argv, so a Qt option such as -platform does not count as the folder argument.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_print_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    ShotSong shot;
    const std::string share = KV_SHARE_DIR;
    // The light pass must run first, because the style and palette set for the dark pass are never
    // undone.
    for (const bool dark : {false, true}) {
        if (dark) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(kv::test::DarkPalette());
        }
        // Each picture lands in FOLDER as NAME-light.png or NAME-dark.png.
        const QString tail = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        auto save = [&](QDialog& dialog, const char* name) {
            kv::test::SaveDialogPicture(dialog, folder + QLatin1Char('/') + QLatin1String(name) + tail);
        };
        kv::ScoreSettings settings;
        kv::PageSetupForm pageSetup(settings, {kv::SongTitle(*shot.song), "for flute and cello", "&P of &T"});
        kv::PageSetupDialog pageSetupDialog(pageSetup);
        save(pageSetupDialog, "pagesetup");
        kv::PrintTracksForm tracks(*shot.song, {1, 2});
        kv::PrintTracksDialog tracksDialog(tracks);
        save(tracksDialog, "printtracks");
        kv::PreparingDialog preparing;
        preparing.Page(3, 40, 100);
        save(preparing, "preparing");

        kv::ScorePdfRequest request;
        request.tracks = {1, 2};
        request.clefModes = {kv::kTrebleOnly, kv::kBassOnly};
        request.measures = 4;
        request.texts = {"Study in G", "for flute and cello", ""};
        request.musicFont = share + "/" + kv::kMusicFontFile;
        request.fontMetadata = share + "/" + kv::kMusicFontMetadata;
        QPrinter printer(QPrinter::HighResolution);
        // The preview gets a factory that builds and prepares a print job for whichever printer it
        // is handed; the lambda captures shot and request by reference, and both outlive the
        // preview, which ends with this pass.
        kv::ScorePreviewDialog preview(
            &printer,
            [&](QPrinter& p) {
                auto job = std::make_unique<kv::ScorePrintJob>(*shot.song, request);
                job->Prepare(kv::PrinterPage(p), nullptr);
                return job;
            },
            nullptr);
        // A fixed size makes the light and dark preview pictures the same size.
        preview.resize(900, 700);
        save(preview, "printpreview");
    }
    return 0;
}
