// The program's side of following another clock, end to end through the real
// engine on simulated time: the loopback's input is the synchronisation
// input, so what a test sends to the loopback output arrives there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/devices/virtualports.h"
#include "files/tests/smfbuilder.h"
#include "song/timeconvert.h"
#include "transport/tests/transportfixture.h"

namespace kv {
namespace {

constexpr int32_t kLoopbackPort = 1;

std::string Key(const char* name)
{
    return std::to_string(uint32_t(DeviceKeyOf(name)));
}

// The mode commands set the settings of their source and leave the others.
TEST(SyncModeTest, EachSourceSetsItsSettings)
{
    struct Case {
        int32_t mode;
        bool realTime, useSPP, autoStart, sendClk;
    };
    // Every setting starts on; the table gives what each source leaves.
    const Case cases[] = {
        {0, false, false, false, true},
        {1, true, true, false, false},
        {2, false, false, true, true},
        {3, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Settings s;
        s.realTime = s.useSPP = s.autoStart = s.sendClk = s.sendRT = s.sendSPP = true;
        ApplySyncMode(s, c.mode);
        EXPECT_EQ(s.syncMode, c.mode);
        EXPECT_EQ(s.realTime, c.realTime);
        EXPECT_EQ(s.useSPP, c.useSPP);
        EXPECT_EQ(s.autoStart, c.autoStart);
        EXPECT_EQ(s.sendClk, c.sendClk);
        EXPECT_EQ(s.sendRT, c.sendClk);
        EXPECT_EQ(s.sendSPP, c.sendClk);
    }
}

class SyncRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.config = "D" + Key(engine::kLoopbackInName) + "," + Key(engine::kCaptureName) + "," +
                          Key(engine::kLoopbackOutName);
        settings.updateTimer = 20;
        settings.aReset = false;
        settings.aRewind = false;
    }
    void Start(std::initializer_list<test::Body> tracks)
    {
        ASSERT_TRUE(songs.Read(test::Smf(120, tracks)));
        transport = std::make_unique<ProgramTransport>(messages, settings, songs.song, host);
        transport->SetWake(loop.Callback());
        ASSERT_TRUE(transport->Setup().Configure(settings));
        lib().SimulateTime(1);
        transport->ConnectAtStartUp();
        lib().CaptureClear();
    }
    const MidiLibrary& lib() { return *transport->Engine().Lib(); }
    void Tick(int ms = 1)
    {
        for (int i = 0; i < ms; ++i) {
            lib().AdvanceTime(1000);
            transport->OnWake();
        }
    }
    void In(std::vector<uint8_t> bytes)
    {
        ASSERT_EQ(lib().SendBytesToPort(kLoopbackPort, bytes.data(), uint32_t(bytes.size())), 1);
        lib().AdvanceTime(0);
        transport->OnWake();
    }
    // Channel messages with their engine times in microseconds.
    std::vector<test::TimedMessage> Played()
    {
        std::vector<test::TimedMessage> out;
        for (const test::TimedMessage& m : test::CapturedTimedMessages(lib()))
            if (!m.text.empty() && m.text[0] != 'F')
                out.push_back(m);
        return out;
    }
    static test::Body Conductor() { return test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0); }

    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    test::SongFixture songs;
    test::RecordingHost host;
    WakeLoop loop;
    std::unique_ptr<ProgramTransport> transport;
};

// Under MIDI clock the run waits; a received Start shows the running time
// from zero, and a received Stop ends the run with no message.
TEST_F(SyncRunTest, MidiClockStartShowsTheTimeAndStopEndsTheRun)
{
    Start({Conductor(), test::Body().Note(0, 0, 60, 100, 960).End(0)});
    ASSERT_TRUE(transport->OnCommand(kCmdSyncMidi));
    ASSERT_TRUE(transport->OnCommand(kCmdPlay));
    ASSERT_TRUE(transport->IsPlaying());
    EXPECT_FALSE(transport->OnCommand(kCmdSyncInternal));  // nothing while playing
    EXPECT_EQ(settings.syncMode, 1);
    Tick(20);
    EXPECT_EQ(host.statusTimes.back(), kWaitingText);
    In({0xFA});
    EXPECT_EQ(host.statusTimes.back(), kZeroClockText);
    for (int i = 0; i < 10; ++i) {
        Tick(20);
        In({0xF8});
    }
    ASSERT_FALSE(Played().empty());
    In({0xFC});
    Tick(20);
    EXPECT_FALSE(transport->IsPlaying());
    EXPECT_TRUE(messages.numbers().empty());
}

// A waiting run relocated to a tick plays exactly as a run started there:
// the same messages, chased controller first, at the same distances, for a
// track with an initial delay and loops and a plain one.
TEST_F(SyncRunTest, RelocationPlaysAsARunStartedThere)
{
    struct Case {
        int32_t tick;
    };
    const Case cases[] = {{0}, {130}, {300}, {700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        std::vector<std::vector<std::string>> runs;
        std::vector<std::vector<int64_t>> gaps;
        for (int32_t mode : {0, 2}) {
            settings = Settings();
            SetUp();
            ApplySyncMode(settings, mode);
            settings.autoStart = false;
            Start({Conductor(),
                   test::Body().At(0, {0xB0, 7, 90}).Note(0, 0, 60, 100, 60).Note(60, 0, 62, 100, 60).End(0),
                   test::Body().Note(0, 1, 70, 80, 30).Note(90, 1, 72, 80, 30).End(0)});
            songs.song.tracks[2].delay = 100;
            songs.song.tracks[2].loops = 3;
            songs.song.tracks[2].changed = true;
            host.position = mode == 0 ? c.tick : 0;
            lib().CaptureClear();
            ASSERT_TRUE(transport->OnCommand(kCmdPlay));
            if (mode == 2) {
                transport->Sync().Relocate(c.tick);
                ASSERT_EQ(lib().TrackCommand(kTrackCmdStartAt, 0, lib().GetValue(kValEngineMs) + 50), 1);
            }
            Tick(3000);
            EXPECT_FALSE(transport->IsPlaying());
            // Chased messages go out when a track is placed (a waiting run
            // is placed twice: where it was prepared and where it goes);
            // the notes keep the song's time.
            std::vector<std::string> texts;
            std::vector<int64_t> times;
            const std::vector<test::TimedMessage> played = Played();
            for (const test::TimedMessage& m : played) {
                if (texts.empty() || m.text != texts.back())
                    texts.push_back(m.text);
                if (m.text[0] == '8' || m.text[0] == '9')
                    times.push_back(m.us - played.back().us);
            }
            runs.push_back(texts);
            gaps.push_back(times);
            transport.reset();
        }
        EXPECT_EQ(runs[0], runs[1]);
        // Equal to the microsecond the rounding of two anchors allows.
        ASSERT_EQ(gaps[0].size(), gaps[1].size());
        for (size_t i = 0; i < gaps[0].size(); ++i)
            EXPECT_NEAR(gaps[0][i], gaps[1][i], 1) << i;
    }
}

// Time code locks, and the song's tick 0 plays when the code reaches the
// song's offset (3 s at 30 fps): a code one second before it waits for it
// (the song begins more than a second ahead), a later one starts inside
// the song on the code's time.
TEST_F(SyncRunTest, TimeCodeStartsTheSongOnTheCode)
{
    struct Case {
        uint32_t seconds;  // the code's first frame, at 25 fps
    };
    const Case cases[] = {{1}, {4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        settings = Settings();
        SetUp();
        // Notes at 0 and at 720 (3 s at 120 beats per minute, 240 ticks a
        // second).
        Start({Conductor(), test::Body().Note(0, 0, 60, 100, 30).Note(690, 0, 62, 100, 30).End(0)});
        ASSERT_TRUE(transport->OnCommand(kCmdSyncSmpte));
        // Cycles of two frames every 80 ms; each cycle's start (index 0) is
        // where the code it carries stands.
        const int64_t firstMs = lib().GetValue(kValEngineMs);
        for (int cycle = 0; cycle < 60; ++cycle) {
            uint32_t frames = c.seconds * 25 + 2 * cycle;
            uint32_t packed = (frames % 25) | (frames / 25) << 8 | 1u << 29;
            for (int i = 0; i < 8; ++i) {
                In({0xF1, uint8_t(i << 4 | ((packed >> (4 * i)) & 0x0F))});
                Tick(10);
            }
        }
        Tick(3000);
        ASSERT_TRUE(messages.numbers().empty()) << messages.numbers()[0];
        auto played = Played();
        ASSERT_FALSE(played.empty());
        // The code reads s seconds at firstMs and runs in real time, so the
        // song's time t ms (code 3 s + t) comes at firstMs + 3000 + t - 1000 s.
        // From 1 s the song starts at its beginning; from 4 s its start
        // is past and the first note is the one at 3 s.
        const int64_t codeAtSongStartMs = firstMs + 3000 - int64_t(c.seconds) * 1000;
        const int64_t songMs = c.seconds == 1 ? 0 : 3000;
        EXPECT_EQ(played[0].text, c.seconds == 1 ? "90 3C 64" : "90 3E 64");
        EXPECT_NEAR(double(played[0].us) / 1000.0, double(codeAtSongStartMs + songMs), 1.0);
        transport.reset();
    }
}

}  // namespace
}  // namespace kv
