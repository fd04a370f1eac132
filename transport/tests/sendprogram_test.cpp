#include "transport/sendprogram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakemessages.h"
#include "settings/settings.h"
#include "song/channelset.h"
#include "transport/enginebinding.h"
#include "transport/tests/transportfixture.h"

namespace kv {
namespace {

using Sent = std::vector<std::string>;

// The engine with the capture port as its one output, connected as at
// start-up.
class SendProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.config = test::CaptureConfig();
        ASSERT_TRUE(engine.Configure(settings));
        ASSERT_TRUE(engine.Connected());
        ASSERT_NE(engine.Lib()->CaptureClear, nullptr);
        engine.Lib()->CaptureClear();
    }
    Sent Captured()
    {
        Sent out = test::CapturedMessages(*engine.Lib());
        engine.Lib()->CaptureClear();
        return out;
    }

    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    EngineBinding engine{messages, settings};
    ChannelSetTable sets;
};

TEST_F(SendProgramTest, BankSelectFollowsTheMethodOfTheChannelsSet)
{
    const SetHeader none{0, -1};
    const SetHeader cc0{1, 0};
    const SetHeader cc32{2, 0};
    struct Case {
        const SetHeader* set;
        int channel, program, bank;
        Sent sent;
    };
    // A program change goes out as its two bytes.
    const Case cases[] = {
        // Bank 3/1 is 3 + 256 x 1: low 7 bits 3, high 7 bits 1.
        {&cc0, 0, 4, 3 + 256, {"B0 00 03", "B0 20 01", "C0 04"}},
        {&cc32, 0, 4, 3 + 256, {"B0 00 01", "B0 20 03", "C0 04"}},
        {&cc0, 15, 127, 0, {"BF 00 00", "BF 20 00", "CF 7F"}},
        {&cc32, 9, 0, 0x7F7F, {"B9 00 7F", "B9 20 7F", "C9 00"}},
        {&cc0, 2, 10, -1, {"C2 0A"}},          // no bank: no bank select
        {&none, 2, 10, 3 + 256, {"C2 0A"}},    // a set that selects no banks
        {nullptr, 2, 10, 3 + 256, {"C2 0A"}},  // no set at all
        // Bits outside the two 7-bit halves never reach a data byte.
        {&cc0, 1, 0, 0xFFFF, {"B1 00 7F", "B1 20 7F", "C1 00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << (c.set ? int(c.set->bankMethod) : -1) << " channel "
                                        << c.channel << " bank " << c.bank);
        sets.ClearAll();
        sets.AssignSet(0, c.channel, c.set);
        EXPECT_TRUE(SendProgram(engine, sets, 0, c.channel, c.program, c.bank));
        EXPECT_EQ(Captured(), c.sent);
    }
    EXPECT_TRUE(messages.numbers().empty());
}

TEST_F(SendProgramTest, NothingIsSentOutsideTheOutputsChannelsAndPrograms)
{
    const SetHeader cc0{1, 0};
    for (int channel = 0; channel < 16; ++channel)
        sets.AssignSet(0, channel, &cc0);
    struct Case {
        int port, channel, program;
    };
    // The capture port is the only output, port 0.
    const Case cases[] = {{1, 0, 0}, {-1, 0, 0}, {0, 16, 0}, {0, -1, 0}, {0, 0, 128}, {0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.port << " " << c.channel << " " << c.program);
        EXPECT_FALSE(SendProgram(engine, sets, c.port, c.channel, c.program, 0));
        EXPECT_TRUE(Captured().empty());
    }
    EXPECT_EQ(engine.GetError(), 0) << "no refusal left behind for a later report";
}

TEST_F(SendProgramTest, NothingIsSentWhileDisconnected)
{
    ASSERT_FALSE(engine.Connect(kConnectDrop));
    EXPECT_FALSE(SendProgram(engine, sets, 0, 0, 5, -1));
    EXPECT_FALSE(engine.Connected()) << "sending a patch never connects";
    EXPECT_TRUE(Captured().empty());
}

}  // namespace
}  // namespace kv
