/*
 * Writes recorded events into locked blocks as track chunk bytes: delta times, running status,
 * system exclusive and the end of track. Start locks the first block, and Queue locks at most one
 * follow-on block. When Byte fills the current block it switches at once to the queued block on
 * the writing thread, then posts ML_ENGINE_WORK. The window thread then runs CompleteSwitch, which
 * unlocks the full block and reports ML_RECORD_BUFFER. Write, queue and switch state are shared
 * under the m_guard spin flag. m_switching blocks a new Queue until the old block has been handed
 * back.
 */
#include "engine/recordstream.h"

#include <algorithm>

#include "engine/blocks.h"
#include "engine/engine.h"

namespace kv::engine {

namespace {

// The longest delta a track chunk can carry (four bytes of seven bits).
constexpr int64_t kMaxDelta = 0x0FFFFFFF;

}  // namespace

RecordStream::Guard::Guard(std::atomic_flag& f) : flag(f)
{
    // This spins until the flag was clear. The guard is not recursive, so code holding it must not
    // call anything that takes it again.
    while (flag.test_and_set(std::memory_order_acquire)) {
    }
}

RecordStream::Guard::~Guard()
{
    flag.clear(std::memory_order_release);
}

int32_t RecordStream::Start(uint32_t handle)
{
    // Restarting releases the previous blocks first. If the lock fails, the stream stays inactive
    // and kErrMemory is returned.
    Release();
    uint8_t* data = Blocks().Lock(handle);
    if (data == nullptr)
        return kErrMemory;
    Guard guard(m_guard);
    m_block = handle;
    m_data = data;
    m_bytesWritten.store(0, std::memory_order_relaxed);
    m_bytesLeft = Blocks().Size(handle);
    m_full = m_wrote = false;
    m_lastTick = 0;
    m_eventCount.store(0, std::memory_order_relaxed);
    m_runningStatus = 0;
    m_nextBlock.store(0, std::memory_order_relaxed);
    m_nextData = nullptr;
    m_nextSize = 0;
    m_switching.store(false, std::memory_order_relaxed);
    m_oldBlock = m_savedCount = 0;
    // Work id 2 matches the ML_ENGINE_WORK notification that Byte posts with this stream as its
    // argument.
    Engine::Get().SetWorkHandler(2, &RecordStream::SwitchWork);
    // Active is set last with release, so a writer that sees it also sees the reset fields.
    m_active.store(true, std::memory_order_release);
    return 0;
}

int32_t RecordStream::Queue(uint32_t handle)
{
    // Only one block can wait. Queuing is refused while one is queued or while a full block has
    // not yet been handed back.
    if (m_switching.load(std::memory_order_acquire) || m_nextBlock.load(std::memory_order_acquire) != 0)
        return kErrAlreadyRecording;
    uint8_t* data = Blocks().Lock(handle);
    if (data == nullptr)
        return kErrMemory;
    Guard guard(m_guard);
    m_nextData = data;
    m_nextSize = Blocks().Size(handle);
    // Data and size are set before the handle is published, so Room and Byte see the size once
    // they see the handle.
    m_nextBlock.store(handle, std::memory_order_release);
    return 0;
}

uint32_t RecordStream::End()
{
    if (!Active())
        return 0;
    {
        Guard guard(m_guard);
        // The bytes 00 FF 2F 00 are a zero delta plus the end-of-track meta event. Room keeps
        // kEndOfTrackSize bytes spare for them.
        if (m_wrote && m_bytesLeft >= kEndOfTrackSize) {
            for (uint8_t b : {0x00, 0xFF, 0x2F, 0x00})
                Byte(b);
        }
        // Zero bytes left and full refuse every later write.
        m_bytesLeft = 0;
        m_full = true;
    }
    // A buffer that filled just now goes back before the end is reported.
    CompleteSwitch();
    return BytesWritten();
}

void RecordStream::Release()
{
    // The exchange makes a second Release return at once.
    if (!m_active.exchange(false, std::memory_order_acq_rel))
        return;
    // CompleteSwitch takes m_guard itself, so it must run before the guard below is taken.
    CompleteSwitch();
    Guard guard(m_guard);
    if (m_block != 0)
        Blocks().Unlock(m_block);
    uint32_t next = m_nextBlock.exchange(0, std::memory_order_acq_rel);
    if (next != 0)
        Blocks().Unlock(next);
    m_block = 0;
    m_data = m_nextData = nullptr;
    m_bytesLeft = m_nextSize = 0;
}

void RecordStream::SwitchWork(intptr_t stream)
{
    reinterpret_cast<RecordStream*>(stream)->CompleteSwitch();
}

void RecordStream::CompleteSwitch()
{
    if (!m_switching.load(std::memory_order_acquire))
        return;
    uint32_t old, count;
    {
        Guard guard(m_guard);
        // The old block is read and cleared under the guard. Unlocking and reporting happen
        // outside it, with count being the bytes written into that block.
        old = m_oldBlock;
        count = m_savedCount;
        m_oldBlock = 0;
    }
    if (old == 0)
        return;
    Blocks().Unlock(old);
    Engine::Get().Notify(ML_RECORD_BUFFER, static_cast<int32_t>(old), static_cast<int32_t>(count));
    // Clearing the flag last keeps Queue refusing until the old block has been handed back.
    m_switching.store(false, std::memory_order_release);
}

uint32_t RecordStream::Delta(int64_t tick)
{
    // Negative ticks count as 0, and an earlier tick gives delta 0.
    tick = std::max<int64_t>(tick, 0);
    if (tick <= m_lastTick)
        return 0;  // an earlier event does not move the reference back
    // Longer gaps are capped, and the remainder carries forward. With m_lastTick 100 and tick
    // 0x10000100, the delta is 0x0FFFFFFF, and the next event at the same tick gets delta 1.
    int64_t delta = std::min(tick - m_lastTick, kMaxDelta);
    m_lastTick += delta;
    return static_cast<uint32_t>(delta);
}

bool RecordStream::Room(uint32_t bytes)
{
    if (m_full || m_data == nullptr)
        return false;
    uint64_t room = m_bytesLeft;
    // A queued block counts as room because Byte switches to it partway through an event.
    if (m_nextBlock.load(std::memory_order_acquire) != 0)
        room += m_nextSize;
    if (uint64_t{bytes} + kEndOfTrackSize <= room)
        return true;
    // Setting full makes later calls return at the first check, so ML_RECORD_FULL is reported
    // once.
    m_full = true;
    Engine::Get().Notify(ML_RECORD_FULL, m_id, 0);
    return false;
}

void RecordStream::Byte(uint8_t b)
{
    // With no block queued when the current one fills, later bytes are dropped.
    if (m_bytesLeft == 0)
        return;
    m_data[m_bytesWritten.load(std::memory_order_relaxed)] = b;
    m_bytesWritten.fetch_add(1, std::memory_order_release);
    m_wrote = true;
    if (--m_bytesLeft != 0)
        return;
    uint32_t next = m_nextBlock.load(std::memory_order_acquire);
    if (next == 0)
        return;
    // The next buffer takes over at once; the window thread hands the full
    // one back.
    m_oldBlock = m_block;
    m_savedCount = m_bytesWritten.load(std::memory_order_relaxed);
    m_block = next;
    m_data = m_nextData;
    m_bytesLeft = m_nextSize;
    m_bytesWritten.store(0, std::memory_order_release);
    m_nextData = nullptr;
    m_nextSize = 0;
    // m_switching is set before m_nextBlock is cleared, so Queue never sees both clear while the
    // full block is still unhanded.
    m_switching.store(true, std::memory_order_release);
    m_nextBlock.store(0, std::memory_order_release);
    Engine::Get().Notify(ML_ENGINE_WORK, 2, reinterpret_cast<intptr_t>(this));
}

void RecordStream::Quantity(uint32_t value)
{
    uint8_t bytes[5];
    int n = 0;
    // The low seven bits are gathered first, then emitted in reverse with continuation bits. For
    // 200, bytes[0] is 0x48 and bytes[1] is 0x81, so the output is 0x81 0x48.
    bytes[n++] = value & 0x7F;
    while ((value >>= 7) != 0)
        bytes[n++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
    while (n > 0)
        Byte(bytes[--n]);
}

uint32_t RecordStream::WriteShort(int64_t tick, uint8_t status, uint8_t data1, uint8_t data2, bool filtered)
{
    // Filtered, system or inactive input writes nothing and returns the current count.
    if (filtered || status < 0x80 || status >= 0xF0 || !Active())
        return EventCount();
    Guard guard(m_guard);
    // The reference tick is saved so that a refused write does not move it.
    int64_t lastTick = m_lastTick;
    uint32_t delta = Delta(tick);
    bool two = (status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0;
    // The size is the delta bytes, plus a status byte unless running status covers it, plus one or
    // two data bytes. Delta 10 under running status 0x90 needs 1 + 0 + 1 + 1 = 3.
    uint32_t size = QuantitySize(delta) + (status != m_runningStatus) + 1 + two;
    if (!Room(size)) {
        m_lastTick = lastTick;
        return EventCount();
    }
    Quantity(delta);
    if (status != m_runningStatus)
        Byte(status);
    m_runningStatus = status;
    Byte(data1 & 0x7F);
    if (two)
        Byte(data2 & 0x7F);
    // Note offs, in either form, are not counted.
    uint8_t kind = status & 0xF0;
    // Note ons of velocity 0 and note offs are not counted; every other channel message is.
    if (kind >= 0xA0 || (kind == 0x90 && data2 > 0))
        m_eventCount.fetch_add(1, std::memory_order_release);
    return EventCount();
}

int64_t RecordStream::WriteSysEx(int64_t tick, const uint8_t* data, size_t length, bool counted)
{
    // Refusing longer data keeps the body length within what Quantity and QuantitySize handle.
    if (data == nullptr || length == 0 || length > kMaxDelta || !Active())
        return -1;
    Guard guard(m_guard);
    int64_t before = m_bytesWritten.load(std::memory_order_relaxed);
    int64_t lastTick = m_lastTick;
    uint32_t delta = Delta(tick);
    bool opens = data[0] == 0xF0;
    // Data starting with 0xF0 writes 0xF0 as the event type followed by the rest. Any other piece
    // is written whole after 0xF7.
    auto body = static_cast<uint32_t>(opens ? length - 1 : length);
    uint32_t size = QuantitySize(delta) + 1 + QuantitySize(body) + body;
    if (!Room(size)) {
        m_lastTick = lastTick;
        return -1;
    }
    Quantity(delta);
    Byte(opens ? 0xF0 : 0xF7);
    Quantity(body);
    for (size_t i = opens ? 1 : 0; i < length; ++i)
        Byte(data[i]);
    // A system exclusive event cancels running status in a track chunk.
    m_runningStatus = 0;
    if (counted)
        m_eventCount.fetch_add(1, std::memory_order_release);
    return before;
}

}  // namespace kv::engine
