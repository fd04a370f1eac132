#pragma once

// What kvtool's commands that run the program's transport share: the
// window's side of the transport and the device names.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "transport/transporthost.h"

namespace kv {
struct MidiLibrary;
}

namespace kv::tool {

using ToolHost = PositionHost;

// The names of the engine's devices of a kind: 0 outputs, 1 inputs.
std::vector<std::string> DeviceNames(const MidiLibrary& lib, int32_t kind);
bool HasDevice(const MidiLibrary& lib, int32_t kind, const std::string& name);

// Writes what the engine's capture port kept to out (and closes it): a
// header, then one line per message: its time after zeroUs (0: after the
// first message), the port (0) and its bytes. False, with a line on stderr
// naming the command, when the file cannot be written or the port kept
// fewer messages than it was sent.
bool WriteCapture(const MidiLibrary& lib, std::FILE* out, const std::string& path, int64_t zeroUs,
                  const char* command);

// Set by SIGINT or SIGTERM while a command runs the transport; the run
// then stops.
bool Interrupted();
void CatchInterrupt(bool on);

}  // namespace kv::tool
