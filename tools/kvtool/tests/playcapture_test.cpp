// kvtool play --capture: a song generated here (tempo changes, a muted track,
// a program change that the chase must send, a start in mid-song) is played
// by kvtool through the program's transport into the capture port on real
// time. What comes out must be the song's Events from the start on, in their
// order, each at its tick read back through the song's tempo map.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/tests/smfbuilder.h"
#include "song/timeconvert.h"
#include "song/timetext.h"

namespace kv {
namespace {

constexpr uint16_t kTimebase = 96;
constexpr int32_t kStart = 192;  // measure 1, beat 3 in 4/4

// One channel message of a generated track at its absolute tick.
struct Timed {
    uint32_t tick;
    uint8_t status, data1, data2;
};

test::Body BodyOf(std::vector<Timed> events, std::initializer_list<uint8_t> ownRecord = {})
{
    std::stable_sort(events.begin(), events.end(),
                     [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
    test::Body body;
    if (ownRecord.size() != 0)
        body.Meta(0, 0x7F, test::Bytes(ownRecord));
    uint32_t at = 0;
    for (const Timed& e : events) {
        if ((e.status & 0xF0) == 0xC0)
            body.At(e.tick - at, {e.status, e.data1});
        else
            body.At(e.tick - at, {e.status, e.data1, e.data2});
        at = e.tick;
    }
    return body.End(0);
}

std::vector<Timed> Notes(int channel, std::initializer_list<std::array<uint32_t, 3>> notes)
{
    std::vector<Timed> out;
    for (const auto& [tick, key, length] : notes) {
        out.push_back({tick, uint8_t(0x90 | channel), uint8_t(key), 100});
        out.push_back({tick + length, uint8_t(0x80 | channel), uint8_t(key), 0x40});
    }
    return out;
}

// 96 ticks per quarter; 60 beats per minute, 45 from tick 192 (the start),
// 80 from tick 288. Track 2 is muted by its own record (FF 7F 00 00 5B 24 01).
// Every message has a tick of its own, so the order is the song's alone.
test::Bytes GeneratedSong()
{
    std::vector<Timed> piano =
        Notes(0, {{0, 60, 48}, {96, 62, 48}, {192, 64, 30}, {250, 65, 20}, {300, 67, 40}, {380, 69, 30}});
    piano.push_back({0, 0xC0, 5, 0});
    return test::Smf(
        kTimebase,
        {test::Body()
             .Meta(0, 0x51, {0x0F, 0x42, 0x40})
             .Meta(192, 0x51, {0x14, 0x58, 0x55})
             .Meta(96, 0x51, {0x0B, 0x71, 0xB0})
             .End(0),
         BodyOf(piano), BodyOf(Notes(1, {{200, 70, 50}, {310, 72, 20}}), {0x00, 0x00, 0x5B, 0x24, 0x01}),
         BodyOf(Notes(2, {{210, 48, 30}, {260, 50, 30}, {320, 52, 50}, {400, 53, 20}}))});
}

struct Expected {
    int32_t tick;
    std::string bytes;  // "90 40 64"; a note off as "8c kk" (either form matches)
};

std::string Hex(std::initializer_list<uint8_t> bytes)
{
    std::string text = FormatHexBytes(std::data(bytes), bytes.size(), true);
    text.pop_back();
    return text;
}

// What the song's Events say goes out from the start on: each note of an
// unmuted track as its note on and its note off, ordered by tick.
std::vector<Expected> ExpectedFromEvents(test::SongFixture& songs)
{
    std::vector<Expected> out;
    for (int i = 0; i < songs.song.trackCount; ++i) {
        if (songs.song.tracks[i].muteFlags != 0)
            continue;
        for (const Event& e : songs.Events(i)) {
            if (e.Kind() != EventKind::NoteOn || e.time < kStart)
                continue;
            out.push_back({e.time, Hex({e.status, e.data1, e.data2})});
            out.push_back({e.time + e.value, Hex({uint8_t(0x80 | e.Channel()), e.data1})});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Expected& a, const Expected& b) { return a.tick < b.tick; });
    return out;
}

bool Matches(const std::string& got, const std::string& want)
{
    if (want[0] != '8')
        return got == want;
    // "8c kk vv" or "9c kk 00".
    return got.size() == 8 && got[1] == want[1] && got.substr(3, 2) == want.substr(3, 2) &&
           (got[0] == '8' || (got[0] == '9' && got.substr(6) == "00"));
}

struct Row {
    int64_t us;
    std::string port, bytes;
};

std::vector<Row> ReadCapture(const std::string& path, std::string* header)
{
    std::vector<Row> rows;
    std::ifstream in(path);
    std::getline(in, *header);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Row r;
        std::string us;
        std::getline(fields, us, '\t');
        std::getline(fields, r.port, '\t');
        std::getline(fields, r.bytes);
        r.us = std::stoll(us);
        rows.push_back(r);
    }
    return rows;
}

// The automatic reset at the end of a run: five messages on each channel.
std::vector<std::string> AutomaticReset()
{
    std::vector<std::string> out;
    const char hex[] = "0123456789ABCDEF";
    for (int c = 0; c < 16; ++c)
        for (const char* m : {"B 7B 00", "B 01 00", "B 79 00", "B 40 00", "E 00 40"})
            out.push_back(m[0] + std::string(1, hex[c]) + (m + 1));
    return out;
}

class PlayCaptureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayCaptureTest, TheCaptureIsTheSongsEventsFromTheStartInOrderAtTheirTicks)
{
    test::TempDir dir;
    const test::Bytes bytes = GeneratedSong();
    test::WriteAll(dir.File("song.mid"), bytes);
    test::SongFixture songs;
    ASSERT_TRUE(songs.Read(bytes));
    ASSERT_EQ(songs.song.timebase, kTimebase);
    ASSERT_NE(songs.song.tracks[2].muteFlags, 0) << "the generated song mutes track 2";

    const std::string command = std::string("KVMIDI_BACKENDS=virtual '") + KV_KVTOOL + "' play '" +
                                dir.File("song.mid") + "' --from '" + GetParam() + "' --capture '" +
                                dir.File("out.tsv") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::string header;
    const std::vector<Row> rows = ReadCapture(dir.File("out.tsv"), &header);
    EXPECT_EQ(header, "usec\tport\tbytes");
    std::vector<Row> channel;
    for (const Row& r : rows) {
        EXPECT_EQ(r.port, "0");
        if (!r.bytes.empty() && r.bytes[0] != 'F')
            channel.push_back(r);
    }
    const std::vector<Expected> expected = ExpectedFromEvents(songs);
    const std::vector<std::string> reset = AutomaticReset();
    ASSERT_EQ(expected.size(), 16u);
    ASSERT_EQ(channel.size(), 1 + expected.size() + reset.size());

    // The chase: the program in effect at the start goes out before it.
    EXPECT_EQ(channel[0].bytes, "C0 05");
    // The first note is at the start itself: every time is read from it.
    const int64_t anchorUs = channel[1].us;
    const uint32_t startMs = TickToMs(songs.song.tempoMap, kTimebase, kStart);
    for (size_t i = 0; i < expected.size(); ++i) {
        const Row& got = channel[1 + i];
        SCOPED_TRACE(testing::Message() << "message " << i << " " << got.bytes << " at " << got.us << " us");
        EXPECT_TRUE(Matches(got.bytes, expected[i].bytes)) << "expected " << expected[i].bytes;
        // The capture stamps each message when it was really sent, so a
        // loaded machine may send any message (the first one included) a
        // little late. The song is slow so that a tick is long: at its
        // fastest tempo (80 beats per minute, 96 ticks per quarter) one tick
        // is 7.8 ms, so 2 ticks allow 15 ms of lateness either side, far
        // more than a real-time thread is late even on two busy cores, while
        // a message sent at a neighbouring event's time (12 ticks or more
        // away here) is still caught.
        const int64_t ms = (got.us - anchorUs + 500) / 1000;
        ASSERT_GE(ms, 0);
        const int32_t tick = MsToTick(songs.song.tempoMap, kTimebase, startMs + uint32_t(ms));
        EXPECT_NEAR(tick, expected[i].tick, 2);
    }
    const std::vector<std::string> tail = [&] {
        std::vector<std::string> t;
        for (size_t i = 1 + expected.size(); i < channel.size(); ++i)
            t.push_back(channel[i].bytes);
        return t;
    }();
    EXPECT_EQ(tail, reset) << "the reset at the stop";
}

// A time as the position field takes it, and the same start as plain ticks.
INSTANTIATE_TEST_SUITE_P(StartTexts, PlayCaptureTest, ::testing::Values("1.3:000", "1:3:000", "192"));

}  // namespace
}  // namespace kv
