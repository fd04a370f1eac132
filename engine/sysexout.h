#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/config.h"

namespace kv::engine {

// One long-message header. Its user word is its state: kInFlight for a
// one-off message the sender waits for, kAbandoned for one whose sender gave
// up waiting, 0 for a free pooled buffer or a completed one-off, and
// port + 1 for a pooled buffer the device holds.
struct LongHeader {
    static constexpr intptr_t kInFlight = -1;
    static constexpr intptr_t kAbandoned = -2;
    std::atomic<intptr_t> user{0};
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    uint32_t length = 0;
};

// System exclusive output: one-off messages the caller waits for, the pools
// of buffers that playback sends dumps from, and the one pending playback
// message. Completions of pooled buffers come back to the window thread as
// engine work kind 0, so that while the window thread takes no
// notifications a port can play at most kPoolSize dumps.
class SysExOut {
public:
    static SysExOut& Get();
    static constexpr int kPoolSize = 5;

    // --- window thread
    // Buffers of the output buffer size (option 29) for every configured
    // port; done once per run, at the first track added.
    void AllocatePools();
    // Frees the pools (the run's tracks are released) and forgets a pending
    // message.
    void ReleasePools();
    // Sends data on port and waits until the device has finished with it.
    // record: into stream 65534 while it records. 0 or an error code: 13 no
    // memory; 20 the device refused the message or did not finish with it
    // in the time the bytes take at MIDI speed and a margin (a device that
    // vanished never does; the header is then left to it).
    int32_t SendOneOff(int port, const uint8_t* data, uint32_t count, bool record);

    // --- timer thread
    // Real-time: no allocation, no lock, no wait.
    // A dump met while playing: status 0xF0 goes out with its 0xF0 in front
    // of data, 0xF7 as stored. Longer than the buffer size - 1: error 22 and
    // dropped. Without a free buffer it stays pending.
    void Play(int port, uint8_t status, const uint8_t* data, uint32_t count);
    // Tries the pending message again; true when none is left pending.
    bool Retry();
    bool Pending() const { return m_pending.count != 0; }
    void ClearPending() { m_pending.count = 0; }

    // Engine work kind 0.
    static void Completed(intptr_t header);

private:
    SysExOut() = default;
    static void Done(void* header);
    struct PendingMessage {
        uint32_t count = 0;  // bytes after the status byte; 0 = nothing pending
        const uint8_t* data = nullptr;
        uint8_t status = 0;
        int port = 0;
    };
    LongHeader m_pools[kMaxPorts][kPoolSize];
    bool m_allocated = false;
    PendingMessage m_pending;
};

}  // namespace kv::engine
