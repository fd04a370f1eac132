#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/waveoutput.h"
#include "song/wavetable.h"
#include "transport/remotecontrol.h"

namespace kv {

// Remote control's feedback sounds through the wave output: one at a time, a
// new one cutting off the one still sounding. A file that is missing or no
// playable wave, or an output that cannot open, gives silence: feedback never
// interrupts the musician with a message.
class FeedbackSounds final : public SoundPlayer, public WaveDoneSink {
public:
    // device: the wave output the sounds play on, asked at each sound (the
    // program's may be set after this is made); null for silence.
    explicit FeedbackSounds(std::function<WaveOutputDevice*()> device) : m_device(std::move(device)) {}
    ~FeedbackSounds() override;

    // wait: return only once the sound has ended (a sound played before
    // the command it confirms, so that the two are not heard together),
    // bounded by the sound's length and a second more.
    void PlayWave(const std::string& path, bool wait) override;
    void WaveFinished(int32_t wave) override;

    bool Sounding() const { return m_sounding.load(std::memory_order_acquire); }

private:
    void Stop();

    std::function<WaveOutputDevice*()> m_device;
    WaveEntry m_wave;  // the samples the open stream plays
    std::unique_ptr<WaveStream> m_stream;
    std::atomic<bool> m_sounding{false};
    int32_t m_serial = 0;
};

}  // namespace kv
