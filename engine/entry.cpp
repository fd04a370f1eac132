#include "engine/exports.h"

namespace kv::engine {

namespace {

struct Entry {
    uint32_t ordinal;
    void* function;
};

// Every export, each checked against the type its ordinal has in the list.
const Entry kEntries[] = {
#define KV_MIDILIB_EXPORT(name, ordinal) {kOrd##name, MidiLibEntryAddress<kOrd##name>(&MidiLib##name)},
    KV_MIDILIB_ALL_ENTRIES(KV_MIDILIB_EXPORT)
#undef KV_MIDILIB_EXPORT
};

}  // namespace

void* EntryFor(uint32_t ordinal)
{
    for (const Entry& e : kEntries)
        if (e.ordinal == ordinal)
            return e.function;
    return nullptr;
}

}  // namespace kv::engine

extern "C" __attribute__((visibility("default"))) void* KVMidiEntry(uint32_t ordinal)
{
    return kv::engine::EntryFor(ordinal);
}
