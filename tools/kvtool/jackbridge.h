#pragma once

// What a JACK transport master means to a program following external
// software: its rolling, position and stops turned into the protocol's
// messages. Pure: the caller reads the transport and sends what this returns.

#include <cstdint>
#include <vector>

namespace kv::tool {

struct JackTransport {
    bool rolling = false;
    uint64_t frame = 0;
    uint32_t rate = 48000;
};

struct BridgeMessage {
    int32_t message, wParam, lParam;
    bool operator==(const BridgeMessage&) const = default;
};

class JackBridge {
public:
    // How far ahead of the moment it sees the transport roll the song is
    // started: the program prepares the run meanwhile.
    static constexpr int32_t kLeadMs = 200;
    static constexpr int32_t kReportEveryMs = 1000;
    // A position this far from where the rolling transport should be is a
    // locate: the run starts again there.
    static constexpr int32_t kJumpMs = 100;

    // The messages for the transport as read at system time nowMs.
    std::vector<BridgeMessage> Update(const JackTransport& t, int32_t nowMs);

private:
    static int32_t MasterMs(const JackTransport& t);
    void Start(std::vector<BridgeMessage>& out, int32_t master, int32_t nowMs);

    bool m_connected = false;
    bool m_rolling = false;
    int32_t m_lastMaster = -1;
    int32_t m_startSystem = 0, m_startMaster = 0;
    int32_t m_nextReport = 0;
};

}  // namespace kv::tool
