/*
 * Reads and writes the section clipboard format, where every number is a 32-bit little-endian
 * value and each part starts with a 4-byte tag. ReadSectionHeader checks the 24-byte header.
 * SectionBlockReader then walks the blocks from offset 24, keeping its own position, so each Next
 * call reads the block after the previous one. IsWholeSection chains the two. SectionWriter
 * appends a header and then blocks to the caller's vector in the order the reader expects.
 */
#include "clipboard/sectiondata.h"

#include <cstring>

namespace kv {
namespace {

constexpr uint8_t kHeaderTag[4] = {'K', 'V', '4', 'H'};
constexpr uint8_t kBlockTag[4] = {'K', 'V', '4', 'T'};

uint32_t Le32At(std::span<const uint8_t> data, size_t pos)
{
    // No bounds check here: every caller has already made sure that pos + 4 does not pass the end.
    return uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
           uint32_t(data[pos + 3]) << 24;
}

bool TagAt(std::span<const uint8_t> data, size_t pos, const uint8_t (&tag)[4])
{
    // Testing size >= 4 first keeps data.size() - 4 from wrapping around on data shorter than a
    // tag.
    return data.size() >= 4 && pos <= data.size() - 4 && std::memcmp(data.data() + pos, tag, 4) == 0;
}

}  // namespace

bool IsSectionData(std::span<const uint8_t> data)
{
    return TagAt(data, 0, kHeaderTag);
}

bool ReadSectionHeader(std::span<const uint8_t> data, SectionHeader& header)
{
    if (data.size() < kSectionHeaderBytes || !IsSectionData(data))
        return false;
    SectionHeader h;
    // A stored value with its top bit set turns negative through these casts, and the range test
    // below rejects it.
    h.blockCount = int32_t(Le32At(data, 4));
    h.timebase = int32_t(Le32At(data, 8));
    h.length = int32_t(Le32At(data, 12));
    h.instance = Le32At(data, 16);
    h.waveCount = int32_t(Le32At(data, 20));
    if (h.blockCount < 0 || h.timebase <= 0 || h.length < 0 || h.waveCount < 0)
        return false;
    // Every block needs its 12-byte header: a count beyond that is a lie that
    // must not size anything.
    if (uint64_t(h.blockCount) * kSectionBlockHeaderBytes > data.size() - kSectionHeaderBytes)
        return false;
    header = h;
    return true;
}

bool SectionBlockReader::Next(SectionBlock& block)
{
    // Testing m_pos against the size first keeps the subtraction from wrapping; data shorter than
    // the header fails here.
    if (m_pos > m_data.size() || m_data.size() - m_pos < kSectionBlockHeaderBytes ||
        !TagAt(m_data, m_pos, kBlockTag))
        return false;
    const uint32_t length = Le32At(m_data, m_pos + 4);
    const int32_t count = int32_t(Le32At(m_data, m_pos + 8));
    const size_t start = m_pos + kSectionBlockHeaderBytes;
    // The length is compared with the bytes left rather than added to start, so a huge length
    // cannot overflow. Here start is known to be at most the size.
    if (count < 0 || length > m_data.size() - start)
        return false;
    block.stream = m_data.subspan(start, length);
    block.eventCount = count;
    m_pos = start + length;
    return true;
}

bool IsWholeSection(std::span<const uint8_t> data)
{
    SectionHeader header;
    if (!ReadSectionHeader(data, header))
        return false;
    SectionBlockReader reader(data);
    SectionBlock block;
    // Only the first blockCount blocks are read; any bytes after them are never looked at.
    for (int32_t i = 0; i < header.blockCount; ++i)
        if (!reader.Next(block))
            return false;
    return true;
}

void SectionWriter::Le32(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    m_out.insert(m_out.end(), b, b + 4);
}

void SectionWriter::Header(const SectionHeader& header)
{
    m_out.insert(m_out.end(), kHeaderTag, kHeaderTag + 4);
    Le32(uint32_t(header.blockCount));
    Le32(uint32_t(header.timebase));
    Le32(uint32_t(header.length));
    Le32(header.instance);
    Le32(uint32_t(header.waveCount));
}

bool SectionWriter::Block(std::span<const uint8_t> stream, int32_t eventCount)
{
    // A negative count is refused here because the reader would reject it anyway.
    if (stream.size() > 0x7FFFFFFFu || eventCount < 0)
        return false;
    m_out.insert(m_out.end(), kBlockTag, kBlockTag + 4);
    Le32(uint32_t(stream.size()));
    Le32(uint32_t(eventCount));
    m_out.insert(m_out.end(), stream.begin(), stream.end());
    return true;
}

}  // namespace kv
