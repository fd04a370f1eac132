// kvtool record: a generated song is played into the engine's loopback
// output and recorded from its input, on real time, through the program's
// record run and record result. The take must be the song's notes at their
// ticks, across a tempo change, in the destination the command line chose.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "files/tests/smfbuilder.h"

namespace kv {
namespace {

constexpr uint16_t kTimebase = 96;

struct Note {
    int32_t tick, key, length;
};

// Slow, so that a tick is long (at 80 beats per minute, 96 ticks per
// quarter, one tick is 7.8 ms): 60 beats per minute, 80 from tick 192. The
// piano track's notes each start at a tick of their own.
const std::vector<Note> kPiano = {{0, 60, 48}, {96, 62, 48}, {192, 64, 30}, {250, 65, 20}, {300, 67, 40}};

test::Bytes GeneratedSong()
{
    test::Body piano;
    int32_t at = 0;
    // Each note's delta counts from the previous note's end (its note off).
    for (const Note& n : kPiano) {
        piano.Note(uint32_t(n.tick - at), 0, n.key, 100, uint32_t(n.length));
        at = n.tick + n.length;
    }
    return test::Smf(
        kTimebase, {test::Body().Meta(0, 0x51, {0x0F, 0x42, 0x40}).Meta(192, 0x51, {0x0B, 0x71, 0xB0}).End(0),
                    piano.End(0)});
}

struct ToolRun {
    int exit = -1;
    std::string out, lastLine;
};

// Runs kvtool record on the virtual ports with the loopback as output and
// record input; stderr is kept in the output too.
ToolRun Record(const std::string& arguments)
{
    const std::string command = std::string("KVMIDI_BACKENDS=virtual '") + KV_KVTOOL +
                                "' record --port 'Kelvane Loopback Out' --in 'Kelvane Loopback In' " +
                                arguments + " 2>&1";
    ToolRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe) != nullptr) {
        run.out += buffer.data();
        run.lastLine = buffer.data();
    }
    const int status = pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!run.lastLine.empty() && run.lastLine.back() == '\n')
        run.lastLine.pop_back();
    return run;
}

// The notes of a track of a written song.
std::vector<Note> NotesOf(test::SongFixture& songs, int track)
{
    std::vector<Note> notes;
    for (const Event& e : songs.Events(track))
        if (e.Kind() == EventKind::NoteOn)
            notes.push_back({e.time, e.data1, e.value});
    return notes;
}

// The loopback stamps each message when it was really sent, so a loaded
// machine may make one a little late: 2 ticks allow 15 ms either side, while
// a neighbouring note is 50 ticks or more away.
void ExpectNotesNear(const std::vector<Note>& got, const std::vector<Note>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "note " << i);
        EXPECT_EQ(got[i].key, want[i].key);
        EXPECT_NEAR(got[i].tick, want[i].tick, 2);
        EXPECT_NEAR(got[i].length, want[i].length, 3);
    }
}

class KvtoolRecordTest : public ::testing::Test {
protected:
    void SetUp() override { test::WriteAll(dir.File("song.mid"), GeneratedSong()); }
    bool ReadOut(test::SongFixture& songs) { return songs.Read(test::ReadAll(dir.File("out.mid"))); }
    std::string Song() const { return "--play '" + dir.File("song.mid") + "'"; }
    std::string Out() const { return "-o '" + dir.File("out.mid") + "'"; }
    test::TempDir dir;
};

TEST_F(KvtoolRecordTest, TheSongPlayedIntoTheLoopbackComesBackAsANewTrackAtItsTicks)
{
    const ToolRun run = Record(Out() + " " + Song());
    ASSERT_EQ(run.exit, 0) << run.out;
    EXPECT_NE(run.lastLine.find(" events were recorded, starting at "), std::string::npos) << run.out;
    test::SongFixture songs;
    ASSERT_TRUE(ReadOut(songs));
    ASSERT_EQ(songs.song.trackCount, 3);
    ExpectNotesNear(NotesOf(songs, 2), kPiano);
    EXPECT_EQ(NotesOf(songs, 1).size(), kPiano.size()) << "the song's own track stays";
}

// Into the piano track itself with the trims at 192..400: replacing drops
// its own notes from 192 on and keeps the recorded ones there; merging
// keeps both.
TEST_F(KvtoolRecordTest, IntoATrackReplacesOrMergesBetweenTheTrims)
{
    struct Case {
        const char* options;
        size_t notes;
    };
    for (const Case& c : {Case{"--into 1 --trim 192..400", 5}, Case{"--into 1 --merge --trim 192..400", 8}}) {
        SCOPED_TRACE(c.options);
        const ToolRun run = Record(Out() + " " + Song() + " " + c.options);
        ASSERT_EQ(run.exit, 0) << run.out;
        test::SongFixture songs;
        ASSERT_TRUE(ReadOut(songs));
        ASSERT_EQ(songs.song.trackCount, 2);
        const std::vector<Note> notes = NotesOf(songs, 1);
        EXPECT_EQ(notes.size(), c.notes);
        for (size_t i = 0; i < notes.size() && i < 2; ++i)
            EXPECT_EQ(notes[i].tick, kPiano[i].tick) << "the track's own notes before the trims stay";
    }
}

TEST_F(KvtoolRecordTest, FailuresSayTheirMessageAndWriteNothing)
{
    struct Case {
        std::string options;
        const char* message;
    };
    const Case cases[] = {
        // Nothing comes in without a song playing into the loopback.
        {"--seconds 0.3", "333: "},
        // The trims out of order.
        {Song() + " --trim 300..100", "335: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const ToolRun run = Record(Out() + " " + c.options);
        EXPECT_EQ(run.exit, 1) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        EXPECT_TRUE(test::ReadAll(dir.File("out.mid")).empty()) << "nothing is written";
    }
}

}  // namespace
}  // namespace kv
