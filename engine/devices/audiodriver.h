#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kv::engine {

// The audio drivers the synthesiser tries, in the order a Linux desktop
// expects: its sound server (PipeWire, or PulseAudio, which PipeWire also
// serves), then a JACK server, then the ALSA device itself.
std::vector<std::string> DefaultAudioDrivers();

// Whether a driver can be tried at all here without side effects: JACK only
// when a server already runs (asking the JACK driver otherwise could start a
// server behind the user's back), ALSA only where sound devices exist (the
// ALSA library would only print its failure).
bool AudioDriverUsable(const std::string& driver);

// Tries the drivers in order, skipping those usable refuses, until open
// succeeds. Returns the index of the driver that opened, or -1; tried lists
// the drivers attempted, comma-separated, for the error text.
int ChooseAudioDriver(const std::vector<std::string>& drivers,
                      const std::function<bool(const std::string&)>& usable,
                      const std::function<bool(const std::string&)>& open, std::string* tried);

}  // namespace kv::engine
