#pragma once

#include <cstdint>

#include "song/event.h"

namespace kv {

// Track zero's events as tests build them, before the map builder reads them.

inline Event Tempo(int32_t time, int32_t bpm100)
{
    Event e;
    e.time = time;
    e.status = uint8_t(EventKind::Tempo);
    e.SetTempo(bpm100);
    return e;
}

// clicks: metronome clicks per measure, as the map builder keeps them.
inline Event TimeSig(int32_t time, uint8_t numerator, uint8_t denomPower, int32_t clicks)
{
    Event e;
    e.time = time;
    e.status = uint8_t(EventKind::TimeSig);
    e.data1 = numerator;
    e.data2 = denomPower;
    e.value = clicks;
    return e;
}

// A click on every beat.
inline Event TimeSig(int32_t time, uint8_t numerator, uint8_t denomPower)
{
    return TimeSig(time, numerator, denomPower, numerator);
}

inline Event KeySig(int32_t time, uint8_t key, bool minor)
{
    Event e;
    e.time = time;
    e.status = uint8_t(EventKind::KeySig);
    e.data1 = key;
    e.data2 = minor ? 1 : 0;
    return e;
}

}  // namespace kv
