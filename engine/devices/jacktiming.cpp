/*
 * Maps between JACK frames and microseconds by linear interpolation across one cycle, rounding
 * halves away from zero, and places a frame in the cycle's buffer.
 */
#include "engine/devices/jacktiming.h"

#include <algorithm>

namespace kv::engine {

uint32_t FrameAtTime(const JackCycle& c, int64_t jackUs)
{
    const int64_t span = std::max<int64_t>(c.nextUs - c.firstUs, 1);
    // E.g. firstUs 1000, nextUs 2000, 48 frames, jackUs 1510: num is 24480, and (24480+500)/1000
    // gives firstFrame+24.
    const int64_t num = (jackUs - c.firstUs) * static_cast<int64_t>(c.frames);
    // Rounded to the nearest frame, halves away from zero.
    const int64_t delta = num >= 0 ? (num + span / 2) / span : -((-num + span / 2) / span);
    return c.firstFrame + static_cast<uint32_t>(delta);
}

int64_t TimeAtFrame(const JackCycle& c, uint32_t frame)
{
    const int64_t delta = static_cast<int32_t>(frame - c.firstFrame);
    const int64_t frames = std::max<int64_t>(c.frames, 1);
    const int64_t num = delta * (c.nextUs - c.firstUs);
    return c.firstUs + (num >= 0 ? (num + frames / 2) / frames : -((-num + frames / 2) / frames));
}

int32_t OffsetInCycle(const JackCycle& c, uint32_t frame, int32_t floor)
{
    // The signed 32-bit difference keeps a frame just before firstFrame negative across wrap; with
    // floor 10, offset 3 returns 10.
    const int64_t offset = static_cast<int32_t>(frame - c.firstFrame);
    if (offset >= static_cast<int64_t>(c.frames))
        return -1;
    return static_cast<int32_t>(std::max<int64_t>({offset, floor, 0}));
}

}  // namespace kv::engine
