// The external software protocol's rules, with a stand-in for the other
// program (its windows and answers) and the real engine on simulated time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/devices/virtualports.h"
#include "files/tests/smfbuilder.h"
#include "song/timeconvert.h"
#include "transport/tests/transportfixture.h"

namespace kv {
namespace {

// The other program: the windows that exist, the one found by class, and
// how it answers each message sent to it.
class FakeLink : public SyncLink {
public:
    uint32_t FindPartnerWindow() override { return findable; }
    bool Exists(uint32_t window) const override { return windows.count(window) != 0; }
    int32_t Send(uint32_t window, int32_t message, int32_t wParam, int32_t lParam) override
    {
        sent.push_back(message);
        return answer ? answer(window, message, wParam, lParam) : 1;
    }
    std::set<uint32_t> windows;
    uint32_t findable = 0;
    std::function<int32_t(uint32_t, int32_t, int32_t, int32_t)> answer;
    std::vector<int32_t> sent;
};

class SyncProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.config = "D0," + std::to_string(uint32_t(DeviceKeyOf(engine::kCaptureName)));
        settings.updateTimer = 20;
        settings.aReset = false;
        ApplySyncMode(settings, 3);
        ASSERT_TRUE(songs.Read(
            test::Smf(120, {test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0),
                            test::Body().Note(0, 0, 60, 100, 30).Note(930, 0, 62, 100, 30).End(0)})));
        transport = std::make_unique<ProgramTransport>(messages, settings, songs.song, host);
        transport->SetWake(loop.Callback());
        ASSERT_TRUE(transport->Setup().Configure(settings));
        lib().SimulateTime(1);
        transport->ConnectAtStartUp();
        protocol().SetLink(&link);
    }
    const MidiLibrary& lib() { return *transport->Engine().Lib(); }
    SyncProtocol& protocol() { return transport->Protocol(); }
    int32_t From(uint32_t window, int32_t message, int32_t w = 0, int32_t l = 0)
    {
        return protocol().Receive(window, message, w, l);
    }
    void Connect(uint32_t window)
    {
        link.windows.insert(window);
        ASSERT_EQ(From(window, kSyncConnect), int32_t(kMainWindow));
    }
    void Tick(int ms)
    {
        for (int i = 0; i < ms; ++i) {
            lib().AdvanceTime(1000);
            transport->OnWake();
        }
    }
    bool Shown(int number)
    {
        auto n = messages.numbers();
        return std::find(n.begin(), n.end(), number) != n.end();
    }

    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    test::SongFixture songs;
    test::RecordingHost host;
    WakeLoop loop;
    std::unique_ptr<ProgramTransport> transport;
    FakeLink link;
};

// Connect: only in mode 3, one partner at a time; the same window again is
// welcome, a partner whose window has gone is replaced.
TEST_F(SyncProtocolTest, ConnectAcceptsOnePartnerInModeThree)
{
    struct Case {
        const char* name;
        int32_t mode;
        uint32_t partner;  // connected before, 0 for none
        bool partnerGone;
        uint32_t from;
        int32_t answer;
        uint32_t partnerAfter;
    };
    const Case cases[] = {
        {"mode 2", 2, 0, false, 5, 0, 0},
        {"first", 3, 0, false, 5, int32_t(kMainWindow), 5},
        {"second program", 3, 5, false, 6, 0, 5},
        {"same again", 3, 5, false, 5, int32_t(kMainWindow), 5},
        {"first gone", 3, 5, true, 6, int32_t(kMainWindow), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.syncMode = 3;
        From(protocol().Partner(), kSyncClose);
        link.windows = {5, 6};
        if (c.partner != 0)
            Connect(c.partner);
        if (c.partnerGone)
            link.windows.erase(c.partner);
        settings.syncMode = c.mode;
        EXPECT_EQ(From(c.from, kSyncConnect), c.answer);
        EXPECT_EQ(protocol().Partner(), c.partnerAfter);
    }
    EXPECT_GE(protocol().SongOffset(), 1000);  // raised at the first connection
}

// Start At in milliseconds (form 4) makes master position 5000 the song's
// tick 0: Setup Play at 7000 starts the song 2000 ms in, and the run waits
// for Start Play.
TEST_F(SyncProtocolTest, StartAtThenSetupPlayGivesTheSongStart)
{
    Connect(5);
    ASSERT_EQ(From(5, kSyncStartAt, 4, 5000), 1);
    EXPECT_EQ(protocol().SongOffset(), 5000);
    ASSERT_EQ(From(5, kSyncSetupPlay, 0, 7000), 1);
    EXPECT_EQ(protocol().SongStart(), 2000);
    EXPECT_TRUE(transport->IsPlaying());
    EXPECT_EQ(host.position, MsToTick(songs.song.tempoMap, songs.song.timebase, 2000));
    EXPECT_EQ(lib().GetValue(kValStartTick), -1);  // waiting
    // No position goes back to the program that set it.
    EXPECT_TRUE(link.sent.empty());
    // Start Play: system time W is master position 7000, so the song
    // starts at W (offset + song start + W - L = W).
    const int32_t w = lib().GetValue(kValEngineMs) + 300;
    ASSERT_EQ(From(5, kSyncStartPlay, w, 7000), 1);
    Tick(299);
    EXPECT_EQ(lib().GetValue(kValStartTick), -1);
    EXPECT_EQ(host.statusTimes.back(), kWaitingText);
    Tick(2);
    EXPECT_EQ(lib().GetValue(kValStartTick), host.position);
    // From the start on, the running time shows as SMPTE time: the song's
    // offset (3 s at 30 fps) plus the 2 s the run started in.
    Tick(40);
    EXPECT_EQ(host.statusTimes.back().substr(0, 8), "00:00:05");
}

// An SMPTE time later than the song's offset (3 s) as master position 0
// puts the song's start before the master's: message 397, offset negative.
TEST_F(SyncProtocolTest, StartAtAfterTheSongOffsetWarns397)
{
    Connect(5);
    const uint32_t fiveSeconds = 5 << 8;  // 00:00:05:00, form 1 adds 25 fps
    ASSERT_EQ(From(5, kSyncStartAt, 1, int32_t(fiveSeconds)), 1);
    EXPECT_EQ(protocol().SongOffset(), -2000);
    EXPECT_TRUE(Shown(397));
    EXPECT_EQ(From(5, kSyncStartAt, 6, 0), 0);  // no such form
    link.windows.clear();
    EXPECT_EQ(From(5, kSyncStartAt, 4, 0), 0);  // the partner has gone
    EXPECT_EQ(protocol().Partner(), 0u);
}

// Start Play whose start time is already past: 334, the run stops and the
// partner is forgotten.
TEST_F(SyncProtocolTest, StartPlayInThePastStopsWith334)
{
    Connect(5);
    ASSERT_EQ(From(5, kSyncSetupPlay, 0, 1000), 1);
    ASSERT_TRUE(transport->IsPlaying());
    EXPECT_EQ(From(5, kSyncStartPlay, lib().GetValue(kValEngineMs) - 100, 1000), 0);
    EXPECT_TRUE(Shown(334));
    EXPECT_EQ(protocol().Partner(), 0u);
    Tick(100);
    EXPECT_FALSE(transport->IsPlaying());
}

// Elapsed Pos with a system time while stopped changes nothing; without one
// it moves the song position, and that is not sent back.
TEST_F(SyncProtocolTest, ElapsedPosWhileStopped)
{
    Connect(5);
    ASSERT_EQ(From(5, kSyncStartAt, 4, 1000), 1);
    host.position = 0;
    EXPECT_EQ(From(5, kSyncElapsedPos, 12345, 3000), 1);
    EXPECT_EQ(host.position, 0);
    EXPECT_EQ(From(5, kSyncElapsedPos, 0, 3000), 1);
    EXPECT_EQ(host.position, MsToTick(songs.song.tempoMap, songs.song.timebase, 2000));
    EXPECT_TRUE(link.sent.empty());
    // A position set here goes to the partner.
    protocol().SongPositionChanged(480);
    EXPECT_EQ(link.sent, (std::vector<int32_t>{kSyncSetElapsedPos}));
}

// Play with automatic start: the program finds the partner's window and asks
// it to connect; the Connect that arrives while it waits for that answer is
// handled at once, and Remote Start follows. A partner that then does not
// answer refuses: 396 and it is forgotten; none at all is 395.
TEST_F(SyncProtocolTest, PlayAsksTheExternalSoftwareToStart)
{
    struct Case {
        bool found;
        int32_t startAnswer;
        int shown;
        uint32_t partnerAfter;
    };
    const Case cases[] = {{true, 1, 0, 7}, {true, 0, 396, 0}, {false, 1, 395, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        From(protocol().Partner(), kSyncClose);
        link.windows = {7};
        link.findable = c.found ? 7 : 0;
        link.sent.clear();
        link.answer = [&](uint32_t window, int32_t message, int32_t, int32_t) {
            if (message == kSyncRemoteConnect)
                return From(window, kSyncConnect);  // nested, as the other program does
            return message == kSyncRemoteStart ? c.startAnswer : 1;
        };
        const size_t before = messages.numbers().size();
        EXPECT_TRUE(transport->OnCommand(kCmdPlay));
        EXPECT_FALSE(transport->IsPlaying());  // the external software starts it
        EXPECT_EQ(protocol().Partner(), c.partnerAfter);
        auto n = messages.numbers();
        EXPECT_EQ(n.size() - before, c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(n.back(), c.shown);
        }
        if (c.found) {
            EXPECT_EQ(link.sent, (std::vector<int32_t>{kSyncRemoteConnect, kSyncRemoteStart}));
        }
    }
}

}  // namespace
}  // namespace kv
