#include "trackops/fastdivide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace kv {
namespace {

// The multiply-and-shift must give the hardware's quotient for every 32-bit
// number; the edges are where a reciprocal that is one unit short shows.
TEST(FastDivider, QuotientsAndRemaindersAreExact)
{
    std::mt19937 rnd(5);
    for (uint32_t d :
         {1u, 2u, 3u, 7u, 60u, 120u, 641u, 1920u, 131068u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(d);
        const FastDivider divider(d);
        for (uint32_t n :
             {0u, 1u, d - 1, d, d + 1, 2 * d - 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
            EXPECT_EQ(divider.Divide(n), n / d) << n;
            EXPECT_EQ(divider.Remainder(n), n % d) << n;
        }
        for (int i = 0; i < 10000; ++i) {
            const uint32_t n = uint32_t(rnd());
            ASSERT_EQ(divider.Divide(n), n / d) << n;
        }
    }
}

}  // namespace
}  // namespace kv
