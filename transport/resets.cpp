/*
 * Sends the reset strings kept in a ResetTable to the engine's output ports. SendResets connects
 * the engine, loads the table on first use, then for each port selects the immediate port and
 * walks the channel string once per channel. Afterwards it sends each port's system exclusive
 * string and restores both port options.
 */
#include "transport/resets.h"

#include <string>

#include "platform/messages.h"
#include "settings/settings.h"
#include "transport/enginebinding.h"
#include "transport/resettable.h"

namespace kv {

int32_t SendChannelReset(const MidiLibrary& lib, const std::vector<uint8_t>& bytes, int channel)
{
    int32_t sent = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t status = bytes[i];
        // Only channel-1 status bytes start a message; the channel is added when sending. For
        // example, B0 7B 00 on channel 2 goes out as B2 7B 00.
        if (status < 0x80 || (status & 0x0F) != 0)
            break;
        const size_t length = status == 0xC0 || status == 0xD0 ? 2 : 3;
        if (i + length > bytes.size())
            break;
        // 80 or 90 expands to a velocity-0 note-on for all 128 keys. The default manual string
        // thus sends 5 + 128 = 133 messages per channel, and the automatic one sends 5.
        if (status == 0x80 || status == 0x90) {
            for (int key = 0; key < 128; ++key)
                lib.SendShort(0x90 + channel, key, 0);
            sent += 128;
        } else {
            lib.SendShort(status + channel, bytes[i + 1], length == 3 ? bytes[i + 2] : 0);
            ++sent;
        }
        i += length;
    }
    return sent;
}

void LoadResetTable(const EngineBinding& engine, ResetTable& table)
{
    std::vector<std::string> names;
    const MidiLibrary* lib = engine.Lib();
    // Without a library no names are read, and the table loads with no ports.
    for (int32_t port = 0; lib != nullptr && port < engine.OutputCount(); ++port) {
        char name[64] = "";
        lib->GetPortName(port, name, sizeof name);
        names.emplace_back(name);
    }
    if (lib != nullptr)
        lib->GetError(nullptr, 0);
    table.Load(names);
}

int SendResets(EngineBinding& engine, const Settings& settings, ResetTable& table, Messages& messages,
               bool automatic, std::vector<PortResetCount>* counts)
{
    // A failed connection sends nothing and returns 0.
    if (!engine.Connect(kConnectReport))
        return 0;
    const MidiLibrary& lib = *engine.Lib();
    WaitCursor wait(messages);
    lib.SetFlag(kFlagThru, settings.thru);
    lib.SetFlag(kFlagRealTime, settings.realTime);
    if (!table.Loaded())
        LoadResetTable(engine, table);
    const int channelIndex = automatic ? kResetChannelAuto : kResetChannelManual;
    const int sysexIndex = automatic ? kResetSysExAuto : kResetSysExManual;
    const int32_t ports = engine.OutputCount();
    // counts gets one zeroed entry per port before any sending.
    if (counts)
        counts->assign(size_t(ports), {});
    for (int32_t port = 0; port < ports; ++port) {
        lib.SetOption(kOptImmediatePort, port);
        int32_t sent = 0;
        for (int channel = 0; channel < 16; ++channel)
            sent += SendChannelReset(lib, table.String(port, channelIndex), channel);
        if (counts)
            (*counts)[size_t(port)].messages = sent;
    }
    // Once the channel resets are done, the immediate port returns to port 0.
    lib.SetOption(kOptImmediatePort, 0);
    // A string of 3 bytes or fewer holds no whole system exclusive message.
    for (int32_t port = 0; port < ports; ++port) {
        const std::vector<uint8_t>& sysex = table.String(port, sysexIndex);
        if (sysex.size() <= 3)
            continue;
        lib.SetOption(kOptSysExPort, port);
        const bool sent = lib.SendSysEx(sysex.data(), uint32_t(sysex.size())) != 0;
        if (counts)
            (*counts)[size_t(port)].sysex = sent;
    }
    // The system exclusive port goes back to the one the settings choose.
    lib.SetOption(kOptSysExPort, settings.sysXPort);
    lib.GetError(nullptr, 0);
    return 1;
}

}  // namespace kv
