#include "tools/kvtool/toolrun.h"

#include <signal.h>

#include <algorithm>
#include <atomic>

#include "transport/midilibrary.h"

namespace kv::tool {

namespace {

std::atomic<bool> g_interrupted{false};

void OnInterrupt(int)
{
    g_interrupted.store(true);
}

}  // namespace

std::vector<std::string> DeviceNames(const MidiLibrary& lib, int32_t kind)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < lib.GetDeviceCount(kind); ++i) {
        char name[32] = "";
        lib.GetDeviceName(kind, i, name, sizeof name);
        names.emplace_back(name);
    }
    return names;
}

bool HasDevice(const MidiLibrary& lib, int32_t kind, const std::string& name)
{
    const std::vector<std::string> names = DeviceNames(lib, kind);
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool Interrupted()
{
    return g_interrupted.load();
}

void CatchInterrupt(bool on)
{
    g_interrupted.store(false);
    signal(SIGINT, on ? OnInterrupt : SIG_DFL);
    signal(SIGTERM, on ? OnInterrupt : SIG_DFL);
}

}  // namespace kv::tool
