/*
 * Works out a wave's duration from its chunks, appends waves to the song's table, and formats the
 * dialog line that shows a wave's length and byte size.
 */
#include "song/wavetable.h"

#include <cstdio>
#include <new>

#include "controls/scale.h"
#include "platform/messages.h"
#include "platform/waveformat.h"

namespace kv {

uint32_t WaveDuration(const WaveEntry& wave)
{
    const WaveFormat f = ReadWaveFormat(wave.format);
    // The fact chunk's sample count over the sample rate gives the time, e.g. 22050 samples at
    // 44100 per second give 50 hundredths.
    if (wave.fact.size() >= 4)
        return f.samplesPerSec ? ScaleUnsigned(FactSampleCount(wave.fact), 100, f.samplesPerSec) : 0;
    // A data chunk longer than 32 bits can count is clamped rather than wrapped.
    const uint32_t size = wave.samples.size() > UINT32_MAX ? UINT32_MAX : uint32_t(wave.samples.size());
    return f.avgBytesPerSec ? ScaleUnsigned(size, 100, f.avgBytesPerSec) : 0;
}

bool AddWave(WaveTable& table, WaveEntry&& wave, Messages& messages)
{
    // Set before the push, since the entry is moved into the table.
    wave.duration = WaveDuration(wave);
    try {
        table.waves.push_back(std::move(wave));
    } catch (const std::bad_alloc&) {
        messages.ShowInfo(214);
        return false;
    }
    return true;
}

std::string WaveDescription(const WaveEntry& wave)
{
    char line[80];
    std::snprintf(line, sizeof line, "%lu.%02lu seconds, %zu bytes",
                  static_cast<unsigned long>(wave.duration / 100),
                  static_cast<unsigned long>(wave.duration % 100), wave.samples.size());
    return line;
}

}  // namespace kv
