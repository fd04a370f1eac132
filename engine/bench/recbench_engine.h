#pragma once

#include <semaphore.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/devices/device.h"

namespace kv::engine::bench {

// Every delivery an input made to the engine, with the engine's arrival
// stamp, in a fixed array: the input's thread must not allocate.
class Arrivals {
public:
    struct Record {
        int64_t timeUs = 0;
        uint8_t length = 0;
        uint8_t bytes[8] = {};
    };
    explicit Arrivals(size_t capacity) : m_records(capacity) {}
    // Real-time: no allocation, no lock, no wait. One writer.
    void Add(const uint8_t* bytes, size_t length, int64_t timeUs);
    size_t Count() const { return std::min(m_count.load(std::memory_order_acquire), m_records.size()); }
    const Record& operator[](size_t i) const { return m_records[i]; }
    void Clear() { m_count.store(0, std::memory_order_release); }

private:
    std::vector<Record> m_records;
    std::atomic<size_t> m_count{0};
};

// A back-end that passes everything through to another, but notes each
// input delivery in Arrivals before the engine's callback takes it, and can
// time the callback on the input's thread (for inputs that run the engine on
// a thread of the sender's, like the loopback).
class StampTap final : public Backend {
public:
    StampTap(std::unique_ptr<Backend> inner, Arrivals& arrivals, bool timeCallback);
    const char* Name() const override { return m_inner->Name(); }
    void Refresh() override { m_inner->Refresh(); }
    int OutputCount() const override { return m_inner->OutputCount(); }
    int InputCount() const override { return m_inner->InputCount(); }
    const char* OutputName(int i) const override { return m_inner->OutputName(i); }
    const char* InputName(int i) const override { return m_inner->InputName(i); }
    MidiOut* OpenOutput(int index, OpenResult* result) override { return m_inner->OpenOutput(index, result); }
    MidiIn* OpenInput(int index, InputCallback callback, void* context, OpenResult* result) override;
    // CPU the engine's callback took on the input's thread.
    uint64_t CallbackCpuNs() const { return m_callbackNs.load(std::memory_order_acquire); }
    // The thread the input delivers on (0 before its first delivery).
    pid_t InputThread() const { return m_inputThread.load(std::memory_order_acquire); }

private:
    static void Received(void* self, const uint8_t* bytes, size_t length, int64_t timeUs);
    std::unique_ptr<Backend> m_inner;
    Arrivals& m_arrivals;
    const bool m_timeCallback;
    std::atomic<InputCallback> m_callback{nullptr};
    std::atomic<void*> m_context{nullptr};
    std::atomic<uint64_t> m_callbackNs{0};
    std::atomic<pid_t> m_inputThread{0};
};

// The program's side of a take, as its record run does it: two 8192-byte
// blocks, the input stream started on the first and the second queued once
// the run goes; each full block is read when ML_RECORD_BUFFER returns it and
// queued again. The window thread is the caller's; the engine's posts wake
// it.
class TakeRun {
public:
    static constexpr uint32_t kBlockSize = 8192;
    static constexpr uint32_t kWindow = 7;
    TakeRun();
    ~TakeRun();
    // Registers the window; before MidiLibConnect.
    void Register();
    // Starts the stream and the run: false with the engine's error printed.
    bool Start();
    // Waits up to ms for a post, then handles every message waiting.
    void Pump(int ms);
    // Stops the run and collects the end of the take.
    bool Stop();
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    uint32_t Buffers() const { return m_buffers; }
    uint32_t FullReports() const { return m_full; }
    uint32_t QueueFailures() const { return m_queueFailures; }

private:
    static int32_t Post(void* context, uint32_t window, uint32_t message, int32_t w, int32_t l, int32_t sync);
    void Append(uint32_t block, int32_t count);
    sem_t m_posted;
    uint32_t m_blocks[2] = {};
    int m_active = 0;
    bool m_ended = false;
    std::vector<uint8_t> m_bytes;
    uint32_t m_buffers = 0;
    uint32_t m_full = 0;
    uint32_t m_queueFailures = 0;
};

}  // namespace kv::engine::bench
