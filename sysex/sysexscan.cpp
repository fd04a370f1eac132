#include "sysex/sysexscan.h"

#include <cstring>

namespace kv {

size_t FilterSysEx(uint8_t* bytes, size_t count)
{
    // Writing never overtakes reading (out <= i), so the filter works in
    // place; start is where the message being copied began in the output,
    // the point to fall back to when it turns out incomplete.
    size_t out = 0;
    size_t start = 0;
    bool inside = false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        if (c < 0x80) {
            if (inside)
                bytes[out++] = c;
        } else if (c >= 0xF8) {
            continue;
        } else if (c == 0xF7) {
            if (inside)
                bytes[out++] = c;
            inside = false;
        } else {
            if (inside)
                out = start;
            inside = c == 0xF0;
            if (inside) {
                start = out;
                bytes[out++] = c;
            }
        }
    }
    return inside ? start : out;
}

size_t NextSysExEnd(const uint8_t* bytes, size_t count, size_t from)
{
    if (from >= count)
        return count;
    const void* f7 = std::memchr(bytes + from, 0xF7, count - from);
    return f7 ? size_t(static_cast<const uint8_t*>(f7) - bytes) + 1 : count;
}

}  // namespace kv
