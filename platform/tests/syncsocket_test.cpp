#include "platform/syncsocket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

std::vector<uint8_t> Bytes(const SyncRecord& r)
{
    std::vector<uint8_t> b(kSyncRecordSize);
    EncodeSyncRecord(r, b.data());
    return b;
}

// Records come whole however the stream is cut; a record that is none
// breaks the stream, and nothing after it is taken.
TEST(SyncRecordReaderTest, CutsRecordsAndStopsAtTheFirstBadOne)
{
    SyncRecord a{kSyncSend, 6, 4, 5000, 0};
    SyncRecord b{kSyncAnswer, 6, 0, 0, 1};
    std::vector<uint8_t> stream = Bytes(a);
    for (uint8_t x : Bytes(b))
        stream.push_back(x);
    SyncRecordReader reader;
    SyncRecord r;
    for (uint8_t x : stream)  // a byte at a time
        reader.Append(&x, 1);
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.message, 6);
    EXPECT_EQ(r.lParam, 5000);
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(reader.Next(&r));

    struct Bad {
        const char* name;
        size_t at;
        uint8_t value;
    };
    const Bad bad[] = {{"kind 0", 0, 0}, {"kind 3", 0, 3}, {"message 11", 1, 11}, {"padding", 2, 1}};
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> broken = stream;
        broken[c.at] = c.value;
        SyncRecordReader r2;
        r2.Append(broken.data(), broken.size());
        EXPECT_FALSE(r2.Next(&r));
        EXPECT_TRUE(r2.Broken());
        r2.Append(stream.data(), stream.size());
        EXPECT_FALSE(r2.Next(&r));
    }
}

class SyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kvsync-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/KVSyncWndClass";
        ASSERT_TRUE(server.Listen(path));
    }
    void TearDown() override
    {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
    std::string folder, path;
    SyncServer server;
};

// The socket is the user's alone; a second program cannot take it over
// while the first listens.
TEST_F(SyncSocketTest, ListensOnAPrivateSocketOnce)
{
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SyncServer second;
    EXPECT_FALSE(second.Listen(path));
}

// A message the program sends is answered while the other end sends its
// own message first (Remote Connect answered by a nested Connect).
TEST_F(SyncSocketTest, NestedMessagesDoNotDeadlock)
{
    std::vector<std::pair<uint32_t, int>> received;
    server.SetHandler([&](uint32_t connection, const SyncRecord& r) {
        received.push_back({connection, r.message});
        return 42;
    });
    std::thread partner([&] {
        auto channel = ConnectSyncSocket(path);
        ASSERT_TRUE(channel);
        int32_t connectAnswer = 0;
        channel->SetHandler([&](const SyncRecord& r) {
            if (r.message == 10)  // Remote Connect: connect while answering
                connectAnswer = channel->Send(0, 0, 0, 2000);
            return r.message == 10 ? 7 : 0;
        });
        // Answers until the program is done with it.
        for (int i = 0; i < 400 && channel->Open(); ++i) {
            channel->Poll();
            usleep(5000);
        }
        EXPECT_EQ(connectAnswer, 42);
    });
    server.SetAnswerWaitMs(10000);  // the partner thread may be slow to run, never silent
    uint32_t window = 0;
    for (int i = 0; i < 400 && window == 0; ++i) {
        server.Poll();
        window = server.FirstConnection();
        usleep(5000);
    }
    ASSERT_NE(window, 0u);
    EXPECT_EQ(server.Send(window, 10, 0, 0), 7);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::pair<uint32_t, int>{window, 0}));
    // The partner goes: the program sees its window no more.
    shutdown(server.Fds()[0], SHUT_RDWR);
    partner.join();
    server.Poll();
    EXPECT_FALSE(server.Exists(window));
}

// A partner that stops answering without closing its end costs one bounded
// wait: the answer is 0 and the partner is gone; one that sends garbage is
// dropped the same way.
TEST_F(SyncSocketTest, SilentOrBrokenPartnersAreDropped)
{
    auto silent = ConnectSyncSocket(path);
    ASSERT_TRUE(silent);
    server.Poll();
    uint32_t window = server.FirstConnection();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(server.Send(window, 9, 0, 0), 0);
    EXPECT_FALSE(server.Exists(window));

    auto broken = ConnectSyncSocket(path);
    ASSERT_TRUE(broken);
    const uint8_t junk[32] = {0xFF, 0xFF, 1, 2};
    ASSERT_EQ(send(broken->Fd(), junk, sizeof junk, 0), ssize_t(sizeof junk));
    int handled = 0;
    server.SetHandler([&](uint32_t, const SyncRecord&) { return ++handled; });
    for (int i = 0; i < 50 && server.FirstConnection() != 0; ++i) {
        server.Poll();
        usleep(2000);
    }
    EXPECT_EQ(server.FirstConnection(), 0u);
    EXPECT_EQ(handled, 0);
}

}  // namespace
}  // namespace kv
