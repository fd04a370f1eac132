#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class FileOps;

// The librarian's buffer: a block of fixed capacity that the caller owns (the
// program's engine block, a plain vector in tests and kvtool) and the count
// of bytes in use. Every operation that fails leaves the bytes and the count
// as they were; the result is 0 or the number of the message to show.
class SysExBuffer {
public:
    SysExBuffer(uint8_t* block, size_t capacity) : m_block(block), m_capacity(capacity) {}

    const uint8_t* Data() const { return m_block; }
    uint8_t* Block() { return m_block; }
    size_t Count() const { return m_count; }
    size_t Capacity() const { return m_capacity; }
    void SetCount(size_t count) { m_count = count < m_capacity ? count : m_capacity; }

    // Keeps only complete system exclusive messages (FilterSysEx).
    void Filter();
    // The buffer as the clipboard gets it: 16 bytes a line, "%02X" separated
    // by blanks, every line ending in CR LF. Empty for an empty buffer.
    std::string CopyText() const;
    // Hexadecimal text into the buffer from its start, up to its capacity.
    // The text is read aside first: an illegal character gives 288 and the
    // buffer keeps what it held, a received dump is never lost to a typo.
    int Paste(std::string_view text);
    // The whole file as raw bytes: 277 when it cannot be opened or read,
    // 278 when it is larger than the buffer (nothing is read).
    int Load(const std::string& path);
    // The bytes as the whole file, written beside it and renamed over it:
    // 279 on failure, the previous file left as it was.
    int Save(FileOps& ops, const std::string& path) const;

private:
    uint8_t* m_block;
    size_t m_capacity;
    size_t m_count = 0;
};

}  // namespace kv
