#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv::engine {

// What the parser hands on: complete short messages, pieces of system
// exclusive data and reports of bytes it had to drop.
class InputSink {
public:
    virtual ~InputSink() = default;
    // A channel message, a system common message or a real-time byte; data
    // bytes the message does not have are 0.
    virtual void Short(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // A piece of a system exclusive message, at most the buffer size long.
    // first: the piece starts with F0; last: it ends with F7.
    virtual void SysEx(const uint8_t* data, size_t length, bool first, bool last) = 0;
    // Bytes that form no message were dropped.
    virtual void Invalid() = 0;
};

// Splits what an input device delivers into messages. Devices may hand over
// whole messages or any run of bytes: running status, real-time bytes inside
// other messages (a dump included) and messages split over deliveries are
// all taken as the MIDI wire format allows. Everything else (data without a
// status, F4, F5, F9, FD, a stray F7, a message cut off by a new status) is
// dropped and reported. A dump longer than the buffer goes out in pieces
// of the buffer's size, so no data is lost and nothing is read or written
// outside the buffer.
class InputParser {
public:
    // Allocates the system exclusive buffer (at least 2 bytes); window thread.
    void Open(size_t sysExSize);
    // Forgets any message in progress.
    void Reset();
    // Real-time: no allocation, no lock, no wait.
    void Feed(const uint8_t* bytes, size_t length, InputSink& sink);
    size_t SysExSize() const { return m_size; }

private:
    void SysExByte(uint8_t b, InputSink& sink);
    void DropSysEx(InputSink& sink);
    void StatusByte(uint8_t b, InputSink& sink);
    void DataByte(uint8_t b, InputSink& sink);

    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_size = 0;
    size_t m_used = 0;
    bool m_inSysEx = false;
    bool m_firstPiece = false;
    uint8_t m_runningStatus = 0;  // channel status that data bytes continue
    uint8_t m_status = 0;         // status of the message being collected
    uint8_t m_data[2] = {};
    int m_have = 0;
    int m_need = 0;
};

// Data bytes that follow a status byte; -1 for bytes that are no status.
// Real-time: no allocation, no lock, no wait.
int DataBytesOf(uint8_t status);

}  // namespace kv::engine
