// The librarian's transfer states on a scripted engine and timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/midilib.h"
#include "platform/fakemessages.h"
#include "sysex/librarian.h"
#include "sysex/tests/fakelibrarian.h"

namespace kv {
namespace {

using test::FakeEngine;
using test::FakeTimer;

struct LibrarianTest : ::testing::Test {
    void Fill(const std::vector<uint8_t>& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), block.begin());
        buffer.SetCount(bytes.size());
    }
    // A 16-byte block is small enough for the receive test to fill it.
    std::vector<uint8_t> block = std::vector<uint8_t>(16);
    SysExBuffer buffer{block.data(), block.size()};
    FakeEngine engine;
    FakeTimer timer;
    FakeMessages messages;
    // Port 2 shows as "port 2" in the engine log and the 100 ms delay as the timer's delay; the
    // single request "Dump" is choice 1 and sends 3 bytes.
    Librarian librarian{
        buffer, engine, timer, messages, SysExSettings{16, 2, 100, "SYX"}, {{"Dump", {0xF0, 0x41, 0xF7}}}};
};

TEST_F(LibrarianTest, SendsMessageByMessageWithTheDelayBetween)
{
    // Two messages of 3 and 4 bytes with a stray 0x90 between them: the first send ends at byte 3,
    // and the second, from the next 0xF0 to its 0xF7, ends at byte 8.
    Fill({0xF0, 1, 0xF7, 0x90, 0xF0, 2, 3, 0xF7});
    ASSERT_TRUE(librarian.Send());
    EXPECT_TRUE(engine.busy);
    EXPECT_FALSE(librarian.CanClose());
    EXPECT_EQ(librarian.Status(), "3 of 8 bytes sent");
    ASSERT_EQ(timer.started.size(), 1u);
    EXPECT_EQ(timer.started[0], (std::pair{LibrarianTimer::kNextMessage, 100u}));
    // The one-shot timer sends the last message; with nothing after it the send ends, releasing
    // busy and detaching the engine.
    librarian.OnTimer(LibrarianTimer::kNextMessage);
    EXPECT_EQ(librarian.Status(), "8 of 8 bytes sent");
    EXPECT_TRUE(librarian.CanClose());
    EXPECT_FALSE(engine.busy);
    // The stray note byte between the messages is passed over.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"attach", "port 2", "transfer", "send 3", "send 4", "end",
                                                    "detach"}));
}

TEST_F(LibrarianTest, ReceiveSendsTheChosenRequestOnceTheCaptureListens)
{
    struct Case {
        int choice;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {0, {"attach", "port 2", "capture", "end", "detach"}},  // <Front Panel>: nothing sent
        {1, {"attach", "port 2", "capture", "send 3", "end", "detach"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        engine.log.clear();
        // The buffer holds 3 bytes here, yet the status right after Receive reports 0.
        Fill({1, 2, 3});
        ASSERT_TRUE(librarian.Receive(c.choice));
        EXPECT_EQ(librarian.Status(), "0 bytes in buffer");
        EXPECT_FALSE(librarian.CanClose());
        engine.captured = 10;
        librarian.OnTimer(LibrarianTimer::kProgress);
        EXPECT_EQ(librarian.Status(), "10 bytes in buffer");
        // 16 captured bytes equal the block's capacity, which the progress line reports as full.
        engine.captured = 16;
        librarian.OnTimer(LibrarianTimer::kProgress);
        EXPECT_EQ(librarian.Status(), "Buffer Full!");
        librarian.StopReceive();
        EXPECT_EQ(buffer.Count(), 16u);
        EXPECT_EQ(librarian.Status(), "16 bytes in buffer");
        EXPECT_EQ(engine.log, c.log);
        EXPECT_TRUE(librarian.CanClose());
    }
}

TEST_F(LibrarianTest, AReceiveThatCannotStartLeavesTheBufferAndSaysWhy)
{
    struct Case {
        bool timerWorks;
        int32_t engineError;
        int message;
    };
    // A timer that will not start gives 280; the engine's two capture errors give 281 and 282.
    const Case cases[] = {
        {false, 0, 280},
        {true, kErrNeedsInput, 281},
        {true, kErrRawMode, 282},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.Clear();
        timer.works = c.timerWorks;
        engine.beginError = c.engineError;
        EXPECT_FALSE(librarian.Receive(0));
        EXPECT_EQ(messages.numbers(), std::vector<int>{c.message});
        EXPECT_TRUE(librarian.CanClose());
        EXPECT_FALSE(engine.busy);
    }
}

TEST_F(LibrarianTest, CopyAndPasteReportWhatTheyCannotDo)
{
    // In order, copying an empty buffer (285), pasting with no clipboard text (287) and pasting
    // the illegal digit G (288) each fail and show one message.
    EXPECT_EQ(librarian.Copy(), "");
    EXPECT_FALSE(librarian.Paste(false, ""));
    EXPECT_FALSE(librarian.Paste(true, "F0 4G"));
    EXPECT_EQ(messages.numbers(), (std::vector<int>{285, 287, 288}));
    ASSERT_TRUE(librarian.Paste(true, "F0 41 F7"));
    EXPECT_EQ(librarian.Status(), "3 bytes in buffer");
    EXPECT_EQ(librarian.Copy(), "F0 41 F7\r\n");
}

}  // namespace
}  // namespace kv
