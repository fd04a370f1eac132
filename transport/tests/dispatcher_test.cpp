#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/tests/smfbuilder.h"
#include "transport/notificationdispatcher.h"
#include "transport/tests/transportfixture.h"

namespace kv {
namespace {

// Every receiver writes into one log, so the tests see the order across
// receivers as well as each receiver's own.
struct Log {
    // Lines appear in call order. The kind is written as its number, so ML_CLOCK shows up as
    // "1125" in the expectations.
    std::vector<std::string> lines;
};

// Logs the line before it calls the optional hook, so a receiver that unsubscribes itself inside
// the hook still shows its own line.
class Receiver : public EngineNotificationSink {
public:
    // Keeps a reference to the log. Each test declares the log before its receivers, so the log
    // outlives them.
    Receiver(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnEngineNotification(const MidiLibMessage& m) override
    {
        m_log.lines.push_back(m_name + ":" + std::to_string(m.message));
        if (onNotification)
            onNotification(m);
    }
    void NotificationsTaken() override { m_log.lines.push_back(m_name + ":taken"); }
    // Empty unless a test sets it. The unsubscribe and late-subscribe tests use it to change the
    // dispatcher in the middle of a dispatch.
    std::function<void(const MidiLibMessage&)> onNotification;

private:
    Log& m_log;
    std::string m_name;
};

// A zeroed message with only the kind set, which is all these checks route on.
MidiLibMessage Note(uint32_t kind)
{
    MidiLibMessage m{};
    m.message = kind;
    return m;
}

TEST(NotificationDispatcher, EachReceiverSeesItsKindsInSubscriptionOrder)
{
    struct Case {
        const char* name;
        // receiver name -> kinds; an empty list subscribes to every kind
        std::vector<std::pair<std::string, std::vector<uint32_t>>> subscriptions;
        std::vector<uint32_t> notifications;
        std::vector<std::string> expected;
    };
    // In "one kind each" ML_TEMPO has no subscriber and is dropped. The log follows notification
    // order first, then subscription order within one notification. In "every kind beside a
    // filtered one" ML_SMPTE_LOCKED reaches sync before all, because sync subscribed first.
    const Case cases[] = {
        {"nobody listens", {}, {ML_CLOCK}, {}},
        {"one kind each",
         {{"transport", {ML_STOPPED, ML_CLOCK}}, {"meters", {ML_SHORT_ECHO}}},
         {ML_CLOCK, ML_SHORT_ECHO, ML_STOPPED, ML_TEMPO},
         {"transport:1125", "meters:1140", "transport:1124"}},
        {"shared kind goes to each in subscription order",
         {{"record", {ML_EVENT_RECORDED, ML_RECORD_ENDED}},
          {"keyboard", {ML_EVENT_RECORDED}},
          {"transport", {ML_RECORD_ENDED}}},
         {ML_EVENT_RECORDED, ML_RECORD_ENDED},
         {"record:1129", "keyboard:1129", "record:1130", "transport:1130"}},
        {"every kind beside a filtered one",
         {{"sync", {ML_SMPTE_LOCKED}}, {"all", {}}},
         {ML_TEMPO, ML_SMPTE_LOCKED},
         {"all:1126", "sync:1141", "all:1141"}},
        {"a kind named twice is seen once",
         {{"meters", {ML_SHORT_ECHO, ML_SHORT_ECHO}}},
         {ML_SHORT_ECHO},
         {"meters:1140"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        std::vector<std::unique_ptr<Receiver>> receivers;
        // A fresh dispatcher for each case, so no subscription carries over.
        NotificationDispatcher dispatcher;
        for (const auto& [name, kinds] : c.subscriptions) {
            receivers.push_back(std::make_unique<Receiver>(log, name));
            // An empty kind list in a case means SubscribeAll.
            if (kinds.empty())
                dispatcher.SubscribeAll(*receivers.back());
            else
                dispatcher.Subscribe(*receivers.back(), kinds);
        }
        for (uint32_t kind : c.notifications)
            dispatcher.OnEngineNotification(Note(kind));
        EXPECT_EQ(log.lines, c.expected);
    }
}

TEST(NotificationDispatcher, EveryReceiverHearsOfTheEndOfAWakeUp)
{
    Log log;
    Receiver a(log, "a"), b(log, "b");
    NotificationDispatcher dispatcher;
    dispatcher.Subscribe(a, {ML_CLOCK});
    dispatcher.Subscribe(b, {ML_TEMPO});
    dispatcher.OnEngineNotification(Note(ML_CLOCK));
    dispatcher.NotificationsTaken();
    // b gets NotificationsTaken even though no notification reached it during this wake-up.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a:1125", "a:taken", "b:taken"}));
}

TEST(NotificationDispatcher, UnsubscribingDuringADispatchSkipsNobodyElse)
{
    struct Case {
        const char* name;
        // Who the first receiver ("a") removes when it sees the notification.
        std::vector<int> removes;
        std::vector<std::string> firstNotification, secondNotification;
    };
    // Receivers a, b, c all take ML_CLOCK; a acts on the first one only.
    const Case cases[] = {
        {"itself (its window closes)", {0}, {"a:1125", "b:1125", "c:1125"}, {"b:1125", "c:1125"}},
        {"the next one", {1}, {"a:1125", "c:1125"}, {"a:1125", "c:1125"}},
        {"the last one", {2}, {"a:1125", "b:1125"}, {"a:1125", "b:1125"}},
        {"everybody", {0, 1, 2}, {"a:1125"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        Receiver a(log, "a"), b(log, "b"), cr(log, "c");
        NotificationDispatcher dispatcher;
        // Subscribe returns the Id that Unsubscribe takes; c.removes indexes this array.
        const NotificationDispatcher::Id ids[] = {dispatcher.Subscribe(a, {ML_CLOCK}),
                                                  dispatcher.Subscribe(b, {ML_CLOCK}),
                                                  dispatcher.Subscribe(cr, {ML_CLOCK})};
        // The hook acts only on the first notification, so the second one shows the subscriptions
        // left after the removals.
        bool acted = false;
        a.onNotification = [&](const MidiLibMessage&) {
            if (acted)
                return;
            acted = true;
            for (int r : c.removes)
                dispatcher.Unsubscribe(ids[r]);
        };
        dispatcher.OnEngineNotification(Note(ML_CLOCK));
        EXPECT_EQ(log.lines, c.firstNotification);
        log.lines.clear();
        dispatcher.OnEngineNotification(Note(ML_CLOCK));
        EXPECT_EQ(log.lines, c.secondNotification);
        // Count reports the live subscriptions: three minus those removed.
        EXPECT_EQ(dispatcher.Count(), 3 - int(c.removes.size()));
    }
}

TEST(NotificationDispatcher, AReceiverSubscribedDuringADispatchStartsWithTheNextNotification)
{
    Log log;
    Receiver a(log, "a"), late(log, "late");
    NotificationDispatcher dispatcher;
    // Enough new subscriptions to make the list grow while it is walked.
    std::vector<NotificationSubscription> added;
    a.onNotification = [&](const MidiLibMessage&) {
        if (added.empty())
            for (int i = 0; i < 64; ++i)
                added.emplace_back(dispatcher, dispatcher.Subscribe(late, {ML_TEMPO}));
    };
    dispatcher.Subscribe(a, {ML_TEMPO});
    dispatcher.OnEngineNotification(Note(ML_TEMPO));
    // late was added during this dispatch, so none of its 64 subscriptions hear it.
    EXPECT_EQ(log.lines, std::vector<std::string>{"a:1126"});
    // Destroying 63 of the subscriptions leaves one, so late is logged once on the next
    // notification.
    added.resize(1);
    log.lines.clear();
    dispatcher.OnEngineNotification(Note(ML_TEMPO));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a:1126", "late:1126"}));
}

TEST(NotificationDispatcher, ASubscriptionEndsWithItsOwner)
{
    Log log;
    Receiver a(log, "a");
    NotificationDispatcher dispatcher;
    {
        NotificationSubscription window(dispatcher, dispatcher.Subscribe(a, {ML_CLOCK}));
        // The move hands the subscription over: Count stays 1, and only one removal happens when
        // the scope ends.
        NotificationSubscription moved = std::move(window);
        EXPECT_EQ(dispatcher.Count(), 1);
    }
    EXPECT_EQ(dispatcher.Count(), 0);
    dispatcher.Unsubscribe(12345);  // unknown: ignored
    dispatcher.OnEngineNotification(Note(ML_CLOCK));
    EXPECT_TRUE(log.lines.empty());
}

// The stand-in engine always has another notification waiting (number 0),
// so every wake-up drains to the cap.
TEST(NotificationDispatcher, TheProgramsReceiversTakeAtMost4096NotificationsAWakeUp)
{
    FakeMessages messages;
    Settings settings;
    settings.engineLibrary = KV_FAKE_ENGINE;
    test::SongFixture songs;
    test::RecordingHost host;
    ProgramTransport transport(messages, settings, songs.song, host);
    int wakes = 0;
    // Counts wake-up requests, to show that a capped drain asks for another one.
    transport.SetWake([&wakes] { ++wakes; });
    ASSERT_TRUE(transport.Setup().Configure(settings));
    transport.ConnectAtStartUp();

    class Counter : public EngineNotificationSink {
    public:
        void OnEngineNotification(const MidiLibMessage&) override { ++seen; }
        void NotificationsTaken() override { ++taken; }
        int seen = 0, taken = 0;
    } meters, keyboard;
    transport.Notifications().SubscribeAll(meters);
    transport.Notifications().Subscribe(keyboard, {ML_SHORT_ECHO});
    const int before = wakes;
    transport.OnWake();
    EXPECT_EQ(meters.seen, 4096);
    EXPECT_EQ(keyboard.seen, 0);
    EXPECT_EQ(meters.taken, 1);
    EXPECT_EQ(keyboard.taken, 1);
    // The rest waits for the next wake-up, which the drain asked for itself.
    EXPECT_EQ(wakes, before + 1);
    // The second wake-up takes another 4096, so the cap applies per wake-up, not in total.
    transport.OnWake();
    EXPECT_EQ(meters.seen, 2 * 4096);
}

}  // namespace
}  // namespace kv
