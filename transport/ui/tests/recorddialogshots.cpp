// Renders every recording dialog into PNG files for a person to look at:
//
//     kv_recorddialog_shots FOLDER
//
// once in the platform's own style and palette and once in Fusion with a
// dark palette: the Record dialog after a take, the record filter, the
// input remap in each of its modes, the metronome and punch in.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QStyleFactory>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "controls/ui/tests/darkpalette.h"
#include "controls/ui/tests/dialogpicture.h"
#include "files/tests/smfbuilder.h"
#include "settings/settings.h"
#include "song/song.h"
#include "song/timetext.h"
#include "transport/inputremap.h"
#include "transport/metronome.h"
#include "transport/punchin.h"
#include "transport/recordfilter.h"
#include "transport/recordresult.h"
#include "transport/recordtake.h"
#include "transport/ui/inputremapdialog.h"
#include "transport/ui/metronomedialog.h"
#include "transport/ui/punchindialog.h"
#include "transport/ui/recordfilterdialog.h"
#include "transport/ui/recordresultdialog.h"

namespace {

using kv::test::Body;

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_recorddialog_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    // Three named tracks at 120 ticks a quarter, From 960, To 1920, the
    // second punched; a take of two notes.
    kv::test::SongFixture songs;
    if (!songs.Read(
            kv::test::Smf(120, {Body().Text(0, 0x03, "Conductor").Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0),
                                Body().Text(0, 0x03, "Piano").Note(0, 0, 60, 100, 24).End(0),
                                Body().Text(0, 0x03, "Strings").Note(0, 1, 62, 100, 24).End(0)}))) {
        std::fprintf(stderr, "the sample song did not load\n");
        return 1;
    }
    kv::Song& song = songs.song;
    song.from = 960;
    song.to = 1920;
    song.currentTrack = 2;
    song.tracks[1].punchFlag = 1;
    kv::Settings settings;
    settings.remapCh[0] = 9;  // channel 1 heard on channel 10

    for (const bool dark : {false, true}) {
        if (dark) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(kv::test::DarkPalette());
        }
        const QString tail = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        {
            kv::RecordTake take;
            take.Build(song, Body().Note(500, 0, 64, 90, 60).Note(0, 0, 65, 90, 60).End(0).bytes());
            kv::RecordResultForm form = kv::MakeRecordResultForm(song, take, false, false);
            kv::RecordResultDialog dialog(song, form, songs.messages);
            kv::test::SaveDialogPicture(dialog, folder + "/record" + tail);
        }
        {
            kv::RecordFilterForm form = kv::RecordFilterForm::FromSettings(settings);
            kv::RecordFilterDialog dialog(form);
            kv::test::SaveDialogPicture(dialog, folder + "/recordfilter" + tail);
        }
        for (int32_t mode : {kv::kRemapPassThrough, kv::kRemapFollowTrack, kv::kRemapByTable}) {
            kv::InputRemapForm form = kv::InputRemapForm::FromSettings(settings);
            form.mode = mode;
            kv::InputRemapDialog dialog(form);
            kv::test::SaveDialogPicture(dialog, folder + QStringLiteral("/inputremap%1").arg(mode) + tail);
        }
        {
            kv::MetronomeForm form = kv::MetronomeForm::FromSettings(settings);
            form.type = 2;
            form.countIn = 1;
            kv::MetronomeDialog dialog(form);
            kv::test::SaveDialogPicture(dialog, folder + "/metronome" + tail);
        }
        {
            kv::PunchInForm form = kv::PunchInForm::FromSong(song);
            kv::PunchInDialog dialog(form, kv::TimeParamsOf(song));
            kv::test::SaveDialogPicture(dialog, folder + "/punchin" + tail);
        }
    }
    return 0;
}
