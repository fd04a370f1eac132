/*
 * Converts song text bytes to UTF-8 for display. DisplayText asks IsValidUtf8, which walks the
 * text one character at a time with NextUtf8, and returns the bytes unchanged when every character
 * decodes. Otherwise FromWindows1252 re-encodes each byte through AppendUtf8: bytes 0x80..0x9F go
 * through kHighControls, and every other byte becomes the code point of the same number.
 */
#include "song/songtext.h"

#include <cstdint>

namespace kv {

namespace {

// Windows-1252 bytes 0x80..0x9F. The unassigned 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D keep their own code, as the C1 controls.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        // Callers pass at most U+2122, the table's largest entry, so three bytes always suffice
        // and there is no four-byte branch.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string FromWindows1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const uint8_t b = uint8_t(ch);
        if (b >= 0x80 && b < 0xA0)
            AppendUtf8(out, kHighControls[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

}  // namespace

bool NextUtf8(std::string_view text, size_t& i, char32_t& c)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text.data()) + i;
    const auto* end = reinterpret_cast<const uint8_t*>(text.data()) + text.size();
    // i must be less than text.size(), because this byte is read before any bounds check.
    const uint8_t b = *p++;
    if (b < 0x80) {
        c = b;
        ++i;
        return true;
    }
    int more = 0;
    char32_t least = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3, c = b & 0x07, least = 0x10000;
    } else {
        return false;  // a continuation byte first, C0/C1 (overlong) or F5..FF
    }
    // A sequence cut off by the end of the text fails; for example, E2 82 at the end.
    if (end - p < more)
        return false;
    for (int k = 0; k < more; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (p[k] & 0x3F);
    }
    // This catches the overlong and out-of-range forms the lead-byte ranges let through. E0 80 80
    // decodes to 0, below 0x800, and F4 90 80 80 exceeds 0x10FFFF.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    i += size_t(more) + 1;
    return true;
}

bool IsValidUtf8(std::string_view bytes)
{
    char32_t c = 0;
    for (size_t i = 0; i < bytes.size();)
        if (!NextUtf8(bytes, i, c))
            return false;
    return true;
}

std::string DisplayText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return FromWindows1252(bytes);
}

}  // namespace kv
