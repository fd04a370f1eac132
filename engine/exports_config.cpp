/*
 * Implements the configuration, device-list, error, memory-block, capture and simulated-time
 * exports. Each export fetches the Engine singleton and forwards to it or to the block and capture
 * stores. Failures go through Fail, which records a code for MidiLibGetError to return later. Init
 * and Reconfigure share Configure, which rescans and reparses from scratch on every call.
 * Simulated time uses one static SimClock: MidiLibSimulateTime installs or removes it, and
 * MidiLibAdvanceTime moves it forward.
 */
#include <cstring>

#include "engine/blocks.h"
#include "engine/devices/virtualports.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/exports.h"

namespace kv::engine {

namespace {

// Used whenever Init or Reconfigure is passed a null text.
constexpr const char* kDefaultConfig = "D0,65535";
constexpr uint32_t kBuildDate = 19981104;
constexpr const char* kLibraryName = "KVMidi";

// Writes the value least significant byte first. For example, 0x01020304 at offset 8 puts 04, 03,
// 02 and 01 at offsets 8 to 11.
void Put32(uint8_t* block, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Records the code for MidiLibGetError and returns 0, the failure value of the int32_t exports.
int32_t Fail(int32_t code)
{
    SetError(code);
    return 0;
}

// Parses and opens; on any failure the engine is left unconfigured.
int32_t Configure(Engine& engine, const char* text)
{
    // Whatever is open is closed before anything else, so a parse or open failure below never
    // leaves devices from the previous configuration open.
    engine.CloseDevices();
    engine.BuildDeviceLists();
    int32_t error = ParseConfig(text, engine.Lists(), &engine.Config());
    if (error != 0)
        return Fail(error);
    // Any open failure is reported as not-configured, whatever code OpenDevices returned.
    if (engine.OpenDevices() != 0)
        return Fail(kErrNotConfigured);
    return 1;
}

}  // namespace

uint32_t MidiLibGetInfo(void* info, uint32_t count)
{
    Engine& engine = Engine::Get();
    // The block starts zeroed, so fields not written below read as 0 and a short count copies only
    // a prefix.
    uint8_t block[kMidiLibInfoSize] = {};
    Put32(block, info::kSize, kMidiLibInfoSize);
    Put32(block, info::kVersion, kMidiLibVersion);
    Put32(block, info::kBuildDate, kBuildDate);
    memcpy(block + info::kLibraryName, kLibraryName, strlen(kLibraryName));
    Put32(block, info::kOutputCount, static_cast<uint32_t>(engine.OutputCount()));
    Put32(block, info::kConst28, 1);
    Put32(block, info::kFirstMessage, ML_STOPPED);
    Put32(block, info::kLastMessage, ML_RAW_DATA);
    Put32(block, info::kOptionCount, kOptionCount);
    Put32(block, info::kConst44, 0);
    for (size_t offset : {48u, 52u, 56u, 60u})
        Put32(block, offset, 1);
    Put32(block, info::kOldestVersion, kMidiLibOldestVersion);
    // Writes the current configuration back as text into the block's config field, bounded by
    // kConfigSize.
    WriteConfig(engine.Config(), reinterpret_cast<char*>(block + info::kConfig), info::kConfigSize);
    Put32(block, info::kThruFlag, engine.Set().Flag(kFlagThru) ? 1 : 0);
    // A null info still gets the version returned. count clips the copy, so a count of 20 copies
    // only the first 20 bytes.
    if (info != nullptr)
        memcpy(info, block, count < kMidiLibInfoSize ? count : kMidiLibInfoSize);
    // Kept for callers that probe for the installation this way; the program
    // ignores a pending 31.
    SetError(kErrFilesMissing);
    return kMidiLibVersion;
}

int32_t MidiLibInit(const char* config)
{
    Engine& engine = Engine::Get();
    // A repeat Init keeps the existing configuration and ignores config. It still returns 1 and
    // leaves only the already-configured code pending.
    if (engine.Configured()) {
        SetError(kErrAlreadyConfigured);
        return 1;
    }
    return Configure(engine, config ? config : kDefaultConfig);
}

int32_t MidiLibReconfigure(const char* config)
{
    Engine& engine = Engine::Get();
    if (engine.State() != kIdle)
        return Fail(kErrDevicesInUse);
    // Other threads see the configuring state while devices are closed and reopened, and idle is
    // restored on both success and failure.
    engine.SetState(kConfiguring);
    int32_t result = Configure(engine, config ? config : kDefaultConfig);
    engine.SetState(kIdle);
    return result;
}

namespace {

SimClock& SimulatedTime()
{
    // A function-local static, built on first use and shared by SimulateTime and AdvanceTime, so
    // advances made before it is installed still count once it is.
    static SimClock clock;
    return clock;
}

}  // namespace

void MidiLibShutdown()
{
    Engine::Get().Shutdown();
    // The real clock is restored after shutdown, so simulated time never carries into a later
    // session.
    Engine::Get().UseClock(nullptr);
}

int32_t MidiLibGetPortName(int32_t port, char* name, int32_t length)
{
    Engine& engine = Engine::Get();
    // The name is emptied first, so every failure below leaves the caller an empty string.
    CopyText("", name, length);
    if (!engine.RequireConfigured())
        return 0;
    const PortConfig& config = engine.Config();
    const char* device = nullptr;
    int32_t key = 0;
    if (port >= 0 && port != kSyncPortSelector) {
        if (port >= engine.OutputCount())
            return Fail(kErrInvalidRequest);
        device = config.outputs[port].name;
        key = config.outputs[port].key;
    } else if (port == kSyncPortSelector) {
        int sync = engine.SyncInput();
        if (sync < 0)
            return Fail(kErrNeedsInput);
        device = config.inputs[sync].name;
        key = config.inputs[sync].key;
    } else {
        // Maps -1 to input 0 and -3 to input 2. Widening to int64_t keeps -1 minus INT32_MIN from
        // overflowing. An id of 0 is treated as an empty input slot.
        int64_t index = -1 - int64_t{port};
        if (index >= kMaxPorts || config.inputs[index].id == 0)
            return Fail(kErrNeedsInput);
        // A sync-only input is refused here; its name is read through kSyncPortSelector instead.
        if (config.inputs[index].kind == kSyncInput)
            return Fail(kErrSyncOnly);
        device = config.inputs[index].name;
        key = config.inputs[index].key;
    }
    // The copy is bounded by both the caller's length and kNameSize - 1 characters.
    CopyText(device, name, length, kNameSize - 1);
    return key;
}

int32_t MidiLibGetDeviceCount(int32_t inputs)
{
    Engine& engine = Engine::Get();
    // Rescanning here lets a configuration dialog see devices plugged in
    // since start-up; names are then read from this same scan.
    engine.BuildDeviceLists();
    return inputs ? engine.Lists().inputCount : engine.Lists().outputCount;
}

int32_t MidiLibGetDeviceName(int32_t input, int32_t index, char* name, int32_t length)
{
    Engine& engine = Engine::Get();
    // No rescan here: the index is checked against the count from the most recent scan.
    const DeviceLists& lists = engine.Lists();
    int count = input ? lists.inputCount : lists.outputCount;
    if (index < 0 || index >= count || name == nullptr || length <= 0)
        return Fail(kErrInvalidRequest);
    const SystemDevice& d = input ? lists.inputs[index] : lists.outputs[index];
    CopyText(d.name, name, length, kNameSize - 1);
    return 1;
}

int32_t MidiLibGetDeviceBackend(int32_t input, int32_t index, char* name, int32_t length)
{
    Engine& engine = Engine::Get();
    const DeviceLists& lists = engine.Lists();
    int count = input ? lists.inputCount : lists.outputCount;
    if (index < 0 || index >= count || name == nullptr || length <= 0)
        return Fail(kErrInvalidRequest);
    CopyText(engine.DeviceBackendName(input != 0, index), name, length);
    return 1;
}

int32_t MidiLibGetDeviceDetail(int32_t input, int32_t index, char* text, int32_t length)
{
    Engine& engine = Engine::Get();
    const DeviceLists& lists = engine.Lists();
    int count = input ? lists.inputCount : lists.outputCount;
    if (index < 0 || index >= count || text == nullptr || length <= 0)
        return Fail(kErrInvalidRequest);
    CopyText(engine.DeviceDetail(input != 0, index), text, length);
    return 1;
}

int32_t MidiLibGetDeviceErrorText(char* text, int32_t length)
{
    const char* error = Engine::Get().DeviceErrorText();
    CopyText(error, text, length);
    // Returns 1 only when there is device error text to report.
    return error[0] != '\0' ? 1 : 0;
}

int32_t MidiLibGetError(char* text, int32_t length)
{
    int32_t code = TakeError();
    if (text != nullptr)
        MidiLibGetErrorText(code, text, length);
    // The code is returned even when text is null, so a caller can fetch the code alone.
    return code;
}

void MidiLibGetErrorText(int32_t code, char* text, int32_t length)
{
    CopyText(ErrorText(code), text, length);
}

// --- blocks

uint32_t MidiLibAllocBlock(uint32_t size)
{
    uint32_t handle = Blocks().Alloc(size);
    // A zero handle marks an allocation failure; the memory error is set and 0 is still returned
    // as the handle.
    if (handle == 0)
        SetError(kErrMemory);
    return handle;
}

uint32_t MidiLibFreeBlock(uint32_t handle)
{
    return Blocks().Free(handle) ? 0 : handle;
}

int32_t MidiLibReadBlock(void* destination, uint32_t handle, uint32_t count)
{
    uint32_t size = 0;
    // size receives the block's byte size. A handle that doesn't resolve gives null data, and the
    // read then returns 0 without setting an error.
    const uint8_t* data = Blocks().Resolve(handle, &size);
    // The block's own size bounds the copy: a count past its end would read
    // someone else's memory.
    if (destination == nullptr || data == nullptr || count > size)
        return 0;
    memcpy(destination, data, count);
    return 1;
}

void* MidiLibLockBlock(uint32_t handle)
{
    return Blocks().Lock(handle);
}

int32_t MidiLibUnlockBlock(uint32_t handle)
{
    int32_t remaining = Blocks().Unlock(handle);
    return remaining > 0 ? remaining : 0;
}

// --- capture port

uint32_t MidiLibCaptureCount()
{
    return Capture().Count();
}

int32_t MidiLibCaptureRead(uint32_t index, MidiLibCaptureRecord* record)
{
    return Capture().Read(index, record) ? 1 : 0;
}

void MidiLibCaptureClear()
{
    Capture().Clear();
}

void MidiLibSimulateTime(int32_t on)
{
    // Nonzero installs the shared simulated clock, and zero restores the real clock the timer
    // thread runs with.
    Engine::Get().UseClock(on ? &SimulatedTime() : nullptr);
}

void MidiLibAdvanceTime(uint32_t microseconds)
{
    // Advances the shared clock even while it is not installed; the engine sees the new time only
    // once simulation is on.
    SimulatedTime().Advance(microseconds);
}

}  // namespace kv::engine
