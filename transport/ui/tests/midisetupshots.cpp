// Renders the MIDI set-up's dialogs into PNG files for a person to look at:
//
//     kv_midisetup_shots FOLDER
//
// once in the platform's own style and palette and once in Fusion with a
// dark palette: both pages of MIDI Configure, the three pages of MIDI
// Options, MIDI Remote Control and the box that waits for a button.

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>

#include "controls/ui/tests/darkpalette.h"
#include "controls/ui/tests/dialogpicture.h"
#include "platform/fakemessages.h"
#include "settings/settings.h"
#include "transport/resettable.h"
#include "transport/ui/midiconfiguredialog.h"
#include "transport/ui/midioptionsdialog.h"
#include "transport/ui/remotesetupdialog.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_midisetup_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    kv::FakeMessages messages;
    kv::Settings settings;

    for (const bool dark : {false, true}) {
        if (dark) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(kv::test::DarkPalette());
        }
        const QString tail = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        // Two interfaces of one model, one of them chosen, and a keyboard.
        for (int page = 0; page < 2; ++page) {
            kv::MidiConfigurePages pages(
                {"USB Keys", "MIDI Interface", "MIDI Interface #2"},
                {"Kelvane GM Synth", "MIDI Interface", "MIDI Interface #2"},
                {"MIDI Interface", {"Kelvane GM Synth", "MIDI Interface #2"}, {"USB Keys"}});
            kv::MidiConfigureDialog dialog(pages, nullptr);
            dialog.Tabs()->setCurrentIndex(page);
            kv::test::SaveDialogPicture(dialog,
                                        folder + (page ? "/configure-output" : "/configure-input") + tail);
        }
        for (int page = 0; page < 3; ++page) {
            kv::ResetTable table;
            table.Load({"Kelvane GM Synth", "MIDI Interface #2"});
            kv::ResetPageForm resets(table);
            kv::MidiOptionsForm form = kv::ReadMidiOptions(settings, 0x60000300);
            kv::MidiOptionsDialog dialog(form, resets, table, resets.PortLines(), messages);
            dialog.Tabs()->setCurrentIndex(page);
            kv::test::SaveDialogPicture(dialog, folder + QStringLiteral("/options%1").arg(page) + tail);
        }
        {
            kv::RemoteAssignments assignments{};
            assignments[1] = assignments[2] = {0x90, 0x24};
            assignments[3] = {0xB0, 0x40};
            assignments[7] = {0xC0, 0x05};
            bool soundWave = true;
            kv::RemoteSetupDialog dialog(
                assignments, soundWave, 1, [](int) { return std::string("C 3"); }, nullptr, messages);
            dialog.Commands()->setCurrentItem(dialog.Commands()->topLevelItem(1));
            kv::test::SaveDialogPicture(dialog, folder + "/remote" + tail);
        }
        {
            kv::RecordRemoteButtonDialog dialog;
            kv::test::SaveDialogPicture(dialog, folder + "/remotebutton" + tail);
        }
    }
    return 0;
}
