/*
 * Plays waves silently on the clock function it is given. Open checks the format and the busy rule
 * and makes a Stream that enters the device's open list until destroyed; Resume adds a record to
 * the played list with stopUs -1, and the device's Poll closes it once its duration has passed.
 * Reset or the duration's end reports the wave to its done sink once; destroying a stream only
 * stops its record.
 */
#include "platform/virtualwaveoutput.h"

#include <algorithm>

#include "platform/waveformat.h"

namespace kv {

class VirtualWaveOutput::Stream : public WaveStream {
public:
    Stream(VirtualWaveOutput& device, int32_t wave, int64_t durationUs, WaveDoneSink& done)
        : m_device(device), m_wave(wave), m_durationUs(durationUs), m_done(done)
    {
        m_device.m_open.push_back(this);
    }
    ~Stream() override
    {
        // A stream closed while it plays stops now.
        Stop();
        std::erase(m_device.m_open, this);
    }

    bool Resume() override
    {
        // A second Resume, or one after the wave has finished, is refused.
        if (m_finished || m_playing >= 0)
            return false;
        // An index rather than a pointer: m_played only grows, so the index stays valid as records
        // are added.
        m_playing = int32_t(m_device.m_played.size());
        m_device.m_played.push_back({m_wave, m_device.m_nowUs(), -1});
        return true;
    }
    bool Reset() override
    {
        // Already finished: true without a second report.
        if (m_finished)
            return true;
        Stop();
        Finish();
        return true;
    }
    std::string ErrorText() const override { return {}; }

    // Ends the sound when its duration has passed.
    void Poll(int64_t nowUs)
    {
        if (m_finished || m_playing < 0)
            return;
        // The end comes from the recorded start, e.g. start 1000000 plus duration 500000 ends at
        // 1500000, and stopUs is set to that end, not to the later nowUs of a late Poll.
        const int64_t endUs = m_device.m_played[size_t(m_playing)].startUs + m_durationUs;
        if (nowUs < endUs)
            return;
        m_device.m_played[size_t(m_playing)].stopUs = endUs;
        m_playing = -1;
        Finish();
    }

private:
    void Stop()
    {
        // Destruction calls only this, so a stream closed before its end records the current time
        // as its stop and makes no done report.
        if (m_playing >= 0 && !m_finished)
            m_device.m_played[size_t(m_playing)].stopUs = m_device.m_nowUs();
        m_playing = -1;
    }
    void Finish()
    {
        m_finished = true;
        m_done.WaveFinished(m_wave);
    }

    VirtualWaveOutput& m_device;
    int32_t m_wave;
    int64_t m_durationUs;
    WaveDoneSink& m_done;
    int32_t m_playing = -1;  // index of its record while it plays
    bool m_finished = false;
};

VirtualWaveOutput::VirtualWaveOutput(std::function<int64_t()> nowUs, bool oneAtATime)
    : m_nowUs(std::move(nowUs)), m_oneAtATime(oneAtATime)
{
}

VirtualWaveOutput::~VirtualWaveOutput() = default;

WaveOpen VirtualWaveOutput::Open(std::span<const uint8_t> format, std::span<const uint8_t> samples,
                                 int32_t wave, WaveDoneSink& done, std::unique_ptr<WaveStream>& stream)
{
    const WaveFormat f = ReadWaveFormat(format);
    if (PlayableSamples(f) == WaveSamples::None) {
        m_error = "unsupported wave format";
        return WaveOpen::BadFormat;
    }
    // Busy while any stream object exists, finished or not, since streams leave m_open only in
    // their destructor.
    if (m_oneAtATime && !m_open.empty()) {
        m_error = "the wave output is in use";
        return WaveOpen::Busy;
    }
    // Duration from the byte count: 48000 bytes at 16-bit stereo 44100 Hz (blockAlign 4) is 12000
    // frames, 12000*1000000/44100 = 272108 microseconds, rounded down.
    const int64_t frames = int64_t(samples.size() / f.blockAlign);
    stream = std::make_unique<Stream>(*this, wave, frames * 1000000 / f.samplesPerSec, done);
    return WaveOpen::Opened;
}

void VirtualWaveOutput::Poll()
{
    const int64_t now = m_nowUs();
    // A finished stream's done report may close streams; walk a copy.
    const std::vector<Stream*> open = m_open;
    // A stream destroyed by an earlier one's report is no longer in m_open and is skipped.
    for (Stream* s : open)
        if (std::find(m_open.begin(), m_open.end(), s) != m_open.end())
            s->Poll(now);
}

}  // namespace kv
