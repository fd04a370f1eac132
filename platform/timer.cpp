/*
 * Reads the system steady clock as whole milliseconds for MonotonicClock.
 */
#include "platform/timer.h"

#include <chrono>

namespace kv {

int64_t SteadyClockMs::NowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kv
