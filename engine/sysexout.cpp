#include "engine/sysexout.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/recorder.h"

namespace kv::engine {

namespace {

// A byte takes 320 microseconds on the MIDI wire (ten bits at 31,250 baud);
// a device given more than the wire's time and this margin is gone.
constexpr int64_t kWireUsPerByte = 320;
constexpr int64_t kFinishMarginUs = 250000;

Engine& E()
{
    return Engine::Get();
}

}  // namespace

SysExOut& SysExOut::Get()
{
    static SysExOut out;
    return out;
}

void SysExOut::AllocatePools()
{
    if (m_allocated)
        return;
    m_allocated = true;
    m_pending.count = 0;
    E().SetWorkHandler(0, &SysExOut::Completed);
    const uint32_t size = static_cast<uint32_t>(std::max(E().Set().outSysExSize, 2));
    for (int port = 0; port < E().OutputCount() && port < kMaxPorts; ++port) {
        for (LongHeader& h : m_pools[port]) {
            // A buffer that cannot be had ends the port's pool there.
            h.data.reset(new (std::nothrow) uint8_t[size]);
            if (!h.data)
                break;
            h.size = size;
            h.length = size;
            h.user.store(0, std::memory_order_release);
        }
    }
}

void SysExOut::ReleasePools()
{
    m_pending.count = 0;
    for (auto& pool : m_pools) {
        for (LongHeader& h : pool) {
            // A buffer a device still holds is given up with its header's
            // word reset; the device has copied it (devices here write the
            // bytes out before they report completion).
            h.data.reset();
            h.size = h.length = 0;
            h.user.store(0, std::memory_order_release);
        }
    }
    m_allocated = false;
}

// The device finished with a header, on whatever thread it runs.
void SysExOut::Done(void* header)
{
    auto* h = static_cast<LongHeader*>(header);
    intptr_t user = h->user.load(std::memory_order_acquire);
    if (user == LongHeader::kInFlight || user == LongHeader::kAbandoned) {
        // One-off messages: the waiting sender watches the word itself. One
        // whose sender gave up is freed by the window thread.
        intptr_t expected = LongHeader::kInFlight;
        if (!h->user.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            E().Notify(ML_ENGINE_WORK, 0, reinterpret_cast<intptr_t>(h));
        return;
    }
    Engine& engine = E();
    // A pooled buffer is free again once the window thread has taken the
    // engine's work. Without a queue to hand it over (no connection, no
    // queue mode, the queue nearly full) it is freed here, or the pool would
    // shrink until playback stood still.
    if (engine.State() == kConnected && engine.Set().Flag(kFlagQueueMode) &&
        engine.Queue().Count() + 8 < NotifyQueue::kSlots) {
        engine.Notify(ML_ENGINE_WORK, 0, reinterpret_cast<intptr_t>(h));
        return;
    }
    h->length = h->size;
    h->user.store(0, std::memory_order_release);
}

void SysExOut::Completed(intptr_t header)
{
    auto* h = reinterpret_cast<LongHeader*>(header);
    if (h->user.load(std::memory_order_acquire) == LongHeader::kAbandoned) {
        delete h;
        return;
    }
    h->length = h->size;
    h->user.store(0, std::memory_order_release);
}

int32_t SysExOut::SendOneOff(int port, const uint8_t* data, uint32_t count, bool record)
{
    Engine& engine = E();
    engine.SetWorkHandler(0, &SysExOut::Completed);
    MidiOut* out = engine.Output(port);
    auto* h = new (std::nothrow) LongHeader;
    if (h == nullptr)
        return kErrMemory;
    h->data.reset(new (std::nothrow) uint8_t[count]);
    if (out == nullptr || !h->data) {
        delete h;
        return kErrMemory;
    }
    std::memcpy(h->data.get(), data, count);
    h->size = h->length = count;
    if (record)
        Recorder::Get().RecordSentSysEx(data, count);
    h->user.store(LongHeader::kInFlight, std::memory_order_release);
    if (!out->SendLong(h->data.get(), count, &SysExOut::Done, h)) {
        delete h;
        return kErrRetry;
    }
    // The wait performs the engine's work meanwhile, so pooled buffers are
    // recycled while it lasts. It is bounded on the steady clock: engine
    // time may be simulated and stand still.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::microseconds(int64_t{count} * kWireUsPerByte + kFinishMarginUs);
    for (;;) {
        if (h->user.load(std::memory_order_acquire) != LongHeader::kInFlight)
            break;
        engine.PerformWork();
        if (std::chrono::steady_clock::now() > deadline) {
            intptr_t expected = LongHeader::kInFlight;
            if (h->user.compare_exchange_strong(expected, LongHeader::kAbandoned, std::memory_order_acq_rel))
                return kErrRetry;  // left to the device: it may still write from the buffer
            break;
        }
        std::this_thread::yield();
    }
    delete h;
    return 0;
}

void SysExOut::Play(int port, uint8_t status, const uint8_t* data, uint32_t count)
{
    m_pending = {count, data, status, port};
    Retry();
}

bool SysExOut::Retry()
{
    PendingMessage& p = m_pending;
    if (p.count == 0)
        return true;
    Engine& engine = E();
    const uint32_t size = static_cast<uint32_t>(engine.Set().outSysExSize);
    if (p.count > size - 1 || p.port < 0 || p.port >= kMaxPorts) {
        SetError(kErrSysExTooLong);
        p.count = 0;
        return true;
    }
    LongHeader* free = nullptr;
    bool any = false;
    for (LongHeader& h : m_pools[p.port]) {
        if (!h.data || h.size < p.count + 1)
            continue;
        any = true;
        if (h.user.load(std::memory_order_acquire) == 0) {
            free = &h;
            break;
        }
    }
    if (!any) {
        // A port without buffers could never send it: waiting would hold
        // playback back for good.
        p.count = 0;
        return true;
    }
    if (free == nullptr)
        return false;
    free->user.store(p.port + 1, std::memory_order_release);
    uint32_t n = 0;
    if (p.status == 0xF0)
        free->data[n++] = 0xF0;
    std::memcpy(free->data.get() + n, p.data, p.count);
    free->length = n + p.count;
    MidiOut* out = engine.Output(p.port);
    p.count = 0;
    // A device that refuses is not reported; the buffer is free again.
    if (out == nullptr || !out->SendLong(free->data.get(), free->length, &SysExOut::Done, free))
        free->user.store(0, std::memory_order_release);
    return true;
}

}  // namespace kv::engine
