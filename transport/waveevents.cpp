/*
 * Turns the engine's reached-record notifications into wave player calls by reading the six-byte
 * record out of the engine's copy of the track's stream, and turns the end of a run into stopping
 * every wave.
 */
#include "transport/waveevents.h"

#include "song/song.h"
#include "transport/midilibrary.h"
#include "transport/transport.h"
#include "transport/waveplayer.h"

namespace kv {
namespace {

constexpr uint8_t kWaveRecord = 0x10;
constexpr uint8_t kWavePreparation = 0x11;
// 00 00 5B, the type, the wave number low byte first.
constexpr int32_t kRecordBytes = 6;

}  // namespace

void WaveEvents::OnEngineNotification(const MidiLibMessage& m)
{
    if (m.message == ML_META_REACHED)
        RecordReached(uint32_t(m.wParam), m.lParam);
    else if (m.message == ML_STOPPED)
        m_player.StopAllWaves();
}

void WaveEvents::RecordReached(uint32_t handle, int32_t offset)
{
    const MidiLibrary* lib = m_engine.Lib();
    if (!lib || handle == 0 || offset < 0)
        return;
    const Track* track = nullptr;
    // The engine's handle is matched against each track's reserved1; tracks without a stream are
    // skipped.
    for (int i = 0; i < m_song.trackCount && !track; ++i)
        if (m_song.tracks[i].HasStream() && uint32_t(m_song.tracks[i].reserved1) == handle)
            track = &m_song.tracks[i];
    // The engine's copy holds the track's stream as it was handed over, so
    // the stream's size bounds the record.
    if (!track || int64_t(offset) + kRecordBytes > track->streamSize)
        return;
    // The bytes are read into locals before UnlockBlock, and only those locals are used after it.
    const auto* data = static_cast<const uint8_t*>(lib->LockBlock(handle));
    if (!data)
        return;
    const uint8_t* r = data + offset;
    const bool own = r[0] == 0 && r[1] == 0 && r[2] == 0x5B;
    const uint8_t type = r[3];
    // Two bytes, low first: bytes 0x34 then 0x12 give wave 0x1234.
    const int32_t wave = r[4] | r[5] << 8;
    lib->UnlockBlock(handle);
    if (!own)
        return;
    if (type == kWavePreparation) {
        m_player.PrepareWave(wave);
    } else if (type == kWaveRecord) {
        bool muted = track->muteFlags != 0;
        // The punch check takes the tick of the engine's last event; From and To are both
        // inclusive.
        if (!muted && track->punchFlag != 0 && m_transport.IsRecording()) {
            const int32_t at = lib->GetValue(kValLastEventTick);
            muted = at >= m_song.from && at <= m_song.to;
        }
        m_player.PlayWave(wave, m_transport.StartedDisplay(), muted);
    }
}

}  // namespace kv
