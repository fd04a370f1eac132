/*
 * Plays one wave per PCM through ALSA. Open parses the format, opens the named PCM non-blocking,
 * sets hardware parameters and a start threshold that writes never reach, then pre-fills the
 * buffer through a Stream. Resume starts the PCM and a feeder thread that writes the rest as room
 * appears and then waits out the buffered frames; the end goes to WaveDoneSink once, from the
 * feeder or from Reset. Started and Stopped keep each play's times under a mutex because the
 * feeder thread calls Stopped.
 */
#include "platform/alsawaveoutput.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/waveformat.h"

namespace kv {
namespace {

snd_pcm_format_t AlsaFormat(WaveSamples s)
{
    // Each playable layout maps to its little-endian ALSA format; None, and any unlisted value,
    // ends as SND_PCM_FORMAT_UNKNOWN.
    switch (s) {
        case WaveSamples::U8:
            return SND_PCM_FORMAT_U8;
        case WaveSamples::S16:
            return SND_PCM_FORMAT_S16_LE;
        case WaveSamples::S24:
            return SND_PCM_FORMAT_S24_3LE;
        case WaveSamples::S32:
            return SND_PCM_FORMAT_S32_LE;
        case WaveSamples::F32:
            return SND_PCM_FORMAT_FLOAT_LE;
        case WaveSamples::None:
            break;
    }
    return SND_PCM_FORMAT_UNKNOWN;
}

// The PCM's buffer: a quarter of a second, in periods of about 10 ms.
constexpr unsigned kBufferUs = 250000;
// Both are requests to the *_near calls in Open, which may settle on other values.
constexpr unsigned kPeriodUs = 10000;

}  // namespace

class AlsaWaveOutput::Stream : public WaveStream {
public:
    Stream(AlsaWaveOutput& device, snd_pcm_t* pcm, std::span<const uint8_t> samples, size_t frameBytes,
           int32_t wave, WaveDoneSink& done)
        : m_device(device),
          m_pcm(pcm),
          m_samples(samples),
          m_frameBytes(frameBytes),
          m_wave(wave),
          m_done(done)
    {
    }
    ~Stream() override
    {
        // The feeder is joined before the PCM closes, since it uses m_pcm.
        StopFeeder();
        snd_pcm_close(m_pcm);
    }

    // Fills what the stopped PCM's buffer takes; false with the error.
    bool Fill()
    {
        // Room in frames; a negative result is an ALSA error code.
        const snd_pcm_sframes_t room = snd_pcm_avail_update(m_pcm);
        if (room < 0)
            return Fail(int(room));
        return Write(size_t(room));
    }

    bool Resume() override
    {
        // A stream that is running or finished cannot be resumed, and Reset marks it finished.
        if (m_feeder.joinable() || m_finished)
            return false;
        const int err = snd_pcm_start(m_pcm);
        if (err < 0)
            return Fail(err);
        // The start is recorded only once the PCM has started; m_started tells Reset there is a
        // record to close.
        m_record = m_device.Started(m_wave);
        m_started = true;
        m_feeder = std::thread([this] { Feed(); });
        return true;
    }

    bool Reset() override
    {
        StopFeeder();
        // Drop discards the buffered frames at once, after the feeder has stopped touching the
        // PCM.
        snd_pcm_drop(m_pcm);
        if (m_started)
            m_device.Stopped(m_record);
        // Reset reports the end itself; Finish keeps it to one report if the feeder already made
        // it.
        Finish();
        return true;
    }

    std::string ErrorText() const override { return m_error; }

private:
    // Writes up to frames frames of what is left, without waiting.
    bool Write(size_t frames)
    {
        const size_t total = m_samples.size() / m_frameBytes;
        // Clamps to frames not yet written: 1000 frames total with 900 written and room for 400
        // writes 100.
        frames = std::min(frames, total - m_next);
        if (frames == 0)
            return true;
        const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, m_samples.data() + m_next * m_frameBytes, frames);
        // -EAGAIN from the non-blocking PCM means nothing fits now; the next call tries again.
        if (n == -EAGAIN)
            return true;
        if (n < 0)
            return Fail(int(n));
        // A short write advances only by the frames the PCM took.
        m_next += size_t(n);
        return true;
    }

    // The feeder: the rest of the sound as the buffer empties, then waits
    // for the last of it to play.
    void Feed()
    {
        const size_t total = m_samples.size() / m_frameBytes;
        while (!m_stop.load(std::memory_order_acquire)) {
            if (m_next < total) {
                // A wait error is handled as an underrun; the 20 ms timeout lets the loop see
                // m_stop often.
                if (snd_pcm_wait(m_pcm, 20) < 0 && snd_pcm_recover(m_pcm, -EPIPE, 1) < 0)
                    break;
                const snd_pcm_sframes_t room = snd_pcm_avail_update(m_pcm);
                if (room < 0 && snd_pcm_recover(m_pcm, int(room), 1) < 0)
                    break;
                if (room > 0 && !Write(size_t(room)))
                    break;
                continue;
            }
            // After the last write, polls every 2 ms until the PCM stops running or its delay
            // reaches zero, that is until the buffered frames have played.
            snd_pcm_sframes_t delay = 0;
            if (snd_pcm_state(m_pcm) != SND_PCM_STATE_RUNNING || snd_pcm_delay(m_pcm, &delay) < 0 ||
                delay <= 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A stop request comes from Reset or the destructor, so the feeder leaves the record and
        // the end report to them.
        if (m_stop.load(std::memory_order_acquire))
            return;
        // Reached on the natural end and also after an unrecovered error.
        m_device.Stopped(m_record);
        Finish();
    }

    void StopFeeder()
    {
        m_stop.store(true, std::memory_order_release);
        if (m_feeder.joinable())
            m_feeder.join();
    }

    // The end is reported once, whoever sees it first.
    void Finish()
    {
        // exchange returns the old value, so of the feeder and Reset only the first caller sees
        // false and reports.
        if (!m_finished.exchange(true))
            m_done.WaveFinished(m_wave);
    }

    bool Fail(int err)
    {
        m_error = snd_strerror(err);
        return false;
    }

    AlsaWaveOutput& m_device;
    snd_pcm_t* m_pcm;
    std::span<const uint8_t> m_samples;
    size_t m_frameBytes;
    int32_t m_wave;
    WaveDoneSink& m_done;
    size_t m_next = 0;  // the next frame to write
    // Index into the device's m_played, meaningful only once m_started is set.
    size_t m_record = 0;
    bool m_started = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::thread m_feeder;
    std::string m_error;
};

AlsaWaveOutput::AlsaWaveOutput(std::string pcmName, int64_t (*clockUs)())
    : m_pcmName(std::move(pcmName)), m_clockUs(clockUs)
{
}

AlsaWaveOutput::~AlsaWaveOutput() = default;

WaveOpen AlsaWaveOutput::Open(std::span<const uint8_t> format, std::span<const uint8_t> samples, int32_t wave,
                              WaveDoneSink& done, std::unique_ptr<WaveStream>& stream)
{
    const WaveFormat f = ReadWaveFormat(format);
    const WaveSamples layout = PlayableSamples(f);
    if (layout == WaveSamples::None) {
        m_error = "unsupported wave format";
        return WaveOpen::BadFormat;
    }
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so writes return -EAGAIN instead of waiting and a busy device fails at once.
    int err = snd_pcm_open(&pcm, m_pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        m_error = snd_strerror(err);
        // Busy and out-of-memory are told apart; every other open error is Failed.
        return err == -EBUSY ? WaveOpen::Busy : err == -ENOMEM ? WaveOpen::NoMemory : WaveOpen::Failed;
    }
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    // set_rate_near may change rate, and resampling is enabled so the PCM can take the wave's
    // rate.
    unsigned rate = f.samplesPerSec, bufferUs = kBufferUs, periodUs = kPeriodUs;
    if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
        snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw, AlsaFormat(layout)) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw, f.channels) < 0 ||
        snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) < 0 ||
        snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0) {
        snd_pcm_close(pcm);
        m_error = "the wave output cannot play this format";
        return WaveOpen::BadFormat;
    }
    // These results are not checked: if the request fails the hardware's own sizes stand.
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferUs, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodUs, nullptr);
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0) {
        snd_pcm_close(pcm);
        m_error = snd_strerror(err);
        return WaveOpen::Failed;
    }
    // Writing never starts the PCM: Resume does.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t boundary = 0;
    // The boundary exceeds any frame count the buffer can hold, so no write reaches the start
    // threshold.
    if (snd_pcm_sw_params_current(pcm, sw) < 0 || snd_pcm_sw_params_get_boundary(sw, &boundary) < 0 ||
        snd_pcm_sw_params_set_start_threshold(pcm, sw, boundary) < 0 ||
        (err = snd_pcm_sw_params(pcm, sw)) < 0 || (err = snd_pcm_prepare(pcm)) < 0) {
        snd_pcm_close(pcm);
        m_error = snd_strerror(err);
        return WaveOpen::Failed;
    }
    // blockAlign serves as the bytes per frame.
    auto s = std::make_unique<Stream>(*this, pcm, samples, size_t(f.blockAlign), wave, done);
    // On failure s goes out of scope and its destructor closes the PCM.
    if (!s->Fill()) {
        m_error = s->ErrorText();
        return WaveOpen::Failed;
    }
    stream = std::move(s);
    return WaveOpen::Opened;
}

size_t AlsaWaveOutput::Started(int32_t wave)
{
    std::lock_guard lock(m_lock);
    // A stopUs of -1 marks a play still running.
    m_played.push_back({wave, m_clockUs(), -1});
    return m_played.size() - 1;
}

void AlsaWaveOutput::Stopped(size_t record)
{
    std::lock_guard lock(m_lock);
    // An out-of-range record is ignored, and a stopped record keeps its first stop time.
    if (record < m_played.size() && m_played[record].stopUs < 0)
        m_played[record].stopUs = m_clockUs();
}

std::vector<WavePlayed> AlsaWaveOutput::Played() const
{
    std::lock_guard lock(m_lock);
    // Returns a copy taken under the lock.
    return m_played;
}

}  // namespace kv
