/*
 * Keeps, per output port, a table of four 128-entry arrays of 16-bit channel masks: programs
 * requested, programs loaded, keys requested and keys loaded. RequestTrack and the metronome notes
 * in CacheForRun set request bits through Mark, which allocates a port's table on first use.
 * CacheForRun then copies each table's requests into its loaded arrays and hands them to the
 * device to load. Read trims the arrays to the device's channels and copies them out, Clear zeroes
 * every table and Free releases them.
 */
#include "engine/patchcache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/playtrack.h"

namespace kv::engine {

PatchCache& PatchCache::Get()
{
    static PatchCache cache;
    return cache;
}

bool PatchCache::Caches(int port) const
{
    Engine& engine = Engine::Get();
    return port >= 0 && port < engine.OutputCount() && engine.Config().outputs[port].caching;
}

uint16_t* PatchCache::Table(int port)
{
    // Nothrow and value-initialised: a failed allocation leaves the slot null, so Mark drops the
    // request, and a new table starts all zero.
    if (!m_tables[port])
        m_tables[port].reset(new (std::nothrow) uint16_t[4 * kEntries]());
    return m_tables[port].get();
}

void PatchCache::Mark(int port, Array array, int index, int channel)
{
    if (uint16_t* table = Table(port))
        table[array * kEntries + (index & 0x7F)] |= static_cast<uint16_t>(1u << (channel & 0x0F));
}

void PatchCache::RequestTrack(const PlayTrack& track)
{
    if (!Engine::Get().Set().Flag(kFlagPatchCaching) || !Caches(track.port))
        return;
    // A reader of its own over the same bytes: the track itself stays
    // where its chase left it.
    PlayTrack reader;
    reader.start = reader.readPos = track.start;
    reader.endPos = track.endPos;
    int64_t delta;
    TrackEvent e;
    while (ReadDelta(reader, &delta) && ReadEvent(reader, &e)) {
        if (e.kind != TrackEvent::kShort)
            continue;
        // A channel set on the track overrides the event's own, as playback does when it rewrites
        // the status.
        const int channel = track.channel != kNoChannel ? track.channel : (e.status & 0x0F);
        if ((e.status & 0xF0) == 0xC0)
            Mark(track.port, kProgramsRequested, e.data1, channel);
        else if ((e.status & 0xF0) == 0x90 && e.data2 != 0)
            Mark(track.port, kKeysRequested, e.data1, channel);
    }
}

void PatchCache::CacheForRun()
{
    Engine& engine = Engine::Get();
    Settings& s = engine.Set();
    if (!s.Flag(kFlagPatchCaching))
        return;
    const int metronomePort = engine.RolePort(kMetronomePort);
    if (s.metronomeMode.load(std::memory_order_acquire) != 0 && Caches(metronomePort)) {
        for (const auto& note : s.metronomeNotes) {
            uint32_t packed = note.load(std::memory_order_acquire);
            // Metronome notes hold the key in bits 8 to 14 and the channel in the low four bits,
            // the same packing ClockStep sends.
            Mark(metronomePort, kKeysRequested, (packed >> 8) & 0x7F, packed & 0x0F);
        }
    }
    bool partial = false;
    for (int port = 0; port < engine.OutputCount(); ++port) {
        uint16_t* table = m_tables[port].get();
        MidiOut* out = engine.Output(port);
        if (table == nullptr || out == nullptr)
            continue;
        uint16_t* programs = table + kProgramsLoaded * kEntries;
        uint16_t* keys = table + kKeysLoaded * kEntries;
        // Loaded starts as a copy of requested; whatever the device leaves, or all zeros when it
        // fails, is compared with the requests afterwards.
        std::memcpy(programs, table + kProgramsRequested * kEntries, kEntries * sizeof(uint16_t));
        std::memcpy(keys, table + kKeysRequested * kEntries, kEntries * sizeof(uint16_t));
        if (!out->CachePatches(programs, false))
            std::memset(programs, 0, kEntries * sizeof(uint16_t));
        if (!out->CachePatches(keys, true))
            std::memset(keys, 0, kEntries * sizeof(uint16_t));
        if (std::memcmp(programs, table + kProgramsRequested * kEntries, kEntries * sizeof(uint16_t)) != 0 ||
            std::memcmp(keys, table + kKeysRequested * kEntries, kEntries * sizeof(uint16_t)) != 0)
            partial = true;
    }
    if (partial)
        SetError(kErrSomePatches);
}

int32_t PatchCache::Read(int port, bool read, void* buffer, int32_t length)
{
    Engine& engine = Engine::Get();
    if (!Caches(port))
        return kErrNotAvailable;
    if (!read)
        return kErrInvalidRequest;
    MidiOut* out = engine.Output(port);
    // Without a device the mask keeps all sixteen channels.
    const uint16_t mask = out ? out->ChannelMask() : 0xFFFF;
    // A negative length copies nothing; lengths above the table size are capped at it.
    const size_t n = static_cast<size_t>(std::clamp(length, 0, kTableBytes));
    uint16_t* table = m_tables[port].get();
    if (table == nullptr) {
        if (buffer != nullptr)
            std::memset(buffer, 0, n);
        return 0;
    }
    for (int i = 0; i < kEntries; ++i) {
        uint16_t* t = table + i;
        t[kProgramsRequested * kEntries] &= mask;
        // Loaded bits are kept only where still requested, so loaded never exceeds requested after
        // a read.
        t[kProgramsLoaded * kEntries] &= t[kProgramsRequested * kEntries];
        t[kKeysRequested * kEntries] &= mask;
        t[kKeysLoaded * kEntries] &= t[kKeysRequested * kEntries];
    }
    if (buffer != nullptr)
        std::memcpy(buffer, table, n);
    return 0;
}

void PatchCache::Clear()
{
    for (auto& table : m_tables)
        if (table)
            std::memset(table.get(), 0, kTableBytes);
}

void PatchCache::Free()
{
    for (auto& table : m_tables)
        table.reset();
}

}  // namespace kv::engine
