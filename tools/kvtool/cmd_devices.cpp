// kvtool devices: the MIDI devices the engine can use, with the keys that
// name them in configuration strings.
#include <cstdio>
#include <cstring>

#include "tools/kvtool/cmd_engine.h"
#include "tools/kvtool/command.h"
#include "transport/midilibrary.h"

namespace kv::tool {

namespace {

// The four engine entry points the listing uses. They are bound once and shared by the output list
// and the input list.
struct DeviceCalls {
    MidiLibGetDeviceCountFn count;
    MidiLibGetDeviceNameFn name;
    MidiLibGetDeviceBackendFn backend;
    MidiLibGetDeviceDetailFn detail;
};

// input 0 lists output devices and nonzero lists input devices. The buffers start empty and their
// sizes go to the engine, so an entry the engine leaves unfilled prints blank. The key column is
// computed from the device name with DeviceKeyOf.
void PrintList(const DeviceCalls& calls, int input)
{
    int32_t count = calls.count(input);
    std::printf("%s devices: %d\n", input ? "Input" : "Output", count);
    for (int32_t i = 0; i < count; ++i) {
        char name[32] = "";
        char backend[32] = "";
        char detail[64] = "";
        calls.name(input, i, name, sizeof name);
        calls.backend(input, i, backend, sizeof backend);
        calls.detail(input, i, detail, sizeof detail);
        // The detail column is printed only for a device that reports one; other rows end with the
        // name.
        if (detail[0] == '\0')
            std::printf("  %2d  key %-10u  %-10s  %s\n", i, static_cast<uint32_t>(DeviceKeyOf(name)), backend,
                        name);
        else
            std::printf("  %2d  key %-10u  %-10s  %-31s  %s\n", i, static_cast<uint32_t>(DeviceKeyOf(name)),
                        backend, name, detail);
    }
}

}  // namespace

int RunDevices(int argc, char** argv)
{
    if (argc > 1) {
        if (!std::strcmp(argv[1], "--help")) {
            std::printf(
                "Usage: kvtool devices\nLists the MIDI output and input devices with their "
                "keys, back-ends and, for the synthesiser, the audio driver it plays through.\n");
            return kExitOk;
        }
        std::fprintf(stderr, "kvtool devices: unexpected argument '%s'\n", argv[1]);
        return kExitUsage;
    }
    // The engine stays loaded until this object goes out of scope, and its destructor shuts the
    // engine down on every return below.
    EngineLibrary engine;
    DeviceCalls calls{engine.Bind<kOrdGetDeviceCount>(), engine.Bind<kOrdGetDeviceName>(),
                      engine.Bind<kOrdGetDeviceBackend>(), engine.Bind<kOrdGetDeviceDetail>()};
    // Bind returns null both for a missing ordinal and for an unloaded library, so this single
    // check covers both cases.
    if (!calls.count || !calls.name || !calls.backend || !calls.detail)
        return kExitFailed;
    PrintList(calls, 0);
    PrintList(calls, 1);
    return kExitOk;
}

}  // namespace kv::tool
