#pragma once

#include <cstdint>

namespace kv::engine {

// One JACK process cycle as jack_get_cycle_times gives it: its first frame,
// the time of that frame and of the next cycle's first frame on JACK's
// clock (microseconds, smoothed by the server against the audio clock), and
// its length in frames. Frames count in 32 bits and wrap (after a day at
// 48 kHz), so they are only ever compared by difference.
struct JackCycle {
    uint32_t firstFrame = 0;
    int64_t firstUs = 0;
    int64_t nextUs = 0;
    uint32_t frames = 0;
};

// The frame a time on JACK's clock falls on, to the nearest frame, in the
// cycle's time line (extended either way at the cycle's rate).
uint32_t FrameAtTime(const JackCycle& c, int64_t jackUs);

// The time of a frame on JACK's clock, to the microsecond.
int64_t TimeAtFrame(const JackCycle& c, uint32_t frame);

// Where in this cycle a message meant for frame goes: -1 when the frame lies
// in a later cycle; a frame already past (a late message) goes at once, at 0.
// Offsets never go back before floor, the offset last written on the port,
// since a port's events must stand in time order.
int32_t OffsetInCycle(const JackCycle& c, uint32_t frame, int32_t floor);

}  // namespace kv::engine
