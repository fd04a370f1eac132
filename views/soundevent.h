#pragma once

#include <cstdint>
#include <functional>

#include "song/event.h"

namespace kv {

class ChannelSetTable;
class EngineBinding;

// Sounding the event an editor moves to when "Sound Event" is on: channel
// events go out at once on the track's port; a note is ended 250 ms later
// by the main window's timer, or by the next sounded event.
class EventSounder {
public:
    static constexpr int kNoteMs = 250;
    // Starts the note's timer; false when no timer can be had.
    using StartTimer = std::function<bool(int ms)>;

    EventSounder(EngineBinding& engine, const ChannelSetTable& sets, StartTimer startTimer);

    // Kinds 0x90 to 0xE0 only, and nothing while the engine is busy or
    // cannot be connected.
    void Sound(const Event& e, int port);
    // The timer ran out: the note sounding ends.
    void EndNote();
    bool Sounding() const { return m_sounding; }

private:
    EngineBinding& m_engine;
    const ChannelSetTable& m_sets;
    StartTimer m_startTimer;
    bool m_sounding = false;
    int m_port = 0;
    uint8_t m_status = 0;
    uint8_t m_key = 0;
};

}  // namespace kv
