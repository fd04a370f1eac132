#pragma once

#include <cstdint>

#include "controls/scale.h"

namespace kv {

// The Track menu's random source: a linear congruential generator that
// starts at 1 in every run of the program (and of kvtool) and is never
// reseeded, so the same edits on the same song give the same results every
// time. The program keeps one for its whole run.
struct RandomSource {
    uint32_t state = 1;
};

// The next number, 0..32767. Inline: Humanize draws one per event.
inline int32_t NextRandom(RandomSource& source)
{
    source.state = source.state * 214013u + 2531011u;
    return int32_t((source.state >> 16) & 0x7FFF);
}

// A random variation of at most m either way: -m..m inclusive, one number
// drawn, as ScaleUnsigned(NextRandom(), 2m, 32767) - m. For m up to 32767
// the product stays far below 2^32, so it is written out and the division
// by a constant becomes a multiply.
inline int32_t RandomVariation(RandomSource& source, int32_t m)
{
    const uint64_t r = uint64_t(NextRandom(source));
    if (m < 0 || m > 32767)
        return int32_t(ScaleUnsigned(uint32_t(r), 2 * uint32_t(m), 32767)) - m;
    return int32_t(r * uint64_t(2 * m) / 32767u) - m;
}

}  // namespace kv
