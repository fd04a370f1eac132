#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kv::engine {

inline constexpr int32_t kInputStream = 65535;  // what arrives at the inputs
inline constexpr int32_t kSentStream = 65534;   // what the program sends
// The end of track that closes every take: delta 0, FF 2F 00.
inline constexpr uint32_t kEndOfTrackSize = 4;

// A record stream writes messages as Standard MIDI File track data (delta
// times in ticks, running status) into buffers the program allocates. When a
// buffer fills and the program has queued the next one, writing goes on in
// it at once and the full one goes back to the program through window-thread
// work (ML_RECORD_BUFFER); without a next buffer the stream reports
// ML_RECORD_FULL and takes no more data.
//
// Every event is written whole or not at all, and the last buffer always
// keeps room for the end of track, so whatever was taken reads back as
// valid track data however the take ended.
//
// Several input callbacks may write at once; a guard word serialises them
// for the few bytes of one event.
class RecordStream {
public:
    explicit RecordStream(int32_t id) : m_id(id) {}

    // --- window thread
    // Starts on the whole block: 0 or the engine error code (13 when the
    // block cannot be locked).
    int32_t Start(uint32_t handle);
    // Queues the next buffer: 0 or 12 (one still queued or a switch still
    // being completed) or 13.
    int32_t Queue(uint32_t handle);
    // Appends the end of track (when anything was written) and takes no more
    // data; returns the bytes in the current buffer.
    uint32_t End();
    // Unlocks the blocks; the stream is inactive afterwards.
    void Release();
    // Finishes a switch the writer began: the full buffer is unlocked and
    // handed to the program. Called through engine work kind 2.
    static void SwitchWork(intptr_t stream);
    void CompleteSwitch();

    bool Active() const { return m_active.load(std::memory_order_acquire); }
    int32_t Id() const { return m_id; }
    uint32_t BytesWritten() const { return m_bytesWritten.load(std::memory_order_acquire); }
    uint32_t EventCount() const { return m_eventCount.load(std::memory_order_acquire); }
    int64_t LastTick() const { return m_lastTick; }

    // --- any thread
    // Writes a channel message at tick; filtered messages write nothing.
    // Returns the event count after it.
    // Real-time: no allocation, no lock, no wait beyond the guard.
    uint32_t WriteShort(int64_t tick, uint8_t status, uint8_t data1, uint8_t data2, bool filtered);
    // Writes one piece of system exclusive data: a piece starting with F0 as
    // F0 <length - 1> <the rest>, any other as F7 <length> <bytes>. Returns
    // the bytes the current buffer held before it, or -1 when nothing was
    // written. counted: the piece starts a message (the event count grows).
    // Real-time: no allocation, no lock, no wait beyond the guard.
    int64_t WriteSysEx(int64_t tick, const uint8_t* data, size_t length, bool counted);

private:
    struct Guard {
        explicit Guard(std::atomic_flag& f);
        ~Guard();
        std::atomic_flag& flag;
    };
    // The delta before an event at tick; an event earlier than the last
    // keeps the last as the reference.
    uint32_t Delta(int64_t tick);
    // Whether bytes more fit, with the end of track still behind them;
    // reports ML_RECORD_FULL and stops the stream when they do not.
    bool Room(uint32_t bytes);
    void Byte(uint8_t b);
    void Quantity(uint32_t value);

    const int32_t m_id;
    std::atomic_flag m_guard = ATOMIC_FLAG_INIT;
    std::atomic<bool> m_active{false};
    uint32_t m_block = 0;
    uint8_t* m_data = nullptr;
    std::atomic<uint32_t> m_bytesWritten{0};
    uint32_t m_bytesLeft = 0;
    bool m_full = false;   // ML_RECORD_FULL was reported
    bool m_wrote = false;  // anything written in the take
    int64_t m_lastTick = 0;
    std::atomic<uint32_t> m_eventCount{0};
    uint8_t m_runningStatus = 0;
    // The queued next buffer.
    std::atomic<uint32_t> m_nextBlock{0};
    uint8_t* m_nextData = nullptr;
    uint32_t m_nextSize = 0;
    // A switch the writer began and the window thread completes.
    std::atomic<bool> m_switching{false};
    uint32_t m_oldBlock = 0;
    uint32_t m_savedCount = 0;
};

// Bytes of a variable-length quantity.
inline uint32_t QuantitySize(uint32_t value)
{
    uint32_t n = 1;
    while (value >>= 7)
        ++n;
    return n;
}

}  // namespace kv::engine
