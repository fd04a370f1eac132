// Recording exports: record streams, raw capture, the input remap and the
// intercept list. Input processing itself is in Recorder.

#include <algorithm>

#include "engine/blocks.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/exports.h"
#include "engine/player.h"
#include "engine/recorder.h"

namespace kv::engine {

namespace {

// Records the code for MidiLibGetError and returns 0.
int32_t Fail(int32_t code)
{
    SetError(code);
    return 0;
}

// Most recording exports are refused while raw capture is on.
bool Raw()
{
    return Engine::Get().Run().rawCapture.load(std::memory_order_acquire);
}

}  // namespace

int32_t MidiLibStartRecordStream(uint32_t handle, int32_t stream)
{
    Engine& engine = Engine::Get();
    if (!engine.RequireConnected())
        return 0;
    if (engine.Run().Running())
        return Fail(kErrBusy);
    if (Raw())
        return Fail(kErrRawMode);
    Recorder& recorder = Recorder::Get();
    // Stream yields null for an unknown stream number.
    RecordStream* s = recorder.Stream(stream);
    if (s == nullptr)
        return Fail(kErrInvalidRequest);
    // The input stream needs an open input, while the sent stream does not.
    if (stream == kInputStream && !engine.HasInput())
        return Fail(kErrNotConfigured);
    if (s->Active())
        return Fail(kErrAlreadyRecording);
    // A nonzero code from Start becomes the pending error.
    if (int32_t error = s->Start(handle))
        return Fail(error);
    // Starting the input stream zeroes every port's thruHeld entries with relaxed stores; other
    // streams leave them alone.
    if (stream == kInputStream)
        for (int i = 0; i < kMaxPorts; ++i)
            for (auto& h : recorder.Port(i).thruHeld)
                h.store(0, std::memory_order_relaxed);
    return 1;
}

// Stream 65533 hands a track its continuation block (Player).
int32_t MidiLibQueueBuffer(uint32_t handle, int32_t stream, int32_t trackId)
{
    if (!Engine::Get().RequireConnected())
        return 0;
    // Stream 65533 bypasses the recorder: after checking the block resolves, it returns the
    // Player's result unchanged.
    if (stream == 65533) {
        if (Raw())
            return Fail(kErrRawMode);
        if (Blocks().Resolve(handle) == nullptr)
            return Fail(kErrInvalidRequest);
        return Player::Get().QueueContinuation(handle, trackId);
    }
    RecordStream* s = Recorder::Get().Stream(stream);
    if (s == nullptr || !s->Active())
        return Fail(kErrInvalidRequest);
    if (int32_t error = s->Queue(handle))
        return Fail(error);
    return 1;
}

int32_t MidiLibGetRecordedCount(int32_t stream)
{
    if (!Engine::Get().RequireConnected())
        return 0;
    Recorder& recorder = Recorder::Get();
    // While neither the input nor the sent stream is active, the raw capture count is returned and
    // stream is never checked, so even an unknown stream number gets it.
    if (!recorder.Stream(kInputStream)->Active() && !recorder.Stream(kSentStream)->Active())
        return static_cast<int32_t>(recorder.RawCount());
    RecordStream* s = recorder.Stream(stream);
    if (s == nullptr)
        return Fail(kErrInvalidRequest);
    return static_cast<int32_t>(s->BytesWritten());
}

int32_t MidiLibBeginRawCapture(uint32_t handle)
{
    Engine& engine = Engine::Get();
    if (!engine.RequireConnected())
        return 0;
    if (engine.Run().Running())
        return Fail(kErrRawMode);
    // Raw capture needs a registered window or queue mode.
    if (engine.Window() == 0 && !engine.Set().Flag(kFlagQueueMode))
        return Fail(kErrInvalidRequest);
    // Handle 0 starts a capture that needs no input.
    if (handle != 0 && !engine.HasInput())
        return Fail(kErrNeedsInput);
    // If the recorder refuses, 0 is returned and no error is set here.
    if (!Recorder::Get().BeginRawCapture(handle))
        return 0;
    engine.Run().rawHandle = handle;
    // The handle is stored before the flag is released, so a thread that acquires the flag as set
    // also sees the handle.
    engine.Run().rawCapture.store(true, std::memory_order_release);
    return 1;
}

int32_t MidiLibEndRawCapture()
{
    Engine& engine = Engine::Get();
    if (!engine.RequireConnected())
        return 0;
    if (!Raw())
        return Fail(kErrCannotStop);
    // The flag is cleared before the handle is zeroed and the recorder ends, in the reverse of
    // Begin's order.
    engine.Run().rawCapture.store(false, std::memory_order_release);
    engine.Run().rawHandle = 0;
    Recorder::Get().EndRawCapture();
    return 1;
}

int32_t MidiLibInputRemap(int32_t which, int32_t read, uint8_t* table, int32_t length)
{
    if (!Engine::Get().RequireConnected())
        return 0;
    if (Raw())
        return Fail(kErrRawMode);
    if (which != kInputStream || length < 0)
        return Fail(kErrInvalidRequest);
    // At most 16 entries are read or written; a length of 20 handles 16.
    int n = std::min(length, 16);
    Settings& s = Engine::Get().Set();
    if (read) {
        if (table == nullptr && n > 0)
            return Fail(kErrInvalidRequest);
        for (int i = 0; i < n; ++i)
            table[i] = s.inputRemap[i].load(std::memory_order_acquire);
        return 1;
    }
    // A null table in write mode becomes an empty remap passed to SetRemap.
    if (table == nullptr)
        n = 0;
    // Every entry must be a channel from 0 to 15, and one bad entry rejects the whole table before
    // anything changes.
    for (int i = 0; i < n; ++i)
        if (table[i] > 15)
            return Fail(kErrInvalidRequest);
    Recorder::Get().SetRemap(table, n);
    return 1;
}

int32_t MidiLibSetInterceptList(const uint16_t* entries, int32_t count)
{
    if (!Engine::Get().RequireConnected())
        return 0;
    // count must be 0 to 255; a count of 0 with null entries empties the list.
    if (count < 0 || count >= 256 || (count > 0 && entries == nullptr))
        return Fail(kErrInvalidRequest);
    Settings& s = Engine::Get().Set();
    // Emptied first, so a callback never reads a list half old, half new
    // beyond the entries it counts.
    s.interceptCount.store(0, std::memory_order_release);
    for (int i = 0; i < count; ++i)
        s.interceptList[i].store(entries[i], std::memory_order_relaxed);
    s.interceptCount.store(count, std::memory_order_release);
    return 1;
}

}  // namespace kv::engine
