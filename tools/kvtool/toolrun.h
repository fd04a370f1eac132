#pragma once

// What kvtool's commands that run the program's transport share: the
// window's side of the transport and the device names.

#include <cstdint>
#include <string>
#include <vector>

#include "transport/transporthost.h"

namespace kv {
class MidiLibrary;
}

namespace kv::tool {

// The window's side of the transport: only the song position.
class ToolHost : public TransportHost {
public:
    int32_t SongPosition() const override { return m_position; }
    void GoToTime(int32_t tick, bool) override { m_position = tick; }
    void SetPosition(int32_t tick) { m_position = tick; }

private:
    int32_t m_position = 0;
};

// The names of the engine's devices of a kind: 0 outputs, 1 inputs.
std::vector<std::string> DeviceNames(const MidiLibrary& lib, int32_t kind);
bool HasDevice(const MidiLibrary& lib, int32_t kind, const std::string& name);

// Set by SIGINT or SIGTERM while a command runs the transport; the run
// then stops.
bool Interrupted();
void CatchInterrupt(bool on);

}  // namespace kv::tool
