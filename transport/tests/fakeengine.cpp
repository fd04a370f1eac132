// A stand-in engine library for the binding's failure cases: every entry
// point of the binding table answers 1, and variables of the environment
// shape it: KV_FAKE_MISSING names an ordinal it lacks, KV_FAKE_VERSION the
// interface version its info block reports, KV_FAKE_DEVICE the name of its
// one output device, KV_FAKE_DEVICE_ERROR a device error that makes the
// first configuration fail. A reconfiguration makes that device output
// port 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/midilib.h"

namespace {

using namespace kv;

// Maps a function-pointer type to a stub with the same signature, so S<F> yields an address of
// exactly the type the binding table declares for that ordinal. The primary template is only
// declared, so a type that is not a function pointer fails to compile.
template <class F>
struct StubOf;
template <class R, class... A>
struct StubOf<R (*)(A...)> {
    static R Call(A...)
    {
        // Void entry points return nothing, pointer-returning ones return nullptr, and all others
        // return R(1), the success answer the file header describes.
        if constexpr (std::is_void_v<R>)
            return;
        else if constexpr (std::is_pointer_v<R>)
            return nullptr;
        else
            return R(1);
    }
};

// Writes value low byte first at block+offset, so 0x01020304 becomes 04 03 02 01. The caller must
// keep offset+4 inside the block.
void Put32(uint8_t* block, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Set by a successful Reconfigure and cleared by Shutdown. GetInfo reports one output only while
// it is set, which is how a reconfiguration makes the device output port 0.
bool g_configured = false;
// The configuration GetInfo reports. "D0,0" is also what BuildConfigString makes when no device is
// chosen.
char g_config[kMidiLibInfoSize] = "D0,0";

int32_t Init(const char*)
{
    // Any value of KV_FAKE_DEVICE_ERROR, even an empty one, makes initialisation answer 0.
    return getenv("KV_FAKE_DEVICE_ERROR") ? 0 : 1;
}

int32_t GetDeviceErrorText(char* text, int32_t length)
{
    const char* error = getenv("KV_FAKE_DEVICE_ERROR");
    // A null buffer or a length of zero or less gets nothing written and 0 back.
    if (text == nullptr || length <= 0)
        return 0;
    // snprintf truncates to length bytes, terminator included. The answer is 1 only when an error
    // variable is set.
    std::snprintf(text, size_t(length), "%s", error ? error : "");
    return error ? 1 : 0;
}

int32_t Reconfigure(const char* config)
{
    // A config of kConfigSize characters or more is refused with 0, and the stored one is kept.
    if (config == nullptr || std::strlen(config) >= info::kConfigSize)
        return 0;
    std::strcpy(g_config, config);
    g_configured = true;
    return 1;
}

void Shutdown()
{
    g_configured = false;
    // Returns to the unconfigured state, so the next GetInfo reports zero outputs.
    std::strcpy(g_config, "D0,0");
}

int32_t GetDeviceName(int32_t, int32_t index, char* name, int32_t length)
{
    const char* device = getenv("KV_FAKE_DEVICE");
    if (name == nullptr || length <= 0)
        return 0;
    // Only index 0 carries the device name. Other indexes, or no KV_FAKE_DEVICE, give an empty
    // name yet still answer 1. The first argument is ignored.
    std::snprintf(name, size_t(length), "%s", device && index == 0 ? device : "");
    return 1;
}

uint32_t GetInfo(void* info, uint32_t count)
{
    const char* v = getenv("KV_FAKE_VERSION");
    // atoi reads the variable, so "7" reports 7 and a non-number reports 0. The same value is
    // written into the block and returned.
    const uint32_t version = v ? uint32_t(atoi(v)) : kMidiLibVersion;
    // Zeroed so that every field not set below reads 0.
    uint8_t block[kMidiLibInfoSize] = {};
    Put32(block, info::kSize, kMidiLibInfoSize);
    Put32(block, info::kVersion, version);
    Put32(block, info::kFirstMessage, ML_STOPPED);
    Put32(block, info::kLastMessage, ML_RAW_DATA);
    Put32(block, info::kOptionCount, kOptionCount);
    Put32(block, info::kOldestVersion, kMidiLibOldestVersion);
    Put32(block, info::kOutputCount, g_configured ? 1 : 0);
    // Copies the configuration together with its terminator.
    std::memcpy(block + info::kConfig, g_config, std::strlen(g_config) + 1);
    // Copies at most count bytes. A null info still returns the version.
    if (info)
        std::memcpy(info, block, count < kMidiLibInfoSize ? count : kMidiLibInfoSize);
    return version;
}

template <class F>
void* S()
{
    return reinterpret_cast<void*>(&StubOf<F>::Call);
}

void* Entry(uint32_t ordinal)
{
    // Ordinals 3, 4, 9, 34, 66 and 95 get the hand-written functions above, which keep state or
    // read the environment. The other listed ordinals get typed stubs. Any unlisted ordinal
    // returns null, which the binding sees as a missing entry point.
    switch (ordinal) {
        case 3:
            return reinterpret_cast<void*>(&GetInfo);
        case 4:
            return reinterpret_cast<void*>(&Init);
        case 9:
            return reinterpret_cast<void*>(&Reconfigure);
        case 10:
            return S<MidiLibDisconnectFn>();
        case 13:
            return S<MidiLibGetErrorFn>();
        case 16:
            return S<MidiLibReleaseTracksFn>();
        case 19:
            return S<MidiLibStartRecordStreamFn>();
        case 21:
            return S<MidiLibSetTimebaseFn>();
        case 22:
            return S<MidiLibSetOptionFn>();
        case 23:
            return S<MidiLibSetMetronomeFn>();
        case 25:
            return S<MidiLibEndRawCaptureFn>();
        case 27:
            return S<MidiLibStopFn>();
        case 28:
            return S<MidiLibSendShortFn>();
        case 30:
            return S<MidiLibGetTrackEventIndexFn>();
        case 33:
            return S<MidiLibSetMetronomeNoteFn>();
        case 34:
            return reinterpret_cast<void*>(&Shutdown);
        case 35:
            return S<MidiLibSetWindowTimerFn>();
        case 36:
            return S<MidiLibQueueBufferFn>();
        case 37:
            return S<MidiLibGetRecordedCountFn>();
        case 38:
            return S<MidiLibTrackCommandFn>();
        case 39:
            return S<MidiLibGetPortNameFn>();
        case 40:
            return S<MidiLibConnectFn>();
        case 41:
            return S<MidiLibAddTrackFn>();
        case 42:
            return S<MidiLibSendSysExFn>();
        case 43:
            return S<MidiLibSetTempoFn>();
        case 44:
            return S<MidiLibBeginRawCaptureFn>();
        case 45:
            return S<MidiLibGoFn>();
        case 46:
            return S<MidiLibGetPatchCacheFn>();
        case 47:
            return S<MidiLibGetTempoFn>();
        case 48:
            return S<MidiLibGetMessageFn>();
        case 49:
            return S<MidiLibSetFlagFn>();
        case 50:
            return S<MidiLibGetValueFn>();
        case 51:
            return S<MidiLibInputRemapFn>();
        case 52:
            return S<MidiLibSendShortToPortFn>();
        case 53:
            return S<MidiLibSendSysExToPortFn>();
        case 58:
            return S<MidiLibSetInterceptListFn>();
        case 59:
            return S<MidiLibGetErrorTextFn>();
        case 60:
            return S<MidiLibReconnectFn>();
        case 61:
            return S<MidiLibAllocTracksFn>();
        case 62:
            return S<MidiLibSetPositionTimerFn>();
        case 64:
            return S<MidiLibReplaceTrackFn>();
        case 65:
            return S<MidiLibGetDeviceCountFn>();
        case 66:
            return reinterpret_cast<void*>(&GetDeviceName);
        case 80:
            return S<MidiLibAllocBlockFn>();
        case 81:
            return S<MidiLibFreeBlockFn>();
        case 82:
            return S<MidiLibReadBlockFn>();
        case 83:
            return S<MidiLibLockBlockFn>();
        case 84:
            return S<MidiLibUnlockBlockFn>();
        case 95:
            return reinterpret_cast<void*>(&GetDeviceErrorText);
        default:
            return nullptr;
    }
}

}  // namespace

// The one exported symbol. KV_FAKE_MISSING is read with atoi, so "9" hides Reconfigure. A
// non-number reads as 0, which the switch already leaves null.
extern "C" __attribute__((visibility("default"))) void* KVMidiEntry(uint32_t ordinal)
{
    const char* missing = getenv("KV_FAKE_MISSING");
    if (missing && uint32_t(atoi(missing)) == ordinal)
        return nullptr;
    return Entry(ordinal);
}
