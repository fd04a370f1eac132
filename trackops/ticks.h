#pragma once

#include <algorithm>
#include <cstdint>

namespace kv {

// The largest time an event can have.
inline constexpr int32_t kLastTick = 0x7FFFFFFF;

// Times and lengths are worked out in 64 bits and then kept within
// 0..kLastTick: a time pushed past the end stays at the end instead of
// wrapping round to a negative one. What then lies beyond measure 9999 is
// cut when the track is rescanned (message 241).
inline int32_t ClampTick(int64_t t)
{
    return int32_t(std::clamp<int64_t>(t, 0, kLastTick));
}

}  // namespace kv
