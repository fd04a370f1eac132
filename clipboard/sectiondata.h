#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

// "Kelvane Section" clipboard data: a time section or an event selection of
// one or more tracks, as TrackStreams. All numbers are 32-bit little-endian.
//
//   header, 24 bytes:  "KV4H"
//                      number of track blocks n
//                      timebase of the source song (ticks per quarter)
//                      section length in ticks (0 for a selection)
//                      the source program's instance value
//                      number of waves in the source song
//   n blocks, each:    "KV4T"
//                      length of the stream bytes
//                      number of Events the stream holds (what a paste reserves)
//                      the stream bytes: a TrackStream, port record first,
//                      delta times counted from the start of the section
//
// Bytes after the last block are ignored. The data may come from any program
// and is read as hostile: every length is checked against the bytes there are.

inline constexpr size_t kSectionHeaderBytes = 24;
inline constexpr size_t kSectionBlockHeaderBytes = 12;

struct SectionHeader {
    int32_t blockCount = 0;
    int32_t timebase = 120;
    int32_t length = 0;
    uint32_t instance = 0;
    int32_t waveCount = 0;
};

struct SectionBlock {
    std::span<const uint8_t> stream;
    int32_t eventCount = 0;
};

// True when data starts with the header's tag, whatever follows.
bool IsSectionData(std::span<const uint8_t> data);

// Reads the header. False when the tag is wrong, the header is cut short, or
// a number is impossible: a negative count, length or wave count, a timebase
// of 0 or below, or more blocks than the bytes after the header could hold.
bool ReadSectionHeader(std::span<const uint8_t> data, SectionHeader& header);

// Walks the blocks after the header, one at a time, so that a paste can stop
// at the first bad block and keep what it pasted before it.
class SectionBlockReader {
public:
    explicit SectionBlockReader(std::span<const uint8_t> data) : m_data(data), m_pos(kSectionHeaderBytes) {}
    // The next block; false when its tag is wrong, its header or its stream
    // runs past the end of the data, or its event count is negative.
    bool Next(SectionBlock& block);

private:
    std::span<const uint8_t> m_data;
    size_t m_pos;
};

// True when the header and all of its blocks read.
bool IsWholeSection(std::span<const uint8_t> data);

// Builds section data: the header first, then each block in order.
class SectionWriter {
public:
    explicit SectionWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void Header(const SectionHeader& header);
    // False, and nothing written, when the stream is too long for its
    // 32-bit length.
    bool Block(std::span<const uint8_t> stream, int32_t eventCount);

private:
    void Le32(uint32_t v);
    std::vector<uint8_t>& m_out;
};

}  // namespace kv
