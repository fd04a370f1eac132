#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace kv::test {

// What every Clipboard must do, run on the memory one and on the window
// system's. Each step puts (or clears), then looks at every format.
inline void CheckClipboardContract(Clipboard& clipboard)
{
    // Bytes that a text conversion would damage: a zero, a lone CR and LF,
    // high bytes that are no UTF-8.
    const std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, '\r', '\n', 0xFF, 0xC3};
    const std::vector<uint8_t> section = {0x00, 0x80, 0xFE, 0x0A, 0x0D, 0x00};
    const std::vector<uint8_t> none;
    struct Step {
        const char* name;
        bool clear;
        ClipboardFormats put;
        bool putWorks;
        std::vector<uint8_t> midi, own;  // expected; missing when absent
        bool hasMidi, hasOwn;
    };
    const Step steps[] = {
        {"both formats of one copy",
         false,
         {{kMimeMidi, smf}, {kMimeSection, section}},
         true,
         smf,
         section,
         true,
         true},
        {"a put replaces every format", false, {{kMimeMidi, section}}, true, section, none, true, false},
        {"no format: refused, clipboard kept", false, {}, false, section, none, true, false},
        {"a name that is no MIME type: refused",
         false,
         {{kMimeSection, smf}, {"audio midi", smf}},
         false,
         section,
         none,
         true,
         false},
        {"a type without subtype: refused", false, {{"audio/", smf}}, false, section, none, true, false},
        {"two spellings of one type: refused",
         false,
         {{"audio/midi", smf}, {"Audio/MIDI", section}},
         false,
         section,
         none,
         true,
         false},
        {"names ignore case", false, {{"Application/X-Kelvane-Section", smf}}, true, none, smf, false, true},
        {"an empty format is still there", false, {{kMimeMidi, none}}, true, none, none, true, false},
        {"cleared", true, {}, false, none, none, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.clear)
            clipboard.Clear();
        else
            EXPECT_EQ(clipboard.Put(s.put), s.putWorks);
        EXPECT_EQ(clipboard.Has(kMimeMidi), s.hasMidi);
        EXPECT_EQ(clipboard.Has("AUDIO/MIDI"), s.hasMidi);
        EXPECT_EQ(clipboard.Has(kMimeSection), s.hasOwn);
        EXPECT_FALSE(clipboard.Has("text/plain"));
        EXPECT_FALSE(clipboard.Has("not a type"));
        std::vector<uint8_t> bytes = {1, 2, 3};
        EXPECT_EQ(clipboard.Get(kMimeMidi, bytes), s.hasMidi);
        EXPECT_EQ(bytes, s.midi);
        bytes = {1, 2, 3};
        EXPECT_EQ(clipboard.Get(kMimeSection, bytes), s.hasOwn);
        EXPECT_EQ(bytes, s.own);
    }
}

}  // namespace kv::test
