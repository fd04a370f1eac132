#include "tools/kvtool/jackbridge.h"

#include <gtest/gtest.h>

#include "transport/syncprotocol.h"

namespace kv::tool {
namespace {

using M = BridgeMessage;

// A JACK transport master's life as the following program hears it: connect
// with frame 0 as the song's start, a locate while stopped, a start 200 ms
// ahead, position reports each second, a locate while rolling (a new
// start), and the stop.
TEST(JackBridgeTest, TransportChangesBecomeProtocolMessages)
{
    struct Step {
        bool rolling;
        uint64_t frame;  // at 48000 frames a second
        int32_t nowMs;
        std::vector<M> messages;
    };
    const Step steps[] = {
        {false, 0, 1000, {{kSyncConnect, 0, 0}, {kSyncStartAt, 4, 0}}},
        {false, 0, 1020, {}},
        {false, 96000, 1040, {{kSyncElapsedPos, 0, 2000}}},
        {true, 96000, 1060, {{kSyncSetupPlay, 0, 2200}, {kSyncStartPlay, 1260, 2200}}},
        {true, 96000 + 48000 * 1000 / 1000, 2060, {}},  // not a second since the start yet
        {true, 96000 + 48000 * 1100 / 1000 / 1, 2260, {{kSyncElapsedPos, 2260, 3100}}},
        {true,
         48000 * 10,
         2280,
         {{kSyncStop, 0, 0}, {kSyncSetupPlay, 0, 10200}, {kSyncStartPlay, 2480, 10200}}},
        {false, 48000 * 10, 2300, {{kSyncStop, 0, 0}}},
        {false, 48000 * 10, 2320, {}},
    };
    JackBridge bridge;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.nowMs);
        EXPECT_EQ(bridge.Update({s.rolling, s.frame, 48000}, s.nowMs), s.messages);
    }
}

}  // namespace
}  // namespace kv::tool
