// Resets sent through the engine into its capture port, and remote control's
// intercept list as the engine applies it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakemessages.h"
#include "platform/memorysettings.h"
#include "settings/settings.h"
#include "transport/enginebinding.h"
#include "transport/midiconfigure.h"
#include "transport/remotecontrol.h"
#include "transport/resets.h"
#include "transport/resettable.h"
#include "transport/tests/transportfixture.h"
#include "transport/wakeloop.h"

namespace kv {
namespace {

constexpr const char* kCapture = "Kelvane Capture";

class ResetsTest : public ::testing::Test {
protected:
    void Configure(int ports)
    {
        settings.config = BuildConfigString({"", std::vector<std::string>(size_t(ports), kCapture), {}});
        ASSERT_TRUE(engine.Configure(settings));
        ASSERT_EQ(engine.OutputCount(), ports);
        table.SetStore(&store);
        engine.Lib()->CaptureClear();
    }
    std::vector<std::string> Captured()
    {
        std::vector<std::string> out = test::CapturedMessages(*engine.Lib());
        engine.Lib()->CaptureClear();
        return out;
    }
    void Store(int index, const std::vector<uint8_t>& bytes)
    {
        store.WriteBinary(kProgramAppKey, kResetsSection, ResetKey(kCapture, index), bytes);
    }

    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    MemorySettings store;
    EngineBinding engine{messages, settings};
    ResetTable table;
};

// With the defaults: 5 messages on each of 16 channels, and the manual
// reset's 90 00 00 adds a note off for each of 128 keys.
TEST_F(ResetsTest, DefaultsSendFiveOrOneHundredThirtyThreeMessagesPerChannel)
{
    Configure(2);
    struct Case {
        bool automatic;
        int32_t perPort;
    };
    for (const Case c : {Case{true, 16 * 5}, Case{false, 16 * 133}}) {
        SCOPED_TRACE(c.automatic);
        std::vector<PortResetCount> counts;
        ASSERT_EQ(SendResets(engine, settings, table, messages, c.automatic, &counts), 1);
        ASSERT_EQ(counts.size(), 2u);
        EXPECT_EQ(counts[0].messages, c.perPort);
        EXPECT_EQ(counts[1].messages, c.perPort);
        const std::vector<std::string> sent = Captured();
        ASSERT_EQ(sent.size(), size_t(2 * c.perPort));
        EXPECT_EQ(sent[0], "B0 7B 00");
        EXPECT_EQ(sent[size_t(c.perPort / 16)], "B1 7B 00") << "the string again for channel 2";
        if (!c.automatic) {
            EXPECT_EQ(sent[5 + 127], "90 7F 00");
        }
    }
    EXPECT_TRUE(messages.numbers().empty());
}

// A stored string cut mid-message, or holding a byte that is no status of
// channel 1, stops there; a system exclusive reset of 3 bytes holds no
// message and is not sent.
TEST_F(ResetsTest, StoredStringsAreWalkedUpToTheirFirstFault)
{
    struct Case {
        std::vector<uint8_t> channel;
        std::vector<uint8_t> sysex;
        std::vector<std::string> firstChannel;  // what channel 1 gets
        bool sysexSent;
    };
    const Case cases[] = {
        {{0xB0, 0x07, 0x64, 0xC0, 0x05}, {}, {"B0 07 64", "C0 05"}, false},
        {{0xB0, 0x07, 0x64, 0xB0, 0x0A}, {}, {"B0 07 64"}, false},
        {{0xB0, 0x07, 0x64, 0x90, 0x00}, {}, {"B0 07 64"}, false},
        {{0xB1, 0x07, 0x64}, {}, {}, false},
        {{0x07, 0xB0, 0x07, 0x64}, {}, {}, false},
        {{}, {0xF0, 0x01, 0xF7}, {}, false},
        {{}, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {}, true},
    };
    Configure(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel.size() * 100 + c.sysex.size());
        Store(kResetChannelManual, c.channel);
        Store(kResetSysExManual, c.sysex);
        table.Unload();
        std::vector<PortResetCount> counts;
        ASSERT_EQ(SendResets(engine, settings, table, messages, false, &counts), 1);
        const std::vector<std::string> sent = Captured();
        ASSERT_EQ(counts[0].messages, int32_t(16 * c.firstChannel.size()));
        EXPECT_EQ(counts[0].sysex, c.sysexSent);
        const std::vector<std::string> first(sent.begin(), sent.begin() + long(c.firstChannel.size()));
        EXPECT_EQ(first, c.firstChannel);
        EXPECT_EQ(sent.size(), 16 * c.firstChannel.size() + (c.sysexSent ? 1 : 0));
    }
}

// The intercept list follows the switch at once: with remote control off
// the assigned note is no longer swallowed (the fault: it stayed intercepted
// until the next connection).
TEST(RemoteIntercept, RebuiltOnEveryToggleAndEmptyForTheSetup)
{
    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    settings.config = BuildConfigString({"", {"Kelvane Loopback Out"}, {"Kelvane Loopback In"}});
    EngineBinding engine(messages, settings);
    ASSERT_TRUE(engine.Configure(settings));
    ASSERT_TRUE(engine.Connect(kConnectEnsure));
    const MidiLibrary& lib = *engine.Lib();

    class Host : public RemoteHost {
    public:
        bool RunTransportCommand(int32_t) override { return true; }
        bool IsPlaying() const override { return false; }
        bool EngineBusy() const override { return false; }
    } host;
    RemoteControl remote(settings, host);
    remote.Assignments()[3] = {0x90, 0x3C};  // Rewind
    WakeLoop loop;                           // only a pause between looks; the limit guards a hang

    // Sends the note through the loopback and returns the wParam of each
    // ML_SHORT_ECHO it gave (0 echoed, -2 intercepted).
    const auto press = [&] {
        lib.SendShort(0x90, 0x3C, 100);
        std::vector<int32_t> got;
        MidiLibMessage m{};
        for (int i = 0; i < 200 && got.empty(); ++i) {
            loop.Wait(5);
            while (lib.GetMessage(&m))
                if (m.message == ML_SHORT_ECHO)
                    got.push_back(m.wParam);
        }
        return got;
    };
    remote.Toggle(&lib);
    ASSERT_TRUE(settings.automate);
    EXPECT_EQ(press(), (std::vector<int32_t>{-2}));
    remote.BeginSetup(&lib);
    remote.SetCapture(&lib, [](RemoteTrigger) {});
    EXPECT_EQ(press(), (std::vector<int32_t>{0})) << "arrives as sent while the dialog is open";
    remote.SetCapture(&lib, nullptr);
    remote.SetUpEngine(&lib);
    EXPECT_EQ(press(), (std::vector<int32_t>{-2}));
    remote.Toggle(&lib);
    lib.SetFlag(kFlagEchoInput, 1);  // to see the note arrive
    EXPECT_EQ(press(), (std::vector<int32_t>{0}));
}

}  // namespace
}  // namespace kv
