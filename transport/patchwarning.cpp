/*
 * Builds the message that names the programs each output port failed to cache, after a run that
 * started with only some patches loaded.
 */
#include "transport/patchwarning.h"

#include "engine/midilib.h"
#include "platform/messages.h"
#include "transport/enginebinding.h"
#include "transport/midilibrary.h"

namespace kv {

std::string UncachedPrograms(const uint16_t* table, int patchBase)
{
    std::string text;
    // Entry program and entry 128 + program are the two channel masks compared for that program;
    // with patchBase 1, program 0 appears as " 1".
    for (int program = 0; program < 128; ++program)
        if (table[program] != table[128 + program])
            text += " " + std::to_string(program + patchBase);
    return text;
}

void WarnUncachedPatches(EngineBinding& engine, Messages& messages, int patchBase)
{
    const MidiLibrary* lib = engine.Lib();
    if (lib == nullptr || engine.GetError() != kErrSomePatches)
        return;
    std::string list;
    for (int32_t port = 0; port < engine.OutputCount(); ++port) {
        uint16_t table[512] = {};
        // The size is given in bytes, 1024 for the 512 masks; a port whose call fails adds
        // nothing.
        if (lib->GetPatchCache(port, 1, table, int32_t(sizeof table)))
            list += UncachedPrograms(table, patchBase);
    }
    // A port that cannot cache answers with error 24; it is no news here.
    engine.GetError();
    if (!list.empty())
        messages.ShowInfoText("%s", "Couldn't load the following patches:" + list);
}

}  // namespace kv
