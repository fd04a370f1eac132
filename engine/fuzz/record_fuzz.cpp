// Fuzzes input processing and recording: the input's bytes arrive at the
// loopback input in deliveries of varying length while a take records into
// small buffers that switch and fill. No input may crash, hang, or leave a
// take that does not read back as track data.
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

// Kept across every fuzz input: the simulated clock the engine is made to read.
struct Harness {
    SimClock clock;
    uint32_t window = 0;
};

// Window callback that accepts every post. Messages are read back with MidiLibGetMessage instead.
int32_t Post(void*, uint32_t, uint32_t, int32_t, int32_t, int32_t)
{
    return 1;
}

// Turns a device key into the decimal text the configuration string uses.
std::string Key(const char* name)
{
    return std::to_string(static_cast<uint32_t>(DeviceKey(name)));
}

// Builds the engine once per process, on the virtual backend and simulated clock. It is connected
// with a 96-tick timebase and an input sysex size of 16, and later inputs reuse it.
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
        MidiLibSetOption(kOptInSysExSize, 16);
        std::string config =
            "D0," + Key(kCaptureName) + "," + Key(kLoopbackOutName) + ";" + Key(kLoopbackInName);
        MidiLibInit(config.c_str());
        MidiLibConnect(1);
        MidiLibSetTimebase(96);
        ready = true;
    }
    return h;
}

// Track data as a Standard MIDI File reader takes it; anything else traps.
void Validate(const std::vector<uint8_t>& d)
{
    size_t p = 0;
    uint8_t running = 0;
    // Reads a variable-length quantity of at most four bytes, seven bits each, where a set high
    // bit means more follows. 0x81 0x00 gives 128, while a fifth byte or the end of data fails.
    auto quantity = [&](uint32_t* v) {
        *v = 0;
        for (int i = 0; i < 4; ++i) {
            if (p >= d.size())
                return false;
            uint8_t b = d[p++];
            *v = *v << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    bool ended = false;
    while (p < d.size()) {
        uint32_t delta, length;
        if (ended || !quantity(&delta) || p >= d.size())
            abort();
        uint8_t s = d[p];
        // Sysex, escape and meta events each carry a length, and each clears running status. The
        // only meta event allowed is end of track (0x2F), and nothing may follow it.
        if (s == 0xF0 || s == 0xF7 || s == 0xFF) {
            ++p;
            if (s == 0xFF) {
                if (p >= d.size() || d[p++] != 0x2F)
                    abort();
                ended = true;
            }
            if (!quantity(&length) || length > d.size() - p)
                abort();
            p += length;
            running = 0;
            continue;
        }
        if (s & 0x80) {
            if (s >= 0xF0)
                abort();
            running = s;
            ++p;
        } else if (running == 0) {
            abort();
        }
        // Program change and channel pressure take one data byte; other channel messages take two.
        size_t n = (running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0 ? 1 : 2;
        if (n > d.size() - p)
            abort();
        for (size_t i = 0; i < n; ++i)
            if (d[p + i] & 0x80)
                abort();
        p += n;
    }
}

void Append(std::vector<uint8_t>& take, uint32_t block, int32_t count)
{
    if (count <= 0)
        return;
    size_t at = take.size();
    take.resize(at + static_cast<size_t>(count));
    if (MidiLibReadBlock(take.data() + at, block, static_cast<uint32_t>(count)) != 1)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = Setup();
    if (size < 2)
        return 0;
    // Byte 0 sets the flags: bit 0 thru, bit 1 record sysex, bit 2 echo input, bit 3 clear the
    // remap after each delivery, and the high nibble a channel shift.
    uint8_t flags = data[0];
    MidiLibSetFlag(kFlagThru, flags & 1);
    MidiLibSetFlag(kFlagRecordSysEx, (flags >> 1) & 1);
    MidiLibSetFlag(kFlagEchoInput, (flags >> 2) & 1);
    uint8_t remap[16];
    // Adds the shift with wrap at 16: with a shift of 3, channel 14 maps to 1.
    for (int i = 0; i < 16; ++i)
        remap[i] = static_cast<uint8_t>((i + (flags >> 4)) & 15);
    MidiLibInputRemap(65535, 0, remap, 16);
    // Byte 1 sizes the buffers: its low six bits give 16 to 79 bytes, and its top two bits give
    // 16, 32, 48 or 64.
    uint32_t size1 = 16 + (data[1] & 0x3F), size2 = 16 + (data[1] >> 6) * 16;
    uint32_t current = MidiLibAllocBlock(size1), next = MidiLibAllocBlock(size2);
    MidiLibStartRecordStream(current, 65535);
    MidiLibQueueBuffer(next, 65535, 0);
    std::vector<uint8_t> take;
    int32_t ended = -1;
    // Each ML_RECORD_BUFFER must name the buffer in use. Its bytes join the take, then the queued
    // buffer takes over with none queued behind it.
    auto drain = [&] {
        MidiLibMessage m;
        while (MidiLibGetMessage(&m)) {
            if (m.message == ML_RECORD_BUFFER) {
                if (static_cast<uint32_t>(m.wParam) != current)
                    abort();
                Append(take, current, m.lParam);
                current = next;
                next = 0;
            } else if (m.message == ML_RECORD_ENDED && m.wParam == 65535) {
                ended = m.lParam;
            }
        }
    };
    MidiLibGo();
    Engine& engine = Engine::Get();
    size_t p = 2;
    while (p < size) {
        // Delivers 1 to 9 bytes at a time, cut at the end of input. After each, simulated time
        // moves 1 ms plus 100 us per unit of the first byte.
        size_t n = 1 + (data[p] % 9);
        n = n < size - p ? n : size - p;
        engine.SendToPort(1, data + p, n);
        h.clock.Advance(1000 + data[p] * 100);
        p += n;
        drain();
        if (flags & 8)
            MidiLibInputRemap(65535, 0, nullptr, 0);
    }
    MidiLibStop();
    h.clock.Advance(1000);
    drain();
    // The stop must report the end of the take. Its count of bytes in the last buffer completes
    // the take, which must then parse as track data.
    if (ended < 0)
        abort();
    Append(take, current, ended);
    Validate(take);
    MidiLibReleaseTracks();
    drain();
    for (uint32_t block : {current, next})
        if (block != 0)
            MidiLibFreeBlock(block);
    MidiLibGetError(nullptr, 0);
    return 0;
}
