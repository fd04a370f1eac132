#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class Messages;

// One wave of the song: a RIFF WAVE's chunks as read. The playback state
// (devices, pending and restart) belongs to the wave player, not to the song.
struct WaveEntry {
    std::string name;              // at most 59 characters
    uint16_t number = 0;           // the number stored with it in a song file
    std::vector<uint8_t> format;   // the "fmt " chunk as read
    std::vector<uint8_t> fact;     // the "fact" chunk, empty when there is none
    std::vector<uint8_t> samples;  // the "data" chunk
    uint32_t duration = 0;         // hundredths of a second (WaveDuration)

    bool operator==(const WaveEntry&) const = default;
};

// The song's waves; a Wave event's value is an index into it.
struct WaveTable {
    std::vector<WaveEntry> waves;

    int32_t Count() const { return int32_t(waves.size()); }
    void Clear() { waves.clear(); }
};

inline constexpr size_t kWaveNameBytes = 60;
inline constexpr size_t kWaveNameMax = kWaveNameBytes - 1;

// Hundredths of a second, truncated: from the fact chunk's sample count and
// the sample rate when there is a fact chunk, else from the data size and
// the average byte rate. A rate of 0 gives 0 rather than a division by zero.
uint32_t WaveDuration(const WaveEntry& wave);

// Sets the wave's duration and appends it. False, with message 214 and the
// table as it was, when the table cannot grow.
bool AddWave(WaveTable& table, WaveEntry&& wave, Messages& messages);

// The dialog line of a wave: "%ld.%02ld seconds, %lu bytes".
std::string WaveDescription(const WaveEntry& wave);

}  // namespace kv
