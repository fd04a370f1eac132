// Fuzzes the synchronisation input: real-time, Song Position and quarter-frame
// messages in any order and at any spacing (a microsecond to ten seconds)
// reach a run in each mode. No input may crash, hang, or leave a note
// sounding once the run has stopped.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/devices/virtualports.h"
#include "engine/engine.h"
#include "engine/exports.h"

namespace {

using namespace kv;
using namespace kv::engine;

struct Harness {
    SimClock clock;
};

int32_t Post(void*, uint32_t, uint32_t, int32_t, int32_t, int32_t)
{
    return 1;
}

std::string Key(const char* name)
{
    return std::to_string(static_cast<uint32_t>(DeviceKey(name)));
}

Harness& Setup()
{
    static Harness h;
    static bool ready = false;
    if (!ready) {
        Engine& engine = Engine::Get();
        engine.ResetForTests();
        std::vector<std::unique_ptr<Backend>> backends;
        backends.push_back(std::make_unique<VirtualBackend>(engine.Now()));
        engine.SetBackends(std::move(backends));
        engine.UseClock(&h.clock);
        MidiLibWindowHost host{&Post, nullptr, nullptr};
        MidiLibRegisterWindow(1, &host);
        // The loopback's input is the synchronisation input.
        std::string config =
            "D" + Key(kLoopbackInName) + "," + Key(kCaptureName) + "," + Key(kLoopbackOutName);
        MidiLibInit(config.c_str());
        MidiLibConnect(1);
        MidiLibSetTimebase(96);
        ready = true;
    }
    return h;
}

// Notes of a few ticks on every eighth of four bars, some overlapping.
std::vector<uint8_t> Track()
{
    std::vector<uint8_t> t;
    for (int i = 0; i < 32; ++i) {
        uint8_t key = static_cast<uint8_t>(60 + i % 5);
        t.insert(t.end(), {static_cast<uint8_t>(i == 0 ? 0 : 0x18), 0x90, key, 100, 0x30, 0x80, key, 0x00});
    }
    t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
    return t;
}

const uint8_t kSystem[] = {0xF8, 0xFA, 0xFB, 0xFC, 0xF1, 0xF2, 0xF8, 0xF1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = Setup();
    if (size < 1)
        return 0;
    const uint8_t setup = data[0];
    const int32_t modeOptions[] = {kOptSyncInternal, kOptSyncMidiClock, kOptSyncSmpte, kOptSyncSoftware};
    MidiLibSetOption(modeOptions[setup & 3], 0);
    MidiLibSetFlag(kFlagRealTime, (setup >> 2) & 1);
    MidiLibSetFlag(kFlagFollowSongPosition, (setup >> 3) & 1);
    MidiLibSetFlag(kFlagFreewheel, (setup >> 4) & 1);
    MidiLibAllocTracks(1);
    const std::vector<uint8_t> track = Track();
    MidiLibAddTrack(track.data(), static_cast<uint32_t>(track.size()), 1);
    MidiLibCaptureClear();
    MidiLibGo();
    Engine& engine = Engine::Get();
    // Each message: a byte choosing it and its spacing, then its data.
    for (size_t p = 1; p + 2 < size; p += 3) {
        uint8_t choice = data[p];
        uint8_t bytes[3] = {kSystem[choice & 7], static_cast<uint8_t>(data[p + 1] & 0x7F),
                            static_cast<uint8_t>(data[p + 2] & 0x7F)};
        size_t n = bytes[0] == 0xF2 ? 3 : bytes[0] == 0xF1 ? 2 : 1;
        engine.SendToPort(1, bytes, n);
        // 1 us up to about ten seconds.
        int64_t spacing = int64_t{1} << ((choice >> 3) % 24);
        h.clock.Advance(spacing);
        MidiLibGetValue(kValSmpteTime);
        if (setup & 0x20)
            MidiLibTrackCommand(kTrackCmdStartAt, 0, MidiLibGetValue(kValEngineMs) + (choice >> 3));
        MidiLibMessage m;
        while (MidiLibGetMessage(&m)) {
        }
    }
    MidiLibStop();
    h.clock.Advance(100000);
    MidiLibReleaseTracks();
    h.clock.Advance(100000);
    MidiLibMessage m;
    while (MidiLibGetMessage(&m)) {
    }
    // Every note that sounded has ended.
    int held[128] = {};
    for (uint32_t i = 0; i < MidiLibCaptureCount(); ++i) {
        MidiLibCaptureRecord r;
        if (MidiLibCaptureRead(i, &r) != 1 || r.length != 3)
            continue;
        uint8_t kind = r.bytes[0] & 0xF0;
        if (kind == 0x90 && r.bytes[2] != 0)
            ++held[r.bytes[1]];
        else if ((kind == 0x80 || kind == 0x90) && held[r.bytes[1]] > 0)
            --held[r.bytes[1]];
    }
    for (int k = 0; k < 128; ++k)
        if (held[k] != 0)
            abort();
    MidiLibGetError(nullptr, 0);
    return 0;
}
