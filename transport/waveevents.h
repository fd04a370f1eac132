#pragma once

#include "transport/enginebinding.h"

namespace kv {

class Transport;
class WavePlayer;
struct Song;

// The wave records of a run reach the wave player: the engine reports each
// own record it plays (ML_META_REACHED); a preparation record (0x11) prepares
// its wave and a wave record (0x10) plays it, silenced on a muted track and,
// while recording, on a punched track inside From..To. The run's end
// (ML_STOPPED) stops every wave.
class WaveEvents : public EngineNotificationSink {
public:
    WaveEvents(EngineBinding& engine, Song& song, Transport& transport, WavePlayer& player)
        : m_engine(engine), m_song(song), m_transport(transport), m_player(player)
    {
    }

    void OnEngineNotification(const MidiLibMessage& message) override;

private:
    void RecordReached(uint32_t handle, int32_t offset);

    EngineBinding& m_engine;
    Song& m_song;
    Transport& m_transport;
    WavePlayer& m_player;
};

}  // namespace kv
