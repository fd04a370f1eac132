/*
 * Tests how WriteSong, BackupName and OnSaveDocument turn a loaded song into a saved file. Each
 * test builds a standard MIDI file in memory with the Body and Smf helpers, loads it through
 * SaveFixture or SongFixture, saves it into a temporary directory, then checks the bytes written,
 * the message numbers shown, the directory listing or a reload through LoadSong. Answers are
 * queued on the messages object before a save so that yes/no prompts resolve without a user. The
 * fixture's settings and state fields (useBak, warnKV, autoSaveFile, changeCount) select which
 * path of the writer runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "files/backup.h"
#include "files/chunkio.h"
#include "files/fileops.h"
#include "files/songfiles.h"
#include "files/tests/smfbuilder.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/trackstore.h"

namespace kv::test {
namespace {

// A conductor track: one tempo meta event (type 0x51) at time zero, then end of track; it serves
// as track zero in the multi-track files.
Body Conductor()
{
    return std::move(Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End());
}

// Two notes at time zero on the given channel, then end of track; Notes(1) gives a second track
// whose events differ from Notes().
Body Notes(int channel = 0)
{
    return std::move(Body().Note(0, channel, 60, 100, 120).Note(0, channel, 64, 90, 60).End());
}

// A saved song: loaded from bytes into a fixture that saves into dir.
struct SaveFixture : SongFixture {
    // Each fixture owns its own directory, so the name checks on dir.Names() see only the files of
    // one test.
    TempDir dir;
    std::string path = dir.File("tune.mid");

    // Backups are off unless a test turns them on, and messages from reading are cleared, so each
    // test sees only the messages of its own save.
    explicit SaveFixture(const Bytes& file)
    {
        files.settings.useBak = false;
        EXPECT_TRUE(Read(file));
        files.state.documentPath = path;
        messages.Clear();
    }
    // A document save: the second argument true would write the clipboard and the third true an
    // automatic save, as the later tests show.
    int Save() { return WriteSong(files, false, false); }
};

// Format 0 for a single track and format 1 for more; the chunk count equals the track count, and
// the file is exactly the header followed by one MTrk chunk per track.
TEST(WriteSong, FileIsHeaderThenOneChunkPerPackedStream)
{
    struct Case {
        const char* name;
        Bytes file;
        uint16_t format;
        uint16_t chunks;
    };
    const Case cases[] = {
        {"one track is format 0", Smf(96, {Notes()}), 0, 1},
        {"two tracks are format 1", Smf(96, {Conductor(), Notes()}), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f(c.file);
        ASSERT_EQ(f.Save(), 0);
        Bytes expected = Header(c.format, c.chunks, 96);
        for (int i = 0; i < f.song.trackCount; ++i) {
            const Track& t = f.song.tracks[i];
            // Only the first streamSize bytes of each track's stream make up its chunk body.
            const Bytes chunk = Chunk("MTrk", Bytes(t.stream.begin(), t.stream.begin() + t.streamSize));
            expected.insert(expected.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(ReadAll(f.path), expected);
        // A successful document save clears the modified flag.
        EXPECT_FALSE(f.files.state.modified);
    }
}

// A No answer to a conformance prompt cancels with result 1, while informational messages (268,
// 273) need no answer and the save still returns 0. Backups are on and an old file is present, so
// a cancel can be shown to leave that file alone and create no backup.
TEST(WriteSong, ConformanceChecksBeforeADocumentSave)
{
    // The tempo event placed in track 3 triggers message 271; the text reports the track number as
    // 3.
    const Body tempoIn3 = std::move(Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End());
    const Body sysex = std::move(Body().SysEx(0, {0x41, 0x10, 0xF7}).End());
    const Body own = std::move(Body().Meta(0, 0x7F, {0x00, 0x00, 0x5B, 0x01, 'C', 'm'}).End());
    struct Case {
        const char* name;
        Bytes file;
        std::vector<Button> answers;
        int result;
        std::vector<int> numbers;
        std::string firstText;
    };
    const Case cases[] = {
        {"tempo in track 3, No cancels",
         Smf(120, {Conductor(), Notes(), Notes(1), tempoIn3}),
         {Button::No},
         1,
         {271},
         "Tempo & Time Signature events are in track(s) 3 and these should only be in track zero.  This "
         "means the "
         "file won't conform to the MIDI file specification, and may not be usable in other programs.  Save "
         "Anyway?"},
        {"tempo in track 3, Yes saves",
         Smf(120, {Conductor(), Notes(), Notes(1), tempoIn3}),
         {Button::Yes},
         0,
         {271},
         ""},
        {"sysex is reported",
         Smf(120, {Conductor(), sysex}),
         {},
         0,
         {268},
         "Track(s) 1 contain MIDI System Exclusive messages."},
        {"own records are reported",
         Smf(120, {Conductor(), own}),
         {},
         0,
         {273},
         "Warning: Track(s) 1 contains Kelvane specific events.  These will not be understood by other "
         "programs, although the file should be loadable."},
        {"notes in track zero, No cancels", Smf(120, {Notes(), Notes(1)}), {Button::No}, 1, {272}, ""},
        {"a conforming song saves silently", Smf(120, {Conductor(), Notes()}), {}, 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f(c.file);
        f.files.settings.useBak = true;
        // Three bytes stand in as the earlier file so a cancelled save can be compared byte for
        // byte.
        WriteAll(f.path, {'o', 'l', 'd'});
        for (Button b : c.answers)
            f.messages.Answer(b);
        EXPECT_EQ(f.Save(), c.result);
        EXPECT_EQ(f.messages.numbers(), c.numbers);
        // Only the first message's text is compared, and only where the case gives one.
        if (!c.firstText.empty() && !f.messages.shown().empty()) {
            EXPECT_EQ(f.messages.shown()[0].text, c.firstText);
        }
        if (c.result != 0) {
            // Cancelled: nothing written and no backup made.
            EXPECT_EQ(ReadAll(f.path), (Bytes{'o', 'l', 'd'}));
            // The directory still holds just the song, so no backup file was created before the
            // cancel.
            EXPECT_EQ(f.dir.Names(), std::vector<std::string>{"tune.mid"});
        }
    }
}

// Three waves; the tracks use wave 2 first, then wave 0; wave 1 is unused.
Bytes ThreeWavesTwoUsed(int secondReference = 0)
{
    // Data of a wave reference event: the own prefix 00 00 5B 10, then the wave number and a zero
    // byte.
    auto wave = [](uint8_t n) { return Bytes{0x00, 0x00, 0x5B, 0x10, n, 0x00}; };
    Body t1 = std::move(Body().Meta(10, 0x7F, wave(2)).End());
    // secondReference lets a test point track 2 at a wave number past the table, as in
    // WaveNumberPastTheTableBecomesWaveZero.
    Body t2 = std::move(Body().Meta(20, 0x7F, wave(uint8_t(secondReference))).End());
    Bytes chunk;
    for (uint8_t w = 0; w < 3; ++w) {
        // Start record data: a 60-byte zeroed name area whose first byte is 'a', 'b' or 'c', the
        // wave number as two little-endian bytes, then 16 format bytes filled with w.
        Bytes start(60, 0);
        start[0] = uint8_t('a' + w);
        start.insert(start.end(), {w, 0});
        start.insert(start.end(), 16, w);
        // Wraps data as an own meta event at delta 0; the length counts the four prefix bytes plus
        // the data.
        auto record = [](uint8_t type, const Bytes& data) {
            Bytes r = {0x00, 0xFF, 0x7F};
            PutVarLen(r, uint32_t(data.size() + 4));
            r.insert(r.end(), {0x00, 0x00, 0x5B, type});
            r.insert(r.end(), data.begin(), data.end());
            return r;
        };
        // Each wave is a start record followed by three sample bytes 0xA0 + w, so wave 2's samples
        // read A2 A2 A2.
        chunk = Cat({chunk, record(0x12, start), record(0x13, Bytes(3, uint8_t(0xA0 + w)))});
    }
    chunk.insert(chunk.end(), {0x00, 0xFF, 0x2F, 0x00});
    // Format 1 with four chunks: the conductor, the two referencing tracks and the wave chunk
    // built by hand.
    return Cat(
        {Header(1, 4, 120), TrackChunk(Conductor()), TrackChunk(t1), TrackChunk(t2), Chunk("MTrk", chunk)});
}

// Saving drops unused wave 1 and renumbers the rest by first use: old wave 2 (track 1) becomes 0
// and old wave 0 (track 2) becomes 1. The events are rewritten to match, and a reload shows the
// samples moved with their waves.
TEST(WriteSong, CompactsTheWaveTableInOrderOfFirstUse)
{
    SaveFixture f(ThreeWavesTwoUsed());
    ASSERT_EQ(f.waves.Count(), 3);
    ASSERT_EQ(f.Save(), 0);
    ASSERT_EQ(f.waves.Count(), 2);
    EXPECT_EQ(f.waves.waves[0].name, "c");  // old wave 2, used first
    EXPECT_EQ(f.waves.waves[1].name, "a");  // old wave 0
    EXPECT_EQ(f.Events(1)[0].value, 0);
    EXPECT_EQ(f.Events(2)[0].value, 1);

    SongFixture back;
    ASSERT_TRUE(LoadSong(back.files, f.path));
    ASSERT_EQ(back.waves.Count(), 2);
    EXPECT_EQ(back.waves.waves[0].samples, Bytes(3, 0xA2));
    EXPECT_EQ(back.waves.waves[1].samples, Bytes(3, 0xA0));
    EXPECT_EQ(back.Events(1)[0].value, 0);
    EXPECT_EQ(back.Events(2)[0].value, 1);
}

// A reference to wave 7 with three waves shows message 239, which counts from one (number 8). The
// reference is then treated as old wave 0, so the table still compacts to c then a and track 2's
// event becomes 1.
TEST(WriteSong, WaveNumberPastTheTableBecomesWaveZero)
{
    SaveFixture f(ThreeWavesTwoUsed(7));
    // With warnKV off, message 239 is the first one shown.
    f.files.settings.warnKV = false;
    ASSERT_EQ(f.Save(), 0);
    ASSERT_FALSE(f.messages.shown().empty());
    EXPECT_EQ(f.messages.shown()[0].number, 239);
    EXPECT_EQ(f.messages.shown()[0].text,
              "The track asks for wave number 8, but there are only 3 waves in the file!");
    // Old wave 2 first, then the bad reference as old wave 0.
    ASSERT_EQ(f.waves.Count(), 2);
    EXPECT_EQ(f.waves.waves[1].name, "a");
    EXPECT_EQ(f.Events(2)[0].value, 1);
}

// Where the own record of a type starts in a file: FF 7F len 00 00 5B type.
// -1 when the file has none.
long OwnRecordAt(const Bytes& file, uint8_t type)
{
    // Matches FF 7F, skips the single length byte at i + 2, then matches 00 00 5B and the type.
    // Stopping at i + 7 keeps i + 6 inside the file.
    for (size_t i = 0; i + 7 <= file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0x7F && file[i + 3] == 0x00 && file[i + 4] == 0x00 &&
            file[i + 5] == 0x5B && file[i + 6] == type)
            return long(i);
    return -1;
}

// Data for an own meta event of the given type: the 00 00 5B prefix, the type, then the data
// bytes.
Bytes Own(uint8_t type, std::initializer_list<uint8_t> data)
{
    Bytes d = {0x00, 0x00, 0x5B, type};
    d.insert(d.end(), data);
    return d;
}

// Record 0x21 is written only when From or To differs from its default (0 and 0x7FFFFFFF), and a
// reload restores both values and the wave lead.
TEST(WriteSong, FromAndToAreSavedWheneverTheyAreNotTheDefaults)
{
    // The song record (0x21: wave lead, From, To) used to be written only
    // for songs with waves, so a song without waves lost its From and To.
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        bool record;
    };
    const Case cases[] = {
        {"defaults", 0, 0x7FFFFFFF, false},
        {"From set", 480, 0x7FFFFFFF, true},
        {"To set", 0, 1440, true},
        {"both set", 240, 960, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f(Smf(120, {Conductor(), Notes()}));
        f.song.from = c.from;
        f.song.to = c.to;
        f.song.tracks[0].changed = 1;
        ASSERT_EQ(f.Save(), 0);
        EXPECT_EQ(OwnRecordAt(ReadAll(f.path), 0x21) >= 0, c.record);
        SongFixture back;
        ASSERT_TRUE(LoadSong(back.files, f.path));
        EXPECT_EQ(back.song.from, c.from);
        EXPECT_EQ(back.song.to, c.to);
        EXPECT_EQ(back.song.waveLead, f.song.waveLead);
    }
}

TEST(WriteSong, DocumentRecordIsKeptOnlyWhereTheSongHasOne)
{
    // An opened song starts from 0, 0, 0, 0 and takes the file's record
    // 0x23 when there is one; it writes the record back only then (or once
    // the values are set). A new song has 1, 5, 6, 42 and writes them.
    struct Case {
        const char* name;
        Body conductor;
        std::array<uint8_t, 6> values;  // after opening
        bool record;                    // in the saved file
    };
    const Case cases[] = {
        {"file without the record", Conductor(), {0, 0, 0, 0, 0, 0}, false},
        {"file with the record",
         std::move(Body().Meta(0, 0x7F, Own(0x23, {2, 0, 7, 8, 9, 1})).End()),
         {2, 0, 7, 8, 9, 1},
         true},
        {"file with a record of zeros",
         std::move(Body().Meta(0, 0x7F, Own(0x23, {0, 0, 0, 0, 0, 0})).End()),
         {0, 0, 0, 0, 0, 0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteAll(dir.File("in.mid"), Smf(120, {c.conductor, Notes()}));
        SongFixture f;
        ASSERT_TRUE(LoadSong(f.files, dir.File("in.mid")));
        EXPECT_EQ(f.song.documentRecord, c.values);
        f.files.state.documentPath = dir.File("out.mid");
        ASSERT_EQ(WriteSong(f.files, false, false), 0);
        const Bytes saved = ReadAll(dir.File("out.mid"));
        ASSERT_EQ(OwnRecordAt(saved, 0x23) >= 0, c.record);
        if (c.record) {
            // Adding 7 skips FF 7F, the one-byte length, 00 00 5B and the type, landing on the six
            // values.
            const size_t at = size_t(OwnRecordAt(saved, 0x23)) + 7;
            EXPECT_TRUE(std::equal(c.values.begin(), c.values.end(), saved.begin() + long(at)));
        }
    }
    // A new song: the settings record of a new document.
    SongFixture fresh;
    // ResetSong and CreateTrackZero build a new document, whose values are 1, 0, 5, 6, 42, 0 in
    // all six bytes.
    ResetSong(fresh.song);
    ASSERT_TRUE(CreateTrackZero(fresh.song));
    EXPECT_EQ(fresh.song.documentRecord, (std::array<uint8_t, 6>{1, 0, 5, 6, 42, 0}));
    TempDir dir;
    fresh.files.state.documentPath = dir.File("new.mid");
    ASSERT_EQ(WriteSong(fresh.files, false, false), 0);
    EXPECT_GE(OwnRecordAt(ReadAll(dir.File("new.mid")), 0x23), 0);
}

// "Backup of <stem>.bmid" is used while it fits nameMax, otherwise "<stem>.bak". That name is 19
// characters for tune.mid, so nameMax 20 takes it and 19 does not. Only the last dot of the file
// name ends the stem ("my.tune"), and a dot in the directory ("/so.ngs") is ignored.
TEST(Backup, NameFollowsTheFileSystemsNameLength)
{
    struct Case {
        const char* path;
        long nameMax;
        const char* backup;
    };
    const Case cases[] = {
        {"/songs/tune.mid", 255, "/songs/Backup of tune.bmid"},
        {"/songs/tune.mid", 20, "/songs/Backup of tune.bmid"},
        {"/songs/tune.mid", 19, "/songs/tune.bak"},
        {"tune.mid", 255, "Backup of tune.bmid"},
        {"/songs/tune", 255, "/songs/Backup of tune.bmid"},
        {"/songs/my.tune.mid", 12, "/songs/my.tune.bak"},
        {"/so.ngs/tune", 12, "/so.ngs/tune.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(BackupName(c.path, c.nameMax), c.backup);
    }
}

// Every path reports a 14-byte name limit, too short for "Backup of tune.bmid", so backups fall
// back to the .bak form.
class ShortNames : public FileOps {
public:
    long NameMax(const std::string&) override { return 14; }
};

// The first save keeps "v1" as the long-named backup. The second save, under short names, backs up
// the first saved file as tune.bak and leaves the earlier backup in place.
TEST(WriteSong, BackupKeepsThePreviousVersion)
{
    SaveFixture f(Smf(120, {Conductor(), Notes()}));
    f.files.settings.useBak = true;
    WriteAll(f.path, {'v', '1'});
    ASSERT_EQ(f.Save(), 0);
    EXPECT_EQ(ReadAll(f.dir.File("Backup of tune.bmid")), (Bytes{'v', '1'}));
    const Bytes second = ReadAll(f.path);

    ShortNames ops;
    f.files.ops = &ops;
    ASSERT_EQ(f.Save(), 0);
    EXPECT_EQ(ReadAll(f.dir.File("tune.bak")), second);
    EXPECT_EQ(f.dir.Names(), (std::vector<std::string>{"Backup of tune.bmid", "tune.bak", "tune.mid"}));
}

// An automatic save writes autoSaveFile only when changeCount differs from the count the writer
// last saved at. It returns 1 with no message when nothing changed.
TEST(WriteSong, AutomaticSaveOnlyWhenTheSongChanged)
{
    SaveFixture f(Smf(120, {Conductor(), Notes()}));
    f.files.settings.autoSaveFile = f.dir.File("KVP$Auto.sav");
    f.files.state.changeCount = 5;
    ASSERT_EQ(WriteSong(f.files, false, true), 0);
    EXPECT_FALSE(ReadAll(f.files.settings.autoSaveFile).empty());

    // A document save removes the automatic save file ...
    ASSERT_EQ(f.Save(), 0);
    EXPECT_EQ(f.dir.Names(), std::vector<std::string>{"tune.mid"});
    // ... and an automatic save right after it writes nothing.
    EXPECT_EQ(WriteSong(f.files, false, true), 1);
    EXPECT_EQ(f.dir.Names(), std::vector<std::string>{"tune.mid"});
    EXPECT_TRUE(f.messages.numbers().empty());

    f.files.state.changeCount = 6;
    EXPECT_EQ(WriteSong(f.files, false, true), 0);
    EXPECT_EQ(f.dir.Names().size(), 2u);
}

// Tracks 1 and 2 are selected, so the block is format 1 with two chunks and no wave chunk, and no
// conformance message is shown.
TEST(WriteSong, ClipboardHoldsTheSelectedTracksWithoutWaves)
{
    SaveFixture f(ThreeWavesTwoUsed());
    f.song.tracks[1].trackSelected = 1;
    f.song.tracks[2].trackSelected = 1;
    Bytes block;
    ASSERT_EQ(WriteSong(f.files, true, false, &block), 0);
    // 14 bytes is the MThd header: 8 bytes of chunk id and length plus 6 of data.
    ASSERT_GE(block.size(), 14u);
    // Format 1, two chunks, no wave chunk; the clipboard skips the checks.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 14), Header(1, 2, 120));
    EXPECT_TRUE(f.messages.numbers().empty());

    SongFixture paste;
    ASSERT_TRUE(paste.Read(Smf(120, {Conductor()})));
    ASSERT_TRUE(ReadBlock(paste.files, block, 1));
    EXPECT_EQ(paste.song.trackCount, 3);
    // Track 1 held only a wave reference, so with waves left out of the clipboard it arrives
    // empty.
    EXPECT_TRUE(paste.Events(1).empty());  // the wave events were dropped
}

// A successful save adopts the new path. A save into a folder that does not exist returns false,
// keeps the previous path and shows message 275.
TEST(OnSaveDocument, FailureKeepsTheOldPath)
{
    SaveFixture f(Smf(120, {Conductor(), Notes()}));
    EXPECT_TRUE(OnSaveDocument(f.files, f.dir.File("new.mid")));
    EXPECT_EQ(f.files.state.documentPath, f.dir.File("new.mid"));
    EXPECT_FALSE(OnSaveDocument(f.files, f.dir.File("no/such/folder.mid")));
    EXPECT_EQ(f.files.state.documentPath, f.dir.File("new.mid"));
    EXPECT_EQ(f.messages.numbers(), std::vector<int>{275});
}

}  // namespace
}  // namespace kv::test
