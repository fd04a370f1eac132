#include "song/songtext.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(SongText, ShownAsUtf8WhenValidElseAsWindows1252)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;  // UTF-8
    };
    const Case cases[] = {
        {"plain ASCII", "Piano", "Piano"},
        {"empty", "", ""},
        {"UTF-8 kept", "B\xC3\xBChne", "B\xC3\xBChne"},
        {"UTF-8 four-byte character kept", "\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9"},
        {"Latin-1 u umlaut", "B\xFChne", "B\xC3\xBChne"},
        // 0x80..0x9F are Windows-1252's own: the euro sign, curly quotes, dashes.
        {"euro and quotes", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        // The five bytes Windows-1252 leaves unassigned show as C1 controls.
        {"unassigned 0x81", "a\x81", "a\xC2\x81"},
        {"overlong encoding is no UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate is no UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"cut sequence is no UTF-8", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
        {"above U+10FFFF is no UTF-8", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = DisplayText(c.bytes);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(IsValidUtf8(shown));
    }
}

TEST(SongText, EveryByteStringShowsAsValidUtf8)
{
    // All 256 bytes, alone and in pairs: whatever a file holds, the text
    // shown is UTF-8 that a JSON reader or a terminal accepts.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string bytes = {char(a), char(b)};
            ASSERT_TRUE(IsValidUtf8(DisplayText(bytes))) << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace kv
