/*
 * Reads a wave "fmt " chunk's fields and a "fact" chunk's sample count as little-endian integers,
 * then decides from a read WaveFormat which sample layout a player can take. ReadWaveFormat fills
 * the struct that PlayableSamples judges, and a chunk too short for a field leaves that field 0.
 */
#include "platform/waveformat.h"

namespace kv {
namespace {

// Builds the value from the last byte down, so the first byte ends lowest: bytes 44 AC 00 00 give
// 0xAC44, that is 44100. Returns 0 when the span ends before at + width.
uint32_t Le(std::span<const uint8_t> b, size_t at, size_t width)
{
    if (b.size() < at + width)
        return 0;
    uint32_t v = 0;
    for (size_t i = width; i-- > 0;)
        v = v << 8 | b[at + i];
    return v;
}

}  // namespace

uint32_t FactSampleCount(std::span<const uint8_t> fact)
{
    return Le(fact, 0, 4);
}

WaveFormat ReadWaveFormat(std::span<const uint8_t> fmt)
{
    WaveFormat w;
    w.tag = uint16_t(Le(fmt, 0, 2));
    w.channels = uint16_t(Le(fmt, 2, 2));
    w.samplesPerSec = Le(fmt, 4, 4);
    w.avgBytesPerSec = Le(fmt, 8, 4);
    w.blockAlign = uint16_t(Le(fmt, 12, 2));
    w.bitsPerSample = uint16_t(Le(fmt, 14, 2));
    // Extensible: cbSize at 16, valid bits at 18, channel mask at 20, then
    // the sub-format GUID, whose first two bytes are the format's tag.
    if (w.tag == kWaveTagExtensible && fmt.size() >= 40)
        w.subTag = uint16_t(Le(fmt, 24, 2));
    return w;
}

WaveSamples PlayableSamples(const WaveFormat& f)
{
    // An extensible format is judged by its sub-format's tag. One read from a chunk shorter than
    // 40 bytes has subTag 0 and is refused.
    const uint16_t tag = f.tag == kWaveTagExtensible ? f.subTag : f.tag;
    if (f.samplesPerSec == 0 || f.channels == 0 || f.channels > 32)
        return WaveSamples::None;
    // Bytes per sample, rounded up: 24 bits gives 3, so 24-bit stereo needs a blockAlign of 6.
    const uint32_t bytes = (f.bitsPerSample + 7u) / 8u;
    if (f.blockAlign != bytes * f.channels)
        return WaveSamples::None;
    if (tag == kWaveTagFloat)
        return f.bitsPerSample == 32 ? WaveSamples::F32 : WaveSamples::None;
    if (tag != kWaveTagPcm)
        return WaveSamples::None;
    switch (f.bitsPerSample) {
        case 8:
            return WaveSamples::U8;
        case 16:
            return WaveSamples::S16;
        case 24:
            return WaveSamples::S24;
        case 32:
            return WaveSamples::S32;
        default:
            return WaveSamples::None;
    }
}

}  // namespace kv
