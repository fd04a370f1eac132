#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/waveoutput.h"

namespace kv {

// A wave output without sound, for tests and headless runs: each resumed
// wave is held for its duration on the clock it is given (the engine's, so
// starts compare with the MIDI events sent), and every start and stop is
// recorded. The one-at-a-time variant refuses a second open output as busy,
// as a sound card with one voice does. Window thread only.
class VirtualWaveOutput : public WaveOutputDevice {
public:
    VirtualWaveOutput(std::function<int64_t()> nowUs, bool oneAtATime);
    ~VirtualWaveOutput() override;
    VirtualWaveOutput(const VirtualWaveOutput&) = delete;
    VirtualWaveOutput& operator=(const VirtualWaveOutput&) = delete;

    WaveOpen Open(std::span<const uint8_t> format, std::span<const uint8_t> samples, int32_t wave,
                  WaveDoneSink& done, std::unique_ptr<WaveStream>& stream) override;
    std::string ErrorText() const override { return m_error; }
    // Ends every sound whose duration has passed.
    void Poll() override;

    // Every resumed wave in the order they started.
    const std::vector<WavePlayed>& played() const { return m_played; }
    std::vector<WavePlayed> Played() const override { return m_played; }
    int32_t OpenCount() const { return int32_t(m_open.size()); }

private:
    class Stream;
    friend class Stream;

    std::function<int64_t()> m_nowUs;
    bool m_oneAtATime;
    std::vector<Stream*> m_open;
    std::vector<WavePlayed> m_played;
    std::string m_error;
};

}  // namespace kv
