#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "transport/transportcommands.h"

namespace kv {
namespace {

TEST(TransportCommands, EnablingRules)
{
    // States: stopped, prepared/running (playing and busy), busy only (another
    // window's run, or a run cleaned up after playing fell), running under
    // "RealTime".
    const TransportState stopped{false, false, false};
    const TransportState running{true, true, false};
    const TransportState busy{false, true, false};
    const TransportState runningRealTime{true, true, true};
    struct Case {
        int32_t id;
        bool stopped, running, busy, runningRealTime;
    };
    const Case cases[] = {
        {kCmdPlay, true, false, false, false},    {kCmdRecord, true, false, false, false},
        {kCmdStop, false, true, false, true},     {kCmdPlayStop, true, true, false, true},
        {kCmdRewind, true, true, true, true},     {kCmdFastForward, true, true, true, false},
        {kCmdGoTo, true, false, false, false},    {kCmdJumpFrom, true, false, false, false},
        {kCmdJumpTo, true, false, false, false},  {kCmdAutoReset, true, true, true, true},
        {kCmdAutoRewind, true, true, true, true}, {kCmdQuickPlay, true, true, true, true},
        {kCmdPatchCache, true, true, true, true}, {12345, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(TransportEnabled(c.id, stopped), c.stopped);
        EXPECT_EQ(TransportEnabled(c.id, running), c.running);
        EXPECT_EQ(TransportEnabled(c.id, busy), c.busy);
        EXPECT_EQ(TransportEnabled(c.id, runningRealTime), c.runningRealTime);
    }
}

TEST(TransportCommands, MenuTextsShowAKeyThatReachesTheCommand)
{
    std::set<int32_t> ids;
    for (const TransportCommandInfo& c : TransportCommands()) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ids.insert(c.id).second) << "listed once";
        if (c.menuText == nullptr)
            continue;
        const std::string text = c.menuText;
        const size_t tab = text.find('\t');
        if (tab == std::string::npos) {
            // Only the items without a key lack the tab.
            EXPECT_TRUE(c.accelerator == nullptr);
            continue;
        }
        // The key shown is the command's own, or Space, which Play/Stop
        // carries for Play and Stop.
        const std::string shown = text.substr(tab + 1);
        if (c.accelerator != nullptr) {
            EXPECT_EQ(shown, c.accelerator);
        } else {
            EXPECT_TRUE(c.id == kCmdPlay || c.id == kCmdStop);
            ASSERT_NE(FindTransportCommand(kCmdPlayStop), nullptr);
            EXPECT_EQ(shown, FindTransportCommand(kCmdPlayStop)->accelerator);
        }
    }
    ASSERT_NE(FindTransportCommand(kCmdRewind), nullptr);
    EXPECT_STREQ(FindTransportCommand(kCmdRewind)->menuText, "Rewin&d\tF6");
    EXPECT_EQ(FindTransportCommand(1), nullptr);
}

// Two actions with one shortcut in a window make Qt report the key as
// ambiguous and run neither: every key belongs to one command.
TEST(TransportCommands, NoTwoCommandsShareAKey)
{
    std::map<std::string, int32_t> owner;
    for (const TransportCommandInfo& c : TransportCommands()) {
        if (c.accelerator == nullptr)
            continue;
        const auto [it, fresh] = owner.emplace(c.accelerator, c.id);
        EXPECT_TRUE(fresh) << c.accelerator << " is claimed by " << it->second << " and " << c.id;
    }
    ASSERT_TRUE(owner.count("Space"));
    EXPECT_EQ(owner["Space"], kCmdPlayStop);
}

}  // namespace
}  // namespace kv
