/*
 * Tests the input parser by feeding it byte deliveries and turning everything it hands on into
 * text through a sink, then comparing that text with the expected string. Each sink callback (a
 * short message, a piece of a dump, dropped bytes) adds one item. A parser is opened with a buffer
 * size before any feed, and its state carries from one delivery to the next, so a message can
 * start in one call and end in another.
 */
#include "engine/inputparser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kv::engine::testing {
namespace {

// Writes what the parser hands on as text: "90 3C 64" for a short message,
// "[F0 01" for a first dump piece, "02 F7]" for a last one, "!" for dropped
// bytes; items separated by " | ".
class TextSink final : public InputSink {
public:
    std::string text;
    void Short(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        // The status alone decides how many data bytes are written: a program change such as C1
        // prints one and a real-time byte such as F8 prints none, whatever the unused arguments
        // hold.
        int n = DataBytesOf(status);
        Add(Hex(status) + (n > 0 ? " " + Hex(data1) : "") + (n > 1 ? " " + Hex(data2) : ""));
    }
    void SysEx(const uint8_t* data, size_t length, bool first, bool last) override
    {
        // The brackets mark the first and last pieces of a dump, so one dump handed on in two
        // pieces reads "[F0 01 02 03 | 04 05 06 F7]".
        std::string s = first ? "[" : "";
        for (size_t i = 0; i < length; ++i)
            s += (i ? " " : "") + Hex(data[i]);
        Add(s + (last ? "]" : ""));
    }
    void Invalid() override { Add("!"); }

private:
    static std::string Hex(uint8_t b)
    {
        // Two hex digits and the terminator fit in four bytes: 0x3C prints as "3C".
        char t[4];
        snprintf(t, sizeof t, "%02X", b);
        return t;
    }
    void Add(const std::string& s) { text += (text.empty() ? "" : " | ") + s; }
};

TEST(InputParserTest, SplitsDeliveriesIntoMessages)
{
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> deliveries;
        const char* expected;
    };
    const Case cases[] = {
        {"whole messages", {{0x90, 60, 100}, {0xC1, 5}}, "90 3C 64 | C1 05"},
        {"running status", {{0x90, 60, 100, 62, 0}}, "90 3C 64 | 90 3E 00"},
        {"split over deliveries", {{0x90}, {60}, {100}}, "90 3C 64"},
        {"real-time inside a note", {{0x90, 60, 0xF8, 100}}, "F8 | 90 3C 64"},
        {"real-time inside a dump", {{0xF0, 1, 0xFE, 2, 0xF7}}, "FE | [F0 01 02 F7]"},
        {"data without status", {{60, 100}, {0x80, 60, 0}}, "! | ! | 80 3C 00"},
        {"dump cut off by a status", {{0xF0, 1, 2, 0x90, 60, 100}}, "! | 90 3C 64"},
        {"dump never ended", {{0xF0, 1, 2}, {0xC0, 1}}, "! | C0 01"},
        {"undefined status bytes", {{0xF4, 0xF5, 0xF9, 0xFD, 0x90, 1, 2}}, "! | ! | ! | ! | 90 01 02"},
        {"stray F7", {{0xF7, 0xB0, 7, 100}}, "! | B0 07 64"},
        {"note cut off by a new status", {{0x90, 60, 0xB0, 7, 1}}, "! | B0 07 01"},
        {"system common ends running status", {{0x90, 1, 2, 0xF3, 4, 5, 6}}, "90 01 02 | F3 04 | ! | !"},
        {"song position", {{0xF2, 0x10, 0x20}}, "F2 10 20"},
        {"tune request and real-time", {{0xF6, 0xFA, 0xFC}}, "F6 | FA | FC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputParser parser;
        // Open comes before any Feed; 64 bytes is more than any dump in these cases, so none of
        // them is split.
        parser.Open(64);
        TextSink sink;
        for (const auto& d : c.deliveries)
            parser.Feed(d.data(), d.size(), sink);
        EXPECT_EQ(sink.text, c.expected);
    }
}

TEST(InputParserTest, ADumpLongerThanTheBufferArrivesInPiecesWithNothingLost)
{
    InputParser parser;
    // With a four-byte buffer, the eight-byte dump is handed on in two pieces of four, and no byte
    // is lost between them.
    parser.Open(4);
    TextSink sink;
    const std::vector<uint8_t> dump = {0xF0, 1, 2, 3, 4, 5, 6, 0xF7};
    parser.Feed(dump.data(), dump.size(), sink);
    EXPECT_EQ(sink.text, "[F0 01 02 03 | 04 05 06 F7]");
    // A dump of exactly the buffer's size, then the end byte on its own.
    TextSink exact;
    const std::vector<uint8_t> four = {0xF0, 1, 2, 3, 0xF7};
    // The four bytes F0 01 02 03 fill the buffer and go out as a piece that is not the last; the
    // F7 then goes out alone as the last piece.
    parser.Feed(four.data(), four.size(), exact);
    EXPECT_EQ(exact.text, "[F0 01 02 03 | F7]");
}

}  // namespace
}  // namespace kv::engine::testing
