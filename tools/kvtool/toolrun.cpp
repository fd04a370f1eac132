#include "tools/kvtool/toolrun.h"

#include <signal.h>

#include <algorithm>
#include <atomic>

#include "song/timetext.h"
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

// One line per captured message: its time after the first, the output port
// (the capture port is the only one configured: 0) and its bytes. The capture
// port keeps a fixed number of messages and only counts the rest: a capture
// that lost some says so and fails rather than pass for the whole run.
bool WriteCapture(const MidiLibrary& lib, std::FILE* out, const std::string& path, int64_t zeroUs,
                  const char* command)
{
    std::fprintf(out, "usec\tport\tbytes\n");
    const uint32_t count = lib.CaptureCount();
    uint32_t kept = 0;
    int64_t first = 0;
    for (uint32_t i = 0; i < count; ++i) {
        MidiLibCaptureRecord r{};
        if (!lib.CaptureRead(i, &r))
            continue;
        if (kept++ == 0)
            first = zeroUs != 0 ? zeroUs : r.timeUs;
        std::string bytes = FormatHexBytes(r.bytes, r.length < 12 ? r.length : 12, true);
        if (!bytes.empty())
            bytes.pop_back();
        std::fprintf(out, "%lld\t0\t%s\n", static_cast<long long>(r.timeUs - first), bytes.c_str());
    }
    const bool written = std::fclose(out) == 0;
    if (!written)
        std::fprintf(stderr, "kvtool %s: cannot write '%s'\n", command, path.c_str());
    if (kept != count)
        std::fprintf(stderr, "kvtool %s: the capture port kept %u of the %u messages sent\n", command, kept,
                     count);
    return written && kept == count;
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
