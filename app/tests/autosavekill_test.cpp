// A take survives a crash: a program with the automatic save every minute
// records a take into a new track and is killed 70 seconds later; the
// program started again over the same folders offers the automatic save,
// and it holds the take. The recording program is this test program run
// again as a child (its test below runs only when the parent asks for it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/mainframe.h"
#include "app/program.h"
#include "app/tests/startedprogram.h"
#include "platform/qt/tests/boxcatcher.h"
#include "settings/settings.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "transport/programtransport.h"
#include "transport/ui/recordresultdialog.h"

namespace kv {
namespace {

constexpr const char* kChildFolderVariable = "KV_AUTOSAVE_CHILD_FOLDER";
constexpr const char* kTakenMark = "taken";

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kv_app_autosave_tests";
        static char* argv[] = {name, nullptr};
        setenv("KVMIDI_BACKENDS", "virtual", 1);
        if (QApplication::instance() == nullptr)
            new QApplication(argc, argv);
    }
};
const auto* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

// Keeps the event loop turning for ms, so that timers and the engine's
// notifications are handled.
void Turn(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

// The take's notes: what the new track must hold after the restart.
constexpr int kKeys[] = {60, 64, 67};

// The child: records the notes played into the loopback, keeps them with the
// Record dialog's OK in a new track, says so, then idles until killed.
TEST(AutoSaveChild, RecordsATakeAndWaits)
{
    const char* folder = std::getenv(kChildFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "runs only as the child of AutoSaveAfterATake";
    Started s("", Started::Store::Files, folder);
    s.store.WriteInt(kProgramAppKey, kEditorSection, "AutoSave", 1);
    s.store.WriteInt(kProgramAppKey, kEditorSection, "AutoSaveOn", 1);
    ASSERT_TRUE(s.program->StartUp());
    s.program->messages().SetUnattended(true);
    ProgramTransport& transport = s.program->transport();
    ASSERT_TRUE(transport.ConfigureDevices({"", {"Kelvane Loopback Out"}, {"Kelvane Loopback In"}}));
    CMainFrame& f = s.frame();
    // OK with "<New Track>", the destination list's last entry.
    OnDialog<RecordResultDialog> ok([](RecordResultDialog& dialog) {
        dialog.DestinationBox()->setCurrentIndex(dialog.DestinationBox()->count() - 1);
        return true;
    });
    const int tracksBefore = s.program->doc().song().trackCount;
    f.ActionNamed("actionRecord")->trigger();
    ASSERT_TRUE(transport.IsPlaying());
    Turn(300);
    const MidiLibrary& lib = *transport.Engine().Lib();
    for (int key : kKeys) {
        lib.SendShort(0x90, key, 100);
        Turn(100);
        lib.SendShort(0x80, key, 64);
        Turn(100);
    }
    transport.OnCommand(kCmdStop);
    for (int i = 0; i < 3000 && transport.IsPlaying(); ++i)
        Turn(1);
    ASSERT_FALSE(transport.IsPlaying());
    Turn(100);
    ASSERT_TRUE(ok.seen) << "the Record dialog came";
    ASSERT_EQ(s.program->doc().song().trackCount, tracksBefore + 1) << "the take is a new track";
    std::ofstream(std::filesystem::path(folder) / kTakenMark) << tracksBefore + 1 << "\n";
    // Killed by the parent; the limit only guards against a parent gone.
    Turn(300000);
}

pid_t StartChild(const std::filesystem::path& folder)
{
    char self[4096] = "";
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return -1;
    self[length] = '\0';
    const pid_t child = fork();
    if (child == 0) {
        setenv(kChildFolderVariable, folder.c_str(), 1);
        execl(self, self, "--gtest_filter=AutoSaveChild.RecordsATakeAndWaits", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

TEST(AutoSaveAfterATake, IsInTheAutomaticSaveAfterAKill)
{
    const std::filesystem::path folder = FreshTestFolder();
    const pid_t child = StartChild(folder);
    ASSERT_GT(child, 0);
    int status = 0;
    bool taken = false;
    for (int i = 0; i < 1200 && !taken; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            FAIL() << "the recording program ended before the take (status " << status << ")";
        taken = std::filesystem::exists(folder / kTakenMark);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!taken) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "no take within a minute";
    }
    // One automatic save interval, and more.
    std::this_thread::sleep_for(std::chrono::seconds(70));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the recording program was still running";

    BoxCatcher yes(QMessageBox::Yes);
    {
        Started s("", Started::Store::Files, folder);
        ASSERT_TRUE(s.program->StartUp());
        ASSERT_EQ(yes.caught.size(), 1u) << "the automatic save is offered";
        int tracks = 0;
        std::ifstream(folder / kTakenMark) >> tracks;
        Song& song = s.program->doc().song();
        ASSERT_EQ(song.trackCount, tracks);
        const int last = tracks - 1;
        const Event* events = LockNotes(song, last, false);
        ASSERT_NE(events, nullptr);
        std::vector<int> keys;
        for (int32_t i = 0; i < song.tracks[last].eventCount; ++i)
            if (events[i].Kind() == EventKind::NoteOn)
                keys.push_back(events[i].data1);
        Unlock(song, last, false);
        EXPECT_EQ(keys, std::vector<int>(std::begin(kKeys), std::end(kKeys)));
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kv
