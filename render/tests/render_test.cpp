// Rendering through the real engine and synthesiser on simulated time: a
// click track (claves, which die away between the clicks) is rendered and
// each click found again in the file as the first sound after silence.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/tests/smfbuilder.h"
#include "render/songrender.h"
#include "song/song.h"

namespace kv {
namespace {

constexpr uint16_t kTimebase = 96;
constexpr int32_t kRate = 48000;
constexpr int32_t kClickEvery = 96;
constexpr int kClicks = 10;
constexpr int32_t kTempoChange = 384;  // 120 beats per minute before, 90 after

// One click a quarter on the drum channel; 120 beats per minute, 90 from
// tick 384.
test::Bytes ClickSong()
{
    test::Body clicks;
    for (int i = 0; i < kClicks; ++i)
        clicks.Note(i == 0 ? 0 : uint32_t(kClickEvery - 12), 9, 75, 100, 12);
    return test::Smf(
        kTimebase,
        {test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).Meta(kTempoChange, 0x51, {0x0A, 0x2C, 0x2B}).End(0),
         clicks.End(0)});
}

// The clock time of a tick in the click song, in frames.
double FrameOf(int32_t tick)
{
    const double us = tick <= kTempoChange ? tick * 500000.0 / kTimebase
                                           : kTempoChange * 500000.0 / kTimebase +
                                                 (tick - kTempoChange) * 666667.0 / kTimebase;
    return us * kRate / 1e6;
}

// The left channel's samples of a 16-bit file.
std::vector<short> ReadLeft(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<short> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_short(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<short> left;
    for (size_t i = 0; i < frames.size(); i += size_t(info.channels))
        left.push_back(frames[i]);
    return left;
}

// The first sample of each sound that follows at least 1000 silent ones.
std::vector<int64_t> Onsets(const std::vector<short>& samples)
{
    std::vector<int64_t> out;
    int64_t silent = 1000;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) {
            ++silent;
            continue;
        }
        if (silent >= 1000)
            out.push_back(int64_t(i));
        silent = 0;
    }
    return out;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the synthesiser: a render opens no MIDI port.
        setenv("KVMIDI_BACKENDS", "fluidsynth", 1);
        ASSERT_TRUE(songs.Read(ClickSong()));
    }
    void TearDown() override { unsetenv("KVMIDI_BACKENDS"); }
    RenderResult Render(const RenderRequest& r, const RenderProgress& progress = {})
    {
        return RenderSong(songs.song, songs.messages, r, progress);
    }
    RenderRequest Request(const std::string& name)
    {
        RenderRequest r;
        r.out = dir.File(name);
        r.sampleRate = kRate;
        return r;
    }

    test::TempDir dir;
    test::SongFixture songs;
};

// Each click starts within one synthesiser block (64 samples) after its
// time through the tempo map, counted from the render's start, before and
// after the tempo change and from a start between two clicks.
TEST_F(RenderTest, EveryClickStartsWithinABlockOfItsTime)
{
    for (int32_t from : {0, 200}) {
        SCOPED_TRACE(from);
        RenderRequest r = Request("clicks.wav");
        r.from = from;
        ASSERT_EQ(Render(r).outcome, RenderOutcome::Written);
        const std::vector<int64_t> onsets = Onsets(ReadLeft(r.out));
        std::vector<int32_t> ticks;
        for (int i = 0; i < kClicks; ++i)
            if (i * kClickEvery >= from)
                ticks.push_back(i * kClickEvery);
        ASSERT_EQ(onsets.size(), ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i) {
            const double late = double(onsets[i]) - (FrameOf(ticks[i]) - FrameOf(from));
            EXPECT_GE(late, 0) << "click at " << ticks[i];
            EXPECT_LE(late, 64) << "click at " << ticks[i];
        }
    }
}

TEST_F(RenderTest, AMutedTrackIsSilentAndASongRendersToTheSameBytesEveryTime)
{
    RenderRequest a = Request("a.wav"), b = Request("b.wav");
    ASSERT_EQ(Render(a).outcome, RenderOutcome::Written);
    ASSERT_EQ(Render(b).outcome, RenderOutcome::Written);
    EXPECT_EQ(test::ReadAll(a.out), test::ReadAll(b.out));

    songs.song.tracks[1].muteFlags = 1;
    RenderRequest muted = Request("muted.wav");
    muted.tailSeconds = 0.5;
    ASSERT_EQ(Render(muted).outcome, RenderOutcome::Written);
    const std::vector<short> samples = ReadLeft(muted.out);
    ASSERT_FALSE(samples.empty());
    EXPECT_TRUE(Onsets(samples).empty());
}

// A song without notes is the tail's silence.
TEST_F(RenderTest, ASongWithoutNotesIsTheTailsSilence)
{
    ASSERT_TRUE(songs.Read(test::Smf(kTimebase, {test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0)})));
    RenderRequest r = Request("empty.flac");
    r.tailSeconds = 1.5;
    const RenderResult result = Render(r);
    ASSERT_EQ(result.outcome, RenderOutcome::Written);
    EXPECT_NEAR(result.Seconds(kRate), 1.5, 0.01);
}

// What fails or is cancelled leaves no file, and an old file at the name as
// it was.
TEST_F(RenderTest, FailuresAndCancelLeaveNoFileAndTheOldOneUntouched)
{
    const std::string old = "an earlier render";
    struct Case {
        const char* name;
        int message;  // 0: cancelled
    };
    for (const Case& c : {Case{"cancelled", 0}, Case{"upside down", 401}, Case{"no soundfont", 400},
                          Case{"no folder", 221}}) {
        SCOPED_TRACE(c.name);
        RenderRequest r = Request("out.wav");
        std::ofstream(r.out) << old;
        songs.messages.Clear();
        RenderProgress progress;
        if (c.message == 0)
            progress = [](double) { return false; };
        if (c.message == 401)
            r.from = 300, r.to = 100;
        if (c.message == 400) {
            r.soundFont = dir.File("not.sf2");
            std::ofstream(r.soundFont) << "no SoundFont";
        }
        if (c.message == 221)
            r.out = dir.File("missing/out.wav");
        const RenderResult result = Render(r, progress);
        EXPECT_EQ(result.outcome, c.message == 0 ? RenderOutcome::Cancelled : RenderOutcome::Failed);
        EXPECT_EQ(songs.messages.numbers(),
                  c.message == 0 ? std::vector<int>{} : std::vector<int>{c.message});
        const test::Bytes kept = test::ReadAll(dir.File("out.wav"));
        EXPECT_EQ(std::string(kept.begin(), kept.end()), old);
        for (const std::string& name : dir.Names())
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace kv
