#include "transport/sendprogram.h"

#include "song/channelset.h"
#include "transport/enginebinding.h"

namespace kv {

bool SendProgram(EngineBinding& engine, const ChannelSetTable& sets, int port, int channel, int program,
                 int bank)
{
    if (!engine.Connected() || engine.Lib() == nullptr)
        return false;
    if (port < 0 || port >= engine.OutputCount() || channel < 0 || channel > 15 || program < 0 ||
        program > 127)
        return false;
    const MidiLibrary& lib = *engine.Lib();
    // A refused port would leave the message on the previous immediate port.
    if (!lib.SetOption(kOptImmediatePort, port)) {
        engine.GetError();
        return false;
    }
    bool sent = true;
    const int method = sets.BankMethod(port, channel);
    if (bank >= 0 && method != 0) {
        const int low = bank & 0x7F;
        const int high = (bank >> 8) & 0x7F;
        sent = lib.SendShort(0xB0 + channel, 0, method == 1 ? low : high) != 0;
        sent = lib.SendShort(0xB0 + channel, 32, method == 1 ? high : low) != 0 && sent;
    }
    sent = lib.SendShort(0xC0 + channel, program, 0) != 0 && sent;
    // A busy output is no news for the user; its error must not turn up in
    // a later report.
    if (!sent)
        engine.GetError();
    return sent;
}

}  // namespace kv
