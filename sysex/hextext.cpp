/*
 * Reads and writes bytes as hexadecimal text. ReadHexText stops at max bytes, at the end of the
 * text or at the first illegal character. WriteHexText's output reads back to the same bytes.
 */
#include "sysex/hextext.h"

#include "strings/scantext.h"

namespace kv {

HexText ReadHexText(std::string_view text, size_t max)
{
    HexText out;
    size_t i = 0;
    while (i < text.size() && out.bytes.size() < max) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // The comment is skipped up to the newline but not past it, and the blank branch then
        // skips the newline itself.
        if (c == ';') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        const int high = HexValue(c);
        if (high < 0) {
            out.illegal = true;
            out.illegalAt = i;
            return out;
        }
        ++i;
        const int low = i < text.size() ? HexValue(text[i]) : -1;
        // A lone digit followed by a non-hex character or by the end of the text is a byte of its
        // own, so "A 1B" reads as 0A 1B.
        if (low < 0) {
            out.bytes.push_back(uint8_t(high));
        } else {
            out.bytes.push_back(uint8_t(high << 4 | low));
            ++i;
        }
    }
    return out;
}

std::string WriteHexText(const uint8_t* bytes, size_t count, size_t perLine)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += perLine && i % perLine == 0 ? '\n' : ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

}  // namespace kv
