/*
 * Feeds byte images from RolBuilder, or files from an optional corpus, to the ROL importer and
 * checks the song it builds: a conductor track 0 with a time signature and tempos, then one track
 * per voice with program changes, pitch bends and notes. RolFixture owns the song, wires it to a
 * fake message box and a time-map builder before any read, and collects the instrument list the
 * importer fills. Damaged-file cases queue one button answer and expect the importer's messages in
 * order, followed by an empty song at the default timebase. The instrument test runs
 * ApplyRolPatches and then a second import to check that a chosen program is stored and reused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "files/rolimport.h"
#include "files/tests/rolbuilder.h"
#include "platform/fakemessages.h"
#include "platform/memorysettings.h"
#include "platform/settingsstore.h"
#include "song/mapbuild.h"
#include "song/song.h"

namespace kv {
namespace {

using test::RolBuilder;

struct RolFixture {
    RolFixture()
    {
        // The song reaches the fixture's fake messages and time maps through these pointers, so
        // they are set before any read.
        song->messages = &messages;
        song->timeMaps = &maps;
    }
    bool Read(const std::vector<uint8_t>& bytes, const RolOptions& options = {})
    {
        // The file name passed here becomes the conductor track's name, as the first test checks.
        return ReadRol(*song, bytes, "SONG.ROL", options, instruments);
    }
    // Copies of one track's events of the given kind, in track order, taken from its first
    // eventCount entries.
    std::vector<Event> Events(int track, EventKind kind) const
    {
        std::vector<Event> out;
        const Track& t = song->tracks[track];
        for (int32_t i = 0; i < t.eventCount; ++i)
            if (t.events[size_t(i)].Kind() == kind)
                out.push_back(t.events[size_t(i)]);
        return out;
    }

    std::unique_ptr<Song> song = std::make_unique<Song>();
    FakeMessages messages;
    TimeMapBuilder maps;
    std::vector<RolInstrument> instruments;
};

// A 3/4 song at 48 ticks per beat, tempo 100 x 1.5, whose first voice plays
// key 60, rests, key 62 and key 200, then has two instruments, volumes and
// pitch; the other ten voices are empty.
RolBuilder FirstVoiceSong()
{
    RolBuilder b;
    b.Header(48, 3).Tempo(100.0f, {{0, 1.5f}, {96, 1.0f}});
    // The durations 48 + 48 + 96 + 48 add up to the total of 240 written first; key 0 is a rest.
    b.Notes(240, {{60, 48}, {0, 48}, {62, 96}, {200, 48}})
        .Instruments({{0, "PIANO1"}, {96, "BRASS"}})
        .Volumes({{48, 0.5f}, {192, 0.0f}})
        .Pitch({{0, 1.0f}, {48, 2.0f}, {96, 0.5f}});
    b.EmptyVoices(10);
    return b;
}

TEST(RolImport, BuildsTheSongFromTheVoices)
{
    RolFixture f;
    ASSERT_TRUE(f.Read(FirstVoiceSong().bytes));
    EXPECT_TRUE(f.messages.numbers().empty());
    const Song& s = *f.song;
    // Ticks per beat become the song's timebase unchanged, and waveLead is two beats of it.
    EXPECT_EQ(s.timebase, 48);
    EXPECT_EQ(s.waveLead, 2 * 48);
    // One conductor track plus eleven voices, the first one and the ten empty ones.
    EXPECT_EQ(s.trackCount, 12);
    EXPECT_EQ(s.tracks[0].name, "SONG.ROL");

    const std::vector<Event> sigs = f.Events(0, EventKind::TimeSig);
    ASSERT_EQ(sigs.size(), 1u);
    EXPECT_EQ(sigs[0].time, 0);
    EXPECT_EQ(sigs[0].data1, 3);
    EXPECT_EQ(sigs[0].data2, 2);
    // 1.5 x 100 x 100 and 1.0 x 100 x 100 hundredths.
    const std::vector<Event> tempos = f.Events(0, EventKind::Tempo);
    ASSERT_EQ(tempos.size(), 2u);
    EXPECT_EQ(tempos[0].TempoBpm100(), 15000);
    EXPECT_EQ(tempos[1].time, 96);
    EXPECT_EQ(tempos[1].TempoBpm100(), 10000);

    // The track is named after the first instrument and keeps the last one as its instrument.
    EXPECT_EQ(s.tracks[1].name, "PIANO1");
    EXPECT_EQ(s.tracks[1].instrument, "BRASS");
    // The rest moves the running time on; key 200 is no MIDI key. The first
    // note comes before any volume (127), the second under volume 0.5.
    const std::vector<Event> notes = f.Events(1, EventKind::NoteOn);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].time, 0);
    EXPECT_EQ(notes[0].data1, 60);
    EXPECT_EQ(notes[0].data2, 127);
    EXPECT_EQ(notes[0].value, 48);
    EXPECT_EQ(notes[1].time, 96);
    EXPECT_EQ(notes[1].data1, 62);
    // Velocity is the volume times 127 cut to an integer: 0.5 × 127 = 63.5 gives 63.
    EXPECT_EQ(notes[1].data2, 63);
    EXPECT_EQ(notes[1].value, 96);
    EXPECT_EQ(notes[0].Channel(), 0);

    // 1.0 is the centre; 2.0 stays within 14 bits.
    std::vector<int> bends;
    for (const Event& e : f.Events(1, EventKind::PtchBnd))
        bends.push_back(e.Bend() + 8192);
    // The wheel value is 8192 times the pitch, held to 14 bits: 1.0 gives 8192, 2.0 gives 16384
    // clamped to 16383, and 0.5 gives 4096.
    EXPECT_EQ(bends, (std::vector<int>{8192, 16383, 4096}));
    // One program change per instrument event, one for PIANO1 and one for BRASS.
    EXPECT_EQ(f.Events(1, EventKind::PgmChg).size(), 2u);
    // At one time the program change and the bend come before the note.
    const Track& voice = s.tracks[1];
    ASSERT_GE(voice.eventCount, 3);
    EXPECT_EQ(voice.events[0].Kind(), EventKind::PgmChg);
    EXPECT_EQ(voice.events[1].Kind(), EventKind::PtchBnd);
    EXPECT_EQ(voice.events[2].Kind(), EventKind::NoteOn);
}

TEST(RolImport, VolumesGiveVelocitiesWithinMidi)
{
    struct Case {
        float volume;
        int velocity;
    };
    // Volume 0 would be a note off; above 1 more than 127.
    const Case cases[] = {{0.0f, 1}, {1.0f, 127}, {1.5f, 127}, {0.25f, 31}, {-3.0f, 1}};
    // Velocity is the volume times 127, truncated and held to 1..127. For example, 0.25 gives
    // 31.75 and so 31, 0 and −3 rise to 1, and 1.5 falls to 127.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        RolBuilder b;
        b.Header(120, 4).Tempo(120.0f, {});
        b.Notes(10, {{60, 10}}).Instruments({}).Volumes({{0, c.volume}}).Pitch({});
        b.EmptyVoices(10);
        RolFixture f;
        ASSERT_TRUE(f.Read(b.bytes));
        const std::vector<Event> notes = f.Events(1, EventKind::NoteOn);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].data2, c.velocity);
    }
}

TEST(RolImport, TemposStayWithinTheirLimits)
{
    RolBuilder b;
    // Tempo is basic × multiplier in hundredths of a beat per minute, held between 800 and 35000.
    // Here 120 × 100 = 12000 bpm clamps to 35000, 120 × 0.01 = 1.2 bpm rises to 800, and a
    // negative multiplier also gives 800.
    b.Header(120, 4).Tempo(120.0f, {{0, 100.0f}, {10, 0.01f}, {20, -1.0f}});
    b.EmptyVoices(11);
    RolFixture f;
    ASSERT_TRUE(f.Read(b.bytes));
    std::vector<int> tempos;
    for (const Event& e : f.Events(0, EventKind::Tempo))
        tempos.push_back(e.TempoBpm100());
    EXPECT_EQ(tempos, (std::vector<int>{35000, 800, 800}));
}

// Two voices with one instrument share its entry; OK gives both its program
// and remembers it, and the next import starts from what was remembered.
TEST(RolImport, InstrumentsShareOneEntryAndAreRemembered)
{
    RolBuilder b;
    b.Header(120, 4).Tempo(120.0f, {});
    b.Notes(0, {}).Instruments({{0, "PIANO1"}}).Volumes({}).Pitch({});
    // Voice 2 starts on STRINGS and changes to PIANO1 at tick 10, so PIANO1 is used by two voices
    // but listed once.
    b.Notes(0, {}).Instruments({{0, "STRINGS"}, {10, "PIANO1"}}).Volumes({}).Pitch({});
    b.EmptyVoices(9);

    MemorySettings store;
    RolFixture f;
    ASSERT_TRUE(f.Read(b.bytes));
    // Entries appear in first-use order and start with programs 0 and 1.
    ASSERT_EQ(f.instruments.size(), 2u);
    EXPECT_EQ(f.instruments[0].name, "PIANO1");
    EXPECT_EQ(f.instruments[0].program, 0);
    EXPECT_EQ(f.instruments[1].program, 1);
    // TypedProgram takes the program as shown with base 1, so 41 is stored as 40. After
    // ApplyRolPatches, every PIANO1 program change carries that 40 as data1.
    f.instruments[0].program = TypedProgram(41, 1);
    ApplyRolPatches(*f.song, f.instruments, &store);
    EXPECT_EQ(f.Events(1, EventKind::PgmChg)[0].data1, 40);
    EXPECT_EQ(f.Events(2, EventKind::PgmChg)[1].data1, 40);
    EXPECT_EQ(f.Events(2, EventKind::PgmChg)[0].data1, 1);
    // No bank is set on these program changes, so Bank() returns -1.
    EXPECT_EQ(f.Events(1, EventKind::PgmChg)[0].Bank(), -1);

    RolFixture again;
    RolOptions options;
    // The store written by ApplyRolPatches is read back here, so the fresh import starts PIANO1 at
    // 40, which is shown as 41.
    options.remembered = &store;
    ASSERT_TRUE(again.Read(b.bytes, options));
    EXPECT_EQ(again.instruments[0].program, 40);
    EXPECT_EQ(ShownProgram(again.instruments[0].program, 1), 41);
}

TEST(RolImport, RestsOnlyAndNoPitchWheel)
{
    RolBuilder b;
    b.Header(120, 4).Tempo(120.0f, {});
    // Two rests fill the total of 96, so no note is made. With pitchWheel off, the single pitch
    // event makes no bend.
    b.Notes(96, {{0, 48}, {0, 48}}).Instruments({{0, "PIANO1"}}).Volumes({}).Pitch({{0, 1.5f}});
    b.EmptyVoices(10);
    RolFixture f;
    RolOptions options;
    options.pitchWheel = false;
    ASSERT_TRUE(f.Read(b.bytes, options));
    EXPECT_TRUE(f.Events(1, EventKind::NoteOn).empty());
    EXPECT_EQ(f.Events(1, EventKind::PgmChg).size(), 1u);
    EXPECT_TRUE(f.Events(1, EventKind::PtchBnd).empty());
}

TEST(RolImport, DamagedFilesEndWithTheirMessages)
{
    // Runs the given damage on a fresh builder and returns the resulting bytes.
    auto song = [](auto damage) {
        RolBuilder b;
        damage(b);
        return b.bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Button answer;
        std::vector<int> messages;
        bool read;
    };
    // Messages 229 to 233 name the section whose marker is wrong. The tempo rows show that No adds
    // 235 and fails, while Yes goes on with only 229. Rows that ask nothing still queue an answer,
    // which goes unused.
    const Case cases[] = {
        {"shorter than the header", std::vector<uint8_t>(181, 0), Button::Yes, {235}, false},
        {"0 ticks per beat",
         song([](RolBuilder& b) { b.Header(0, 4).Tempo(120, {}).EmptyVoices(11); }),
         Button::Yes,
         {235},
         false},
        {"no tempo marker, No",
         song([](RolBuilder& b) { b.Header(120, 4).Tempo(120, {}, "Tampo").EmptyVoices(11); }),
         Button::No,
         {229, 235},
         false},
        {"no tempo marker, Yes",
         song([](RolBuilder& b) { b.Header(120, 4).Tempo(120, {}, "").EmptyVoices(11); }),
         Button::Yes,
         {229},
         true},
        {"no note marker",
         song([](RolBuilder& b) {
             b.Header(120, 4).Tempo(120, {}).Notes(0, {}, "Voice").Instruments({}).Volumes({}).Pitch({});
         }),
         Button::No,
         {230, 235},
         false},
        {"no instrument marker",
         song([](RolBuilder& b) {
             b.Header(120, 4).Tempo(120, {}).Notes(0, {}).Instruments({}, "Timber").Volumes({}).Pitch({});
         }),
         Button::No,
         {231, 235},
         false},
        {"no volume marker",
         song([](RolBuilder& b) {
             b.Header(120, 4).Tempo(120, {}).Notes(0, {}).Instruments({}).Floats("Vol", {}).Pitch({});
         }),
         Button::No,
         {232, 235},
         false},
        {"no pitch marker",
         song([](RolBuilder& b) {
             b.Header(120, 4).Tempo(120, {}).Notes(0, {}).Instruments({}).Volumes({}).Floats("Bend", {});
         }),
         Button::No,
         {233, 235},
         false},
        {"a count past the end",
         song([](RolBuilder& b) {
             b.Header(120, 4).Tempo(120, {});
             // The last two bytes Tempo wrote are its event count. 65535 events with no data after
             // them run past the end.
             b.Put16At(b.bytes.size() - 2, 65535);
         }),
         Button::Yes,
         {235},
         false},
        {"zero durations never reach the total",
         song([](RolBuilder& b) {
             // Zero-length notes never add up to the total of 65535, so the note list runs out of
             // bytes first.
             b.Header(120, 4).Tempo(120, {}).Notes(65535, {{60, 0}, {61, 0}});
         }),
         Button::Yes,
         {235},
         false},
        {"a basic tempo that is no number",
         song([](RolBuilder& b) {
             b.Header(120, 4).Tempo(std::numeric_limits<float>::quiet_NaN(), {{0, 1.0f}}).EmptyVoices(11);
         }),
         Button::Yes,
         {235},
         false},
        {"an infinite volume",
         song([](RolBuilder& b) {
             b.Header(120, 4)
                 .Tempo(120, {})
                 .Notes(0, {})
                 .Instruments({})
                 .Volumes({{0, std::numeric_limits<float>::infinity()}})
                 .Pitch({});
         }),
         Button::Yes,
         {235},
         false},
        {"ten voices",
         song([](RolBuilder& b) { b.Header(120, 4).Tempo(120, {}).EmptyVoices(10); }),
         Button::Yes,
         {235},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RolFixture f;
        f.messages.Answer(c.answer);
        // Every row checks the result and the whole message list; failing rows also check that the
        // song was reset.
        EXPECT_EQ(f.Read(c.bytes), c.read);
        EXPECT_EQ(f.messages.numbers(), c.messages);
        if (!c.read) {
            // What was read is gone: an empty song at the default timebase.
            EXPECT_EQ(f.song->trackCount, 0);
            EXPECT_EQ(f.song->timebase, 120);
            EXPECT_TRUE(f.instruments.empty());
        }
    }
}

TEST(RolImport, CorpusSongImportsAndDamagedOnesFail)
{
    const std::filesystem::path dir = std::filesystem::path(KV_CORPUS_DIR) / "rol" / "adplug" / "test";
    // Without the corpus directory the test is skipped instead of failing.
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "no ROL corpus at " << dir;
    RolFixture f;
    ASSERT_TRUE(ImportRolFile(*f.song, (dir / "testmus" / "HIP_D.ROL").string(), {}, f.instruments));
    EXPECT_TRUE(f.messages.numbers().empty());
    EXPECT_EQ(f.song->trackCount, 12);
    EXPECT_EQ(f.song->tracks[0].name, "HIP_D.ROL");
    EXPECT_FALSE(f.instruments.empty());
    EXPECT_FALSE(f.Events(1, EventKind::NoteOn).empty());

    // Each fuzzed file must fail and show 235 among its messages; the rest of its message list is
    // not checked.
    for (const char* name : {"i-96_1.rol", "i-96_2.rol", "i-96_3.rol"}) {
        SCOPED_TRACE(name);
        RolFixture damaged;
        EXPECT_FALSE(
            ImportRolFile(*damaged.song, (dir / "fuzzing" / name).string(), {}, damaged.instruments));
        EXPECT_TRUE(damaged.messages.Has(235));
    }

    RolFixture missing;
    // A missing file shows 234 and nothing else.
    EXPECT_FALSE(ImportRolFile(*missing.song, (dir / "no such.rol").string(), {}, missing.instruments));
    EXPECT_EQ(missing.messages.numbers(), (std::vector<int>{234}));
}

}  // namespace
}  // namespace kv
