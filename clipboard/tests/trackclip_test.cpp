#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipboard/tests/clipdoc.h"
#include "clipboard/trackclip.h"
#include "files/tests/smfbuilder.h"

namespace kv {
namespace {

using test::Body;
using test::ClipDoc;
using test::Ev4;

// Tracks named One, Two and Three after the conductor track.
struct NamedDoc : ClipDoc {
    NamedDoc() : ClipDoc(120, 4)
    {
        song().tracks[1].name = "One";
        song().tracks[2].name = "Two";
        song().tracks[3].name = "Three";
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 1; i < song().trackCount; ++i)
            names.push_back(song().tracks[i].name);
        return names;
    }
};

// Two tracks of a 96-tick song: a named quarter note each.
std::vector<uint8_t> TwoTracks()
{
    return test::Smf(96, {Body().Text(0, 3, "P1").Note(0, 0, 60, 100, 96).End(),
                          Body().Text(0, 3, "P2").Note(48, 1, 62, 100, 24).End()});
}

TEST(PasteTracks, GoToTheCurrentTrackButNeverBeforeTheConductor)
{
    struct Case {
        int current;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {2, {"One", "P1", "P2", "Two", "Three"}},
        {0, {"P1", "P2", "One", "Two", "Three"}},
        {1, {"P1", "P2", "One", "Two", "Three"}},
        {4, {"One", "Two", "Three", "P1", "P2"}},  // the next-track row: appended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        NamedDoc d;
        ASSERT_TRUE(d.clipboard.Put(kMimeMidi, TwoTracks()));
        d.song().currentTrack = c.current;
        ASSERT_TRUE(PasteTracks(*d.doc, d.clipboard));
        EXPECT_EQ(d.Names(), c.names);
        EXPECT_EQ(d.song().tracks[0].name, "Conductor Track");
        EXPECT_TRUE(d.messages.numbers().empty());
    }
}

// Paste cannot be undone, but it is a change: the counter the automatic
// save compares moves, the song is modified and the automatic save armed.
TEST(PasteTracks, CountsAsAChangeButCannotBeUndone)
{
    NamedDoc d;
    ASSERT_TRUE(d.clipboard.Put(kMimeMidi, TwoTracks()));
    const uint32_t changes = d.doc->journal().ChangeCount();
    EXPECT_FALSE(d.doc->autoSave().Pending());
    d.song().currentTrack = 2;
    ASSERT_TRUE(PasteTracks(*d.doc, d.clipboard));
    EXPECT_EQ(d.doc->journal().ChangeCount(), changes + 1);
    EXPECT_TRUE(d.doc->IsModified());
    EXPECT_TRUE(d.doc->autoSave().Pending());
    EXPECT_TRUE(d.timer.running);
    EXPECT_FALSE(d.doc->journal().EditUndo(d.song(), false, false));
    EXPECT_EQ(d.song().trackCount, 6);
    EXPECT_EQ(d.song().tracks[3].name, "P2");
}

// The tracks come in at the song's timebase, without wave events.
TEST(PasteTracks, TracksTakeTheSongsTimebase)
{
    NamedDoc d;
    const std::vector<uint8_t> data =
        test::Smf(96, {Body().Note(96, 0, 60, 100, 48).Meta(0, 0x7F, {0, 0, 0x5B, 0x10, 0, 0}).End()});
    ASSERT_TRUE(d.clipboard.Put(kMimeMidi, data));
    d.song().currentTrack = 4;
    ASSERT_TRUE(PasteTracks(*d.doc, d.clipboard));
    EXPECT_EQ(d.Events(4), (std::vector<Ev4>{{120, 0x90, 60, 60}}));
}

// Every failure shows its message and leaves the song as it was.
TEST(PasteTracks, DataThatIsNoSongChangesNothing)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;  // empty: no MIDI data on the clipboard
        int message;                // the last message shown
    };
    const Case cases[] = {
        {"no MIDI data", {}, 253},
        {"a header and no track", test::Header(1, 1, 96), 254},
        {"a header announcing no track", test::Cat({test::Header(1, 0, 96), test::TrackChunk(Body().End())}),
         254},
        {"not a MIDI file", {'K', 'V', '4', 'H', 1, 2, 3, 4}, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NamedDoc d;
        if (!c.data.empty()) {
            ASSERT_TRUE(d.clipboard.Put(kMimeMidi, c.data));
        }
        d.song().currentTrack = 2;
        const uint32_t changes = d.doc->journal().ChangeCount();
        EXPECT_FALSE(PasteTracks(*d.doc, d.clipboard));
        ASSERT_FALSE(d.messages.numbers().empty());
        EXPECT_EQ(d.messages.numbers().back(), c.message);
        EXPECT_EQ(d.Names(), (std::vector<std::string>{"One", "Two", "Three"}));
        EXPECT_EQ(d.doc->journal().ChangeCount(), changes);
    }
}

// Copy writes the tracks of the set, whatever is selected, and leaves the
// selection as it was; pasted elsewhere they come back whole.
TEST(CopyTracks, WritesTheSetAndPastesBackWhole)
{
    NamedDoc from;
    from.Set(1, {test::Note(0, 60, 120), test::Ctrl(30, 7, 100)});
    from.Set(3, {test::Note(240, 64, 60, 2)});
    from.SelectTracks({2});
    ASSERT_TRUE(CopyTracks(*from.doc, {3, 1}, from.clipboard));
    EXPECT_EQ(from.song().tracks[2].trackSelected, 1);
    EXPECT_EQ(from.song().tracks[1].trackSelected, 0);

    NamedDoc to;
    to.song().currentTrack = 4;
    ASSERT_TRUE(PasteTracks(*to.doc, from.clipboard));
    EXPECT_EQ(to.Names(), (std::vector<std::string>{"One", "Two", "Three", "One", "Three"}));
    EXPECT_EQ(to.Events(4), from.Events(1));
    EXPECT_EQ(to.Events(5), from.Events(3));

    EXPECT_FALSE(CopyTracks(*from.doc, {}, from.clipboard));
    EXPECT_FALSE(CopyTracks(*from.doc, {7}, from.clipboard));  // no such track
}

}  // namespace
}  // namespace kv
