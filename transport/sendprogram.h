#pragma once

namespace kv {

class ChannelSetTable;
class EngineBinding;

// Sends a patch to an output port and channel at once, as the track list
// does after a patch change: the bank select first when the patch has a bank
// and the channel's patch set selects banks (method 1, "CC0": controller 0
// takes the bank's low 7 bits and controller 32 its high 7 bits; method 2,
// "CC32": the other way round), then the program change. Only while the
// engine is connected; it is not connected here. False, with nothing sent,
// when the engine is not connected, the port is not a configured output,
// the channel is not 0..15 or the program not 0..127; false too when the
// engine could not send a message. The immediate port is left on port.
bool SendProgram(EngineBinding& engine, const ChannelSetTable& sets, int port, int channel, int program,
                 int bank);

}  // namespace kv
