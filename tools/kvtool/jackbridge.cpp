/*
 * Turns successive readings of a JACK transport into sync-protocol messages. Between calls it
 * keeps whether the connect messages were sent, whether the transport was rolling, the last master
 * position, and the system and master times the current run started at. Update is meant to be
 * called repeatedly with rising nowMs; the first call always emits the connect pair.
 */
#include "tools/kvtool/jackbridge.h"

#include <cstdlib>

#include "transport/syncprotocol.h"

namespace kv::tool {

int32_t JackBridge::MasterMs(const JackTransport& t)
{
    // Converts frames to milliseconds: frame 96000 at 48000 Hz gives 2000 ms. A rate of 0 gives 0
    // instead of a division.
    return t.rate == 0 ? 0 : int32_t(t.frame * 1000 / t.rate);
}

void JackBridge::Start(std::vector<BridgeMessage>& out, int32_t master, int32_t nowMs)
{
    // Where the master will be a lead from now is where the song starts.
    m_startSystem = nowMs + kLeadMs;
    m_startMaster = master + kLeadMs;
    out.push_back({kSyncSetupPlay, 0, m_startMaster});
    out.push_back({kSyncStartPlay, m_startSystem, m_startMaster});
    // The first position report falls one kReportEveryMs after the start. Later reports step by
    // that interval from there, so a late call does not shift the schedule.
    m_nextReport = m_startSystem + kReportEveryMs;
}

std::vector<BridgeMessage> JackBridge::Update(const JackTransport& t, int32_t nowMs)
{
    std::vector<BridgeMessage> out;
    const int32_t master = MasterMs(t);
    if (!m_connected) {
        // The transport's frame 0 is the song's tick 0.
        out.push_back({kSyncConnect, 0, 0});
        out.push_back({kSyncStartAt, 4, 0});
        m_connected = true;
    }
    if (t.rolling && !m_rolling) {
        Start(out, master, nowMs);
    } else if (t.rolling) {
        // While rolling, the master is expected to advance with system time. A run started at
        // master 1200 ms and system 5200 ms expects 1700 at nowMs 5700; a reading more than
        // kJumpMs away stops the run and starts it again from the new position.
        const int32_t expected = m_startMaster + (nowMs - m_startSystem);
        if (std::abs(master - expected) > kJumpMs) {
            out.push_back({kSyncStop, 0, 0});
            Start(out, master, nowMs);
        } else if (nowMs - m_nextReport >= 0) {
            out.push_back({kSyncElapsedPos, nowMs, master});
            m_nextReport += kReportEveryMs;
        }
    } else if (m_rolling) {
        out.push_back({kSyncStop, 0, 0});
    } else if (master != m_lastMaster && m_lastMaster >= 0) {
        out.push_back({kSyncElapsedPos, 0, master});  // located while stopped
    }
    // State is updated only after the messages are chosen, because each branch compares the new
    // reading with the previous one.
    m_rolling = t.rolling;
    m_lastMaster = master;
    return out;
}

}  // namespace kv::tool
