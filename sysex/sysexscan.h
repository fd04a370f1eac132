#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// The one rule by which the librarian's Filter and the import of a dump file
// tell complete system exclusive messages from everything else. A message is
// 0xF0, data bytes and 0xF7. Real-time bytes (0xF8..0xFF) may arrive inside
// one and are left out of it. Any other status byte ends the message before
// its 0xF7: the message was cut short (a device stopped sending, a cable was
// pulled), and is dropped whole, so that the status byte never ends up inside
// another message's data where a device would receive it; the scan goes on at
// that byte, which may begin the next message. Bytes outside messages, a
// stray 0xF7 and a message the data ends inside are dropped too.
//
// Keeps only the complete messages, in place, and returns the bytes kept.
// Nothing is read or written outside bytes[0, count).
size_t FilterSysEx(uint8_t* bytes, size_t count);

// Calls fn(message, length) for each complete message of data that has been
// through FilterSysEx; message points at its 0xF0 and length includes the
// 0xF7. Returns the number of messages.
template <typename Fn>
size_t ForEachSysEx(const uint8_t* bytes, size_t count, Fn&& fn)
{
    size_t messages = 0;
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == 0xF0) {
            start = i;
        } else if (bytes[i] == 0xF7) {
            fn(bytes + start, i + 1 - start);
            ++messages;
        }
    }
    return messages;
}

// The end of the message the librarian sends next from position from: just
// after the next 0xF7, or count when there is none.
size_t NextSysExEnd(const uint8_t* bytes, size_t count, size_t from);

}  // namespace kv
