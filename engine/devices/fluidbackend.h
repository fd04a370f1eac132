#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/devices/device.h"

namespace kv::engine {

inline constexpr const char* kSynthName = "Kelvane GM Synth";

// The FluidSynth software synthesiser as one output port, so a user without
// MIDI hardware hears the song. It opens only with an audio driver: where
// none works it fails with a device error that says so, rather than taking
// the song and playing nothing.
class FluidBackend final : public Backend {
public:
    // drivers: the audio drivers to try, in order (DefaultAudioDrivers()
    // when empty). clock: the engine's, against which the synthesiser places
    // each message at its due time in the audio (null: as it comes).
    explicit FluidBackend(std::vector<std::string> drivers = {}, const Clock* clock = nullptr);
    const char* Name() const override { return "fluidsynth"; }
    void Refresh() override { m_probed = false; }
    int OutputCount() const override { return 1; }
    int InputCount() const override { return 0; }
    const char* OutputName(int index) const override { return index == 0 ? kSynthName : ""; }
    const char* InputName(int) const override { return ""; }
    MidiOut* OpenOutput(int index, OpenResult* result) override;
    MidiIn* OpenInput(int, InputCallback, void*, OpenResult* result) override
    {
        *result = OpenResult::NoDevice;
        return nullptr;
    }
    // "audio: DRIVER" for the driver the open synthesiser plays through, or,
    // while it is closed, the one it would open (found by opening it);
    // "no audio output" when none works.
    const char* OutputDetail(int index) override;
    const char* OpenErrorText() const override { return m_openError.c_str(); }

private:
    void Opened(const std::string& driver);
    std::vector<std::string> m_drivers;
    const Clock* m_clock;
    std::string m_openError;
    std::string m_detail;
    bool m_probed = false;
    // Alive while a synthesiser this back-end opened is open.
    std::weak_ptr<void> m_open;
};

}  // namespace kv::engine
