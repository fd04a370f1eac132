/*
 * Drives the song reader through byte images made with the SMF builder, then checks three things:
 * whether the read succeeds, which message numbers it shows, and what song it leaves. Each table
 * row queues button answers in the fixture's fake message box before reading, so every question
 * the reader asks is answered in order, and the shown messages come back as a list of numbers.
 * Helpers assemble whole or damaged files. Wave chunks are put together byte by byte because they
 * are MTrk chunks that hold wave records instead of events. Later tests merge, paste and load from
 * disk, and check that a failure leaves the open song, its path and its modified flag as they
 * were.
 */
#include <gtest/gtest.h>

#include "files/songfiles.h"
#include "files/tests/smfbuilder.h"
#include "song/song.h"
#include "strings/stringtable.h"

namespace kv::test {
namespace {

// Body with one note of the given key at its start, lasting 120 ticks (the length the truncation
// test reads back), then the end of track.
Body OneNote(int key = 60)
{
    return std::move(Body().Note(0, 0, key, 100, 120).End());
}

// Track-zero content: a tempo meta event (0x51) and a time-signature meta event (0x58) at tick 0
// and no notes, so it raises no warning about notes in track zero.
Body Conductor()
{
    return std::move(Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).Meta(0, 0x58, {4, 2, 24, 8}).End());
}

// Track chunks that the header does not mention are never read; the damaged
// file below replaces the third chunk's tag.
Bytes DamagedThird()
{
    Bytes file = Smf(120, {Conductor(), OneNote(), OneNote(62)});
    // Header 14 bytes, then the first chunk (8 + body) and the second.
    const size_t third = 14 + 8 + Conductor().bytes().size() + 8 + OneNote().bytes().size();
    // Overwriting the first byte of the third chunk's tag makes that chunk no longer read as a
    // track chunk, while the two chunks before it are untouched.
    file[third] = 'X';
    return file;
}

Bytes ManyChunks(int count)
{
    // Format 1 header that claims count tracks at 120 ticks per quarter, followed by exactly that
    // many one-note chunks; with 300 it passes the 256-track limit.
    Bytes file = Header(1, uint16_t(count), 120);
    for (int i = 0; i < count; ++i) {
        const Bytes c = TrackChunk(OneNote());
        file.insert(file.end(), c.begin(), c.end());
    }
    return file;
}

Bytes TruncatedLast()
{
    // The second track holds two notes. Cutting the last 7 bytes leaves its chunk shorter than its
    // length field claims, because that field was written before the resize.
    Bytes file = Smf(120, {Conductor(), Body().Note(0, 0, 60, 100, 120).Note(0, 0, 62, 100, 120).End()});
    file.resize(file.size() - 7);  // cuts the second note's note-off and the end of track
    return file;
}

// One header or chunk scenario. Answers are queued before the read, and messages lists the
// expected message numbers in the order shown. After the read, trackCount and timebase are
// compared with the song, or only timebase when the read fails.
struct ReadCase {
    const char* name;
    Bytes file;
    std::vector<Button> answers;
    bool loads;
    std::vector<int> messages;
    int trackCount;
    int32_t timebase;
};

TEST(ReadFile, HeaderAndChunkCases)
{
    const Bytes junk(20, 'j');
    const Bytes plain = Smf(96, {Conductor(), OneNote()});
    // The junk rows show that 255 is asked before any search and that Cancel ends the read. The
    // no-header row adds 256 once the search finds nothing. Empty and three-byte files skip the
    // question and go straight to 256. Failing rows expect timebase 120, the value the fresh
    // fixture's song starts with. The header-length rows show that 5 is refused (257) while 8 is
    // accepted and its extra bytes are passed over.
    const ReadCase cases[] = {
        {"format 1", plain, {}, true, {}, 2, 96},
        {"format 0", Smf(240, {OneNote()}), {}, true, {}, 1, 240},
        {"rmi wraps the same file", Riff(plain), {}, true, {}, 2, 96},
        {"junk before MThd, OK searches", Cat({junk, plain}), {Button::Ok}, true, {255}, 2, 96},
        {"junk before MThd, Cancel fails", Cat({junk, plain}), {Button::Cancel}, false, {255}, 0, 120},
        {"no header anywhere", junk, {Button::Ok}, false, {255, 256}, 0, 120},
        // Too short to hold a header tag: nothing to search, not a MIDI file.
        {"empty file", {}, {}, false, {256}, 0, 120},
        {"three bytes", {'M', 'T', 'h'}, {}, false, {256}, 0, 120},
        {"format 2, OK loads every chunk",
         Cat({Header(2, 2, 96), TrackChunk(Conductor()), TrackChunk(OneNote())}),
         {Button::Ok},
         true,
         {258},
         2,
         96},
        {"format 2, Cancel fails",
         Cat({Header(2, 1, 96), TrackChunk(OneNote())}),
         {Button::Cancel},
         false,
         {258},
         0,
         120},
        {"header length 5", Cat({Header(1, 1, 96, 5), TrackChunk(OneNote())}), {}, false, {257}, 0, 120},
        {"header length 8 skips the extra bytes",
         Cat({Header(0, 1, 96, 8), TrackChunk(OneNote())}),
         {},
         true,
         {},
         1,
         96},
        // 0xE728: 25 frames per second, 40 ticks per frame; read as a tick count.
        {"SMPTE division read as ticks",
         Cat({Header(0, 1, 0xE728), TrackChunk(OneNote())}),
         {},
         true,
         {},
         1,
         0xE728},
        {"zero division gets the default timebase",
         Cat({Header(0, 1, 0), TrackChunk(OneNote())}),
         {},
         true,
         {},
         1,
         120},
        // Every chunk holds a note, track zero too: 267 follows.
        {"300 chunks, OK loads 256", ManyChunks(300), {Button::Ok}, true, {259, 267}, 256, 120},
        {"300 chunks, Cancel fails", ManyChunks(300), {Button::Cancel}, false, {259}, 0, 120},
        {"damaged third chunk, Cancel keeps two", DamagedThird(), {Button::Cancel}, true, {260}, 2, 120},
        // The search finds no later "MTrk": the load still ends there.
        {"damaged third chunk, OK searches", DamagedThird(), {Button::Ok}, true, {260, 261}, 2, 120},
        {"header counts more chunks than the file has",
         Cat({Header(1, 3, 120), TrackChunk(OneNote())}),
         {Button::Cancel},
         true,
         {260},
         1,
         120},
        {"file cut inside the last chunk keeps what was read", TruncatedLast(), {}, true, {263}, 2, 120},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per row keeps queued answers and shown messages from one row out of the
        // next.
        SongFixture f;
        // Answers are taken in the order the reader asks, so each list must match the questions
        // its row expects, no more and no fewer.
        for (Button b : c.answers)
            f.messages.Answer(b);
        EXPECT_EQ(f.Read(c.file), c.loads);
        EXPECT_EQ(f.messages.numbers(), c.messages);
        if (c.loads) {
            EXPECT_EQ(f.song.trackCount, c.trackCount);
            EXPECT_EQ(f.song.timebase, c.timebase);
        } else {
            // A failed header leaves the song's timebase as it was.
            EXPECT_EQ(f.song.timebase, c.timebase);
        }
    }
}

TEST(ReadFile, ThreeHundredChunksQuestionNamesBothCounts)
{
    SongFixture f;
    ASSERT_TRUE(f.Read(ManyChunks(300)));
    ASSERT_FALSE(f.messages.shown().empty());
    // The limit question is the first message shown; message 267, for the note in track zero,
    // follows it.
    EXPECT_EQ(f.messages.shown()[0].text, "Only the first 256 of 300 tracks will be loaded. Continue?");
}

TEST(ReadFile, TruncatedChunkKeepsTheNotesBeforeTheCut)
{
    SongFixture f;
    ASSERT_TRUE(f.Read(TruncatedLast()));
    // Track 1 is the second chunk. A note carries its length in value, so the first note's 120
    // shows that its note-off was paired even though the chunk was cut.
    const std::vector<Event> ev = f.Events(1);
    // The first note is whole; the second lost its note-off and lasts to the
    // end of the bytes read, which is its own start (0 ticks).
    ASSERT_GE(ev.size(), 1u);
    EXPECT_EQ(ev[0].Kind(), EventKind::NoteOn);
    EXPECT_EQ(ev[0].value, 120);
}

TEST(ReadFile, WarningsListTracksByTableIndex)
{
    // warnFile and warnSysEx are copied into the settings before the read. numbers holds the
    // expected messages, and lists holds the track list that each message other than 267 is
    // formatted with.
    struct Case {
        const char* name;
        Bytes file;
        bool warnFile;
        bool warnSysEx;
        std::vector<int> numbers;
        std::vector<std::string> lists;  // the %s of each message, in order
    };
    const Body sysex = std::move(Body().SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).End());
    const Body tempo = std::move(Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).Note(0, 1, 60, 90, 10).End());
    const Body key = std::move(Body().Meta(0, 0x59, {0x02, 0x00}).End());
    const Body sysexAndTempo =
        std::move(Body().SysEx(0, {0x43, 0xF7}).Meta(0, 0x51, {0x07, 0xA1, 0x20}).End());
    // The Conductor rows show that track 0 may hold tempo and a time signature without a warning,
    // but a sysex there is still listed ("0 3"). The all-at-once row fixes the order: notes in
    // track zero, tempo, key signature, then sysex. WarnFile off silences everything, and a
    // one-track file may hold notes in track 0.
    const Case cases[] = {
        {"tempo in track 1", Smf(120, {Conductor(), tempo}), true, false, {266}, {"1"}},
        {"sysex in tracks 0 and 3",
         Smf(120, {sysexAndTempo, OneNote(), OneNote(), sysex}),
         true,
         true,
         {268},
         {"0 3"}},
        {"key signature in track 2", Smf(120, {Conductor(), OneNote(), key}), true, false, {276}, {"2"}},
        {"notes in track zero", Smf(120, {OneNote(), OneNote()}), true, false, {267}, {}},
        {"all at once, in order",
         Smf(120, {OneNote(), tempo, key, sysex}),
         true,
         true,
         {267, 266, 276, 268},
         {"1", "2", "3"}},
        {"WarnFile off", Smf(120, {OneNote(), tempo, key}), false, false, {}, {}},
        {"one track may hold notes", Smf(120, {OneNote()}), true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongFixture f;
        f.files.settings.warnFile = c.warnFile;
        f.files.settings.warnSysEx = c.warnSysEx;
        ASSERT_TRUE(f.Read(c.file));
        EXPECT_EQ(f.messages.numbers(), c.numbers);
        size_t list = 0;
        for (const auto& shown : f.messages.shown()) {
            // 267 takes no track list, so it has no entry in lists and is skipped before the index
            // check.
            if (shown.number == 267)
                continue;
            ASSERT_LT(list, c.lists.size());
            const MsgArg arg(c.lists[list]);
            // The expected text is the string-table entry for the same number, formatted with the
            // list as its single %s argument.
            EXPECT_EQ(shown.text, FormatString(shown.number, {&arg, 1}).text);
            ++list;
        }
    }
}

TEST(ReadFile, MergeRescalesToTheSongTimebase)
{
    SongFixture f;
    ASSERT_TRUE(f.Read(Smf(120, {Conductor(), OneNote()})));
    // A quarter note at 96 ticks per quarter, starting on beat 2 (tick 96).
    const Bytes merged = Smf(96, {Body().Note(96, 2, 64, 80, 96).End()});
    // The second argument is the first track to fill. Passing trackCount appends the merged track
    // after the two tracks already loaded, giving 3.
    ASSERT_TRUE(f.Read(merged, f.song.trackCount));
    EXPECT_EQ(f.song.trackCount, 3);
    // The song keeps its own timebase; the merged file's 96 is used only to rescale its events.
    EXPECT_EQ(f.song.timebase, 120);
    const std::vector<Event> ev = f.Events(2);
    ASSERT_EQ(ev.size(), 1u);
    // 96 ticks at 96 per quarter are 120 ticks at 120 per quarter.
    EXPECT_EQ(ev[0].time, 120);
    EXPECT_EQ(ev[0].value, 120);
}

TEST(ReadFile, MergeThatFailsLeavesTheSongAsItWas)
{
    SongFixture f;
    TempDir dir;
    WriteAll(dir.File("song.mid"), Smf(120, {Conductor(), OneNote()}));
    // Forty 'x' bytes contain no MThd, so the reader asks whether to search, and the Cancel queued
    // below makes the merge fail before any track is added.
    WriteAll(dir.File("bad.mid"), Bytes(40, 'x'));
    ASSERT_TRUE(LoadSong(f.files, dir.File("song.mid")));
    f.messages.Answer(Button::Cancel);
    EXPECT_FALSE(MergeSong(f.files, dir.File("bad.mid")));
    EXPECT_EQ(f.song.trackCount, 2);
    // Slot 2, where the merge would have put its first track, stays empty.
    EXPECT_TRUE(f.song.tracks[2].IsEmpty());
}

TEST(ReadFile, LoadSongThatFailsLeavesTheOpenSongAsItWas)
{
    // Every way a load can fail is found before the song is touched: the
    // file does not open, or its header is refused or unusable.
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        Bytes bytes;
        std::vector<Button> answers;
        std::vector<int> messages;
    };
    const Bytes text = {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'};
    const Case cases[] = {
        {"missing file", nullptr, {}, {}, {269}},
        {"no header, search cancelled", "text.mid", text, {Button::Cancel}, {255}},
        {"no header found", "text.mid", text, {Button::Ok}, {255, 256}},
        {"empty file", "empty.mid", {}, {}, {256}},
        {"header too short", "short.mid", Cat({Header(1, 1, 240, 5), TrackChunk(OneNote())}), {}, {257}},
        {"format 2 refused",
         "f2.mid",
         Cat({Header(2, 1, 240), TrackChunk(OneNote())}),
         {Button::Cancel},
         {258}},
        {"too many tracks refused", "many.mid", ManyChunks(300), {Button::Cancel}, {259}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongFixture f;
        TempDir dir;
        // Each row first loads a good format 1 file at 96 ticks, so there is a known song, path
        // and format to compare against afterwards.
        WriteAll(dir.File("song.mid"), Smf(96, {Conductor(), OneNote()}));
        ASSERT_TRUE(LoadSong(f.files, dir.File("song.mid")));
        const std::vector<Event> before = f.Events(1);
        f.files.state.modified = true;  // an edit not saved yet
        // A row without a file still gets a path in the temp directory. That path is never
        // written, so the open fails with 269.
        const std::string bad = dir.File(c.file ? c.file : "missing.mid");
        if (c.file)
            WriteAll(bad, c.bytes);
        // Messages from the good load are cleared, so only the failing load's numbers are
        // compared.
        f.messages.Clear();
        for (Button b : c.answers)
            f.messages.Answer(b);

        EXPECT_FALSE(LoadSong(f.files, bad));
        EXPECT_EQ(f.messages.numbers(), c.messages);
        EXPECT_EQ(f.song.trackCount, 2);
        EXPECT_EQ(f.song.timebase, 96);
        EXPECT_EQ(f.Events(1), before);
        EXPECT_EQ(f.files.fileFormat, 1);
        EXPECT_EQ(f.files.state.documentPath, dir.File("song.mid"));
        EXPECT_TRUE(f.files.state.modified);
    }
}

TEST(ReadFile, DefaultSongLoadsOrReportsFailureQuietly)
{
    SongFixture f;
    TempDir dir;
    f.files.settings.defaultSongFile = dir.File("KVP$DEF.MID");
    // No default song file exists yet. The load fails without showing anything, unlike LoadSong,
    // which shows 269 for a missing file.
    EXPECT_FALSE(LoadDefaultSong(f.files));
    EXPECT_TRUE(f.messages.numbers().empty());

    WriteAll(f.files.settings.defaultSongFile, Smf(120, {Conductor(), OneNote()}));
    EXPECT_TRUE(LoadDefaultSong(f.files));
    EXPECT_EQ(f.song.trackCount, 2);
}

// A wave record 0x10 (wave number, little-endian) as a track event.
Body& WaveEvent(Body& b, uint32_t delta, int number)
{
    // Each wave-number byte is cut to 8 bits, so number 1 writes 1 then 0. The merge test shows
    // the reader then maps this number onto the song's wave table.
    return b.Meta(delta, 0x7F, {0x00, 0x00, 0x5B, 0x10, uint8_t(number), uint8_t(number >> 8)});
}

Bytes WaveRecord(uint8_t type, const Bytes& data)
{
    // Delta 0, then a 0x7F meta event. Its length counts the four record-header bytes plus the
    // data, so 3 data bytes give a length of 7.
    Bytes r = {0x00, 0xFF, 0x7F};
    PutVarLen(r, uint32_t(data.size() + 4));
    r.insert(r.end(), {0x00, 0x00, 0x5B, type});
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

Bytes WaveStart(const std::string& name, int number)
{
    // The name fills a 60-byte NUL-padded field. After it come the number, low byte first, and an
    // 18-byte format block of 0x11. That makes 80 data bytes in all, so a valid start record is 4
    // + 80 = 84 bytes long.
    Bytes d(60, 0);
    std::copy(name.begin(), name.end(), d.begin());
    d.push_back(uint8_t(number));
    d.push_back(uint8_t(number >> 8));
    const Bytes format(18, 0x11);
    d.insert(d.end(), format.begin(), format.end());
    return WaveRecord(0x12, d);
}

Bytes WaveChunk(std::initializer_list<Bytes> records)
{
    Bytes body = Cat(records);
    // An end-of-track meta event closes the chunk after the records.
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    return Chunk("MTrk", body);
}

Bytes FileWithWaves()
{
    Body waves;
    WaveEvent(waves, 0, 1);
    WaveEvent(waves, 10, 0);
    waves.End();
    // The header counts three chunks, so the wave chunk written last lies within the declared
    // count. The checks below show that a 0x13 after "kick" becomes kick's samples and the 0x14
    // after "snare" becomes snare's fact.
    return Cat({Header(1, 3, 120), TrackChunk(Conductor()), TrackChunk(waves),
                WaveChunk({WaveStart("kick", 0), WaveRecord(0x13, {1, 2, 3}), WaveStart("snare", 1),
                           WaveRecord(0x14, {9}), WaveRecord(0x13, {4, 5})})});
}

TEST(ReadFile, WaveChunkFillsTheWaveTable)
{
    SongFixture f;
    ASSERT_TRUE(f.Read(FileWithWaves()));
    EXPECT_EQ(f.song.trackCount, 2);  // the wave chunk is not a track
    ASSERT_EQ(f.waves.Count(), 2);
    EXPECT_EQ(f.waves.waves[0].name, "kick");
    EXPECT_EQ(f.waves.waves[0].samples, (Bytes{1, 2, 3}));
    EXPECT_EQ(f.waves.waves[0].format, Bytes(18, 0x11));
    EXPECT_EQ(f.waves.waves[1].name, "snare");
    EXPECT_EQ(f.waves.waves[1].number, 1);
    EXPECT_EQ(f.waves.waves[1].fact, Bytes{9});
}

TEST(ReadFile, InvalidWaveRecordKeepsTheWavesBeforeIt)
{
    SongFixture f;
    Body waves;
    WaveEvent(waves, 0, 0);
    waves.End();
    // The second start record is 4 + 70 bytes long: below the shortest valid.
    const Bytes file = Cat({Header(1, 2, 120), TrackChunk(waves),
                            WaveChunk({WaveStart("one", 0), WaveRecord(0x13, {7}),
                                       WaveRecord(0x12, Bytes(70, 0)), WaveRecord(0x13, {8})})});
    ASSERT_TRUE(f.Read(file));
    // Reading of wave records stops at the short start record, so the 0x13 after it belongs to no
    // wave and only "one" is kept.
    ASSERT_EQ(f.waves.Count(), 1);
    EXPECT_EQ(f.waves.waves[0].name, "one");
}

TEST(ReadFile, MergedWaveEventsFollowTheSongsOwnWaves)
{
    SongFixture g;
    TempDir dir;
    WriteAll(dir.File("w.mid"), FileWithWaves());
    ASSERT_TRUE(LoadSong(g.files, dir.File("w.mid")));
    // Merging the same file again appends its two waves after the song's two and its two tracks
    // after the song's two; the waves track lands at index 3.
    ASSERT_TRUE(MergeSong(g.files, dir.File("w.mid")));
    EXPECT_EQ(g.waves.Count(), 4);
    EXPECT_EQ(g.song.trackCount, 4);
    const std::vector<Event> merged = g.Events(3);
    ASSERT_EQ(merged.size(), 2u);
    // The file's waves 1 and 0 are the song's waves 3 and 2 after the merge.
    EXPECT_EQ(merged[0].value, 3);
    EXPECT_EQ(merged[1].value, 2);
}

TEST(ReadBlock, PastedTracksLoseWaveEventsAndRescale)
{
    SongFixture f;
    ASSERT_TRUE(f.Read(Smf(120, {Conductor()})));
    Body b;
    WaveEvent(b, 0, 0);
    // Note at delta 48 with 48 ticks per quarter. The wave event ahead of it is dropped, because a
    // pasted block keeps no waves.
    b.Note(48, 0, 60, 100, 48).End();
    const Bytes block = Smf(48, {b});
    // The third argument is the track to paste into; with one track loaded, the block lands in
    // track 1.
    ASSERT_TRUE(ReadBlock(f.files, block, f.song.trackCount));
    EXPECT_EQ(f.song.trackCount, 2);
    const std::vector<Event> ev = f.Events(1);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].Kind(), EventKind::NoteOn);
    EXPECT_EQ(ev[0].time, 120);  // 48 ticks at 48 per quarter
    // No load warnings for clipboard data.
    EXPECT_TRUE(f.messages.numbers().empty());
}

TEST(ReadBlock, NoBlockReports270)
{
    SongFixture f;
    // An empty block fails and shows message 270 alone.
    EXPECT_FALSE(ReadBlock(f.files, {}, 0));
    EXPECT_EQ(f.messages.numbers(), std::vector<int>{270});
}

}  // namespace
}  // namespace kv::test
