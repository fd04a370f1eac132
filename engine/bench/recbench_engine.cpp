/*
 * Records what an engine input delivers and runs the program's side of a record take for the
 * benchmark. The inner back-end hands each delivery to StampTap::Received, which stamps it into
 * Arrivals and then passes it to the engine's callback, optionally timing that callback. TakeRun
 * drives a take through the MidiLib exports in the order Register, Start, repeated Pump calls,
 * then Stop. Post wakes Pump through a semaphore, and Pump reads each returned block into one
 * growing byte buffer before queuing the block again.
 */
#include "engine/bench/recbench_engine.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/errors.h"
#include "engine/exports.h"
#include "engine/recordstream.h"

namespace kv::engine::bench {

namespace {

// CPU time the calling thread has used, as seconds times a billion plus nanoseconds, so 2 s and 5
// ns give 2000000005.
uint64_t ThreadCpuNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

void Arrivals::Add(const uint8_t* bytes, size_t length, int64_t timeUs)
{
    const size_t i = m_count.load(std::memory_order_relaxed);
    // Once the array is full, records are dropped but the count still rises, which is why Count
    // clamps it to the capacity.
    if (i < m_records.size()) {
        Record& r = m_records[i];
        r.timeUs = timeUs;
        // length keeps the delivered size up to 255, even though only the first 8 bytes are
        // stored.
        r.length = static_cast<uint8_t>(std::min<size_t>(length, 255));
        memcpy(r.bytes, bytes, std::min(length, sizeof r.bytes));
    }
    // release: a reader that sees the count sees the record.
    m_count.store(i + 1, std::memory_order_release);
}

StampTap::StampTap(std::unique_ptr<Backend> inner, Arrivals& arrivals, bool timeCallback)
    : m_inner(std::move(inner)), m_arrivals(arrivals), m_timeCallback(timeCallback)
{
}

MidiIn* StampTap::OpenInput(int index, InputCallback callback, void* context, OpenResult* result)
{
    // The callback is stored before the context's release store, and Received reads the context
    // with acquire before the callback, so a delivery that sees the context also sees its
    // callback.
    m_callback.store(callback, std::memory_order_relaxed);
    m_context.store(context, std::memory_order_release);
    // The inner back-end delivers to Received with this tap as its context, never to the engine's
    // callback directly.
    return m_inner->OpenInput(index, &StampTap::Received, this, result);
}

void StampTap::Received(void* self, const uint8_t* bytes, size_t length, int64_t timeUs)
{
    auto* tap = static_cast<StampTap*>(self);
    tap->m_arrivals.Add(bytes, length, timeUs);
    // The thread is noted on the first delivery only; with one delivering thread the check and the
    // store cannot race.
    if (tap->m_inputThread.load(std::memory_order_relaxed) == 0)
        tap->m_inputThread.store(gettid(), std::memory_order_release);
    void* context = tap->m_context.load(std::memory_order_acquire);
    InputCallback callback = tap->m_callback.load(std::memory_order_relaxed);
    if (!tap->m_timeCallback) {
        callback(context, bytes, length, timeUs);
        return;
    }
    // Thread CPU time rather than wall time, so time the thread spent preempted is not charged to
    // the callback.
    const uint64_t start = ThreadCpuNs();
    callback(context, bytes, length, timeUs);
    tap->m_callbackNs.fetch_add(ThreadCpuNs() - start, std::memory_order_relaxed);
}

TakeRun::TakeRun()
{
    sem_init(&m_posted, 0, 0);
}

TakeRun::~TakeRun()
{
    MidiLibRegisterWindow(kWindow, nullptr);
    for (uint32_t block : m_blocks)
        if (block != 0)
            MidiLibFreeBlock(block);
    sem_destroy(&m_posted);
}

void TakeRun::Register()
{
    MidiLibWindowHost host{&TakeRun::Post, nullptr, this};
    MidiLibRegisterWindow(kWindow, &host);
}

// Wakes a Pump that is waiting; whatever window or message the engine posts, it returns 1.
int32_t TakeRun::Post(void* context, uint32_t, uint32_t, int32_t, int32_t, int32_t)
{
    sem_post(&static_cast<TakeRun*>(context)->m_posted);
    return 1;
}

bool TakeRun::Start()
{
    m_blocks[0] = MidiLibAllocBlock(kBlockSize);
    m_blocks[1] = MidiLibAllocBlock(kBlockSize);
    if (m_blocks[0] == 0 || m_blocks[1] == 0) {
        fprintf(stderr, "no blocks for the take\n");
        return false;
    }
    // The stream starts on the first block, and the second block is queued only after MidiLibGo
    // succeeds.
    if (MidiLibStartRecordStream(m_blocks[0], kInputStream) != 1 || MidiLibGo() != 1) {
        fprintf(stderr, "the take did not start: error %d\n", PeekError());
        return false;
    }
    m_active = 0;
    if (MidiLibQueueBuffer(m_blocks[1], kInputStream, 0) != 1)
        ++m_queueFailures;
    return true;
}

void TakeRun::Append(uint32_t block, int32_t count)
{
    if (count <= 0)
        return;
    // On a failed read the buffer shrinks back, so no unread bytes are left in the take.
    const size_t old = m_bytes.size();
    m_bytes.resize(old + static_cast<size_t>(count));
    if (MidiLibReadBlock(m_bytes.data() + old, block, static_cast<uint32_t>(count)) != 1)
        m_bytes.resize(old);
}

void TakeRun::Pump(int ms)
{
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    // sem_timedwait takes an absolute CLOCK_REALTIME time, so the nanoseconds must be carried. For
    // example, 900000000 ns plus 200 ms gives 1100000000, so one second moves to tv_sec and
    // 100000000 ns remain.
    until.tv_nsec += static_cast<long>(ms) * 1000000;
    until.tv_sec += until.tv_nsec / 1000000000;
    until.tv_nsec %= 1000000000;
    // Whether a post arrives or the wait times out, every waiting message is then handled.
    sem_timedwait(&m_posted, &until);
    MidiLibMessage m;
    while (MidiLibGetMessage(&m)) {
        if (m.message == ML_RECORD_BUFFER) {
            const uint32_t block = static_cast<uint32_t>(m.wParam);
            // wParam names the returned block and lParam its byte count; a block that is not one
            // of ours is skipped.
            const int which = block == m_blocks[0] ? 0 : (block == m_blocks[1] ? 1 : -1);
            if (which < 0)
                continue;
            Append(block, m.lParam);
            ++m_buffers;
            if (MidiLibQueueBuffer(block, kInputStream, 0) != 1)
                ++m_queueFailures;
            // The other block becomes the active one: after block 0 comes back, block 1 is the one
            // filling.
            m_active = 1 - which;
        } else if (m.message == ML_RECORD_FULL) {
            ++m_full;
        } else if (m.message == ML_RECORD_ENDED && m.wParam == kInputStream) {
            // The end report gives the byte count left in the block still filling, which is read
            // here rather than through ML_RECORD_BUFFER.
            Append(m_blocks[m_active], m.lParam);
            m_ended = true;
        }
    }
}

bool TakeRun::Stop()
{
    if (MidiLibStop() != 1)
        return false;
    // Up to 100 pumps of 20 ms each, about two seconds, are spent waiting for the end report.
    for (int i = 0; i < 100 && !m_ended; ++i)
        Pump(20);
    return m_ended;
}

}  // namespace kv::engine::bench
