#pragma once

#include <cstdint>

namespace kv {

// The Track menu's random source: a linear congruential generator that
// starts at 1 in every run of the program (and of kvtool) and is never
// reseeded, so the same edits on the same song give the same results every
// time. The program keeps one for its whole run.
struct RandomSource {
    uint32_t state = 1;
};

// The next number, 0..32767.
int32_t NextRandom(RandomSource& source);

// A random variation of at most m either way: -m..m inclusive, one number
// drawn. m is 0..32767 for an even spread.
int32_t RandomVariation(RandomSource& source, int32_t m);

}  // namespace kv
