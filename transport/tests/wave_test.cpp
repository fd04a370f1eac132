// Wave events in a run through the real engine on simulated time: the
// preparation record opens the wave ahead, the wave record starts it on the
// engine's clock with the notes at its tick, a muted track's wave stays
// silent, and the run's end closes every wave.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/tests/smfbuilder.h"
#include "files/tests/wavebuilder.h"
#include "platform/virtualwaveoutput.h"
#include "transport/tests/transportfixture.h"

namespace kv {
namespace {

test::Body& WaveEvent(test::Body& b, uint32_t delta, uint8_t wave)
{
    return b.Meta(delta, 0x7F, {0x00, 0x00, 0x5B, 0x10, wave, 0x00});
}

// 8000 Hz 8-bit mono: 800 bytes are 100 ms.
WaveEntry ShortWave()
{
    WaveEntry w;
    w.format = test::FmtBody(1, 1, 8000, 8);
    w.samples.assign(800, 0x80);
    return w;
}

class WaveRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.config = test::CaptureConfig();
        settings.updateTimer = 20;
    }
    void Start(std::initializer_list<test::Body> tracks, int waves)
    {
        ASSERT_TRUE(songs.Read(test::Smf(120, tracks)));
        songs.song.waves.waves.assign(size_t(waves), ShortWave());
        transport = std::make_unique<ProgramTransport>(messages, settings, songs.song, host);
        transport->SetWake(loop.Callback());
        ASSERT_TRUE(transport->Setup().Configure(settings));
        lib().SimulateTime(1);
        transport->ConnectAtStartUp();
        lib().CaptureClear();
        device = std::make_unique<VirtualWaveOutput>(
            [this] { return int64_t{lib().GetValue(kValEngineMs)} * 1000; }, false);
        transport->Waves().SetDevice(device.get());
    }
    void TearDown() override
    {
        transport.reset();
        device.reset();
    }
    const MidiLibrary& lib() { return *transport->Engine().Lib(); }
    bool RunFor(int ms)
    {
        for (int i = 0; i < ms && transport->IsPlaying(); ++i) {
            lib().AdvanceTime(1000);
            transport->OnWake();
        }
        return !transport->IsPlaying();
    }
    // The send times of the note-ons, in order.
    std::vector<int64_t> NoteOnTimes()
    {
        std::vector<int64_t> out;
        for (const test::TimedMessage& m : test::CapturedTimedMessages(lib()))
            if (m.text.size() == 8 && m.text[0] == '9' && m.text.substr(6) != "00")
                out.push_back(m.us);
        return out;
    }

    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    test::SongFixture songs;
    test::RecordingHost host;
    WakeLoop loop;
    std::unique_ptr<VirtualWaveOutput> device;
    std::unique_ptr<ProgramTransport> transport;
};

TEST_F(WaveRunTest, WavesStartWithTheNotesAtTheirTicksAndAMutedTracksWaveStaysSilent)
{
    // Waves 0 and 1 with a note at ticks 240 and 480; wave 2 on a muted track.
    test::Body played;
    WaveEvent(played, 240, 0).Note(0, 0, 60, 100, 10);
    // The run lasts as long as its last event: a controller a beat on.
    WaveEvent(played, 230, 1).Note(0, 0, 62, 100, 10).At(110, {0xB0, 0x07, 0x64}).End(0);
    test::Body muted;
    WaveEvent(muted, 360, 2).End(0);
    Start({test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0), played, muted}, 3);
    songs.song.tracks[2].muteFlags = kMutedByCommand;
    ASSERT_TRUE(transport->OnCommand(kCmdPlay));
    ASSERT_TRUE(RunFor(5000));

    const std::vector<int64_t> notes = NoteOnTimes();
    const std::vector<WavePlayed>& waves = device->played();
    ASSERT_EQ(notes.size(), 2u);
    ASSERT_EQ(waves.size(), 2u) << "the muted track's wave never starts";
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(waves[i].wave, int32_t(i));
        // The wave starts at the first wake-up after its record fell due,
        // within the millisecond the simulated loop steps by.
        EXPECT_GE(waves[i].startUs, notes[i]);
        EXPECT_LT(waves[i].startUs - notes[i], 1000);
        EXPECT_EQ(waves[i].stopUs - waves[i].startUs, 100000);
    }
    EXPECT_TRUE(host.statusMessages.empty());
    EXPECT_EQ(device->OpenCount(), 0);
    for (int32_t n = 0; n < 3; ++n)
        EXPECT_EQ(transport->Waves().State(n), WavePlayer::kClosed);
}

TEST_F(WaveRunTest, StoppingTheRunStopsAPlayingWave)
{
    test::Body track;
    WaveEvent(track, 240, 0).At(720, {0xB0, 0x07, 0x64}).End(0);
    Start({test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0), track}, 1);
    songs.song.waves.waves[0].samples.assign(80000, 0x80);  // ten seconds
    ASSERT_TRUE(transport->OnCommand(kCmdPlay));
    RunFor(1500);  // tick 240 is one second in
    ASSERT_EQ(device->played().size(), 1u);
    EXPECT_EQ(device->played()[0].stopUs, -1);
    ASSERT_TRUE(transport->OnCommand(kCmdStop));
    ASSERT_TRUE(RunFor(1000));
    EXPECT_NE(device->played()[0].stopUs, -1);
    EXPECT_LT(device->played()[0].stopUs - device->played()[0].startUs, 1000000);
    EXPECT_EQ(device->OpenCount(), 0);
}

}  // namespace
}  // namespace kv
