// The record result: the take trimmed and put into a new track or an existing
// one, replacing or merging, and what the song's undo journal makes of it.
#include <gtest/gtest.h>

#include <vector>

#include "files/tests/smfbuilder.h"
#include "song/scan.h"
#include "song/undojournal.h"
#include "song/undostep.h"
#include "transport/recordresult.h"
#include "transport/recordtake.h"

namespace kv {
namespace {

// Records each delay the journal asks for, so a test can see that a change armed an automatic
// save.
class AutoSaveHost : public UndoHost {
public:
    bool AutoSaveOn() const override { return true; }
    bool StartAutoSave(int64_t dueInMs) override
    {
        armed.push_back(dueInMs);
        return true;
    }
    std::vector<int64_t> armed;
};

// Counts SetModified calls, so a test can see that the song was marked as changed.
class CountingNotifier : public SongNotifier {
public:
    void SetModified() override { ++modified; }
    int modified = 0;
};

// Event times in order: enough to compare tracks without comparing whole events.
std::vector<int32_t> Times(const std::vector<Event>& events)
{
    std::vector<int32_t> out;
    for (const Event& e : events)
        out.push_back(e.time);
    return out;
}

// A note lasting 60 ticks at each time, on channel 0 with key k.
test::Body Notes(std::initializer_list<uint32_t> times, int key)
{
    // Each delta is measured from the end of the previous note (at moves to t + 60), so times must
    // be at least 60 apart: Notes({0, 960}) writes deltas 0 and 900.
    test::Body b;
    uint32_t at = 0;
    for (uint32_t t : times) {
        b.Note(t - at, 0, key, 100, 60);
        at = t + 60;
    }
    return b.End(0);
}

// 120 ticks a quarter, 4/4: a measure is 480 ticks.
class RecordResultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Track 0 holds only a meta event. Tracks 1 and 2 have one note at 0 with keys 40 and 41.
        // Track 3 has key 50 notes at 0, 960, 1440, 1920 and 2400.
        ASSERT_TRUE(
            songs.Read(test::Smf(120, {test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0), Notes({0}, 40),
                                       Notes({0}, 41), Notes({0, 960, 1440, 1920, 2400}, 50)})));
        songs.song.undo = &journal;
        songs.song.notifier = &notifier;
        ASSERT_EQ(songs.song.trackCount, 4);
        // The take uses key 70, so its events can still be told apart from track 3's key 50 notes
        // after a merge.
        ASSERT_TRUE(take.Build(songs.song, Notes({480, 960, 1500, 1920, 2500}, 70).bytes()));
        ASSERT_EQ(take.Count(), 5);
    }
    RecordResultForm Form(int destination, bool merge, bool noTrim)
    {
        // From and To are set before the form is built, so every case trims against the same 960
        // to 1920 range.
        songs.song.from = 960;
        songs.song.to = 1920;
        RecordResultForm f = MakeRecordResultForm(songs.song, take, merge, noTrim);
        f.destination = destination;
        return f;
    }

    test::SongFixture songs;
    CountingNotifier notifier;
    AutoSaveHost undoHost;
    UndoJournal journal{&undoHost};
    RecordTake take;
};

TEST_F(RecordResultTest, TrimsAndDestinations)
{
    struct Case {
        const char* name;
        int destination;
        bool merge;
        bool noTrim;
        std::vector<int32_t> times;  // of the destination afterwards
    };
    // Kept from the take: 960 <= time < 1920. Dropped from track 3 without
    // merge: 960 <= time <= 1920.
    const Case cases[] = {
        {"new track", 4, false, false, {960, 1500}},
        {"new track, no trim", 4, false, true, {480, 960, 1500, 1920, 2500}},
        {"track 3 replacing", 3, false, false, {0, 960, 1500, 2400}},
        {"track 3 merging", 3, true, false, {0, 960, 960, 1440, 1500, 1920, 2400}},
        {"track 3 merging, no trim", 3, true, true, {0, 480, 960, 960, 1440, 1500, 1920, 1920, 2400, 2500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the song and the take for each case, because each apply uses up the take and
        // changes the song.
        SetUp();
        const std::vector<Event> others = songs.Events(1);
        ASSERT_TRUE(ApplyRecordResult(songs.song, take, Form(c.destination, c.merge, c.noTrim)));
        // Destination 4 is one past the last track and creates a new track.
        EXPECT_EQ(songs.song.trackCount, c.destination == 4 ? 5 : 4);
        EXPECT_EQ(Times(songs.Events(c.destination)), c.times);
        EXPECT_EQ(songs.song.currentTrack, c.destination);
        EXPECT_NE(songs.song.tracks[c.destination].changed, 0);
        EXPECT_EQ(songs.Events(1), others);
        EXPECT_EQ(take.Count(), 0) << "the take is used up";
        // The recorded notes keep their key: the merged track tells them apart.
        int recorded = 0;
        for (const Event& e : songs.Events(c.destination))
            recorded += e.data1 == 70;
        EXPECT_EQ(recorded, c.noTrim ? 5 : 2);
    }
}

TEST_F(RecordResultTest, ANewTrackCountsAsAChangeButCannotBeUndone)
{
    // Recording into an existing track first gives the journal an undoable step that the new track
    // can then take away.
    ASSERT_TRUE(ApplyRecordResult(songs.song, take, Form(1, false, false)));  // an undoable step first
    ASSERT_TRUE(journal.IsUndoAvailable());
    ASSERT_TRUE(take.Build(songs.song, Notes({1000}, 70).bytes()));
    const uint32_t changes = journal.ChangeCount();
    const size_t armed = undoHost.armed.size();
    const int modified = notifier.modified;

    ASSERT_TRUE(ApplyRecordResult(songs.song, take, Form(4, false, false)));
    EXPECT_EQ(songs.song.trackCount, 5);
    // Adding a track counts as one change and arms the save. Yet afterwards nothing can be undone,
    // not even the earlier step.
    EXPECT_EQ(journal.ChangeCount(), changes + 1);
    EXPECT_GT(undoHost.armed.size(), armed) << "the automatic save is armed";
    EXPECT_GT(notifier.modified, modified);
    EXPECT_FALSE(journal.IsUndoAvailable());
    EXPECT_FALSE(journal.Undo(songs.song));
    // The refused Undo leaves the new track's single event in place.
    EXPECT_EQ(Times(songs.Events(4)), (std::vector<int32_t>{1000}));
}

TEST_F(RecordResultTest, RecordingIntoATrackIsUndoneWhole)
{
    const std::vector<Event> before = songs.Events(3);
    const uint32_t changes = journal.ChangeCount();
    // The whole replacement counts as one change, and a single Undo restores every event of track
    // 3.
    ASSERT_TRUE(ApplyRecordResult(songs.song, take, Form(3, false, false)));
    EXPECT_EQ(journal.ChangeCount(), changes + 1);
    ASSERT_TRUE(journal.IsUndoAvailable());
    ASSERT_TRUE(journal.Undo(songs.song));
    EXPECT_EQ(songs.Events(3), before);
}

TEST_F(RecordResultTest, TheDialogsValues)
{
    songs.song.currentTrack = 0;
    songs.song.from = 960;
    songs.song.to = 1920;
    RecordResultForm f = MakeRecordResultForm(songs.song, take, true, false);
    EXPECT_EQ(f.count, 5);
    // firstTime is the take's first event time, 480, even though From is 960.
    EXPECT_EQ(f.firstTime, 480);
    EXPECT_EQ(f.summary.rfind("5 events were recorded, starting at ", 0), 0u) << f.summary;
    // In-order From and To become the trim bounds unchanged.
    EXPECT_EQ(f.trimBefore, 960);
    EXPECT_EQ(f.trimAfter, 1920);
    EXPECT_EQ(f.trimMax, LastTickOfSong(songs.song));
    EXPECT_TRUE(f.merge);
    EXPECT_EQ(f.destination, 1) << "track zero is no destination";
    ASSERT_EQ(f.destinations.size(), 5u);
    // One line per track plus a final new-track entry, each numbered after a leading space.
    EXPECT_EQ(f.destinations[4], " 4: <New Track>");
    EXPECT_EQ(f.destinations[0].substr(0, 4), " 0: ");

    // From and To out of order, or an open To: the whole range.
    songs.song.from = 1920;
    songs.song.to = 960;
    f = MakeRecordResultForm(songs.song, take, false, false);
    EXPECT_EQ(f.trimBefore, 0);
    EXPECT_EQ(f.trimAfter, f.trimMax);
    songs.song.from = 0;
    songs.song.to = kOpenEnd;
    f = MakeRecordResultForm(songs.song, take, false, false);
    EXPECT_EQ(f.trimAfter, f.trimMax);

    FakeMessages messages;
    f.trimBefore = 100;
    f.trimAfter = 99;
    // A trimAfter below trimBefore fails with message 335; equal values pass.
    EXPECT_FALSE(CheckRecordResult(f, messages));
    EXPECT_EQ(messages.numbers(), (std::vector<int>{335}));
    f.trimAfter = 100;
    EXPECT_TRUE(CheckRecordResult(f, messages));
}

TEST_F(RecordResultTest, AStreamThatCannotBeBuiltGivesAnEmptyTake)
{
    // A running status with nothing before it, then a cut-off message.
    const std::vector<uint8_t> bad = {0x00, 0x3C, 0x40, 0x00, 0x90};
    // Building this stream may fail or succeed with no events; either way, no events come out of
    // it.
    EXPECT_FALSE(take.Build(songs.song, bad) && take.Count() > 0);
    // An empty stream builds successfully into an empty take.
    EXPECT_TRUE(take.Build(songs.song, {}));
    EXPECT_EQ(take.Count(), 0);
}

}  // namespace
}  // namespace kv
