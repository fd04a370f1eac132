// Renders the event list and the event dialogs into PNG files for a person
// to look at:
//
//     kv_evtlist_shots FOLDER
//
// once in the platform's own style and palette and once in Fusion with a
// dark palette.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "controls/ui/tests/darkpalette.h"
#include "document/tests/docfixture.h"
#include "eventdialogs/ui/eventdialogs.h"
#include "libraries/patchlibrary.h"
#include "platform/memorysettings.h"
#include "song/eventops.h"
#include "song/mapbuild.h"
#include "song/selection.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "views/evtlist.h"
#include "views/ui/evtlistdialogs.h"
#include "views/ui/evtlistview.h"

namespace {

using kv::Event;

// Fills only the fields the shots need; data1, data2 and value default to zero, and the rest stay
// as Event's own defaults.
Event Ev(int32_t time, uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0, int32_t value = 0)
{
    Event e;
    e.time = time;
    e.status = status;
    e.data1 = d1;
    e.data2 = d2;
    e.value = value;
    return e;
}

// Each event goes in at index eventCount, the end of the track, so events keep the order they are
// added in. When a payload is given, that many bytes are copied into a block allocated in the
// track's heap, and the block's handle replaces whatever value the event carried. No terminator is
// copied: "Melody" with size 6 stores six bytes.
void Add(kv::Song& song, int track, Event e, const char* payload = nullptr, size_t size = 0)
{
    if (payload) {
        const int32_t h = kv::SubHeapAlloc(song, track, int32_t(size));
        std::memcpy(song.tracks[track].heap.Payload(h), payload, size);
        e.value = h;
    }
    kv::InsertEvent(song, track, e, song.tracks[track].eventCount, false);
}

void Save(QWidget& widget, const QString& path)
{
    // Any dialog's button box gets an extra Help button before the grab, so it shows in the
    // picture.
    if (auto* buttons = widget.findChild<QDialogButtonBox*>())
        buttons->addButton(QDialogButtonBox::Help);
    widget.show();
    // Lets the shown widget lay out and paint before grab() reads it.
    QApplication::processEvents();
    // A failed write is reported but the run goes on, and main still returns 0.
    if (!widget.grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    widget.close();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The check comes after QApplication is built, because its constructor strips Qt's own options
    // such as -style from argc and argv, so they do not count as extra arguments.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_evtlist_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates the folder and any missing parents; a failure is not checked here and shows up later
    // as "could not write" for each file.
    QDir().mkpath(folder);

    // The document is declared last, so it is destroyed first, before the fakes it was constructed
    // with.
    struct {
        kv::FakeMessages messages;
        kv::Settings settings;
        kv::test::FakeClock clock;
        kv::test::FakeTimer timer;
        std::unique_ptr<kv::CMidiDoc> doc;
    } f;
    // Points the document's auto-save file at the temp folder.
    f.settings.autoSaveFile = (QDir::tempPath() + QStringLiteral("/kv_evtlist_shots.sav")).toStdString();
    f.doc = std::make_unique<kv::CMidiDoc>(f.messages, f.settings, f.clock, f.timer);
    f.doc->SetDefaultSongFile(KV_SHARE_DIR "/KVP$DEF.MID");
    if (!f.doc->OnNewDocument())
        return 1;
    kv::Song& song = f.doc->song();
    // Tracks 1 and 2 are emptied by deleting index 0 until none are left. This happens between
    // LockNotes and Unlock, as does all the adding below.
    for (int t : {1, 2}) {
        kv::LockNotes(song, t, false);
        while (song.tracks[t].eventCount > 0)
            kv::DeleteEvent(song, t, 0, false);
    }
    // The kinds table below names events by the order added here: 1 patch, 2 controller, 4 lyric,
    // 5 note, 8 pitch bend, 11 key pressure, 13 sysex, 14 chord.
    Add(song, 1, Ev(0, 0x20, 3), "Melody", 6);
    Add(song, 1, Ev(0, 0xC0, 0, 0x7F, 0));
    // Changes the event just added as index 1, the one the patch dialogs use.
    song.tracks[1].events[1].SetBank(-1);
    Add(song, 1, Ev(0, 0xB0, 7, 100));
    Add(song, 1, Ev(0, 0xB0, 3, 12));
    Add(song, 1, Ev(0, 0x20, 5), "Hel", 3);
    Add(song, 1, Ev(0, 0x90, 60, 100, 119));
    Add(song, 1, Ev(120, 0x20, 5), "lo ", 3);
    Add(song, 1, Ev(120, 0x90, 64, 90, 119));
    Add(song, 1, Ev(240, 0xE0, 0, 64));
    Add(song, 1, Ev(240, 0x90, 67, 80, 239));
    Add(song, 1, Ev(360, 0x20, 5), "\r", 1);
    Add(song, 1, Ev(480, 0xA0, 67, 40));
    Add(song, 1, Ev(480, 0xD0, 55));
    Add(song, 1, Ev(600, 0xF0, 0xF0), "\x43\x10\x4C\x00\x00\x7E\x00\xF7", 8);
    Add(song, 1, Ev(720, 0x30, 1), "Cmaj7", 5);
    Add(song, 2, Ev(0, 0x91, 36, 110, 59));
    Add(song, 2, Ev(120, 0x91, 38, 100, 59));
    Add(song, 2, Ev(240, 0x91, 36, 110, 59));
    for (int t : {1, 2})
        kv::Unlock(song, t, true);
    kv::SetOne(song, 1, 5, true);
    kv::SetOne(song, 1, 6, true);

    // The shipped patch names, compiled into a folder of this run's own.
    QTemporaryDir patchFolder;
    kv::MemorySettings patchStore;
    kv::ChannelSetTable patchTable;
    kv::PatchLibrary patches(f.messages, patchStore, patchTable, patchFolder.path().toStdString());
    if (!patches.EnsureDatabase(KV_SHARE_DIR "/patches"))
        return 1;
    patches.SetPorts({"Synth"});
    patches.LoadAssignments();

    kv::EventEditor editor(song, f.messages);
    // The light pass must run first, because the dark pass sets the Fusion style and the dark
    // palette application-wide and nothing resets them.
    for (const bool dark : {false, true}) {
        if (dark) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(kv::test::DarkPalette());
        }
        const QString tail = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        for (const bool multi : {false, true}) {
            // The multi list shows tracks 0, 1 and 2 and is drawn 120 pixels wider than its size
            // hint; the single list shows track 1 only.
            kv::TrackSet set{multi ? std::vector<int>{0, 1, 2} : std::vector<int>{1}, 1};
            kv::CEvtList list(*f.doc, f.messages, editor, set, false);
            kv::EvtListView view(list, {});
            view.resize(view.sizeHint().width() + (multi ? 120 : 0), view.sizeHint().height());
            view.show();
            QApplication::processEvents();
            // Called after the view is shown and has processed its events, and just before the
            // grab.
            list.PlayingEvent(1, 8);
            Save(view,
                 folder + (multi ? QStringLiteral("/eventlist-multi") : QStringLiteral("/eventlist")) + tail);
        }
        // One dialog per kind, on the events above and a tempo and time signature.
        const kv::Track& t1 = song.tracks[1];
        // Each entry holds its own copy of the event. The last four are made here rather than
        // taken from the song, and the three on track 0 are not in any track.
        const struct {
            const char* name;
            int track;
            Event e;
        } kinds[] = {
            {"note", 1, t1.events[5]},
            {"controller", 1, t1.events[2]},
            {"patch", 1, t1.events[1]},
            {"pitchbend", 1, t1.events[8]},
            {"keypressure", 1, t1.events[11]},
            {"lyric", 1, t1.events[4]},
            {"sysex", 1, t1.events[13]},
            {"chord", 1, t1.events[14]},
            {"mci", 1, Ev(0, 0x30, 0)},
            {"tempo", 0,
             [] {
                 Event e = Ev(0, 0x00);
                 e.SetTempo(12000);
                 return e;
             }()},
            {"timesignature", 0, Ev(0, 0x10, 6, 3, 2)},
            {"keysignature", 0, Ev(0, 0x50, 9, 0)},
        };
        for (const auto& k : kinds) {
            std::vector<uint8_t> payload;
            // A payload is read only for an event that has one and a nonzero heap handle. The
            // made-up events have value 0, so they get an empty vector.
            if (k.e.HasPayload() && k.e.value) {
                const uint8_t* p = song.tracks[k.track].heap.Payload(k.e.value);
                payload.assign(p, p + song.tracks[k.track].heap.PayloadSize(k.e.value));
            }
            kv::EventForm form(song, k.track, k.e, payload, true, false, 1);
            form.AttachPatchNames(patches, 0, false);
            kv::EventDialog dialog(form, f.messages);
            Save(dialog, folder + "/event-" + k.name + tail);
        }
        // The Patch Event dialog sorted by name and found by "piano".
        kv::EventForm found(song, 1, t1.events[1], {}, true, false, 1);
        found.AttachPatchNames(patches, 0, true);
        found.SetPatchFind("piano");
        kv::EventDialog foundDialog(found, f.messages);
        // The text goes both to the form and to the dialog's "find" field, so that the field in
        // the picture shows it too.
        foundDialog.findChild<QLineEdit*>(QStringLiteral("find"))->setText(QStringLiteral("piano"));
        Save(foundDialog, folder + "/event-patch-found" + tail);
        kv::KindForm insert("Insert Event", 0);
        kv::EventKindDialog kindDialog(insert);
        Save(kindDialog, folder + "/insertevent" + tail);
        kv::EventSlideForm slide(kv::TimeParamsOf(song), 480);
        kv::EventSlideDialog slideDialog(slide);
        Save(slideDialog, folder + "/eventslide" + tail);
        kv::ArpeggioForm arpeggio(120, 30, kv::ArpeggioOrder::kAscending);
        kv::ArpeggioDialog arpeggioDialog(arpeggio);
        Save(arpeggioDialog, folder + "/eventarpeggio" + tail);
        kv::EditGroupForm group(kv::TimeParamsOf(song), 120, 0, 0);
        kv::EditGroupDialog groupDialog(group);
        Save(groupDialog, folder + "/editgroup" + tail);
        kv::PasteForm paste(kv::TimeParamsOf(song), 0);
        kv::PasteSelectionDialog pasteDialog(paste);
        Save(pasteDialog, folder + "/paste" + tail);
        kv::SelectTracksForm select(song, {1, 2}, 1, true);
        kv::SelectTracksDialog selectDialog(select);
        Save(selectDialog, folder + "/selecttrack" + tail);
        kv::EvtListProperties props;
        kv::EvtListPropertiesDialog propsDialog(props);
        Save(propsDialog, folder + "/evtlistproperties" + tail);
        // A second dialog on the same properties, with the second tab opened before the grab.
        kv::EvtListPropertiesDialog colorDialog(props);
        colorDialog.findChild<QTabWidget*>()->setCurrentIndex(1);
        Save(colorDialog, folder + "/evtlistproperties-color" + tail);
    }
    return 0;
}
