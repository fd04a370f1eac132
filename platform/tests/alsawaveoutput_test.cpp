// The ALSA wave output on ALSA's "null" PCM, which takes any sound and plays
// nothing: formats, the busy and missing cases, and one report per wave.
#include "platform/alsawaveoutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kv {
namespace {

// Each call moves one shared counter on by 10 microseconds from 0 (0→10→20…), so a later reading
// is always greater than an earlier one, whatever the real time; this is what lets the stopUs >
// startUs check hold.
int64_t FakeClockUs()
{
    static int64_t now = 0;
    return now += 10;
}

// The reports, waited for: they come from the feeder thread.
class Reports : public WaveDoneSink {
public:
    void WaveFinished(int32_t wave) override
    {
        std::lock_guard lock(m_lock);
        m_waves.push_back(wave);
        m_changed.notify_all();
    }
    // The reports once there are count of them; the bound only keeps a
    // broken output from hanging the test.
    std::vector<int32_t> Wait(size_t count)
    {
        std::unique_lock lock(m_lock);
        // Returns when count reports have arrived or after 30 seconds, with whatever came either
        // way, so a missing report fails the comparison instead of hanging.
        m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_waves.size() >= count; });
        return m_waves;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int32_t> m_waves;
};

// Builds the 16-byte little-endian wave format header: tag, channels, sample rate, bytes per
// second, block alignment, bits per sample. For Format(1, 2, 44100, 16): align = 2*16/8 = 4 and
// bytesPerSec = 44100*4 = 176400; for 12 bits mono the integer division gives align 1.
std::vector<uint8_t> Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    const uint16_t align = uint16_t(channels * bits / 8);
    const uint32_t bytesPerSec = rate * align;
    return {uint8_t(tag),
            uint8_t(tag >> 8),
            uint8_t(channels),
            0,
            uint8_t(rate),
            uint8_t(rate >> 8),
            uint8_t(rate >> 16),
            uint8_t(rate >> 24),
            uint8_t(bytesPerSec),
            uint8_t(bytesPerSec >> 8),
            uint8_t(bytesPerSec >> 16),
            uint8_t(bytesPerSec >> 24),
            uint8_t(align),
            0,
            uint8_t(bits),
            0};
}

TEST(AlsaWaveOutput, PlaysTheFormatsItTakesAndReportsEachWaveOnce)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> format;
        WaveOpen result;
    };
    const Case cases[] = {
        {"8-bit", Format(1, 1, 8000, 8), WaveOpen::Opened},
        {"16-bit stereo", Format(1, 2, 44100, 16), WaveOpen::Opened},
        {"24-bit", Format(1, 2, 48000, 24), WaveOpen::Opened},
        {"32-bit", Format(1, 1, 48000, 32), WaveOpen::Opened},
        {"float", Format(3, 1, 48000, 32), WaveOpen::Opened},
        {"a-law", Format(6, 1, 8000, 8), WaveOpen::BadFormat},
        {"12-bit", Format(1, 1, 8000, 12), WaveOpen::BadFormat},
    };
    // One buffer of silent bytes serves every case; its length is read as frames by each format's
    // block alignment.
    const std::vector<uint8_t> samples(48000, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlsaWaveOutput out("null", FakeClockUs);
        Reports reports;
        std::unique_ptr<WaveStream> stream;
        // stream is set only on Opened; the refused formats go on to the next case without
        // touching it.
        ASSERT_EQ(out.Open(c.format, samples, 7, reports, stream), c.result) << out.ErrorText();
        if (c.result != WaveOpen::Opened)
            continue;
        ASSERT_TRUE(stream->Resume()) << stream->ErrorText();
        // The report carries the wave number 7 given to Open.
        EXPECT_EQ(reports.Wait(1), std::vector<int32_t>{7});
        stream.reset();
        ASSERT_EQ(out.Played().size(), 1u);
        EXPECT_EQ(out.Played()[0].wave, 7);
        // Holds because FakeClockUs never returns the same value twice.
        EXPECT_GT(out.Played()[0].stopUs, out.Played()[0].startUs);
    }
}

TEST(AlsaWaveOutput, AResetWaveReportsOnceAndAMissingPcmFails)
{
    AlsaWaveOutput out("null", FakeClockUs);
    Reports reports;
    std::unique_ptr<WaveStream> stream;
    const std::vector<uint8_t> samples(400000, 0);
    // 400000 bytes at 8000 bytes per second is 50 seconds, so the single report below can only
    // come from Reset, not from the sound ending.
    ASSERT_EQ(out.Open(Format(1, 1, 8000, 8), samples, 3, reports, stream), WaveOpen::Opened);
    EXPECT_TRUE(stream->Reset());
    // A second Reset of a finished wave still returns true; the exact vector below shows it made
    // no second report.
    EXPECT_TRUE(stream->Reset());
    // A reset wave cannot be resumed.
    EXPECT_FALSE(stream->Resume());
    stream.reset();
    EXPECT_EQ(reports.Wait(1), std::vector<int32_t>{3});
    EXPECT_TRUE(out.Played().empty()) << "a wave reset before it started never played";

    AlsaWaveOutput missing("kv_no_such_pcm", FakeClockUs);
    // The format is valid here; the PCM that cannot be opened gives Failed, not BadFormat.
    EXPECT_EQ(missing.Open(Format(1, 1, 8000, 8), samples, 0, reports, stream), WaveOpen::Failed);
    EXPECT_FALSE(missing.ErrorText().empty());
}

}  // namespace
}  // namespace kv
