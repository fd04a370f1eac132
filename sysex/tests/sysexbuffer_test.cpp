// The librarian's buffer: Copy and Paste as hexadecimal text, Load and Save.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/fileops.h"
#include "sysex/sysexbuffer.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

// Fixture whose 40-byte block backs the buffer, so tests can overfill it; Content reads back only
// the first Count bytes.
struct BufferTest : ::testing::Test {
    Bytes Content() const { return Bytes(buffer.Data(), buffer.Data() + buffer.Count()); }
    void Fill(const Bytes& bytes)
    {
        // Fill writes into the block and sets the count directly, so each test starts from known
        // bytes without going through Paste.
        std::copy(bytes.begin(), bytes.end(), block.begin());
        buffer.SetCount(bytes.size());
    }
    // block is declared before buffer so it exists when buffer takes its data pointer and size.
    Bytes block = Bytes(40);
    SysExBuffer buffer{block.data(), block.size()};
};

TEST_F(BufferTest, CopyWritesSixteenBytesALineEachEndingInCrLf)
{
    Bytes bytes(33);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    Fill(bytes);
    const std::string text = buffer.CopyText();
    // A line of 16 bytes is 16 digit pairs, 15 spaces and CRLF: 32 + 15 + 2 = 49 characters, hence
    // the split at 49.
    EXPECT_EQ(text.substr(0, 49), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n");
    // 33 bytes give two full lines and a third holding only 0x20.
    EXPECT_EQ(text.substr(49), "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\r\n20\r\n");
}

TEST_F(BufferTest, PasteReadsPairsCommentsAndRunsOfDigits)
{
    struct Case {
        const char* text;
        Bytes bytes;
    };
    const Case cases[] = {
        {"F0 41 10 ; a dump\r\n42 F7", {0xF0, 0x41, 0x10, 0x42, 0xF7}},
        {"F041", {0xF0, 0x41}},
        {"F04", {0xF0, 0x04}},  // three digits: a pair, then one digit alone
        {"; nothing but a comment", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from three bytes shows that Paste replaces the content; the comment-only text
        // leaves the buffer empty.
        Fill({1, 2, 3});
        EXPECT_EQ(buffer.Paste(c.text), 0);
        EXPECT_EQ(Content(), c.bytes);
    }
}

TEST_F(BufferTest, PasteWithAnIllegalCharacterKeepsTheBuffer)
{
    // A received dump must survive a typo in the clipboard, whether the
    // illegal character comes first or after valid bytes.
    for (const char* text : {"F0 4G", "G", "F0 41 x"}) {
        SCOPED_TRACE(text);
        Fill({0xF0, 7, 0xF7});
        // Each text returns 288 and the filled bytes stay, so valid pairs before the bad character
        // are not kept either.
        EXPECT_EQ(buffer.Paste(text), 288);
        EXPECT_EQ(Content(), (Bytes{0xF0, 7, 0xF7}));
    }
}

TEST_F(BufferTest, PasteStopsWhenTheBufferIsFull)
{
    // 200 digits pair into 100 bytes; Paste still returns 0 but keeps only the first 40, the
    // block's size.
    const std::string text(200, '7');  // 100 bytes of 0x77 into 40
    EXPECT_EQ(buffer.Paste(text), 0);
    EXPECT_EQ(buffer.Count(), 40u);
}

TEST_F(BufferTest, LoadAndSaveRawFiles)
{
    FileOps ops;
    const std::string path = ::testing::TempDir() + "sysexbuffer_test.syx";
    Fill({0xF0, 1, 2, 0xF7});
    ASSERT_EQ(buffer.Save(ops, path), 0);
    buffer.SetCount(0);
    ASSERT_EQ(buffer.Load(path), 0);
    EXPECT_EQ(Content(), (Bytes{0xF0, 1, 2, 0xF7}));

    // 41 bytes into 40: nothing is read.
    Bytes big(41, 0x11);
    // The file is written directly, one byte more than the block holds; Load then returns 278 and
    // the previous content stays.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(big.data(), 1, big.size(), out);
    std::fclose(out);
    EXPECT_EQ(buffer.Load(path), 278);
    EXPECT_EQ(Content(), (Bytes{0xF0, 1, 2, 0xF7}));

    // Once the file is removed, Load and a Save into a folder that does not exist each return
    // their own nonzero code.
    std::remove(path.c_str());
    EXPECT_EQ(buffer.Load(path), 277);
    EXPECT_EQ(buffer.Save(ops, ::testing::TempDir() + "no/such/folder/x.syx"), 279);
}

}  // namespace
}  // namespace kv
