#pragma once

#include <cstdint>
#include <vector>

#include "transport/enginebinding.h"

namespace kv {

// Hands the engine's notifications to many receivers: the transport, and the
// recording, sync, meter and keyboard windows, each for the kinds (ML_
// numbers) it asked for. It is the binding's sink; the drain itself, with its
// cap per wake-up, stays in EngineBinding::OnWake.
//
// Each notification goes to its receivers in the order they subscribed. A
// receiver may unsubscribe at any time, also from inside its own handler or
// another receiver's (a window closing on a notification): it sees nothing
// more, and every other receiver still sees that notification. A receiver
// subscribed during a dispatch sees notifications from the next one on.
// Main thread only, like every sink.
class NotificationDispatcher : public EngineNotificationSink {
public:
    using Id = int32_t;

    // The receiver takes the notifications whose number is among kinds;
    // NotificationsTaken reaches it after every wake-up that took at least
    // one notification of any kind, as the transport refreshes its display
    // then. Returns the subscription's id (never 0).
    Id Subscribe(EngineNotificationSink& receiver, std::vector<uint32_t> kinds);
    // Every kind, including ones the engine adds later.
    Id SubscribeAll(EngineNotificationSink& receiver);
    // Unknown or already ended ids are ignored.
    void Unsubscribe(Id id);
    int32_t Count() const;

    void OnEngineNotification(const MidiLibMessage& message) override;
    void NotificationsTaken() override;

private:
    struct Entry {
        Id id;
        EngineNotificationSink* receiver;  // null once unsubscribed
        bool all;
        std::vector<uint32_t> kinds;  // sorted
    };
    Id Add(EngineNotificationSink& receiver, bool all, std::vector<uint32_t> kinds);
    template <typename Call>
    void ForEach(const Call& call);
    void Compact();

    std::vector<Entry> m_entries;
    Id m_nextId = 1;
    int m_depth = 0;  // dispatches in progress (a handler may cause another)
    bool m_dirty = false;
};

// Ends a subscription when it goes out of scope, for receivers with a shorter
// life than the dispatcher (a window).
class NotificationSubscription {
public:
    NotificationSubscription() = default;
    NotificationSubscription(NotificationDispatcher& dispatcher, NotificationDispatcher::Id id)
        : m_dispatcher(&dispatcher), m_id(id)
    {
    }
    ~NotificationSubscription() { Reset(); }
    NotificationSubscription(NotificationSubscription&& other) noexcept
        : m_dispatcher(other.m_dispatcher), m_id(other.m_id)
    {
        other.m_dispatcher = nullptr;
    }
    NotificationSubscription& operator=(NotificationSubscription&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_dispatcher = other.m_dispatcher;
            m_id = other.m_id;
            other.m_dispatcher = nullptr;
        }
        return *this;
    }
    NotificationSubscription(const NotificationSubscription&) = delete;
    NotificationSubscription& operator=(const NotificationSubscription&) = delete;

    void Reset()
    {
        if (m_dispatcher)
            m_dispatcher->Unsubscribe(m_id);
        m_dispatcher = nullptr;
    }

private:
    NotificationDispatcher* m_dispatcher = nullptr;
    NotificationDispatcher::Id m_id = 0;
};

}  // namespace kv
