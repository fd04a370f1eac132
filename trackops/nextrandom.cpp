/*
 * Advances a linear congruential state and maps its 15-bit draws, 0..32767, onto a variation of
 * -m..m.
 */
#include "trackops/nextrandom.h"

#include "controls/scale.h"

namespace kv {

int32_t NextRandom(RandomSource& source)
{
    source.state = source.state * 214013u + 2531011u;
    return int32_t((source.state >> 16) & 0x7FFF);
}

int32_t RandomVariation(RandomSource& source, int32_t m)
{
    const uint32_t r = uint32_t(NextRandom(source));
    return int32_t(ScaleUnsigned(r, 2 * uint32_t(m), 32767)) - m;
}

}  // namespace kv
