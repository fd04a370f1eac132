// Renders the Wave event dialog into PNG files for a person to look at:
//
//     kv_wave_shots FOLDER
//
// a chosen wave and the load row, once in the platform's own style and
// palette and once in Fusion with a dark palette.

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include <cstdio>

#include "controls/ui/tests/darkpalette.h"
#include "controls/ui/tests/dialogpicture.h"
#include "eventdialogs/eventform.h"
#include "eventdialogs/ui/eventdialogs.h"
#include "files/tests/wavebuilder.h"
#include "platform/fakemessages.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/songreset.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_wave_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    auto song = std::make_unique<kv::Song>();
    kv::TimeMapBuilder maps;
    song->timeMaps = &maps;
    kv::ResetSong(*song);
    // 2 s of 22050 Hz 16-bit mono, and a short one.
    for (const auto& [name, bytes] : {std::pair{"vocal take 3.wav", 88200u}, std::pair{"kick.wav", 4410u}}) {
        kv::WaveEntry w;
        w.name = name;
        w.format = kv::test::FmtBody(1, 1, 22050, 16);
        w.samples.assign(bytes, 0);
        w.duration = kv::WaveDuration(w);
        song->waves.waves.push_back(w);
    }
    kv::FakeMessages messages;
    for (const bool dark : {false, true}) {
        if (dark) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(kv::test::DarkPalette());
        }
        for (const int row : {0, 2}) {
            kv::Event e;
            e.status = 0x40;
            kv::EventForm form(*song, 1, e, {}, true, false, 1);
            form.AttachWaves(std::make_unique<kv::WaveForm>(*song, 0, messages, nullptr, nullptr));
            form.Waves()->ChooseRow(row);
            kv::EventDialog dialog(form, messages);
            const QString name = QStringLiteral("/wave-%1-%2.png")
                                     .arg(row == 0 ? QStringLiteral("chosen") : QStringLiteral("load"))
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            kv::test::SaveDialogPicture(dialog, folder + name);
        }
    }
    return 0;
}
