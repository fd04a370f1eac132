#include "transport/notificationdispatcher.h"

#include <algorithm>

namespace kv {

NotificationDispatcher::Id NotificationDispatcher::Subscribe(EngineNotificationSink& receiver,
                                                             std::vector<uint32_t> kinds)
{
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return Add(receiver, false, std::move(kinds));
}

NotificationDispatcher::Id NotificationDispatcher::SubscribeAll(EngineNotificationSink& receiver)
{
    return Add(receiver, true, {});
}

NotificationDispatcher::Id NotificationDispatcher::Add(EngineNotificationSink& receiver, bool all,
                                                       std::vector<uint32_t> kinds)
{
    const Id id = m_nextId++;
    m_entries.push_back(Entry{id, &receiver, all, std::move(kinds)});
    return id;
}

void NotificationDispatcher::Unsubscribe(Id id)
{
    for (Entry& e : m_entries) {
        if (e.id == id && e.receiver) {
            // Only marked while a dispatch walks the list: erasing would
            // shift the entries under its index and skip the next receiver.
            e.receiver = nullptr;
            m_dirty = true;
            break;
        }
    }
    if (m_depth == 0)
        Compact();
}

int32_t NotificationDispatcher::Count() const
{
    return static_cast<int32_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                              [](const Entry& e) { return e.receiver != nullptr; }));
}

template <typename Call>
void NotificationDispatcher::ForEach(const Call& call)
{
    ++m_depth;
    // Entries added by a handler lie beyond end and wait for the next
    // notification; the vector may grow meanwhile, so walk by index and
    // re-read each entry after every call.
    const size_t end = m_entries.size();
    for (size_t i = 0; i < end; ++i) {
        EngineNotificationSink* receiver = m_entries[i].receiver;
        if (receiver)
            call(m_entries[i], *receiver);
    }
    if (--m_depth == 0)
        Compact();
}

void NotificationDispatcher::OnEngineNotification(const MidiLibMessage& message)
{
    ForEach([&message](const Entry& e, EngineNotificationSink& receiver) {
        if (e.all || std::binary_search(e.kinds.begin(), e.kinds.end(), message.message))
            receiver.OnEngineNotification(message);
    });
}

void NotificationDispatcher::NotificationsTaken()
{
    ForEach([](const Entry&, EngineNotificationSink& receiver) { receiver.NotificationsTaken(); });
}

void NotificationDispatcher::Compact()
{
    if (!m_dirty)
        return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry& e) { return e.receiver == nullptr; }),
                    m_entries.end());
    m_dirty = false;
}

}  // namespace kv
