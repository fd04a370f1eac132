#pragma once

#include <cstdint>

#include "document/mididoc.h"
#include "song/song.h"
#include "song/trackstore.h"

namespace kv::bench {

// The piano roll benchmarks' song: track 1 holds one million notes, one every
// 4 ticks, lengths 10 to 489, keys 36 to 95, velocities 1 to 127 (the same
// every run), with nothing to undo.
constexpr int32_t kNotes = 1000000;
constexpr int32_t kSpacing = 4;

inline void FillMillionNotes(CMidiDoc& doc)
{
    Song& s = doc.song();
    LockNotes(s, 1, false);
    Reserve(s, 1, kNotes);
    Track& t = s.tracks[1];
    uint32_t seed = 12345;
    for (int32_t i = 0; i < kNotes; ++i) {
        seed = seed * 1103515245u + 12345u;
        Event& e = t.events[size_t(i)];
        e = Event{};
        e.time = i * kSpacing;
        e.status = 0x90;
        e.data1 = uint8_t(36 + (seed >> 16) % 60);
        e.data2 = uint8_t(1 + (seed >> 8) % 127);
        e.value = int32_t(10 + (seed >> 4) % 480);
    }
    t.eventCount = kNotes;
    if (s.trackCount < 2)
        s.trackCount = 2;
    doc.journal().Discard();
}

}  // namespace kv::bench
