#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/waveoutput.h"

namespace kv {

// Waves through an ALSA PCM: "default" (PipeWire or PulseAudio where they
// run, else the sound card), "null" (accepts everything, for tests and
// benchmarks) or any PCM name. Opening fills the PCM's buffer with the start
// of the sound and leaves it stopped, so Resume only starts the PCM; a feeder
// thread then streams the rest and reports the end. Each wave opens the PCM
// anew, so a device that plays one stream at a time reports busy.
class AlsaWaveOutput : public WaveOutputDevice {
public:
    // clock gives the time starts and stops are recorded on (microseconds).
    AlsaWaveOutput(std::string pcmName, int64_t (*clockUs)());
    ~AlsaWaveOutput() override;
    AlsaWaveOutput(const AlsaWaveOutput&) = delete;
    AlsaWaveOutput& operator=(const AlsaWaveOutput&) = delete;

    WaveOpen Open(std::span<const uint8_t> format, std::span<const uint8_t> samples, int32_t wave,
                  WaveDoneSink& done, std::unique_ptr<WaveStream>& stream) override;
    std::string ErrorText() const override { return m_error; }
    std::vector<WavePlayed> Played() const override;

private:
    class Stream;
    friend class Stream;
    // Record keeping from the window thread and the feeders.
    size_t Started(int32_t wave);
    void Stopped(size_t record);

    std::string m_pcmName;
    int64_t (*m_clockUs)();
    std::string m_error;
    mutable std::mutex m_lock;  // guards m_played
    std::vector<WavePlayed> m_played;
};

}  // namespace kv
