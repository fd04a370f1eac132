#pragma once

#include <cstdint>
#include <memory>

#include "engine/config.h"

namespace kv::engine {

struct PlayTrack;

// The patch-cache tables: per output port four arrays of 128 channel masks
// (bit c = channel c), by program and by drum key, requested and loaded.
// Requests gather while tracks are added; the devices load them when a run
// starts; the program reads what was loaded while the run lasts.
class PatchCache {
public:
    static PatchCache& Get();
    static constexpr int kEntries = 128;
    static constexpr int kTableBytes = 4 * kEntries * 2;
    enum Array { kProgramsRequested = 0, kProgramsLoaded = 1, kKeysRequested = 2, kKeysLoaded = 3 };

    // --- window thread
    // With flag 23 on and a port that caches: every program change of the
    // track marks its channel at the program, every note on at the key.
    void RequestTrack(const PlayTrack& track);
    // The run starts (flag 23 on): the metronome's clicks are requested on
    // its port, then every port with a table asks its device to load them.
    // Error 25 is recorded when a device loaded only part of them.
    void CacheForRun();
    // MidiLibGetPatchCache after its state checks: masks the port's table to
    // the device's channels and copies min(length, 1024) bytes, zeros for a
    // port without a table. 0 or an error code: 24 no caching on the port,
    // 10 read not asked for.
    int32_t Read(int port, bool read, void* buffer, int32_t length);
    // The run's tracks are released: every table is zero-filled.
    void Clear();
    // Shutdown: the tables are freed.
    void Free();

private:
    PatchCache() = default;
    bool Caches(int port) const;
    uint16_t* Table(int port);  // allocated zero-filled on first use; null without memory
    void Mark(int port, Array array, int index, int channel);
    std::unique_ptr<uint16_t[]> m_tables[kMaxPorts];
};

}  // namespace kv::engine
