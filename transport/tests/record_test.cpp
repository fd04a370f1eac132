// End to end: recording runs through the real engine on simulated time. What
// the test sends to the loopback output arrives at the loopback input, which
// records, at the simulated time of sending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/devices/virtualports.h"
#include "files/tests/smfbuilder.h"
#include "song/songreset.h"
#include "song/undojournal.h"
#include "transport/tests/transportfixture.h"

namespace kv {
namespace {

// The loopback output is the second output named in the config that SetUp builds, after the
// capture device, so short messages sent to this port come back on the loopback input, which
// records them.
constexpr int32_t kLoopbackPort = 1;

// Answers the Record dialog from a script and keeps what it was shown.
class RecordHost : public test::RecordingHost {
public:
    // Answers the dialog without showing anything: with destinationNew it picks the last entry of
    // destinations, which the take tests expect to become a new track, and it sets noTrim from the
    // script before returning the scripted choice.
    RecordChoice RecordResult(RecordResultForm& form) override
    {
        // The copy is kept before the edits below, so forms holds what the dialog was shown, not
        // the answers.
        forms.push_back(form);
        if (destinationNew)
            form.destination = int32_t(form.destinations.size()) - 1;
        form.noTrim = noTrim;
        return choice;
    }
    // Posted commands are only recorded, so Retry's follow-up Record can be checked without a
    // second run starting inside the first.
    void PostCommand(int32_t id) override { posted.push_back(id); }

    // Ok by default, so a take is kept unless a test says otherwise.
    RecordChoice choice = RecordChoice::Ok;
    bool destinationNew = true;
    bool noTrim = true;
    std::vector<RecordResultForm> forms;
    std::vector<int32_t> posted;
};

// Each test gets a song with a conductor track and one note track, and a transport whose engine
// runs on simulated time with a loopback pair for recording.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One output group lists the capture port and then the loopback output; after the
        // semicolon, the loopback input records. Device keys are written as unsigned numbers.
        settings.config = "D0," + std::to_string(uint32_t(DeviceKeyOf(engine::kCaptureName))) + "," +
                          std::to_string(uint32_t(DeviceKeyOf(engine::kLoopbackOutName))) + ";" +
                          std::to_string(uint32_t(DeviceKeyOf(engine::kLoopbackInName)));
        settings.updateTimer = 20;
        // Automatic reset and the metronome are off, so the capture port and the takes carry only
        // the song and the notes the test plays; the count-in and play-run tests turn them back
        // on.
        settings.aReset = false;
        settings.metro = 0;
        ASSERT_TRUE(songs.Read(test::Smf(120, {test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0),
                                               test::Body().Note(0, 0, 60, 100, 24).End(0)})));
        // With the journal attached, inserting a take can be counted as a change and the undo
        // state checked.
        songs.song.undo = &journal;
        Bind();
    }
    void Bind()
    {
        // The old transport is destroyed before the new one is made, so only one is bound to the
        // engine at a time.
        transport.reset();
        transport = std::make_unique<ProgramTransport>(messages, settings, songs.song, host);
        transport->SetWake(loop.Callback());
        ASSERT_TRUE(transport->Setup().Configure(settings));
        ASSERT_NE(lib().SimulateTime, nullptr);
        // Simulated time is switched on before connecting, so from here on the engine's clock
        // moves only when Tick advances it.
        lib().SimulateTime(1);
        transport->ConnectAtStartUp();
    }
    const MidiLibrary& lib() { return *transport->Engine().Lib(); }
    // One turn of the program's event loop per millisecond: advance the clock 1000 us, then handle
    // the wake-ups.
    void Tick(int ms = 1)
    {
        for (int i = 0; i < ms; ++i) {
            lib().AdvanceTime(1000);
            transport->OnWake();
        }
    }
    void StartRecording()
    {
        ASSERT_TRUE(transport->OnCommand(kCmdRecord));
        ASSERT_TRUE(transport->Core().IsRecording()) << ::testing::PrintToString(messages.numbers());
        Tick(50);  // past the count-in
    }
    // Waits at most 1000 simulated milliseconds, so a run that never ends fails the assertion
    // instead of hanging the test.
    void StopAndWait()
    {
        ASSERT_TRUE(transport->OnCommand(kCmdStop));
        for (int i = 0; i < 1000 && transport->IsPlaying(); ++i)
            Tick();
        ASSERT_FALSE(transport->IsPlaying());
    }
    // n notes, one every 5 ms, each held 4 ms; note i has key i % 128.
    void PlayNotes(int n)
    {
        // For n = 3: keys 0, 1 and 2 go on at 0, 5 and 10 ms and off at 4, 9 and 14 ms, which is
        // 15 ms in all.
        for (int i = 0; i < n; ++i) {
            lib().SendShortToPort(kLoopbackPort, 0x90, i % 128, 100);
            Tick(4);
            lib().SendShortToPort(kLoopbackPort, 0x80, i % 128, 0);
            Tick(1);
        }
    }

    test::VirtualBackends backends;
    FakeMessages messages;
    Settings settings;
    test::SongFixture songs;
    UndoJournal journal;
    RecordHost host;
    WakeLoop loop;
    std::unique_ptr<ProgramTransport> transport;
};

// Record is refused while a run holds the engine and offered again once it has stopped.
TEST_F(RecordTest, RecordIsEnabledWhileTheEngineIsFree)
{
    EXPECT_TRUE(transport->IsEnabled(kCmdRecord));
    StartRecording();
    EXPECT_FALSE(transport->IsEnabled(kCmdRecord));
    StopAndWait();
    EXPECT_TRUE(transport->IsEnabled(kCmdRecord));
}

// An empty take shows no dialog and adds neither a track nor a journal change.
TEST_F(RecordTest, NothingPlayedGivesMessage333AndLeavesTheSong)
{
    const int32_t tracks = songs.song.trackCount;
    const uint32_t changes = journal.ChangeCount();
    StartRecording();
    Tick(200);
    StopAndWait();
    EXPECT_EQ(messages.numbers(), (std::vector<int>{333}));
    EXPECT_TRUE(host.forms.empty());
    EXPECT_EQ(songs.song.trackCount, tracks);
    EXPECT_EQ(journal.ChangeCount(), changes);
}

TEST_F(RecordTest, ATakeOverManyBlocksArrivesWholeAndInOrderInANewTrackCountedAsAChange)
{
    // About 7 bytes a note: more than two 8192-byte blocks.
    constexpr int kNotes = 2600;
    // 2600 notes at 5 ms each is 13 simulated seconds of playing.
    const uint32_t changes = journal.ChangeCount();
    StartRecording();
    PlayNotes(kNotes);
    StopAndWait();
    EXPECT_TRUE(messages.numbers().empty()) << ::testing::PrintToString(messages.numbers());
    ASSERT_EQ(host.forms.size(), 1u);
    EXPECT_EQ(host.forms[0].count, kNotes);
    // The take is track 2, after the conductor and the note track that SetUp reads, and it becomes
    // the current track.
    ASSERT_EQ(songs.song.trackCount, 3);
    const std::vector<Event> events = songs.Events(2);
    ASSERT_EQ(events.size(), size_t(kNotes));
    for (int i = 0; i < kNotes; ++i) {
        ASSERT_EQ(events[size_t(i)].Kind(), EventKind::NoteOn) << i;
        ASSERT_EQ(events[size_t(i)].data1, i % 128) << "note " << i << " out of order";
    }
    EXPECT_EQ(songs.song.currentTrack, 2);
    EXPECT_EQ(journal.ChangeCount(), changes + 1);
    EXPECT_FALSE(journal.IsUndoAvailable());
}

TEST_F(RecordTest, RetryGoesBackAndRecordsAgainWithoutTheTake)
{
    // Auto Rewind is off, so any return to 480 must come from Retry itself.
    settings.aRewind = false;
    host.position = 480;
    host.choice = RecordChoice::Retry;
    const int32_t tracks = songs.song.trackCount;
    StartRecording();
    PlayNotes(5);
    StopAndWait();
    ASSERT_EQ(host.forms.size(), 1u);
    EXPECT_EQ(host.posted, (std::vector<int32_t>{kCmdRecord}));
    EXPECT_EQ(host.position, 480) << "rewound to the last start";
    EXPECT_EQ(songs.song.trackCount, tracks);

    // The second take starts at the same remembered position, so its first event cannot come
    // before tick 480.
    host.choice = RecordChoice::Ok;
    StartRecording();
    EXPECT_EQ(transport->Core().LastStartPosition(), 480);
    PlayNotes(1);
    StopAndWait();
    ASSERT_EQ(host.forms.size(), 2u);
    EXPECT_EQ(host.forms[1].count, 1) << "the first take is gone";
    EXPECT_GE(host.forms[1].firstTime, 480);
}

TEST_F(RecordTest, APunchedTrackIsSilentBetweenFromAndToWhileRecording)
{
    // Keys 60 at 0, 62 at 1200 and 64 at 2400; 120 ticks a quarter at 120
    // beats per minute: 2400 ticks are 10 s.
    for (bool punched : {true, false}) {
        SCOPED_TRACE(punched);
        // The notes start at ticks 0, 0 + 24 + 1176 = 1200 and 1200 + 24 + 1176 = 2400; only 1200
        // lies between from (960) and to (1920).
        ASSERT_TRUE(songs.Read(test::Smf(
            120, {test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0), test::Body()
                                                                             .Note(0, 0, 60, 100, 24)
                                                                             .Note(1176, 0, 62, 100, 24)
                                                                             .Note(1176, 0, 64, 100, 24)
                                                                             .End(0)})));
        songs.song.from = 960;
        songs.song.to = 1920;
        songs.song.tracks[1].punchFlag = punched ? 1 : 0;
        // Cancel drops each take, and clearing the capture lets the second pass see only its own
        // messages.
        host.choice = RecordChoice::Cancel;
        lib().CaptureClear();
        StartRecording();
        // 10200 ms reaches past the last note at 10 s.
        Tick(10200);
        StopAndWait();
        std::vector<std::string> notes;
        // Keeps the key of each note-on with nonzero velocity, so note-offs sent as velocity zero
        // are not counted.
        for (const std::string& m : test::CapturedMessages(lib()))
            if (m.size() == 8 && m.substr(0, 2) == "90" && m.substr(6) != "00")
                notes.push_back(m.substr(3, 2));
        EXPECT_EQ(notes, punched ? (std::vector<std::string>{"3C", "40"})
                                 : (std::vector<std::string>{"3C", "3E", "40"}));
    }
}

// A run with a count-in of one 4/4 measure: the metronome clicks the
// measure's four beats, half a second apart at 120 beats per minute, before
// the song's first note; a note played one second after the song started is
// recorded two beats in (240 ticks), not counted from the first click.
TEST_F(RecordTest, TheCountInClicksAMeasureBeforeTheSongAndTheTakeCountsFromTheSongsStart)
{
    settings.metro = 1;
    settings.countIn = 1;
    lib().CaptureClear();
    ASSERT_TRUE(transport->OnCommand(kCmdRecord));
    ASSERT_TRUE(transport->Core().IsRecording());
    const std::string songNote = "90 3C 64";
    int64_t songStartUs = -1;
    // Polls a millisecond at a time, for up to 5 s, until the song's first note-on is captured;
    // its send time marks where the song started.
    for (int i = 0; i < 5000 && songStartUs < 0; ++i) {
        Tick();
        for (const test::TimedMessage& m : test::CapturedTimedMessages(lib()))
            if (m.text == songNote)
                songStartUs = m.us;
    }
    ASSERT_GE(songStartUs, 0) << "the song's note never came";
    std::vector<int64_t> clicks;
    // A click is a note on the metronome's channel (both clicks share it).
    char click[4];
    // For example, if metCh2 were 9 the prefix would be "99 ".
    std::snprintf(click, sizeof click, "%02X ", 0x90 | settings.metCh2);
    for (const test::TimedMessage& m : test::CapturedTimedMessages(lib()))
        if (m.us < songStartUs && m.text.rfind(click, 0) == 0 && m.text.substr(6) != "00")
            clicks.push_back(m.us);
    ASSERT_EQ(clicks.size(), 4u) << "one click a beat";
    for (size_t i = 1; i < clicks.size(); ++i)
        EXPECT_EQ(clicks[i] - clicks[i - 1], 500000) << "beat " << i;

    // One second after the song's start (the loop above may have passed it).
    const int64_t nowUs = int64_t(lib().GetValue(kValEngineMs)) * 1000;
    // If the song started at 2,000,000 us and the engine is at 2,003,000 us, this runs 997 ms; max
    // keeps the count at zero once the second has passed.
    Tick(int(std::max<int64_t>(0, songStartUs + 1000000 - nowUs) / 1000));
    lib().SendShortToPort(kLoopbackPort, 0x90, 62, 100);
    Tick(10);
    lib().SendShortToPort(kLoopbackPort, 0x80, 62, 0);
    Tick(10);
    StopAndWait();
    ASSERT_EQ(host.forms.size(), 1u);
    // One second at 120 beats per minute is two beats of 120 ticks, so 240.
    EXPECT_EQ(host.forms[0].firstTime, 240);
}

// A run that only played leaves the inputs as a take needs them.
TEST_F(RecordTest, ATakeAfterAPlayRunRecords)
{
    // Automatic reset is on here, so the play run ends with its reset sequence before the take.
    settings.aReset = true;
    ASSERT_TRUE(transport->OnCommand(kCmdPlay));
    Tick(100);
    StopAndWait();
    StartRecording();
    PlayNotes(2);
    StopAndWait();
    EXPECT_TRUE(messages.numbers().empty()) << ::testing::PrintToString(messages.numbers());
    ASSERT_EQ(host.forms.size(), 1u);
    EXPECT_EQ(host.forms[0].count, 2);
}

TEST_F(RecordTest, AnOverflowStopsTheRunWith324AndKeepsWhatWasRecorded)
{
    StartRecording();
    PlayNotes(3);
    // The full-record notification is handed to the core directly for the input stream, as the
    // engine would post it.
    transport->Core().OnEngineNotification({kMainWindowId, ML_RECORD_FULL, RecordRun::kInputStream, 0});
    for (int i = 0; i < 1000 && transport->IsPlaying(); ++i)
        Tick();
    ASSERT_FALSE(transport->IsPlaying()) << "the overflow stopped the run";
    EXPECT_EQ(messages.numbers(), (std::vector<int>{324}));
    ASSERT_EQ(host.forms.size(), 1u);
    EXPECT_EQ(host.forms[0].count, 3);
}

TEST_F(RecordTest, AnEmptySongGetsTrackZeroAndTheTakeBesideIt)
{
    // ResetSong leaves no tracks at all, not even a conductor.
    ResetSong(songs.song);
    ASSERT_EQ(songs.song.trackCount, 0);
    StartRecording();
    PlayNotes(2);
    StopAndWait();
    ASSERT_EQ(host.forms.size(), 1u);
    // The conductor track is made as track 0, so the take's new track lands at 1.
    EXPECT_EQ(host.forms[0].destination, 1);
    ASSERT_EQ(songs.song.trackCount, 2);
    EXPECT_EQ(songs.song.tracks[0].name, kConductorTrackName);
    EXPECT_EQ(songs.Events(1).size(), 2u);
}

TEST_F(RecordTest, WithoutAnInputDeviceMessage330AndTheRunIsGone)
{
    // The capture-only config names no input device; Bind rebuilds the transport with it.
    settings.config = test::CaptureConfig();
    Bind();
    const int32_t tracks = songs.song.trackCount;
    // The command still counts as handled; the failure shows only as message 330.
    EXPECT_TRUE(transport->OnCommand(kCmdRecord));
    EXPECT_EQ(messages.numbers(), (std::vector<int>{330}));
    EXPECT_FALSE(transport->IsPlaying());
    EXPECT_FALSE(transport->EngineBusy());
    EXPECT_EQ(songs.song.trackCount, tracks);
    // Play still works afterwards: nothing of the failed set-up is left.
    messages.Clear();
    EXPECT_TRUE(transport->OnCommand(kCmdPlay));
    EXPECT_TRUE(transport->IsPlaying());
    EXPECT_TRUE(messages.numbers().empty());
}

TEST_F(RecordTest, TheSongAtTheTrackLimitCannotRecord)
{
    // Only the count is raised to the limit, with no tracks added, and Record is refused with
    // message 325 without taking the engine.
    songs.song.trackCount = kMaxTracks;
    EXPECT_TRUE(transport->OnCommand(kCmdRecord));
    EXPECT_FALSE(transport->IsPlaying());
    EXPECT_EQ(messages.numbers(), (std::vector<int>{325}));
    EXPECT_FALSE(transport->EngineBusy());
}

}  // namespace
}  // namespace kv
