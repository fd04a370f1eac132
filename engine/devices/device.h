#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::engine {

inline constexpr int kNameSize = 32;  // device names keep at most 31 characters

// The key naming a device in configuration strings: the sum of the name's
// bytes read as signed chars, over at most 31 characters. 0 names nothing.
inline int32_t DeviceKey(const char* name)
{
    int32_t sum = 0;
    if (name == nullptr)
        return 0;
    for (int i = 0; i < kNameSize - 1 && name[i] != '\0'; ++i)
        sum += static_cast<signed char>(name[i]);
    return sum;
}

// Called by an input device for every complete message it receives, on the
// device's own thread, with the engine time of arrival in microseconds.
using InputCallback = void (*)(void* context, const uint8_t* bytes, size_t length, int64_t timeUs);

// An open output. Real-time: Send must not allocate, lock or wait.
class MidiOut {
public:
    virtual ~MidiOut() = default;
    virtual bool Send(const uint8_t* bytes, size_t length) = 0;
    // A message due at dueUs on the engine's clock, sent at about that time.
    // A device that can place it exactly in its own time line does so (with
    // a fixed latency); the others send at once.
    virtual bool SendAt(const uint8_t* bytes, size_t length, int64_t /*dueUs*/)
    {
        return Send(bytes, length);
    }
    // Whether the device plays what it is sent at its own pace yet. An audio
    // stream that is still starting holds early messages back and then plays
    // them together, so a run's clock waits for this. Real-time.
    virtual bool Ready() const { return true; }
    // A system exclusive message. done(context) is called once the device
    // has finished with the bytes, on any thread; a device that writes them
    // out before returning calls it at once. False: refused, and done is
    // never called. Real-time, as Send.
    using LongDone = void (*)(void* context);
    virtual bool SendLong(const uint8_t* bytes, size_t length, LongDone done, void* context)
    {
        if (!Send(bytes, length))
            return false;
        done(context);
        return true;
    }
    // Patch caching, for a device whose back-end reports it (OutputCaches):
    // masks holds 128 channel masks (bit c = channel c) by program number,
    // or by key for drums; the device loads what it can and leaves in masks
    // the channels it loaded. False when it cannot cache at all.
    virtual bool CachePatches(uint16_t* masks, bool drums) { return false; }
    // The channels the device plays (bit c = channel c).
    virtual uint16_t ChannelMask() const { return 0xFFFF; }
};

// An open input; it delivers through the callback given when opened, between
// Start and Stop.
class MidiIn {
public:
    virtual ~MidiIn() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
};

// Why an open failed; mapped to the engine's error codes.
enum class OpenResult { Ok, InUse, NoDevice, Failed };

// A source of devices. Names are what the back-end reports; the engine keys
// devices by name, so a back-end must list them in a stable order.
class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    // Rescans the system; called at every configuration parse.
    virtual void Refresh() = 0;
    virtual int OutputCount() const = 0;
    virtual int InputCount() const = 0;
    virtual const char* OutputName(int index) const = 0;
    virtual const char* InputName(int index) const = 0;
    virtual bool OutputCaches(int) const { return false; }
    // How an output plays, for device lists (a synthesiser's audio driver);
    // empty when there is nothing to say. May probe the system.
    virtual const char* OutputDetail(int) { return ""; }
    virtual const char* InputDetail(int) { return ""; }
    // Why the last open failed, beyond its OpenResult; empty when unknown.
    virtual const char* OpenErrorText() const { return ""; }
    virtual MidiOut* OpenOutput(int index, OpenResult* result) = 0;
    virtual MidiIn* OpenInput(int index, InputCallback callback, void* context, OpenResult* result) = 0;
};

}  // namespace kv::engine
