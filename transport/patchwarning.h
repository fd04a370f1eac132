#pragma once

#include <cstdint>
#include <string>

namespace kv {

class EngineBinding;
class Messages;

// " %d" (program + patchBase) for every program of a port's patch-cache
// table (MidiLibGetPatchCache's 512 channel masks) whose loaded channels
// differ from the requested ones.
std::string UncachedPrograms(const uint16_t* table, int patchBase);

// After a run started: when the engine reports that only some patches were
// loaded (error 25), lists the programs every port could not load under
// "Couldn't load the following patches:".
void WarnUncachedPatches(EngineBinding& engine, Messages& messages, int patchBase);

}  // namespace kv
