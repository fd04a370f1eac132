#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace kv::test {

// RIFF WAVE bytes made in the test: chunks in any order, sizes that lie.
using WaveBytes = std::vector<uint8_t>;

inline void PutLe(WaveBytes& out, uint32_t v, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A chunk with its header; size overrides the header's length (the body
// stays as given) to make one that claims more or less than it holds.
inline WaveBytes RiffChunk(const char* id, const WaveBytes& body, int64_t size = -1)
{
    WaveBytes out(id, id + 4);
    PutLe(out, uint32_t(size >= 0 ? size : int64_t(body.size())), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1)
        out.push_back(0);
    return out;
}

// The 16-byte format of PCM (tag 1) or float (tag 3) samples.
inline WaveBytes FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    WaveBytes f;
    const uint16_t align = uint16_t(channels * ((bits + 7) / 8));
    PutLe(f, tag, 2);
    PutLe(f, channels, 2);
    PutLe(f, rate, 4);
    PutLe(f, rate * align, 4);
    PutLe(f, align, 2);
    PutLe(f, bits, 2);
    return f;
}

// The 40-byte WAVE_FORMAT_EXTENSIBLE form of a PCM or float format.
inline WaveBytes ExtensibleBody(uint16_t subTag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    WaveBytes f = FmtBody(0xFFFE, channels, rate, bits);
    PutLe(f, 22, 2);    // cbSize
    PutLe(f, bits, 2);  // valid bits
    PutLe(f, 0, 4);     // channel mask
    PutLe(f, subTag, 2);
    const uint8_t guidRest[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    f.insert(f.end(), guidRest, guidRest + sizeof guidRest);
    return f;
}

inline WaveBytes FactBody(uint32_t samples)
{
    WaveBytes f;
    PutLe(f, samples, 4);
    return f;
}

// "RIFF" size "WAVE" and the chunks; riffSize -1 = the true size.
inline WaveBytes RiffWave(std::initializer_list<WaveBytes> chunks, int64_t riffSize = -1)
{
    WaveBytes body = {'W', 'A', 'V', 'E'};
    for (const WaveBytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return RiffChunk("RIFF", body, riffSize);
}

// A plain wave: fmt then data of the given number of bytes (a ramp).
inline WaveBytes PcmWave(uint32_t rate, uint16_t bits, uint16_t channels, size_t dataBytes)
{
    WaveBytes data(dataBytes);
    for (size_t i = 0; i < dataBytes; ++i)
        data[i] = uint8_t(i * 7);
    return RiffWave({RiffChunk("fmt ", FmtBody(1, channels, rate, bits)), RiffChunk("data", data)});
}

}  // namespace kv::test
