// System exclusive through the engine on the real clock:
//
//     kvmidi_sysex_bench
//
// 1. A 1 MiB dump sent as one one-off message to the loopback and taken in
//    by a raw capture: bytes lost and throughput beside the MIDI wire's
//    3,125 bytes a second.
// 2. A song with 50 dumps of 4 KB at tick 0 on the capture port, then a
//    note at tick 0 and one at tick 96, while a window thread takes the
//    engine's notifications every millisecond: how late each note leaves.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/devices/device.h"
#include "engine/devices/virtualports.h"
#include "engine/engine.h"
#include "engine/exports.h"

namespace kv::engine {
namespace {

int32_t Post(void*, uint32_t, uint32_t, int32_t, int32_t, int32_t)
{
    return 1;
}

std::string Key(const char* name)
{
    return std::to_string(static_cast<uint32_t>(DeviceKey(name)));
}

bool Setup()
{
    Engine& engine = Engine::Get();
    std::vector<std::unique_ptr<Backend>> backends;
    backends.push_back(std::make_unique<VirtualBackend>(engine.Now()));
    engine.SetBackends(std::move(backends));
    static MidiLibWindowHost host{&Post, nullptr, nullptr};
    MidiLibRegisterWindow(7, &host);
    const std::string config =
        "D0," + Key(kCaptureName) + "," + Key(kLoopbackOutName) + ";" + Key(kLoopbackInName);
    return MidiLibInit(config.c_str()) == 1 && MidiLibConnect(7) == 1;
}

void Drain()
{
    MidiLibMessage m;
    while (MidiLibGetMessage(&m))
        ;
}

void LoopbackDump()
{
    const uint32_t size = 1u << 20;
    std::vector<uint8_t> dump(size);
    dump[0] = 0xF0;
    for (uint32_t i = 1; i + 1 < size; ++i)
        dump[i] = uint8_t(i * 7 & 0x7F);
    dump[size - 1] = 0xF7;
    const uint32_t block = MidiLibAllocBlock(size + 1024);
    MidiLibSetOption(kOptSysExPort, 1);
    if (block == 0 || MidiLibBeginRawCapture(block) != 1) {
        std::printf("loopback\tcannot capture (error %d)\n", MidiLibGetError(nullptr, 0));
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t sent = MidiLibSendSysEx(dump.data(), size);
    const auto t1 = std::chrono::steady_clock::now();
    const int32_t got = MidiLibGetRecordedCount(0);
    MidiLibEndRawCapture();
    std::vector<uint8_t> back(size);
    MidiLibReadBlock(back.data(), block, uint32_t(std::min<int32_t>(got, int32_t(size))));
    size_t same = 0;
    for (uint32_t i = 0; i < uint32_t(std::min<int32_t>(got, int32_t(size))); ++i)
        same += back[i] == dump[i];
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    std::printf(
        "loopback\tsent %d\t%u bytes\t%d captured\t%zu lost or changed\t%.1f ms\t%.0f bytes/s\t%.0fx the "
        "wire\n",
        sent, size, got, size_t(size) - same, seconds * 1000, size / seconds, size / seconds / 3125.0);
    MidiLibFreeBlock(block);
}

void DumpsBeforeNotes()
{
    std::vector<uint8_t> track;
    for (int d = 0; d < 50; ++d) {
        // delta 0, F0, length 4095 (two bytes), the data ending in F7.
        track.insert(track.end(), {0x00, 0xF0, 0x9F, 0x7F});
        for (int i = 0; i < 4094; ++i)
            track.push_back(uint8_t(i & 0x7F));
        track.push_back(0xF7);
    }
    const uint8_t tail[] = {0x00, 0x90, 60,   100,  0x60, 0x90, 62,   100,  0x10, 0x80,
                            60,   0,    0x00, 0x80, 62,   0,    0x00, 0xFF, 0x2F, 0x00};
    track.insert(track.end(), std::begin(tail), std::end(tail));
    MidiLibSetOption(kOptSendClockOff, 0);
    MidiLibSetOption(kOptSendRealTimeOff, 0);
    MidiLibSetFlag(kFlagChaseSysEx, 0);
    MidiLibSetTimebase(96);
    MidiLibAllocTracks(1);
    if (MidiLibAddTrack(track.data(), uint32_t(track.size()), 1) == 0) {
        std::printf("dumps\tcannot add the track (error %d)\n", MidiLibGetError(nullptr, 0));
        return;
    }
    MidiLibCaptureClear();
    const int64_t goUs = Engine::Get().NowUs();
    MidiLibGo();
    // The window thread: notifications taken every millisecond.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MidiLibStop();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Drain();
    int dumps = 0;
    for (uint32_t i = 0; i < MidiLibCaptureCount(); ++i) {
        MidiLibCaptureRecord r;
        if (MidiLibCaptureRead(i, &r) != 1)
            continue;
        if (r.bytes[0] == 0xF0)
            ++dumps;
        if (r.bytes[0] == 0x90) {
            // Tick 0 is due at the start, tick 96 half a second later.
            const int64_t dueUs = r.bytes[1] == 60 ? 0 : 500000;
            std::printf("dumps\t%d dumps before\tnote %d\t%.2f ms late\n", dumps, r.bytes[1],
                        double(r.timeUs - goUs - dueUs) / 1000.0);
        }
    }
    MidiLibReleaseTracks();
}

}  // namespace
}  // namespace kv::engine

int main()
{
    if (!kv::engine::Setup()) {
        std::printf("cannot configure the virtual ports\n");
        return 1;
    }
    kv::engine::LoopbackDump();
    kv::engine::DumpsBeforeNotes();
    kv::engine::MidiLibShutdown();
    return 0;
}
