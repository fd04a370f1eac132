#pragma once

#include <cstdint>

namespace kv {

// Division of 32-bit numbers by one divisor many times over, as a multiply
// and a shift: the same quotients as n / d for every n, without a hardware
// division per event (a million-event track divides a million times).
// Lemire, Kaser and Kurz, "Faster remainder by direct computation" (2019).
class FastDivider {
public:
    // d must not be 0.
    explicit FastDivider(uint32_t d) : m_d(d), m_m(d > 1 ? UINT64_MAX / d + 1 : 0) {}

    uint32_t Divide(uint32_t n) const
    {
        if (m_d == 1)
            return n;
        return uint32_t((static_cast<unsigned __int128>(m_m) * n) >> 64);
    }
    uint32_t Remainder(uint32_t n) const { return n - Divide(n) * m_d; }
    uint32_t Divisor() const { return m_d; }

private:
    uint32_t m_d;
    uint64_t m_m;
};

}  // namespace kv
