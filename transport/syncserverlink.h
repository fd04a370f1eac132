#pragma once

#include "platform/syncsocket.h"
#include "transport/syncprotocol.h"

namespace kv {

// The external software protocol over the local socket: each program that
// connects is a partner "window", numbered by its connection.
class ServerSyncLink : public SyncLink {
public:
    explicit ServerSyncLink(SyncProtocol& protocol) : m_protocol(protocol)
    {
        m_server.SetHandler([this](uint32_t connection, const SyncRecord& r) {
            return m_protocol.Receive(connection, r.message, r.wParam, r.lParam);
        });
    }
    bool Listen(const std::string& path) { return m_server.Listen(path); }
    SyncServer& Server() { return m_server; }

    uint32_t FindPartnerWindow() override { return m_server.FirstConnection(); }
    bool Exists(uint32_t window) const override { return m_server.Exists(window); }
    int32_t Send(uint32_t window, int32_t message, int32_t wParam, int32_t lParam) override
    {
        return m_server.Send(window, uint8_t(message), wParam, lParam);
    }

private:
    SyncProtocol& m_protocol;
    SyncServer m_server;
};

}  // namespace kv
