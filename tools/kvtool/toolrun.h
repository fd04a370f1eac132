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

using ToolHost = PositionHost;

// The names of the engine's devices of a kind: 0 outputs, 1 inputs.
std::vector<std::string> DeviceNames(const MidiLibrary& lib, int32_t kind);
bool HasDevice(const MidiLibrary& lib, int32_t kind, const std::string& name);

// Set by SIGINT or SIGTERM while a command runs the transport; the run
// then stops.
bool Interrupted();
void CatchInterrupt(bool on);

}  // namespace kv::tool
