#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/config.h"
#include "engine/inputparser.h"
#include "engine/playtrack.h"
#include "engine/recordstream.h"

namespace kv::engine {

class Recorder;

// One open input as input processing sees it: its kind, the parser that
// splits what the device delivers into messages, and the notes and pedals
// held through MIDI thru from it. Each input's callback runs on its own
// thread; nothing here is shared between inputs.
class InputPort final : public InputSink {
public:
    // Window thread, before the device is opened.
    void Open(int index, int32_t kind, size_t sysExSize);
    int32_t Kind() const { return m_kind; }
    // The device callback: context is the InputPort.
    static void Received(void* context, const uint8_t* bytes, size_t length, int64_t timeUs);

    void Short(uint8_t status, uint8_t data1, uint8_t data2) override;
    void SysEx(const uint8_t* data, size_t length, bool first, bool last) override;
    void Invalid() override;

    std::atomic<uint16_t> thruHeld[kHeldNotes] = {};

private:
    int m_index = 0;
    int32_t m_kind = kRecordInput;
    int64_t m_timeUs = 0;  // arrival of the delivery being parsed
    InputParser m_parser;
};

// The input side of the engine: what the inputs deliver is intercepted,
// remapped, sent through MIDI thru, echoed to the program, recorded or
// captured raw; and what the program sends is recorded in the second stream.
class Recorder {
public:
    static Recorder& Get();

    InputPort& Port(int index) { return m_ports[index]; }
    RecordStream* Stream(int32_t id);
    // Whether a record stream is taking data; a run then goes on after its
    // last track ends. Any thread.
    bool Recording() const { return m_input.Active() || m_sent.Active(); }

    // --- input processing (input callbacks)
    // Real-time: no allocation, no lock, no wait.
    void ShortMessage(InputPort& port, uint8_t status, uint8_t data1, uint8_t data2, int64_t timeUs);
    void SysExPiece(InputPort& port, const uint8_t* data, size_t length, bool first, int64_t timeUs);

    // --- what the program sends (window thread)
    void RecordSent(uint8_t status, uint8_t data1, uint8_t data2);
    void RecordSentSysEx(const uint8_t* data, size_t length);

    // --- window thread
    // MidiLibStop: every stream gets its end of track and reports
    // ML_RECORD_ENDED.
    void EndStreams();
    // MidiLibReleaseTracks, disconnection: blocks unlocked, streams gone, the
    // notes held through thru released.
    void ReleaseStreams();
    // Note offs on the thru port for every note held through thru.
    void ReleaseThru();
    // A new remap table (identity for null); releases the notes held through
    // thru when it changed while the input stream exists.
    void SetRemap(const uint8_t* table, int length);
    // Raw capture into the block (0: none); false with the error recorded.
    bool BeginRawCapture(uint32_t handle);
    void EndRawCapture();
    uint32_t RawCount() const { return m_rawCount.load(std::memory_order_acquire); }
    // The song tick of an event that arrived at timeUs.
    // Real-time: no allocation, no lock, no wait.
    int64_t EventTick(int64_t timeUs) const;

    // Synchronisation takes the system messages of the synchronisation input
    // through here (status, data 1, data 2, arrival time).
    using SyncHandler = void (*)(uint8_t status, uint8_t data1, uint8_t data2, int64_t timeUs);
    void SetSyncHandler(SyncHandler handler) { m_sync.store(handler, std::memory_order_release); }

private:
    Recorder() = default;
    void Capture(const uint8_t* bytes, size_t length);
    void SystemMessage(InputPort& port, uint8_t status, uint8_t data1, uint8_t data2, int64_t timeUs);
    void Record(RecordStream& stream, int64_t tick, uint8_t status, uint8_t data1, uint8_t data2,
                bool notify);
    void RecordSysEx(RecordStream& stream, int64_t tick, const uint8_t* data, size_t length, bool first,
                     bool notify);
    bool Intercepted(uint8_t status, uint8_t data1) const;

    InputPort m_ports[kMaxPorts];
    RecordStream m_input{kInputStream};
    RecordStream m_sent{kSentStream};
    std::atomic<SyncHandler> m_sync{nullptr};
    // Raw capture.
    std::atomic<uint8_t*> m_rawData{nullptr};
    std::atomic<uint32_t> m_rawSize{0};
    std::atomic<uint32_t> m_rawCount{0};
    uint32_t m_rawHandle = 0;
};

}  // namespace kv::engine
