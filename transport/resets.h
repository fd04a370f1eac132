#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class EngineBinding;
class Messages;
class ResetTable;
struct MidiLibrary;
struct Settings;

// What one port was sent by a reset.
struct PortResetCount {
    int32_t messages = 0;  // short messages
    bool sysex = false;    // its system exclusive reset went out
};

// Sends the channel reset string for one channel through the immediate port
// and returns the messages sent. A byte that is not a status of channel 1
// ends the walk, and so does a message the string cuts short: nothing is
// sent past the string's end. 80 and 90 stand for a note off of every key.
int32_t SendChannelReset(const MidiLibrary& lib, const std::vector<uint8_t>& bytes, int channel);

// The reset of every output port: the channel reset string (automatic or
// manual) on each of the 16 channels, then each port's system exclusive
// reset when it is longer than 3 bytes. The table is loaded for the
// configured ports when it is not. Nothing (0) when the engine cannot be
// connected, else 1; counts, when given, gets one entry per port.
int SendResets(EngineBinding& engine, const Settings& settings, ResetTable& table, Messages& messages,
               bool automatic, std::vector<PortResetCount>* counts = nullptr);

// Loads the table for the engine's configured output ports by their names.
void LoadResetTable(const EngineBinding& engine, ResetTable& table);

}  // namespace kv
