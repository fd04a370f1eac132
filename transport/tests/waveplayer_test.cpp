// The wave player's states, the pending wave and the cut-off, on a virtual
// output whose clock the test moves.
#include "transport/waveplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "files/tests/wavebuilder.h"
#include "platform/virtualwaveoutput.h"
#include "song/song.h"

namespace kv {
namespace {

using Played = WavePlayed;

// 8000 Hz 8-bit mono: a byte per 125 us, so 8000 bytes last one second.
WaveEntry Wave(uint32_t bytes, uint16_t tag = 1)
{
    WaveEntry w;
    w.format = test::FmtBody(tag, 1, 8000, 8);
    w.samples.assign(bytes, 0x80);
    return w;
}

struct Fixture {
    explicit Fixture(bool oneAtATime, bool cut = true)
        : cutOff(cut), device([this] { return now; }, oneAtATime)
    {
        song.waves.waves = {Wave(8000), Wave(4000), Wave(800), Wave(100, 6)};
        player.SetDevice(&device);
    }
    // Moves the clock and lets the player take the reports.
    void At(int64_t us)
    {
        now = us;
        player.Poll();
    }

    Song song;
    bool cutOff;
    int64_t now = 0;
    VirtualWaveOutput device;
    std::vector<int> shown;
    WavePlayer player{song, cutOff, [this](int n, const std::string&) { shown.push_back(n); }};
};

TEST(WavePlayer, APreparedWavePlaysForItsDurationOrIsDiscardedWithoutSound)
{
    struct Case {
        const char* name;
        bool started, muted;
        std::vector<Played> played;
    };
    const Case cases[] = {
        {"started", true, false, {{0, 1000, 1001000}}},
        {"muted track", true, true, {}},
        {"run not started yet", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(false);
        f.player.PrepareWave(0);
        EXPECT_EQ(f.player.State(0), WavePlayer::kPrepared);
        f.At(1000);
        f.player.PlayWave(0, c.started, c.muted);
        f.At(1000000);
        f.At(1001000);
        EXPECT_EQ(f.player.State(0), WavePlayer::kClosed);
        EXPECT_EQ(f.device.played(), c.played);
        EXPECT_EQ(f.device.OpenCount(), 0);
        EXPECT_TRUE(f.shown.empty());
    }
}

// Two waves a beat (500 ms) apart, both prepared two beats ahead, on an
// output that plays one at a time.
TEST(WavePlayer, ABusyOutputMakesTheWavePendingAndCutOffDecidesWhichPlays)
{
    struct Case {
        const char* name;
        bool cutOff;
        std::vector<int> shown;
        std::vector<Played> played;
    };
    const Case cases[] = {
        // Wave 0 is cut at 500 ms; wave 1 (half a second) starts as it closes.
        {"cut-off on", true, {372}, {{0, 0, 500000}, {1, 500000, 1000000}}},
        {"cut-off off", false, {368}, {{0, 0, 1000000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(true, c.cutOff);
        f.player.PrepareWave(0);
        f.player.PrepareWave(1);
        EXPECT_EQ(f.player.Pending(), 1);
        f.player.PlayWave(0, true, false);
        f.At(500000);
        f.player.PlayWave(1, true, false);
        f.At(500000);
        f.At(2000000);
        EXPECT_EQ(f.shown, c.shown);
        EXPECT_EQ(f.device.played(), c.played);
        EXPECT_EQ(f.player.Pending(), -1);
        EXPECT_EQ(f.device.OpenCount(), 0);
    }
}

TEST(WavePlayer, TroubleIsReportedAndTheWaveSkipped)
{
    {
        SCOPED_TRACE("a format no output plays");
        Fixture f(false);
        f.player.PrepareWave(3);
        EXPECT_EQ(f.player.State(3), WavePlayer::kUnplayable);
        f.player.PlayWave(3, true, false);
        EXPECT_EQ(f.shown, std::vector<int>{369});
        EXPECT_TRUE(f.device.played().empty());
    }
    {
        SCOPED_TRACE("a third wave while one waits: the waiting one is dropped");
        Fixture f(true);
        f.player.PrepareWave(0);
        f.player.PrepareWave(1);
        f.player.PrepareWave(2);
        EXPECT_EQ(f.shown, std::vector<int>{368});
        EXPECT_EQ(f.player.Pending(), 2);
    }
    {
        SCOPED_TRACE("a wave record with no preparation and nothing playing");
        Fixture f(false);
        f.player.PlayWave(1, true, false);
        EXPECT_EQ(f.shown, std::vector<int>{368});
    }
    {
        SCOPED_TRACE("wave numbers outside the table");
        Fixture f(false);
        for (int32_t n : {-1, 4, 70000}) {
            f.player.PrepareWave(n);
            f.player.PlayWave(n, true, false);
            f.player.WaveDone(n);
        }
        EXPECT_TRUE(f.shown.empty());
        EXPECT_EQ(f.device.OpenCount(), 0);
    }
    {
        SCOPED_TRACE("no output at all");
        Fixture f(false);
        f.player.SetDevice(nullptr);
        f.player.PrepareWave(0);
        f.player.PlayWave(0, true, false);
        EXPECT_EQ(f.shown, (std::vector<int>{0, 368}));
    }
}

TEST(WavePlayer, AWaveThatEndsFreesTheOutputForThePendingOne)
{
    // Wave 2 lasts 100 ms; wave 1 waits for it and is prepared when it ends,
    // then plays at its own time.
    Fixture f(true);
    f.player.PrepareWave(2);
    f.player.PlayWave(2, true, false);
    f.player.PrepareWave(1);
    f.At(100000);
    EXPECT_EQ(f.player.State(1), WavePlayer::kPrepared);
    f.At(300000);
    f.player.PlayWave(1, true, false);
    f.At(900000);
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(f.device.played(), (std::vector<Played>{{2, 0, 100000}, {1, 300000, 800000}}));
}

TEST(WavePlayer, StopAllWavesClosesEveryWaveAndForgetsThePendingOne)
{
    Fixture f(true);
    f.player.PrepareWave(0);
    f.player.PlayWave(0, true, false);
    f.player.PrepareWave(1);
    f.now = 200000;
    f.player.PlayWave(1, true, false);  // cut-off requested: 0 is reset
    f.player.StopAllWaves();
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(f.player.State(n), WavePlayer::kClosed);
    EXPECT_EQ(f.player.Pending(), -1);
    EXPECT_FALSE(f.player.RestartRequested());
    EXPECT_EQ(f.device.OpenCount(), 0);
    EXPECT_EQ(f.device.played(), (std::vector<Played>{{0, 0, 200000}}));
}

// An output that keeps the samples it was given, as a feeder thread reads
// them while the wave sounds.
struct KeepingOutput : VirtualWaveOutput {
    using VirtualWaveOutput::VirtualWaveOutput;
    WaveOpen Open(std::span<const uint8_t> format, std::span<const uint8_t> samples, int32_t wave,
                  WaveDoneSink& done, std::unique_ptr<WaveStream>& stream) override
    {
        kept = samples;
        return VirtualWaveOutput::Open(format, samples, wave, done, stream);
    }
    std::span<const uint8_t> kept;
};

// A sounding wave plays what it was opened with, whatever happens to the
// song's wave meanwhile: replaced in the Wave dialog, or dropped by a save
// that compacts the table after its event was deleted.
TEST(WavePlayer, ASoundingWaveKeepsItsSamplesWhenTheSongsWaveChanges)
{
    Song song;
    song.waves.waves = {Wave(8000)};
    const bool cutOff = true;
    int64_t now = 0;
    KeepingOutput device([&] { return now; }, false);
    WavePlayer player(song, cutOff, [](int, const std::string&) {});
    player.SetDevice(&device);
    player.PrepareWave(0);
    player.PlayWave(0, true, false);
    ASSERT_EQ(device.kept.size(), 8000u);

    song.waves.waves[0].samples.assign(8000, 0x00);  // in place: the same buffer
    EXPECT_TRUE(std::all_of(device.kept.begin(), device.kept.end(), [](uint8_t b) { return b == 0x80; }));
    song.waves.Clear();
    now = 1000000;
    player.Poll();
    EXPECT_EQ(player.State(0), WavePlayer::kClosed);
    EXPECT_EQ(device.played(), (std::vector<Played>{{0, 0, 1000000}}));
}

}  // namespace
}  // namespace kv
