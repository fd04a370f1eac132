#include "clipboard/instance.h"

#include <unistd.h>

#include <chrono>
#include <random>

namespace kv {
namespace {

uint32_t ChooseInstance()
{
    // The process id alone repeats across restarts and between machines that
    // share a clipboard; mixed with entropy and the clock it does not.
    std::random_device device;
    const uint64_t clock = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    uint32_t value = device() ^ (uint32_t(getpid()) * 0x9E3779B1u) ^ uint32_t(clock) ^ uint32_t(clock >> 32);
    return value != 0 ? value : 1;
}

}  // namespace

uint32_t ProgramInstance()
{
    static const uint32_t instance = ChooseInstance();
    return instance;
}

}  // namespace kv
