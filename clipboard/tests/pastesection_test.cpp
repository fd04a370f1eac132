#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipboard/copysection.h"
#include "clipboard/instance.h"
#include "clipboard/pastesection.h"
#include "clipboard/sectiondata.h"
#include "clipboard/tests/clipdoc.h"
#include "song/timemaps.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::ClipDoc;
using test::Ev4;

// Section data of one block per stream, as another program might send it.
Bytes Section(const std::vector<Bytes>& streams, int32_t timebase = 120, int32_t length = 0,
              std::vector<int32_t> counts = {})
{
    Bytes data;
    SectionWriter w(data);
    SectionHeader h;
    h.blockCount = int32_t(streams.size());
    h.timebase = timebase;
    h.length = length;
    h.instance = ProgramInstance();
    w.Header(h);
    for (size_t i = 0; i < streams.size(); ++i)
        w.Block(streams[i], i < counts.size() ? counts[i] : 4);
    return data;
}

// A controller 7 of value v at delta, as a section stream.
Bytes Stream(uint8_t deltaHigh, uint8_t deltaLow, uint8_t v = 1)
{
    Bytes s = {0x00, 0xFF, 0x21, 0x01, 0x00};
    if (deltaHigh)
        s.push_back(deltaHigh);
    const Bytes rest = {deltaLow, 0xB0, 7, v, 0x00, 0xFF, 0x2F, 0x00};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

// A measure of the source song (a quarter note at its start, a controller
// a sixteenth in) pasted at From 960 of a 120-tick song whose track holds
// events at 100 and 1000. The events from From on move later by the
// section's length in the song's ticks: from a 96-tick song the 384-tick
// measure opens 480 ticks, just as a 480-tick measure does from a 120-tick
// one, so the pasted measure never runs into the moved events.
TEST(PasteSection, ScalesTimesLengthsAndTheGapToTheSongsTimebase)
{
    for (const int source : {120, 96}) {
        SCOPED_TRACE(source);
        ClipDoc from(source);
        const int32_t measure = 4 * source;
        from.Set(1, {test::Note(measure, 60, source), test::Ctrl(measure + source / 4, 7, 5)});
        ASSERT_TRUE(
            CopySection(*from.doc, {1}, measure, 2 * measure - 1, SectionMode::Section, from.clipboard));

        ClipDoc to(120);
        to.Set(1, {test::Ctrl(100, 1, 1), test::Ctrl(1000, 1, 2)});
        to.SelectTracks({1});
        to.song().from = 960;
        const PasteResult r = PasteSection(*to.doc, from.clipboard);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(to.Events(1),
                  (std::vector<Ev4>{
                      {100, 0xB0, 1, 0}, {960, 0x90, 60, 120}, {990, 0xB0, 7, 0}, {1480, 0xB0, 1, 0}}));
        ASSERT_TRUE(to.doc->journal().EditUndo(to.song(), false, false));
        EXPECT_EQ(to.Events(1), (std::vector<Ev4>{{100, 0xB0, 1, 0}, {1000, 0xB0, 1, 0}}));
    }
}

// An event copied 96 ticks after the first selected one of a 96-tick song
// lands 120 ticks after the start time in a 120-tick song. The pasted events
// become the track's selection.
TEST(PasteSelection, ScalesFromTheStartTimeAndSelectsThePastedEvents)
{
    ClipDoc from(96);
    Event a = test::Note(100, 60, 48), b = test::Ctrl(196, 7, 9);
    a.SetSelected(true);
    b.SetSelected(true);
    from.Set(1, {test::Ctrl(0, 1, 1), a, b});
    ASSERT_TRUE(CopySection(*from.doc, {1}, 0, 0, SectionMode::Selection, from.clipboard));

    ClipDoc to(120);
    Event old = test::Ctrl(500, 1, 1);
    old.SetSelected(true);
    to.Set(2, {old});
    const PasteResult r = PasteSelection(*to.doc, {2}, 480, false, from.clipboard);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(to.Events(2), (std::vector<Ev4>{{480, 0x90, 60, 60}, {500, 0xB0, 1, 0}, {600, 0xB0, 7, 0}}));
    EXPECT_EQ(to.Selected(2), (std::vector<int32_t>{480, 600}));
    EXPECT_EQ(to.song().tracks[2].selectedCount, 2);
}

TEST(PasteSection, TrackCountMustMatchTheBlocks)
{
    ClipDoc d(120, 4);
    d.Set(1, {test::Ctrl(0, 7, 1)});
    d.Set(2, {test::Ctrl(0, 7, 2)});
    d.SelectTracks({1, 2});
    ASSERT_TRUE(CopySection(*d.doc, {1, 2}, 0, 100, SectionMode::Section, d.clipboard));
    const std::vector<Ev4> before = d.Events(3);

    d.SelectTracks({1, 2, 3});
    EXPECT_FALSE(PasteSection(*d.doc, d.clipboard).ok);
    ASSERT_EQ(d.messages.shown().size(), 1u);
    EXPECT_EQ(d.messages.shown()[0].number, 295);
    EXPECT_NE(d.messages.shown()[0].text.find("Cannot paste 2 tracks into 3 tracks."), std::string::npos);

    d.messages.Clear();
    EXPECT_FALSE(PasteSelection(*d.doc, {1, 2, 3}, 0, false, d.clipboard).ok);
    EXPECT_EQ(d.messages.numbers(), std::vector<int>{295});
    EXPECT_EQ(d.Events(3), before);
}

// "Use Track's Channel" sends the pasted channel events to a track's one
// channel; a track on several channels keeps theirs.
TEST(PasteSelection, UseTracksChannelOnlyForASingleChannelTrack)
{
    ClipDoc d(120, 4);
    Event n = test::Note(0, 60, 10, 2), c = test::Ctrl(5, 7, 1, 3);
    n.SetSelected(true);
    c.SetSelected(true);
    d.Set(1, {n, c});
    ASSERT_TRUE(CopySection(*d.doc, {1}, 0, 0, SectionMode::Selection, d.clipboard));
    d.Set(2, {test::Ctrl(900, 1, 1, 9)});
    d.Set(3, {test::Ctrl(900, 1, 1, 4), test::Ctrl(901, 1, 1, 5)});
    for (const int track : {2, 3}) {
        ASSERT_TRUE(PasteSelection(*d.doc, {track}, 0, true, d.clipboard).ok);
        const std::vector<Ev4> events = d.Events(track);
        ASSERT_GE(events.size(), 2u);
        const int wanted = track == 2 ? 9 : 2;
        EXPECT_EQ(std::get<1>(events[0]), 0x90 | wanted) << "track " << track;
        EXPECT_EQ(std::get<1>(events[1]), 0xB0 | (track == 2 ? 9 : 3)) << "track " << track;
    }
}

// Wave events name waves of the source song: they are kept only when the
// data came from this program and the song has as many waves.
TEST(PasteSection, WavesOnlyFromThisProgramIntoASongWithEnoughWaves)
{
    ClipDoc d;
    d.song().waves.waves.resize(2);
    d.Set(1, {test::Wave(10, 1), test::Ctrl(20, 7, 1)});
    std::vector<uint8_t> data;
    ASSERT_TRUE(BuildSectionData(d.song(), {1}, 0, 99, SectionMode::Section, data));
    struct Case {
        const char* what;
        uint32_t instance;
        int32_t songWaves;
        bool kept;
    };
    const Case cases[] = {
        {"this program, as many waves", 0, 2, true},
        {"this program, fewer waves", 0, 1, false},
        {"another program", ProgramInstance() + 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.Set(2, {});
        d.song().waves.waves.resize(size_t(c.songWaves));
        PasteOptions options;
        options.instance = c.instance;
        ASSERT_TRUE(PasteSectionData(d.song(), data, {2}, options).ok);
        const std::vector<Ev4> events = d.Events(2);
        EXPECT_EQ(events.size(), c.kept ? 2u : 1u);
        EXPECT_EQ(std::get<1>(events.back()), 0xB0);
    }
}

// A block may hold more Events than it announces (a selection announces its
// selected count; bank controllers another song does not fold come back as
// Events): the paste makes room for them all rather than failing.
TEST(PasteSection, AnnouncedCountIsOnlyTheFirstReservation)
{
    ClipDoc d;
    Bytes stream = {0x00, 0xFF, 0x21, 0x01, 0x00};
    for (int i = 0; i < 1000; ++i)
        stream.insert(stream.end(), {0x01, 0xB0, 7, uint8_t(i & 0x7F)});
    stream.insert(stream.end(), {0x00, 0xFF, 0x2F, 0x00});
    d.Set(1, {test::Ctrl(5000, 1, 1)});
    ASSERT_LT(d.song().tracks[1].capacity, 1001);
    ASSERT_TRUE(PasteSectionData(d.song(), Section({stream}, 120, 0, {1}), {1}, PasteOptions{}).ok);
    const std::vector<Ev4> events = d.Events(1);
    ASSERT_EQ(events.size(), 1001u);
    EXPECT_EQ(events[999], (Ev4{1000, 0xB0, 7, 0}));
    EXPECT_EQ(events[1000], (Ev4{5000, 0xB0, 1, 0}));
}

// Hostile data into tracks 1 and 2 (each holding one controller): the
// message, how many blocks were pasted, and each track's Events after.
TEST(PasteSection, HostileDataStopsWithItsMessageAndKeepsTheTracksWhole)
{
    const Bytes ok = Stream(0, 0x10, 1);
    Bytes noEnd = ok;
    noEnd.resize(noEnd.size() - 4);  // the stream stops after its controller
    Bytes tornTag = Section({ok, ok});
    tornTag.resize(tornTag.size() - ok.size() - 10);  // the second block ends inside "KV4T"
    Bytes wrongTag = Section({ok, ok});
    wrongTag[kSectionHeaderBytes + kSectionBlockHeaderBytes + ok.size() + 3] = 'X';
    Bytes pastEnd = Section({ok, ok});
    pastEnd.resize(pastEnd.size() - 3);
    // Three controllers, 16 ticks apart: more than the room left in a track.
    const Bytes three = {0x00, 0xFF, 0x21, 0x01, 0x00, 0x10, 0xB0, 7,    1,   0x10,
                         7,    2,    0x10, 7,    3,    0x00, 0xFF, 0x2F, 0x00};
    Bytes hugeBlocks = Section({ok, ok});
    hugeBlocks[7] = 0x80;  // 2^31 blocks
    const Ev4 one{50, 0xB0, 1, 0}, two{60, 0xB0, 2, 0};
    struct Case {
        const char* what;
        Bytes data;
        int32_t at;
        int message;  // 0: none
        int pasted;
        std::vector<Ev4> track1, track2;
    };
    const Case cases[] = {
        {"whole", Section({ok, ok}), 0, 0, 2, {{16, 0xB0, 7, 0}, one}, {{16, 0xB0, 7, 0}, two}},
        {"no end of track", Section({ok, noEnd}), 0, 0, 2, {{16, 0xB0, 7, 0}, one}, {{16, 0xB0, 7, 0}, two}},
        {"fewer events announced than held",
         Section({three, ok}, 120, 0, {0, 0}),
         0,
         0,
         2,
         {{16, 0xB0, 7, 0}, {32, 0xB0, 7, 0}, {48, 0xB0, 7, 0}, one},
         {{16, 0xB0, 7, 0}, two}},
        {"not section data", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6}, 0, 291, 0, {one}, {two}},
        {"2^31 blocks", hugeBlocks, 0, 291, 0, {one}, {two}},
        {"one block for two tracks", Section({ok}), 0, 295, 0, {one}, {two}},
        {"second block tag torn", tornTag, 0, 291, 1, {{16, 0xB0, 7, 0}, one}, {two}},
        {"second block tag wrong", wrongTag, 0, 291, 1, {{16, 0xB0, 7, 0}, one}, {two}},
        {"second stream past the end", pastEnd, 0, 291, 1, {{16, 0xB0, 7, 0}, one}, {two}},
        {"event count 2^31",
         Section({ok, ok}, 120, 0, {4, int32_t(0x80000000u)}),
         0,
         291,
         1,
         {{16, 0xB0, 7, 0}, one},
         {two}},
        {"more events than bytes",
         Section({ok, ok}, 120, 0, {4, 0x7FFFFFFF}),
         0,
         291,
         1,
         {{16, 0xB0, 7, 0}, one},
         {two}},
        {"pasted times past 2^31", Section({Stream(0xA0, 0x00), ok}), 0x7FFFF000, 292, 0, {one}, {two}},
        {"moved times past 2^31", Section({ok, ok}, 120, 0x7FFFFFF0), 0, 292, 0, {one}, {two}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipDoc d;
        d.Set(1, {test::Make(50, 0xB0, 1)});
        d.Set(2, {test::Make(60, 0xB0, 2)});
        PasteOptions options;
        options.at = c.at;
        const PasteResult r = PasteSectionData(d.song(), c.data, {1, 2}, options);
        EXPECT_EQ(r.tracks, c.pasted);
        EXPECT_EQ(r.ok, c.message == 0);
        EXPECT_EQ(d.messages.numbers(), c.message ? std::vector<int>{c.message} : std::vector<int>{});
        EXPECT_EQ(d.Events(1), c.track1);
        EXPECT_EQ(d.Events(2), c.track2);
        // A partial paste is one undo step: Undo takes it all back.
        if (r.tracks > 0) {
            ASSERT_TRUE(d.doc->journal().EditUndo(d.song(), false, false));
            EXPECT_EQ(d.Events(1), std::vector<Ev4>{one});
        }
    }
}

}  // namespace
}  // namespace kv
