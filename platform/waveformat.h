#pragma once

#include <cstdint>
#include <span>

namespace kv {

// The fields of a RIFF "fmt " chunk that players and the dialog look at; a
// chunk too short for a field leaves it 0.
struct WaveFormat {
    uint16_t tag = 0;  // 1 PCM, 3 IEEE float, 0xFFFE extensible
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t subTag = 0;  // extensible only: the sub-format's tag (1 or 3)
};
WaveFormat ReadWaveFormat(std::span<const uint8_t> fmt);
// The sample count a "fact" chunk holds; 0 when it is too short.
uint32_t FactSampleCount(std::span<const uint8_t> fact);

inline constexpr uint16_t kWaveTagPcm = 1;
inline constexpr uint16_t kWaveTagFloat = 3;
inline constexpr uint16_t kWaveTagExtensible = 0xFFFE;

// The sample layouts the wave outputs play.
enum class WaveSamples { None, U8, S16, S24, S32, F32 };

// The layout of a format a player can take: PCM of 8, 16, 24 or 32 bits or
// 32-bit float, plain or extensible, with a sample rate, 1 to 32 channels and
// a block alignment of whole samples. None for every other format.
WaveSamples PlayableSamples(const WaveFormat& f);

}  // namespace kv
