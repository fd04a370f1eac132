// Renders the piano roll and its properties into PNG files for a person to
// look at:
//
//     kv_piano_shots FOLDER
//
// a C major and an F major song, the velocity strip, a drag in progress
// and the properties' two pages, once in the platform's own style and
// palette and once in Fusion with a dark palette.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMouseEvent>
#include <QStyleFactory>
#include <QTabWidget>

#include <cstdio>
#include <functional>
#include <memory>

#include "controls/ui/tests/darkpalette.h"
#include "document/tests/docfixture.h"
#include "editors/piano.h"
#include "editors/ui/pianopropertiesdialog.h"
#include "editors/ui/pianowidget.h"
#include "song/eventops.h"
#include "song/mapbuild.h"
#include "song/selection.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace {

using kv::Event;

Event Note(int32_t time, int key, int velocity, int32_t length, bool selected = false)
{
    Event e;
    e.time = time;
    e.status = 0x90;
    e.data1 = uint8_t(key);
    e.data2 = uint8_t(velocity);
    e.value = length;
    e.SetSelected(selected);
    return e;
}

Event KeySig(int32_t time, uint8_t key)
{
    Event e;
    e.time = time;
    e.status = uint8_t(kv::EventKind::KeySig);
    e.data1 = key;
    return e;
}

// A document whose track 1 holds a tune in a key (7 C major, 6 F major),
// a chord in the bass and a run of velocities; a second key from measure 5.
struct Song {
    kv::FakeMessages messages;
    kv::Settings settings;
    kv::test::FakeClock clock;
    kv::test::FakeTimer timer;
    std::unique_ptr<kv::CMidiDoc> doc;

    Song(uint8_t key, uint8_t laterKey)
    {
        settings.autoSaveFile = (QDir::tempPath() + QStringLiteral("/kv_piano_shots.sav")).toStdString();
        doc = std::make_unique<kv::CMidiDoc>(messages, settings, clock, timer);
        doc->SetDefaultSongFile("missing.mid");
        doc->OnNewDocument();
        kv::Song& s = doc->song();
        std::vector<Event> notes;
        // The tune: scale steps of the key, with one note out of it.
        const int tonic = key == 6 ? 65 : 60;
        const int steps[] = {0, 2, 4, 5, 7, 9, 11, 12, 11, 9, 7, 6, 7, 4, 2, 0};
        for (int i = 0; i < 16; ++i)
            notes.push_back(Note(i * 120, tonic + steps[i], 30 + i * 6, 110, i == 5 || i == 6));
        for (int m = 0; m < 6; ++m) {
            notes.push_back(Note(m * 480, tonic - 24, 100, 470));
            notes.push_back(Note(m * 480, tonic - 17, 70, 470));
        }
        notes.push_back(Note(1920, tonic + 16, 127, 900));
        notes.push_back(Note(2400, tonic + 1, 90, 240));
        {
            kv::UndoStep step(s, "shots");
            kv::LockNotes(s, 0, false);
            kv::Reserve(s, 0, s.tracks[0].eventCount + 2);
            kv::InsertEvent(s, 0, KeySig(0, key), -1, false);
            kv::InsertEvent(s, 0, KeySig(1920, laterKey), -1, false);
            kv::LockNotes(s, 1, false);
            kv::Reserve(s, 1, int32_t(notes.size()) + 1);
            for (const Event& e : notes)
                kv::InsertEvent(s, 1, e, -1, false);
            kv::RecountSelection(s, 1);
        }
        kv::UpdateTimeSigMap(s);
    }
};

void Grab(QWidget& widget, const QString& path)
{
    QApplication::processEvents();
    if (!widget.grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

void Shoot(const QString& folder, const QString& suffix)
{
    kv::PianoShared shared;
    struct Shot {
        const char* name;
        uint8_t key;
        uint8_t laterKey;
        bool velocity;
        bool drag;
        bool dashes;
    } shots[] = {
        {"c-major", 7, 8, false, false, true},
        {"f-major", 6, 4, false, false, false},
        {"velocity", 7, 7, true, false, true},
        {"drag", 7, 7, false, true, true},
    };
    for (const Shot& shot : shots) {
        Song song(shot.key, shot.laterKey);
        kv::PianoWindowFlags flags;
        flags.velocity = shot.velocity;
        flags.dashes = shot.dashes;
        kv::CPiano piano(*song.doc, shared, flags);
        piano.ShowTrack(1);
        kv::PianoRollWidget widget(piano, {});
        widget.resize(900, 520);
        widget.show();
        QApplication::processEvents();
        piano.SetPlayTick(300);
        if (shot.drag) {
            // The sixth note held by its middle and carried up a third and
            // a beat to the right, not yet let go.
            const kv::PianoGeometry g = piano.Geometry();
            const int32_t x = g.TickToX(600) + 5;
            const int32_t y = g.KeyTop(69, 7) + g.RowPixels() / 2;
            QWidget* canvas = widget.Canvas();
            const auto send = [canvas](QEvent::Type type, QPoint p, Qt::MouseButton button,
                                       Qt::MouseButtons held) {
                QMouseEvent event(type, p, canvas->mapToGlobal(p), button, held, Qt::NoModifier);
                QApplication::sendEvent(canvas, &event);
            };
            send(QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseMove, {x + 40, y - 10}, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseMove, {x + 80, y - 15}, Qt::NoButton, Qt::LeftButton);
        }
        Grab(widget, folder + "/piano-" + shot.name + suffix + ".png");
    }

    kv::PianoPropertiesForm form({}, shared, true, true);
    kv::PianoPropertiesDialog dialog(form);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        buttons->addButton(QDialogButtonBox::Help);
    dialog.show();
    auto* pages = dialog.findChild<QTabWidget*>("pages");
    for (int page = 0; pages && page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        Grab(dialog, folder + QString("/piano-properties-%1%2.png").arg(page).arg(suffix));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_piano_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    Shoot(folder, "");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(kv::test::DarkPalette());
    Shoot(folder, "-dark");
    return 0;
}
