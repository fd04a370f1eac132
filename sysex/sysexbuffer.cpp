/*
 * Carries out the buffer's operations on the caller's block. Filter compacts the block in place
 * through FilterSysEx, CopyText and Paste convert between bytes and hexadecimal text, and Load and
 * Save move the whole count to and from a file. Every failing path returns before m_count or the
 * block is touched, so the buffer keeps its previous contents.
 */
#include "sysex/sysexbuffer.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "files/atomicfile.h"
#include "sysex/hextext.h"
#include "sysex/sysexscan.h"

namespace kv {

void SysExBuffer::Filter()
{
    m_count = FilterSysEx(m_block, m_count);
}

std::string SysExBuffer::CopyText() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Room for two digits and a separator per byte, plus CR LF for each line; for 17 bytes that is
    // 51 + 4 characters.
    text.reserve(m_count * 3 + (m_count / 16 + 1) * 2);
    for (size_t i = 0; i < m_count; ++i) {
        text += kDigits[m_block[i] >> 4];
        text += kDigits[m_block[i] & 15];
        // Byte 15 of each line and the final byte end with CR LF. So 17 bytes give one full line
        // and a second line holding only the 17th byte, with no trailing blank.
        text += (i % 16 == 15 || i + 1 == m_count) ? "\r\n" : " ";
    }
    return text;
}

int SysExBuffer::Paste(std::string_view text)
{
    const HexText read = ReadHexText(text, m_capacity);
    if (read.illegal)
        return 288;
    if (!read.bytes.empty())
        std::memcpy(m_block, read.bytes.data(), read.bytes.size());
    m_count = read.bytes.size();
    return 0;
}

int SysExBuffer::Load(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 277;
    // One byte more than fits is enough to tell a file that is too big,
    // whatever its size claims.
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(m_capacity + 1);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return 277;
    }
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return 277;
    if (got > m_capacity)
        return 278;
    if (got > 0)
        std::memcpy(m_block, bytes.data(), got);
    m_count = got;
    return 0;
}

int SysExBuffer::Save(FileOps& ops, const std::string& path) const
{
    AtomicFile file(ops);
    if (!file.Open(path) || !file.Write(m_block, m_count) || !file.Commit(false))
        return 279;
    return 0;
}

}  // namespace kv
