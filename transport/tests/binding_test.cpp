/*
 * Tests EngineBinding against the real and fake engine libraries. The areas covered are loading
 * and binding, the info-block compatibility check, start-up configuration and the messages it
 * shows, the connection modes, notification delivery and wake-ups, and reconfiguration.
 * Environment variables set by each test steer the fake engine. FakeMessages records each message
 * number or text shown and can be given the answer to a question, so most checks compare the list
 * of numbers shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/fakemessages.h"
#include "settings/settings.h"
#include "transport/enginebinding.h"
#include "transport/midiconfigure.h"
#include "transport/tests/transportfixture.h"

namespace kv {
namespace {

// Keeps every notification's message number in arrival order, so a test can tell which sink got
// what.
class RecordingSink : public EngineNotificationSink {
public:
    void OnEngineNotification(const MidiLibMessage& m) override { messages.push_back(m.message); }
    std::vector<uint32_t> messages;
};

class BindingTest : public ::testing::Test {
protected:
    // Clears each variable that steers the fake engine, since setenv lasts for the whole process
    // and would carry into the next test.
    void TearDown() override
    {
        unsetenv("KV_FAKE_MISSING");
        unsetenv("KV_FAKE_VERSION");
        unsetenv("KV_FAKE_DEVICE");
        unsetenv("KV_FAKE_DEVICE_ERROR");
    }
    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
};

TEST_F(BindingTest, EmptyLibrarySettingLoadsTheEngineBesideTheProgramAndWritesItsNameBack)
{
    settings.config = test::CaptureConfig();
    EngineBinding engine(messages, settings);
    ASSERT_TRUE(engine.Configure(settings));
    // The library setting was empty, and after Configure it holds the engine's file name.
    EXPECT_EQ(settings.engineLibrary, kMidiLibFileName);
    EXPECT_TRUE(messages.numbers().empty());
    EXPECT_EQ(engine.OutputCount(), 1);
    EXPECT_EQ(engine.CurrentConfig(), settings.config);
    // Configured at start-up: the MIDI settings were applied, which connects.
    EXPECT_TRUE(engine.Connected());
}

TEST_F(BindingTest, MissingLibraryShows202ThenTheStartUpCheckRefusesWith297)
{
    settings.engineLibrary = "/nonexistent/libkvmidi.so";
    EngineBinding engine(messages, settings);
    EXPECT_FALSE(engine.Configure(settings));
    // Two messages appear: 202 from loading, then 297 from the start-up check. Afterwards GetError
    // gives -1, no connection is made and no configuration is current.
    EXPECT_EQ(messages.numbers(), (std::vector<int>{202, 297}));
    EXPECT_EQ(engine.GetError(), -1);
    EXPECT_FALSE(engine.Connect(kConnectReport));
    EXPECT_EQ(engine.CurrentConfig(), "");
}

TEST_F(BindingTest, EveryOrdinalOfTheBindingTableIsRequired)
{
    // The fake engine must bind whole first, so each failure below comes only from the one ordinal
    // it leaves out.
    settings.engineLibrary = KV_FAKE_ENGINE;
    {
        EngineBinding engine(messages, settings);
        ASSERT_TRUE(engine.EnsureLoaded()) << "the fake engine itself binds";
    }
    // KV_FAKE_MISSING makes the fake engine lack one ordinal. Each ordinal in kProgramOrdinals
    // must make loading fail, with 202 as the only message.
    for (uint32_t ordinal : kProgramOrdinals) {
        SCOPED_TRACE(ordinal);
        setenv("KV_FAKE_MISSING", std::to_string(ordinal).c_str(), 1);
        messages.Clear();
        EngineBinding engine(messages, settings);
        EXPECT_FALSE(engine.EnsureLoaded());
        EXPECT_FALSE(engine.Loaded());
        EXPECT_EQ(messages.numbers(), std::vector<int>{202});
    }
}

TEST_F(BindingTest, APlatformAdditionMayBeMissing)
{
    settings.engineLibrary = KV_FAKE_ENGINE;
    // kOrdCaptureCount is not among the required ordinals: loading succeeds without it.
    setenv("KV_FAKE_MISSING", std::to_string(kOrdCaptureCount).c_str(), 1);
    EngineBinding engine(messages, settings);
    EXPECT_TRUE(engine.EnsureLoaded());
}

TEST_F(BindingTest, IncompatibleInfoBlocksAreRefusedWith297)
{
    settings.engineLibrary = KV_FAKE_ENGINE;
    struct Case {
        const char* version;
        bool refused;
    };
    // KV_FAKE_VERSION sets the version in the info block. 1327 and 0 are refused, while 1328 and
    // 1400 are taken, so 1328 is the lowest accepted here.
    const Case cases[] = {{"1327", true}, {"1328", false}, {"1400", false}, {"0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        setenv("KV_FAKE_VERSION", c.version, 1);
        messages.Clear();
        EngineBinding engine(messages, settings);
        EXPECT_EQ(engine.Configure(settings), !c.refused);
        EXPECT_EQ(messages.Has(297), c.refused);
    }
}

TEST_F(BindingTest, IncompatibleEngineLooksAtEveryField)
{
    uint8_t good[kMidiLibInfoSize] = {};
    // Writes v lowest byte first into the four bytes starting at offset at.
    auto put = [](uint8_t* b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // Every field sits at its compatible limit, so one step further on any field makes the block
    // incompatible.
    put(good, info::kVersion, 1328);
    put(good, info::kOldestVersion, 522);
    put(good, info::kFirstMessage, 1124);
    put(good, info::kLastMessage, 1145);
    put(good, info::kOptionCount, 61);
    EXPECT_FALSE(IncompatibleEngine(good));
    struct Case {
        size_t offset;
        uint32_t value;
    };
    // Each one field off by one towards incompatible.
    const Case cases[] = {{info::kVersion, 1327},
                          {info::kOldestVersion, 1329},
                          {info::kFirstMessage, 1125},
                          {info::kLastMessage, 1144},
                          {info::kOptionCount, 60}};
    // The version and option count go one lower, the oldest version one higher, and the message
    // range one narrower at each end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // A fresh copy each time, so exactly one field differs from good.
        uint8_t bad[kMidiLibInfoSize];
        std::copy(std::begin(good), std::end(good), bad);
        put(bad, c.offset, c.value);
        EXPECT_TRUE(IncompatibleEngine(bad));
    }
}

TEST_F(BindingTest, DefaultConfigStartsUnconfiguredAndTheFirstConnectionReports336)
{
    EngineBinding engine(messages, settings);  // Config "D0,0"
    ASSERT_TRUE(engine.Configure(settings));
    EXPECT_TRUE(messages.numbers().empty());
    // The default configuration opens no output, so no connection is possible.
    EXPECT_EQ(engine.OutputCount(), 0);
    EXPECT_FALSE(engine.Connect(kConnectRenew));
    EXPECT_TRUE(messages.numbers().empty()) << "only mode 4 reports";
    EXPECT_FALSE(engine.Connect(kConnectReport));
    EXPECT_EQ(messages.numbers(), std::vector<int>{336});
}

TEST_F(BindingTest, AConfigurationNamingAMissingDeviceShows298AndStartUpGoesOn)
{
    settings.config = "D0,12345";
    EngineBinding engine(messages, settings);
    // A device key that matches no device still lets Configure succeed, with 298 shown.
    EXPECT_TRUE(engine.Configure(settings));
    EXPECT_EQ(messages.numbers(), std::vector<int>{298});
}

TEST_F(BindingTest, AChosenDeviceThatFailsToOpenIsReportedInItsOwnWordsThen298WithoutAnOffer)
{
    settings.engineLibrary = KV_FAKE_ENGINE;
    setenv("KV_FAKE_DEVICE", kBuiltInSynthName, 1);
    const char* why = "Error opening Kelvane GM Synth.\nNo audio output is available.";
    setenv("KV_FAKE_DEVICE_ERROR", why, 1);
    // Names the built-in synthesiser by its device key. KV_FAKE_DEVICE_ERROR makes the fake engine
    // fail to open it with the text in why.
    settings.config = "D0," + std::to_string(uint32_t(DeviceKeyOf(kBuiltInSynthName)));
    EngineBinding engine(messages, settings);
    EXPECT_TRUE(engine.Configure(settings));
    // No "play through the built-in synthesiser?" offer: the user chose it.
    ASSERT_EQ(messages.numbers(), (std::vector<int>{0, 298}));
    // numbers() gives 0 for the first entry because it is a shown text: the engine's own words,
    // with the stop icon.
    EXPECT_EQ(messages.shown()[0].text, why);
    EXPECT_EQ(messages.shown()[0].style & box::kIconMask, box::kIconStop);
}

TEST_F(BindingTest, AnEmptyConfigurationOffersTheBuiltInSynthesiser)
{
    settings.engineLibrary = KV_FAKE_ENGINE;
    setenv("KV_FAKE_DEVICE", kBuiltInSynthName, 1);
    struct Case {
        Button answer;
        std::string config;
    };
    const std::string synth = "D0," + std::to_string(uint32_t(DeviceKeyOf(kBuiltInSynthName)));
    // Yes stores the synthesiser's configuration and opens one output; No keeps kDefaultConfig and
    // opens none.
    const Case cases[] = {{Button::Yes, synth}, {Button::No, kDefaultConfig}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        settings.config = kDefaultConfig;
        messages.Clear();
        // Sets the reply the fake gives to the offer before Configure asks it.
        messages.Answer(c.answer);
        EngineBinding engine(messages, settings);
        ASSERT_TRUE(engine.Configure(settings));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_NE(messages.shown()[0].text.find(kBuiltInSynthName), std::string::npos);
        EXPECT_EQ(settings.config, c.config);
        EXPECT_EQ(engine.OutputCount(), c.answer == Button::Yes ? 1 : 0);
    }
}

TEST_F(BindingTest, NoOfferWithoutTheBuiltInSynthesiser)
{
    settings.engineLibrary = KV_FAKE_ENGINE;
    // The only device present is another one, so no message at all is shown.
    setenv("KV_FAKE_DEVICE", "Some Other Synth", 1);
    EngineBinding engine(messages, settings);
    ASSERT_TRUE(engine.Configure(settings));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(BindingTest, ConnectionPolicyModes)
{
    settings.config = test::CaptureConfig();
    EngineBinding engine(messages, settings);
    ASSERT_TRUE(engine.Configure(settings));
    // The busy flag shows which modes reset the connection. kConnectDrop disconnects and clears
    // it, and kConnectRenew connects afresh and clears it.
    engine.SetEngineBusy(true);
    EXPECT_TRUE(engine.Connect(kConnectEnsure));
    EXPECT_TRUE(engine.EngineBusy()) << "mode 1 leaves a connected engine alone";
    EXPECT_FALSE(engine.Connect(kConnectDrop));
    EXPECT_FALSE(engine.Connected());
    EXPECT_FALSE(engine.EngineBusy());
    EXPECT_TRUE(engine.Connect(kConnectEnsure));
    engine.SetEngineBusy(true);
    EXPECT_TRUE(engine.Connect(kConnectRenew));
    EXPECT_FALSE(engine.EngineBusy());
    EXPECT_TRUE(messages.numbers().empty());
}

TEST_F(BindingTest, AConnectionLeftOpenByACrashedProgramShows379AndStaysConnected)
{
    settings.config = test::CaptureConfig();
    EngineBinding engine(messages, settings);
    ASSERT_TRUE(engine.Configure(settings));
    engine.Connect(kConnectDrop);
    // Another program (or this one before a crash) connected and never
    // disconnected.
    ASSERT_EQ(engine.Lib()->Connect(kMainWindowId), 1);
    // Renewing over the connection someone else left open shows 379 but still connects.
    EXPECT_TRUE(engine.Connect(kConnectRenew));
    EXPECT_EQ(messages.numbers(), std::vector<int>{379});
    EXPECT_TRUE(engine.Connected());
}

TEST_F(BindingTest, AForwardWindowTakesEveryNotification)
{
    settings.config = test::CaptureConfig();
    EngineBinding engine(messages, settings);
    WakeLoop loop;
    engine.SetWake(loop.Callback());
    RecordingSink main, forward;
    engine.SetSink(&main);
    ASSERT_TRUE(engine.Configure(settings));
    // OnWake hands over the queued notifications; those from Configure are taken here and thrown
    // away.
    engine.OnWake();
    main.messages.clear();
    // The connection's own notification is the first one the new window sees.
    ASSERT_TRUE(engine.Connect(kConnectRenew, &forward));
    engine.OnWake();
    EXPECT_EQ(forward.messages, std::vector<uint32_t>{ML_CONNECTED});
    EXPECT_TRUE(main.messages.empty());
    // A Connect without a forward sink sends notifications to the main sink again, and forward
    // gets no more.
    ASSERT_TRUE(engine.Connect(kConnectRenew));
    engine.OnWake();
    EXPECT_EQ(main.messages, std::vector<uint32_t>{ML_CONNECTED});
    EXPECT_EQ(forward.messages.size(), 1u);
}

TEST_F(BindingTest, TheWakeUpReachesTheProgramOnceUntilItIsTaken)
{
    settings.config = test::CaptureConfig();
    EngineBinding engine(messages, settings);
    int wakes = 0;
    engine.SetWake([&wakes] { ++wakes; });
    RecordingSink main;
    engine.SetSink(&main);
    ASSERT_TRUE(engine.Configure(settings));
    const int afterStart = wakes;
    // Configure wakes the program at least once.
    EXPECT_GE(afterStart, 1);
    // More notifications before the program takes them: no second wake-up.
    engine.Connect(kConnectRenew);
    EXPECT_EQ(wakes, afterStart);
    engine.OnWake();
    EXPECT_FALSE(main.messages.empty());
    // Once OnWake has taken the queue, the next notification wakes the program again.
    engine.Connect(kConnectRenew);
    EXPECT_EQ(wakes, afterStart + 1);
}

// What the MIDI Configure sheet reads from a running engine is what its OK
// builds again: the sheet opened and closed unchanged keeps the engine's
// string, and the settings hold what was configured.
TEST_F(BindingTest, ConfiguredDevicesReadBackBuildTheSameString)
{
    settings.config = test::CaptureConfig();
    EngineBinding engine(messages, settings);
    ASSERT_TRUE(engine.Configure(settings));
    ConfiguredDevices wanted = ReadConfiguredDevices(*engine.Lib(), engine.OutputCount());
    ASSERT_EQ(wanted.outputs.size(), 1u);
    EXPECT_TRUE(wanted.inputs.empty());
    // An input and a sync device are added, so the rebuilt string differs from the running one.
    wanted.inputs.push_back("Kelvane Loopback In");
    wanted.sync = "Kelvane Loopback In";

    // Reconfigure stores the new string in settings.config, and reading the engine back gives the
    // same sync, outputs and inputs.
    ASSERT_TRUE(engine.Reconfigure(BuildConfigString(wanted)));
    EXPECT_EQ(settings.config, BuildConfigString(wanted));
    EXPECT_EQ(engine.CurrentConfig(), settings.config);
    const ConfiguredDevices read = ReadConfiguredDevices(*engine.Lib(), engine.OutputCount());
    EXPECT_EQ(read.sync, wanted.sync);
    EXPECT_EQ(read.outputs, wanted.outputs);
    EXPECT_EQ(read.inputs, wanted.inputs);
    EXPECT_TRUE(messages.numbers().empty());
}

// A device that went away while the sheet was open: the engine refuses the
// string, the user reads why, and the running configuration stays.
TEST_F(BindingTest, AConfigurationNamingAVanishedDeviceIsRefusedAndKeepsTheOld)
{
    settings.config = test::CaptureConfig();
    EngineBinding engine(messages, settings);
    ASSERT_TRUE(engine.Configure(settings));
    // A single output named after a device that does not exist is refused with one message shown.
    EXPECT_FALSE(engine.Reconfigure(BuildConfigString({"", {"Unplugged Synth"}, {}})));
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(settings.config, test::CaptureConfig());
    // The old configuration still applies afterwards.
    EXPECT_TRUE(engine.Reconfigure(settings.config, false));
}

// A SoundFont setting that names no SoundFont says so (400) at start-up and
// when chosen, and the configuration goes on with the installed one.
TEST_F(BindingTest, ASoundFontThatIsNoSoundFontSays400AndChangesNothing)
{
    // A file that exists but is not a SoundFont.
    const std::string notAFont = std::string(KV_SOURCE_DIR) + "/README.md";
    settings.config = test::CaptureConfig();
    settings.soundFont = notAFont;
    EngineBinding engine(messages, settings);
    ASSERT_TRUE(engine.Configure(settings));
    // 400 is the only message, and the configured output still opens.
    EXPECT_EQ(messages.numbers(), std::vector<int>{400});
    EXPECT_EQ(engine.OutputCount(), 1);
    messages.Clear();
    // Choosing the same file later is refused with 400 as well.
    EXPECT_FALSE(engine.ChooseSoundFont(notAFont));
    EXPECT_EQ(messages.numbers(), std::vector<int>{400});
    messages.Clear();
    // An empty choice is taken without a message, and the devices open again with one output.
    EXPECT_TRUE(engine.ChooseSoundFont(""));
    EXPECT_TRUE(messages.numbers().empty());
    EXPECT_EQ(engine.OutputCount(), 1) << "the devices were opened again";
}

}  // namespace
}  // namespace kv
