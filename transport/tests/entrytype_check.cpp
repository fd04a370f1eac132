// Compiled, not run, by the ctests transport.entry_type_*: an entry point
// whose type differs from the type its ordinal has in the engine's list must
// not compile, whichever side hands it out; the same code with the right type
// must.
#include "engine/midilib.h"

namespace {

#if KV_WRONG_TYPE
// Go takes no argument.
int32_t Go(int32_t)
{
    return 1;
}
#else
int32_t Go()
{
    return 1;
}
#endif

}  // namespace

void* GoEntry()
{
    return kv::MidiLibEntryAddress<kv::kOrdGo>(&Go);
}
