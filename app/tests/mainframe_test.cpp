#include "app/mainframe.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include <unistd.h>

#include "app/program.h"
#include "app/tests/startedprogram.h"
#include "app/tipdialog.h"
#include "controls/ui/kvspinbutton.h"
#include "document/defaultsong.h"
#include "document/viewtypes.h"
#include "document/windowlayout.h"
#include "files/songfiles.h"
#include "platform/memorysettings.h"
#include "platform/qt/tests/boxcatcher.h"
#include "platform/syncsocket.h"
#include "song/song.h"
#include "transport/programtransport.h"
#include "transport/syncprotocol.h"
#include "transport/ui/recordresultdialog.h"
#include "windows/tests/windowfixture.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"

namespace kv {
namespace {

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kv_app_tests";
        static char* argv[] = {name, nullptr};
        // Only the engine's built-in virtual ports: with the synthesiser
        // present and no output configured, start-up would ask to use it,
        // and a test runs no user to answer.
        setenv("KVMIDI_BACKENDS", "virtual", 1);
        if (QApplication::instance() == nullptr)
            new QApplication(argc, argv);
    }
};
const auto* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

TEST(CMainFrame, StartsWithTheDefaultSongToolbarsAndPanes)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    EXPECT_EQ(f.windowTitle(), "Kelvane Professional - Untitled");
    QStringList bars;
    for (QToolBar* bar : f.findChildren<QToolBar*>())
        bars << bar->windowTitle();
    for (const char* name : {"Main Toolbar", "Play Controls Toolbar", "Windows Toolbar", "Palette Toolbar"})
        EXPECT_TRUE(bars.contains(name)) << name;
    // The default song's 17 tracks and the next, empty track.
    ASSERT_NE(f.SelectTrackList(), nullptr);
    ASSERT_EQ(f.SelectTrackList()->count(), 18);
    EXPECT_EQ(f.SelectTrackList()->itemText(10), "10: Drums");
    EXPECT_EQ(f.SelectTrackList()->itemText(17), "17: <<Empty>>");
    ASSERT_NE(f.FromField()->Edit(), nullptr);
    EXPECT_EQ(f.FromField()->Edit()->text(), "1.1:000");
    EXPECT_EQ(f.TimeSigPane()->text(), "4/4");
    EXPECT_EQ(f.TempoField()->StoredValue(), 120);
    // Window commands wait for their windows.
    for (const char* name : {"actionDrumView", "actionMixer", "actionStepRecord"}) {
        ASSERT_NE(f.ActionNamed(name), nullptr) << name;
        EXPECT_FALSE(f.ActionNamed(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(f.ActionNamed("actionEventList")->isEnabled());
    EXPECT_TRUE(f.ActionNamed("actionPianoRoll")->isEnabled());
    EXPECT_TRUE(f.ActionNamed("actionPreferences")->isEnabled());
    EXPECT_TRUE(f.ActionNamed("actionPatchNames")->isEnabled());
    EXPECT_TRUE(f.acceptDrops());
}

TEST(CMainFrame, ArrowOnTheFromFieldMovesFromByAMeasure)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    f.FromField()->Edit()->setCursorPosition(0);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(f.FromField(), &up);
    // One 4/4 measure at 120 ticks per quarter.
    EXPECT_EQ(s.program->doc().song().from, 480);
    EXPECT_EQ(f.FromField()->Edit()->text(), "2.1:000");
}

TEST(CMainFrame, SteppedTickSurvivesLeavingTheField)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    QLineEdit* edit = f.FromField()->Edit();
    ASSERT_NE(edit, nullptr);
    for (int i = 0; i < 2; ++i) {
        edit->setCursorPosition(int(edit->text().size()));
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(f.FromField(), &up);
    }
    EXPECT_EQ(s.program->doc().song().from, 2);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(s.program->doc().song().from, 2);
    EXPECT_EQ(edit->text(), "1.1:002");
}

TEST(CMainFrame, ClickedArrowsThenAMenuKeepTheStep)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    KVSpinButton* spin = f.FromField();
    const QRect arrows = spin->ArrowRect();
    const QPointF up(arrows.center().x(), arrows.top() + 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, up, spin->mapToGlobal(up), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(spin, &e);
    }
    const int32_t stepped = s.program->doc().song().from;
    EXPECT_GT(stepped, 0);
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(spin->Edit(), &out);
    EXPECT_EQ(s.program->doc().song().from, stepped);
}

TEST(CMainFrame, DroppedFileIsOpenedAndJoinsTheRecentList)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    const std::string path = (s.folder / "dropped s\xc3\xb8ng.mid").string();
    ASSERT_TRUE(WriteDefaultSong(path));

    // A web address dropped first is passed over.
    s.frame().DropFiles(
        {QUrl("https://example.com/x.mid"), QUrl::fromLocalFile(QString::fromStdString(path))});
    QCoreApplication::processEvents();
    EXPECT_EQ(s.program->doc().PathName(), path);
    ASSERT_FALSE(s.frame().Recent().Files().empty());
    EXPECT_EQ(s.frame().Recent().Files()[0], path);
    EXPECT_EQ(s.store.GetString(kProgramAppKey, "Recent File List", "File1", ""), path);
}

TEST(CMainFrame, SaveAsThenExitWritesSettingsAndLayout)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    const std::string path = (s.folder / "saved.mid").string();
    f.chooseFile = [&](bool save) { return save ? path : std::string(); };
    ASSERT_TRUE(f.FileSaveAs());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(f.windowTitle(), "Kelvane Professional - saved.mid");
    s.program->settings().svSetting = true;
    f.close();
    EXPECT_EQ(s.store.GetInt(kProgramAppKey, "Editor", "Version", 0), 1286);
    EXPECT_EQ(s.store.GetString(kProgramAppKey, kPlacementsSection, "Class0", ""), "CMainFrame");
    EXPECT_TRUE(s.store.Has(kProgramAppKey, kToolbarsSection, kToolbarsKey));
}

TEST(CMainFrame, ARefusedSaveLeavesTheFileAndOffersSaveAsUntilSavedOrCancelled)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    const std::string readOnly = (s.folder / "read-only.mid").string();
    const std::string elsewhere = (s.folder / "elsewhere.mid").string();
    ASSERT_TRUE(WriteDefaultSong(readOnly));
    ASSERT_TRUE(s.program->doc().OpenDocumentFile(readOnly));
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    const auto before = std::filesystem::file_size(readOnly);

    // Save: refused, then Save As; the dialog is given the read-only file
    // again (refused again), then another name.
    std::vector<std::string> answers = {readOnly, elsewhere};
    int asked = 0;
    f.chooseFile = [&](bool save) { return save && asked < 2 ? answers[size_t(asked++)] : std::string(); };
    BoxCatcher boxes(QMessageBox::Ok);
    EXPECT_TRUE(f.FileSave());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(boxes.caught.size(), 2u) << "one message per refused save";
    EXPECT_EQ(std::filesystem::file_size(readOnly), before);
    EXPECT_TRUE(std::filesystem::exists(elsewhere));
    EXPECT_EQ(s.program->doc().PathName(), elsewhere);

    // Cancelling the dialog ends it: nothing saved, Save reports failure.
    std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_read);
    asked = 2;
    EXPECT_FALSE(f.FileSave());
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
    std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
}

TEST(CMainFrame, CancelToTheSaveQuestionKeepsTheModifiedSong)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    s.program->doc().SetModifiedFlag();
    f.askSave = [] { return QMessageBox::Cancel; };
    f.FileNew();
    EXPECT_TRUE(s.program->doc().IsModified());
    f.askSave = [] { return QMessageBox::No; };
    f.FileNew();
    EXPECT_FALSE(s.program->doc().IsModified());
}

// Stand-in song windows of three kinds in the main window.
void RegisterStandIns(CMainFrame& f)
{
    for (const int kind : {kPiano, kScore, kKeyboard})
        f.Windows().RegisterKind(kind, [kind](CMidiDoc& doc) {
            return MadeWindow{
                std::make_unique<test::StandInWindow>(doc, kind, std::vector<int>{1}), nullptr, {}};
        });
}

TEST(CMainFrame, ClosingTheSongAsksOnceFromTheMainWindowAndSongWindowsNeverAsk)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    RegisterStandIns(f);
    for (const char* name : {"actionPianoRoll", "actionPianoRoll", "actionScore"})
        f.ActionNamed(name)->trigger();
    ASSERT_EQ(f.Windows().Registry().ViewTypes(), (std::vector<int>{kTrkList, kPiano, kPiano, kScore}))
        << "the song opened with its track list";
    CMidiDoc& doc = s.program->doc();
    doc.song().tracks[1].name = "Lead";
    doc.SetModifiedFlag();
    int asked = 0;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    f.askSave = [&] {
        ++asked;
        return answer;
    };

    f.Windows().Frames()[1]->close();
    EXPECT_EQ(asked, 0) << "a song window closes without a question";
    EXPECT_FALSE(f.close());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.Windows().Frames().size(), 3u) << "Cancel keeps the windows";

    // The track list holds the song: closing it asks, and No closes the
    // song, the list staying to show the new one.
    CFrame* list = f.Windows().Frames()[0];
    list->close();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(doc.song().tracks[1].name, "Lead") << "Cancel kept the song";
    answer = QMessageBox::No;
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, 3);
    EXPECT_NE(doc.song().tracks[1].name, "Lead");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(f.Windows().Frames().front(), list);

    doc.SetModifiedFlag();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(asked, 4);
}

TEST(CMainFrame, WindowPositionsCommandsSaveAndReopenTheSongWindows)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    RegisterStandIns(f);
    f.show();
    // The track list opened with the song; the keyboard opens once.
    for (const char* name : {"actionPianoRoll", "actionKeyboard", "actionPianoRoll"})
        f.ActionNamed(name)->trigger();
    EXPECT_FALSE(f.ActionNamed("actionKeyboard")->isEnabled());
    EXPECT_TRUE(f.ActionNamed("actionCloseAll")->isEnabled());
    EXPECT_FALSE(f.ActionNamed("actionMixer")->isEnabled()) << "no mixer window yet";
    f.Windows().Frames()[2]->setGeometry(40, 50, 300, 120);
    f.ActionNamed("actionSavePositions")->trigger();
    EXPECT_EQ(s.store.GetString(kProgramAppKey, kPlacementsSection, "Class1", ""), "CTrkList");
    EXPECT_EQ(s.store.GetString(kProgramAppKey, kPlacementsSection, "Class3", ""), "CKeyboard");

    f.ActionNamed("actionCloseAll")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.Windows().Registry().ViewTypes(), std::vector<int>{kTrkList}) << "the song's window stays";
    f.ActionNamed("actionRestorePositions")->trigger();
    const std::vector<CFrame*> frames = f.Windows().Frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[2]->View().ViewType(), kKeyboard);
    EXPECT_EQ(frames[2]->geometry(), QRect(40, 50, 300, 120));
    EXPECT_EQ(f.Windows().Registry().ViewTypes(), (std::vector<int>{kTrkList, kPiano, kKeyboard, kPiano}));
}

TEST(CMainFrame, TipOfTheDayStepsAndWrapsFromTheStoredId)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    s.store.WriteInt(kProgramAppKey, "Tips", "LastID", 178);  // the last of 79 tips
    f.TipOfTheDay(false);
    ASSERT_NE(f.Tips(), nullptr);
    EXPECT_EQ(f.Tips()->LastId(), 100);  // past the last: the first again
    f.Tips()->NextTip();
    EXPECT_EQ(f.Tips()->LastId(), 101);
    f.Tips()->accept();
    EXPECT_EQ(s.store.GetInt(kProgramAppKey, "Tips", "LastID", 0), 101);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The About box names the MIDI engine the program runs on, from its info
// block, once the library is loaded.
TEST(CMainFrame, AboutBoxShowsTheLoadedEngine)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    ASSERT_TRUE(s.program->transport().Engine().Loaded());
    QString shown;
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "AboutBox")
                continue;
            if (auto* line = w->findChild<QLabel*>("engineVersion"))
                shown = line->text();
            static_cast<QDialog*>(w)->reject();
        }
    });
    s.frame().ActionNamed("actionAbout")->trigger();
    EXPECT_EQ(shown, "MIDI engine: KVMidi 5.30 (libkvmidi.so)");
}

// The Play Controls Toolbar's buttons and the Transport menu run the
// transport's commands; Record waits for recording.
TEST(CMainFrame, TransportButtonsAndMenuRunTheTransport)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    QStringList menus;
    for (QAction* a : f.menuBar()->actions())
        menus << a->text();
    EXPECT_TRUE(menus.contains("&Transport")) << menus.join(",").toStdString();
    QAction* play = f.ActionNamed("actionPlay");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->property("transportCommand").toInt(), kCmdPlay);
    QAction* record = f.ActionNamed("actionRecord");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isEnabled()) << "the engine is free";
    EXPECT_FALSE(s.program->transport().IsPlaying());
}

// Qt runs none of the actions that share a shortcut in one window (it reports
// the key as ambiguous): Space, F5 to F9 and the file keys each reach one.
TEST(CMainFrame, NoTwoActionsOfTheMainWindowShareAShortcut)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    std::map<QString, QStringList> owners;
    for (QAction* a : s.frame().findChildren<QAction*>())
        for (const QKeySequence& key : a->shortcuts())
            owners[key.toString()] << (a->text().isEmpty() ? a->objectName() : a->text());
    ASSERT_TRUE(owners.count("Space"));
    for (const auto& [key, actions] : owners)
        EXPECT_EQ(actions.size(), 1) << key.toStdString() << ": " << actions.join(", ").toStdString();
}

// The engine reports the tempo while a song plays; once it has ended (60 in
// its last bar) and rewound, and after every Go To and Jump, the tempo box
// shows the tempo of the song at the new position.
TEST(CMainFrame, TheTempoBoxShowsTheTempoAtThePositionAfterEachMove)
{
    // Format 1, 120 ticks per quarter: 120 beats per minute from tick 0, 60
    // from bar 2 (tick 480).
    const std::vector<uint8_t> smf = {
        'M',  'T',  'h',  'd',  0, 0,    0,    6,    0, 1,    0,    2, 0,    120,         //
        'M',  'T',  'r',  'k',  0, 0,    0,    19,   0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,  //
        0x83, 0x60, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40, 0, 0xFF, 0x2F, 0,                    //
        'M',  'T',  'r',  'k',  0, 0,    0,    4,    0, 0xFF, 0x2F, 0};
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kvapp-tempo-" + std::to_string(getpid()) + ".mid");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(smf.data()), std::streamsize(smf.size()));
    }
    Started s(path.string());
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    CMidiDoc& doc = s.program->doc();
    ASSERT_EQ(doc.song().tempoMap.entries.size(), 2u);
    ASSERT_NE(f.TempoField()->Edit(), nullptr);
    f.ShowTempo(60);  // what the engine reported last
    EXPECT_EQ(f.TempoField()->Edit()->text(), "60");
    struct Move {
        int32_t tick;
        const char* shown;
    };
    const Move moves[] = {{0, "120"}, {960, "60"}, {479, "120"}, {480, "60"}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.tick);
        // What Rewind, Go To and the jumps do: the song position moves and
        // every view is told (hint 8).
        doc.SetNowTime(m.tick);
        doc.GoToTime(false, m.tick);
        EXPECT_EQ(f.TempoField()->Edit()->text(), m.shown);
        EXPECT_EQ(f.TempoField()->StoredValue(), std::atoi(m.shown));
    }
    std::filesystem::remove(path);
}

// With "UpdateTimer" below 10 the position is refreshed continuously while
// playing, by the program itself; from 10 on the engine's position tick does
// it.
TEST(CMainFrame, UpdateTimerBelowTenRefreshesThePositionWhilePlaying)
{
    for (int32_t updateTimer : {0, 9, 10, 100}) {
        SCOPED_TRACE(updateTimer);
        Started s;
        ASSERT_TRUE(s.program->StartUp());
        ProgramTransport& transport = s.program->transport();
        ASSERT_TRUE(transport.ChooseOutput("Kelvane Capture"));
        s.program->settings().updateTimer = updateTimer;
        ASSERT_TRUE(transport.OnCommand(kCmdPlay));
        ASSERT_TRUE(transport.IsPlaying());
        EXPECT_EQ(s.frame().IdleRefreshActive(), updateTimer < 10);
        transport.OnCommand(kCmdStop);
        // Waits for the engine to end the run; the limit only guards a hang.
        for (int i = 0; i < 6000 && transport.IsPlaying(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        ASSERT_FALSE(transport.IsPlaying());
        EXPECT_FALSE(s.frame().IdleRefreshActive());
    }
}

// With no output chosen there is nothing to record through: Record says so
// (336).
TEST(CMainFrame, RecordWithoutAnyDeviceSays336)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    ASSERT_EQ(s.program->transport().Engine().OutputCount(), 0);
    CMainFrame& f = s.frame();
    BoxCatcher boxes(QMessageBox::Ok);
    f.ActionNamed("actionRecord")->trigger();
    ASSERT_EQ(boxes.caught.size(), 1u);
    EXPECT_TRUE(boxes.caught[0].text.startsWith("No MIDI devices have been selected."))
        << boxes.caught[0].text.toStdString();
    EXPECT_FALSE(s.program->transport().IsPlaying());
}

// Keeps the event loop turning until done() or about ms have passed.
void TurnUntil(
    int ms, const std::function<bool()>& done = [] { return false; })
{
    for (int i = 0; i < ms && !done(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

// The two-track song played into the loopback and recorded from it, after a
// run that only played: the Record dialog gets the song's three events. (The
// end of the take used to be reported after the stop now and then, and the
// take was read as empty: "Nothing was recorded".)
TEST(CMainFrame, ASongPlayedIntoTheLoopbackIsRecordedAfterAPlayRun)
{
    Started s(KV_SOURCE_DIR "/tools/kvtool/tests/twotracks.mid");
    ASSERT_TRUE(s.program->StartUp());
    s.program->messages().SetUnattended(true);
    ProgramTransport& transport = s.program->transport();
    ASSERT_TRUE(transport.ConfigureDevices({"", {"Kelvane Loopback Out"}, {"Kelvane Loopback In"}}));
    CMainFrame& f = s.frame();
    std::string summary;
    OnDialog<RecordResultDialog> ok([&](RecordResultDialog& dialog) {
        summary = dialog.Summary()->text().toStdString();
        return false;
    });
    const auto stopped = [&] { return !transport.IsPlaying(); };
    f.ActionNamed("actionPlay")->trigger();
    TurnUntil(500);
    transport.OnCommand(kCmdStop);
    TurnUntil(3000, stopped);
    f.ActionNamed("actionRecord")->trigger();
    ASSERT_TRUE(transport.IsPlaying());
    // The song is 1.5 s long.
    TurnUntil(2000);
    transport.OnCommand(kCmdStop);
    TurnUntil(3000, stopped);
    ASSERT_TRUE(ok.seen) << "the Record dialog came";
    EXPECT_EQ(summary.rfind("3 events were recorded, starting at 1.1:000", 0), 0u) << summary;
}

// File Export Audio renders the song to the file chosen and names it in the
// status bar; a failing render says why and writes nothing.
TEST(CMainFrame, ExportAudioWritesTheFileAndSaysSo)
{
    Started s(KV_SOURCE_DIR "/tools/kvtool/tests/twotracks.mid");
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    const std::string out = (s.folder / "song.flac").string();
    f.exportAudioForm = [&](ExportAudioForm& form) {
        form.path = out;
        form.tail = 0.5;
        return true;
    };
    f.ActionNamed("actionExportAudio")->trigger();
    EXPECT_TRUE(std::filesystem::is_regular_file(out));
    EXPECT_TRUE(f.statusBar()->currentMessage().startsWith("Exported " + QString::fromStdString(out)))
        << f.statusBar()->currentMessage().toStdString();

    BoxCatcher boxes(QMessageBox::Ok);
    const std::string nowhere = (s.folder / "missing" / "song.wav").string();
    f.exportAudioForm = [&](ExportAudioForm& form) {
        form.path = nowhere;
        return true;
    };
    f.ActionNamed("actionExportAudio")->trigger();
    ASSERT_EQ(boxes.caught.size(), 1u);
    EXPECT_TRUE(boxes.caught[0].text.startsWith("Couldn't create the wave file"))
        << boxes.caught[0].text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// With Software as the clock source the program listens on its socket (in a
// runtime folder of this test's own) and answers a partner's Connect while
// its event loop turns.
TEST(CMainFrame, InSoftwareModeAPartnerConnectsThroughTheSocket)
{
    const std::filesystem::path runtime = FreshTestFolder();
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Started s;
    s.store.WriteInt(kProgramAppKey, kEditorSection, "SyncMode", 3);
    ASSERT_TRUE(s.program->StartUp());
    ASSERT_TRUE(s.program->transport().ChooseOutput("Kelvane Capture"));
    TurnUntil(200, [&] { return std::filesystem::exists(SyncSocketPath()); });
    ASSERT_TRUE(std::filesystem::exists(SyncSocketPath())) << SyncSocketPath();
    std::unique_ptr<SyncChannel> partner = ConnectSyncSocket(SyncSocketPath());
    ASSERT_NE(partner, nullptr);
    std::atomic<int32_t> answer{-1};
    std::thread ask([&] { answer = partner->Send(kSyncConnect, 7, 0, 5000); });
    TurnUntil(5000, [&] { return answer.load() != -1; });
    ask.join();
    EXPECT_NE(answer.load(), 0) << "the program took the partner";
    EXPECT_NE(s.program->transport().Protocol().Partner(), 0u) << "the partner is the connection";
    partner.reset();
    s.program.reset();
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime);
}

// Record without a record input points to MIDI Configure (330), records
// nothing and leaves the configuration as it was.
TEST(CMainFrame, RecordWithoutAnInputSays330AndChangesNothing)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    ProgramTransport& transport = s.program->transport();
    ASSERT_TRUE(transport.ChooseOutput("Kelvane Capture"));
    const std::string outputOnly = s.program->settings().config;
    BoxCatcher boxes(QMessageBox::Ok);
    s.frame().ActionNamed("actionRecord")->trigger();
    ASSERT_EQ(boxes.caught.size(), 1u);
    EXPECT_TRUE(boxes.caught[0].text.startsWith("Cannot record without an input MIDI device."))
        << boxes.caught[0].text.toStdString();
    EXPECT_FALSE(transport.IsPlaying());
    EXPECT_EQ(s.program->settings().config, outputOnly);
}

}  // namespace
}  // namespace kv
