// Typed hexadecimal text is hostile: the reader must answer for any bytes
// without reading past them, and what it reads must write back and read
// again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "sysex/hextext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t max = data[0];
    const size_t length = size - 1;
    // A copy of exactly the text's size, so a read past its end is caught.
    std::unique_ptr<char[]> text(new char[length ? length : 1]);
    for (size_t i = 0; i < length; ++i)
        text[i] = char(data[1 + i]);
    const kv::HexText read = kv::ReadHexText(std::string_view(text.get(), length), max);
    if (read.bytes.size() > max || (read.illegal && read.illegalAt >= length))
        std::abort();
    const std::string written = kv::WriteHexText(read.bytes.data(), read.bytes.size(), 16);
    const kv::HexText again = kv::ReadHexText(written, read.bytes.size());
    if (again.illegal || again.bytes != read.bytes)
        std::abort();
    return 0;
}
