/*
 * Runs the shared clipboard contract on the in-memory clipboard and checks which strings
 * IsMimeType takes as a type/subtype name.
 */
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include "platform/tests/clipboardcontract.h"

namespace kv {
namespace {

TEST(MemoryClipboard, KeepsTheFormatsOfTheLastCopy)
{
    MemoryClipboard clipboard;
    test::CheckClipboardContract(clipboard);
}

TEST(Clipboard, MimeTypeNames)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Refused: an empty string, a missing type or subtype, a second slash, spaces, parameters, a
    // control byte and non-ASCII bytes; the \x01 literal is split so the escape does not take the
    // following d.
    const Case cases[] = {
        {"audio/midi", true},
        {"application/x-kelvane-section", true},
        {"application/vnd.example+json", true},
        {"", false},
        {"audio", false},
        {"/midi", false},
        {"audio/", false},
        {"audio/midi/x", false},  // a second slash is a separator
        {"audio /midi", false},
        {"audio/midi; charset=x", false},
        {"audio/mi\x01"
         "di",
         false},
        {"audio/m\xC3\xA9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMimeType(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace kv
