// Received and loaded dumps are hostile: Filter must answer for any bytes
// without reading or writing past them, and leave only complete messages,
// which a second Filter keeps unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "sysex/sysexscan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so a read past its end is caught.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    const size_t kept = kv::FilterSysEx(bytes.get(), size);
    if (kept > size)
        std::abort();
    bool inside = false;
    for (size_t i = 0; i < kept; ++i) {
        const uint8_t c = bytes[i];
        if (c == 0xF0 && !inside)
            inside = true;
        else if (c == 0xF7 && inside)
            inside = false;
        else if (c >= 0x80 || !inside)
            std::abort();
    }
    if (inside)
        std::abort();
    std::vector<uint8_t> again(bytes.get(), bytes.get() + kept);
    if (kv::FilterSysEx(again.data(), again.size()) != kept)
        std::abort();
    return 0;
}
