// The MIDI set-up from the program's menus: Configure, Options and remote
// control, on the engine's virtual ports.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/mainframe.h"
#include "app/program.h"
#include "app/tests/startedprogram.h"
#include "settings/settings.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "transport/midilibrary.h"
#include "transport/programtransport.h"
#include "transport/resettable.h"
#include "transport/ui/midiconfiguredialog.h"
#include "transport/ui/midioptionsdialog.h"
#include "transport/ui/recordresultdialog.h"

namespace kv {
namespace {

// Turns the event loop until done() or about ms have passed; the limit only
// guards a hang.
bool TurnUntil(int ms, const std::function<bool()>& done)
{
    for (int i = 0; i < ms && !done(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

class MidiSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KVMIDI_BACKENDS", "virtual", 1);
        // A partner socket of the test's own: programs of other tests running
        // beside it listen on the default one.
        char folder[] = "/tmp/kv-midisetup-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_runtime = folder;
        setenv("XDG_RUNTIME_DIR", folder, 1);
        s = std::make_unique<Started>();
    }
    void TearDown() override
    {
        s.reset();
        unsetenv("KVMIDI_BACKENDS");
        unsetenv("XDG_RUNTIME_DIR");
        std::error_code error;
        std::filesystem::remove_all(m_runtime, error);
    }
    std::string m_runtime;
    ProgramTransport& Transport() { return s->program->transport(); }
    std::unique_ptr<Started> s;
};

// Switching remote control on takes effect at once, without a new
// connection: the key then runs Play, and Stop while playing.
TEST_F(MidiSetupTest, RemoteControlActsOnItsTriggerOnlyWhileOn)
{
    s->store.WriteString(kProgramAppKey, "Remote Control", "Play", "90 3C");
    s->store.WriteString(kProgramAppKey, "Remote Control", "Stop", "90 3C");
    ASSERT_TRUE(s->program->StartUp());
    s->program->messages().SetUnattended(true);
    // A note minutes into the song keeps the run going until Stop: an empty
    // song would end its run at once, perhaps before the test looks.
    Song& song = s->program->doc().song();
    LockNotes(song, 1, false);
    Event late;
    late.time = 120 * 4 * 200;
    late.status = 0x90;
    late.data1 = 72;
    late.data2 = 100;
    late.value = 60;
    InsertEvent(song, 1, late, song.tracks[1].eventCount, false);
    Unlock(song, 1, true);
    ASSERT_TRUE(Transport().ConfigureDevices({"", {"Kelvane Loopback Out"}, {"Kelvane Loopback In"}}));
    QAction* remote = s->frame().ActionNamed("actionRemoteControl");
    ASSERT_NE(remote, nullptr);
    EXPECT_FALSE(remote->isChecked());
    remote->trigger();
    EXPECT_TRUE(remote->isChecked());
    EXPECT_TRUE(s->program->settings().automate);

    const MidiLibrary& lib = *Transport().Engine().Lib();
    lib.SendShort(0x90, 0x3C, 100);  // through the loopback, back as input
    ASSERT_TRUE(TurnUntil(3000, [&] { return Transport().IsPlaying(); }));
    lib.SendShort(0x90, 0x3C, 100);  // the same key stops
    ASSERT_TRUE(TurnUntil(3000, [&] { return !Transport().IsPlaying(); }));

    remote->trigger();
    EXPECT_FALSE(remote->isChecked());
    lib.SendShort(0x90, 0x3C, 100);
    TurnUntil(300, [&] { return Transport().IsPlaying(); });
    EXPECT_FALSE(Transport().IsPlaying());
}

// The fault mended: switching remote control off used to leave the
// engine's intercept list as it was until the next connection, so the
// assigned key went on being swallowed and never reached the take.
TEST_F(MidiSetupTest, RemoteOffWhileRecordingKeepsTheTriggerNoteInTheTake)
{
    s->store.WriteString(kProgramAppKey, "Remote Control", "Play", "90 3C");
    ASSERT_TRUE(s->program->StartUp());
    s->program->messages().SetUnattended(true);
    // The song plays into the capture port; the "keyboard" is port 2, the
    // loopback, so that only what is played there comes back as input.
    ASSERT_TRUE(Transport().ConfigureDevices(
        {"", {"Kelvane Capture", "Kelvane Loopback Out"}, {"Kelvane Loopback In"}}));
    s->program->settings().thru = false;
    QAction* remote = s->frame().ActionNamed("actionRemoteControl");
    remote->trigger();
    std::string summary;
    OnDialog<RecordResultDialog> result([&](RecordResultDialog& dialog) {
        summary = dialog.Summary()->text().toStdString();
        return false;
    });
    s->frame().ActionNamed("actionRecord")->trigger();
    ASSERT_TRUE(Transport().IsPlaying());
    const MidiLibrary& lib = *Transport().Engine().Lib();
    lib.SetOption(kOptImmediatePort, 1);
    lib.SendShort(0x90, 0x3C, 100);  // a trigger while recording: swallowed
    lib.SendShort(0x80, 0x3C, 0);
    TurnUntil(200, [] { return false; });
    remote->trigger();
    lib.SendShort(0x90, 0x3C, 100);  // remote off: a note like any other
    lib.SendShort(0x80, 0x3C, 0);
    TurnUntil(200, [] { return false; });
    Transport().OnCommand(kCmdStop);
    ASSERT_TRUE(TurnUntil(3000, [&] { return result.seen; }));
    EXPECT_EQ(summary.rfind("1 events were recorded", 0), 0u) << summary;
}

TEST_F(MidiSetupTest, ConfigureChoosesTheInputAndCancelRestores)
{
    ASSERT_TRUE(s->program->StartUp());
    s->program->messages().SetUnattended(true);
    ASSERT_TRUE(Transport().ConfigureDevices({"", {"Kelvane Capture"}, {}}));
    const std::string outputOnly = s->program->settings().config;
    const auto addInput = [](MidiConfigureDialog& dialog) {
        QListWidget* available = dialog.AvailableList(MidiConfigurePages::kInputPage);
        const auto found = available->findItems("Kelvane Loopback In", Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        available->setCurrentItem(found.front());
        dialog.AddButton(MidiConfigurePages::kInputPage)->click();
        return true;
    };
    {
        OnDialog<MidiConfigureDialog> cancel([&](MidiConfigureDialog& dialog) {
            addInput(dialog);
            return false;
        });
        s->frame().ActionNamed("actionMidiConfigure")->trigger();
        EXPECT_TRUE(cancel.seen);
    }
    EXPECT_EQ(s->program->settings().config, outputOnly);
    EXPECT_EQ(Transport().Engine().CurrentConfig(), outputOnly);
    EXPECT_TRUE(Transport().Engine().Connected());
    {
        OnDialog<MidiConfigureDialog> ok(addInput);
        s->frame().ActionNamed("actionMidiConfigure")->trigger();
        EXPECT_TRUE(ok.seen);
    }
    EXPECT_EQ(s->program->settings().config,
              outputOnly + ";" + std::to_string(uint32_t(DeviceKeyOf("Kelvane Loopback In"))));
    EXPECT_TRUE(Transport().Engine().HasRecordInput());
}

TEST_F(MidiSetupTest, OptionsStoreTheStartTimeAndTheResetStrings)
{
    ASSERT_TRUE(s->program->StartUp());
    s->program->messages().SetUnattended(true);
    ASSERT_TRUE(Transport().ConfigureDevices({"", {"Kelvane Capture"}, {}}));
    OnDialog<MidiOptionsDialog> ok([](MidiOptionsDialog& dialog) {
        dialog.TimeFormatBox()->setCurrentIndex(1);
        dialog.StartTimeEdit()->setText("1:00:00.00");
        dialog.Tabs()->setCurrentIndex(2);
        dialog.ChannelResetEdit()->setText("B0 7B 00");
        return true;
    });
    s->frame().ActionNamed("actionMidiOptions")->trigger();
    ASSERT_TRUE(ok.seen);
    EXPECT_EQ(s->program->doc().song().smpteOffset, (1u << 29) | (1u << 24));
    std::vector<uint8_t> stored;
    EXPECT_TRUE(s->store.GetBinary(kProgramAppKey, kResetsSection, "Kelvane Capture #0", stored));
    EXPECT_EQ(stored, (std::vector<uint8_t>{0xB0, 0x7B, 0x00}));
}

}  // namespace
}  // namespace kv
