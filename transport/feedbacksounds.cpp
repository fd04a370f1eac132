#include "transport/feedbacksounds.h"

#include <chrono>
#include <thread>

#include "files/wavefile.h"
#include "platform/messages.h"

namespace kv {

FeedbackSounds::~FeedbackSounds()
{
    Stop();
}

void FeedbackSounds::Stop()
{
    // Destroying the stream closes its output; the samples it played may go
    // only after that.
    m_stream.reset();
    m_sounding.store(false, std::memory_order_release);
}

void FeedbackSounds::PlayWave(const std::string& path, bool wait)
{
    Stop();
    WaveOutputDevice* device = m_device ? m_device() : nullptr;
    if (device == nullptr)
        return;
    WaveEntry wave;
    // Feedback is never worth a message box: what cannot be played is not heard.
    SilentMessages silent;
    if (!LoadWave(path, wave, silent))
        return;
    m_wave = std::move(wave);
    m_sounding.store(true, std::memory_order_release);
    if (device->Open(m_wave.format, m_wave.samples, ++m_serial, *this, m_stream) != WaveOpen::Opened ||
        !m_stream || !m_stream->Resume()) {
        Stop();
        return;
    }
    if (!wait)
        return;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t{m_wave.duration} * 10 + 1000);
    while (Sounding() && std::chrono::steady_clock::now() < end) {
        device->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void FeedbackSounds::WaveFinished(int32_t)
{
    m_sounding.store(false, std::memory_order_release);
}

}  // namespace kv
