// Remote control without an engine: the stored assignments, the setup
// dialog's texts and rules, and the dispatch of reported messages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/memorysettings.h"
#include "settings/settings.h"
#include "transport/remotecontrol.h"
#include "transport/transportcommands.h"

namespace kv {
namespace {

// Indices of the assignment rows these tests name. Row 4 reads from the "Fast Forward" entry and
// row 22 lists as "Erase Last Event".
enum Row { kRecord = 0, kPlay = 1, kStop = 2, kRewind = 3, kQuarter = 7, kDotted = 12, kTriplet = 13 };
enum Row2 { kSRStart = 17, kSRStop = 18, kLarger = 19, kSmaller = 20, kOff = 21 };

TEST(RemoteTrigger, StoredTextsReadAsTwoBytesElseUnassigned)
{
    struct Case {
        const char* text;
        RemoteTrigger trigger;
    };
    // Two hex bytes make a trigger, and a single byte gets a zero data byte. The trigger stays
    // unassigned for bad hex, a first value over 0xFF, a data byte of 0x80 or more, three bytes,
    // or "0 0".
    const Case cases[] = {
        {"90 3C", {0x90, 0x3C}}, {"b0 07", {0xB0, 0x07}}, {"0 0", {}},    {"90", {0x90, 0x00}}, {"", {}},
        {"ZZ 99", {}},           {"90 ZZ", {}},           {"1FF 00", {}}, {"90 80", {}},  // no data byte
        {"90 3C 64", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTrigger(c.text), c.trigger);
    }
}

TEST(RemoteTrigger, AssignmentsGoToTheirSectionAndBack)
{
    MemorySettings store;
    store.WriteString(kProgramAppKey, kRemoteSection, "Play", "ZZ 99");
    store.WriteString(kProgramAppKey, kRemoteSection, "Fast Forward", "B0 40");
    // Play starts assigned, so the test shows that the bad stored text clears it rather than
    // leaving the earlier value.
    RemoteAssignments read{};
    read[kPlay] = {0x90, 1};
    ReadRemoteAssignments(store, read);
    EXPECT_FALSE(read[kPlay].Assigned());
    EXPECT_EQ(read[4], (RemoteTrigger{0xB0, 0x40}));

    read[kStop] = {0x91, 0x3C};
    // Every row is written, unassigned ones as "00 00", so reading the store back gives the same
    // array.
    WriteRemoteAssignments(store, read);
    EXPECT_EQ(store.GetString(kProgramAppKey, kRemoteSection, "Stop", ""), "91 3C");
    EXPECT_EQ(store.GetString(kProgramAppKey, kRemoteSection, "Remote Off for Next Note", ""), "00 00");
    RemoteAssignments again{};
    ReadRemoteAssignments(store, again);
    EXPECT_EQ(again, read);
}

TEST(RemoteSetup, ListLinesAndDescriptions)
{
    // Key names here are just "key" plus the number, so "key60" in the expectations is note number
    // 60.
    const auto name = [](int key) { return "key" + std::to_string(key); };
    EXPECT_EQ(RemoteListLine(kPlay, {0x90, 0x3C}), "Play\t90 3C");
    EXPECT_EQ(RemoteListLine(22, {}), "Erase Last Event\t00 00");
    struct Case {
        RemoteTrigger trigger;
        const char* text;
    };
    // The channel shows from 1, taken from the status byte's low four bits. Note on, controller
    // and program change are described; other statuses and bytes without a status fall back to
    // hex.
    const Case cases[] = {
        {{0x90, 60}, "Note On, Ch1 key60"},
        {{0x9F, 0}, "Note On, Ch16 key0"},
        {{0xB2, 64}, "Ctrl Chg, Ch3 64"},
        {{0xC0, 0}, "Pgm Chg, Ch1 1"},  // shown from the patch base
        {{0xE0, 0}, "E0 00"},
        {{0x00, 5}, "00 05"},
        {{}, "Unassigned"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeTrigger(c.trigger, 1, name), c.text);
}

TEST(RemoteSetup, SharedTriggersOnlyBetweenRowsOfOneModeAboveZero)
{
    struct Case {
        int a, b;
        bool conflict;
    };
    // Only play with stop, and row 17 with row 18, may share a trigger. Play with rewind, record
    // with play, stop with row 18, and two note-length rows conflict.
    const Case cases[] = {
        {kPlay, kStop, false},  {kSRStart, kSRStop, false}, {kPlay, kRewind, true},
        {kRecord, kPlay, true}, {kStop, kSRStop, true},     {kQuarter, kDotted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "+" + std::to_string(c.b));
        RemoteAssignments a{};
        a[size_t(c.a)] = a[size_t(c.b)] = {0x90, 0x3C};
        EXPECT_EQ(ConflictingTriggers(a), c.conflict);
    }
    RemoteAssignments unassigned{};
    EXPECT_FALSE(ConflictingTriggers(unassigned)) << "0 0 on every row is no conflict";
}

TEST(RemoteSetup, InterceptEntriesOnlyForStatusBytes)
{
    RemoteAssignments a{};
    a[kStop] = {0x90, 0x3C};
    a[kPlay] = {0x90, 0x3C};
    a[kRewind] = {0x10, 0x20};  // no status: never intercepted
    a[kOff] = {0xB0, 0x40};
    // Each row whose first byte is 0x80 or above gives one entry, with the data byte high and the
    // status low: 0x90 0x3C becomes 0x3C90. A trigger shared by two rows appears twice.
    EXPECT_EQ(InterceptEntries(a), (std::vector<uint16_t>{0x3C90, 0x3C90, 0x40B0}));
}

// --- dispatch -------------------------------------------------------------------

class FakeRemoteHost : public RemoteHost {
public:
    bool RunTransportCommand(int32_t id) override
    {
        commands.push_back(id);
        // Play/stop and record flip playing, which the dispatch reads back through IsPlaying and
        // EngineBusy.
        if (id == kCmdPlayStop || id == kCmdRecord)
            playing = !playing;
        return true;
    }
    bool IsPlaying() const override { return playing; }
    bool EngineBusy() const override { return playing || stepRecording; }
    bool StepRecording() const override { return stepRecording; }
    void StepRecordInput(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        // Packs the bytes as status, data1, data2 from high to low, the same layout OnShortEcho
        // receives.
        stepInput.push_back(status << 16 | data1 << 8 | data2);
    }
    void NoteEntryChanged() override { ++noteEntryChanges; }
    void Beep() override { ++beeps; }

    bool playing = false;
    bool stepRecording = false;
    std::vector<int32_t> commands;
    std::vector<int32_t> stepInput;
    int noteEntryChanges = 0;
    int beeps = 0;
};

class FakePlayer : public SoundPlayer {
public:
    void PlayWave(const std::string& path, bool wait) override
    {
        played.push_back(std::filesystem::path(path).filename().string() + (wait ? " wait" : ""));
    }
    std::vector<std::string> played;
};

struct RemoteFixture : ::testing::Test {
    // The remote and its sounds are on. Play and stop share one note, note 0x3E turns the remote
    // off for the next trigger, and controllers 0x10 and 0x11 step the note length.
    RemoteFixture()
    {
        settings.automate = true;
        settings.soundWave = true;
        remote.SetSoundPlayer(&player);
        remote.Assignments()[kPlay] = {0x90, 0x3C};
        remote.Assignments()[kStop] = {0x90, 0x3C};
        remote.Assignments()[kOff] = {0x90, 0x3E};
        remote.Assignments()[kLarger] = {0xB0, 0x10};
        remote.Assignments()[kSmaller] = {0xB0, 0x11};
    }
    // An intercepted trigger as the engine reports it.
    void Trigger(uint8_t status, uint8_t data1, uint8_t data2 = 100)
    {
        // Source -2 marks an intercepted trigger. Source 0 is echoed input, which only a capture
        // takes.
        remote.OnShortEcho(-2, status << 16 | data1 << 8 | data2);
    }

    Settings settings;
    FakeRemoteHost host;
    FakePlayer player;
    RemoteControl remote{settings, host};
};

TEST_F(RemoteFixture, PlayAndStopOnOneNote)
{
    // The first trigger matches play, which runs while stopped. The second, now playing, matches
    // stop. Both rows send the same play/stop command.
    Trigger(0x90, 0x3C);
    EXPECT_TRUE(host.playing);
    Trigger(0x90, 0x3C);
    EXPECT_FALSE(host.playing);
    EXPECT_EQ(host.commands, (std::vector<int32_t>{kCmdPlayStop, kCmdPlayStop}));
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(remote.ExecutingRow(), -1);
}

// Both rows on one key: the first whose condition holds runs, the later one
// only when the first could not.
TEST_F(RemoteFixture, PlayAndRewindOnOneNoteRunTheFirstThatCan)
{
    remote.Assignments()[kStop] = {};
    remote.Assignments()[kRewind] = {0x90, 0x3C};
    Trigger(0x90, 0x3C);
    // Already true after the toggle; set again so the case does not depend on the fake's toggling.
    host.playing = true;
    Trigger(0x90, 0x3C);
    EXPECT_EQ(host.commands, (std::vector<int32_t>{kCmdPlayStop, kCmdRewind}));
}

TEST_F(RemoteFixture, OffForNextNoteSwallowsOneTriggerWhichStepRecordingThenTakes)
{
    // Note 0x3E sets the off flag. The next trigger is not dispatched; with step recording on, it
    // is passed on with its velocity 90 (0x5A).
    Trigger(0x90, 0x3E);
    EXPECT_TRUE(remote.OffForNextNote());
    host.stepRecording = true;
    Trigger(0x90, 0x3C, 90);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_FALSE(remote.OffForNextNote());
    EXPECT_EQ(host.stepInput, (std::vector<int32_t>{0x903C5A}));
    host.stepRecording = false;
    Trigger(0x90, 0x3C);
    EXPECT_EQ(host.commands.size(), 1u) << "only the next trigger was off";
}

// The engine matches a velocity-0 note on as a note off, and so does the
// dispatch: it is not the note-on trigger.
TEST_F(RemoteFixture, AVelocityZeroNoteOnIsNoNoteOnTrigger)
{
    // No row is assigned to note off, so the velocity-0 trigger matches nothing and beeps.
    // Assigning rewind to note off 0x80 on the same key makes it match.
    Trigger(0x90, 0x3C, 0);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(host.beeps, 1);
    remote.Assignments()[kRewind] = {0x80, 0x3C};
    Trigger(0x90, 0x3C, 0);
    EXPECT_EQ(host.commands, (std::vector<int32_t>{kCmdRewind}));
}

TEST_F(RemoteFixture, NoteLengthsStopAtTheEndsAndBeepThere)
{
    struct Step {
        uint8_t controller;  // 0x10 larger, 0x11 smaller
        int32_t noteLen;
        int beeps;
    };
    // Larger lowers noteLen toward 0 and smaller raises it toward 6. A step past either end leaves
    // the value, beeps and reports no note-entry change, so only the two real steps count.
    // Changing the length also clears dotted.
    settings.noteLen = 1;
    settings.dotted = true;
    const Step steps[] = {{0x10, 0, 0}, {0x10, 0, 1}, {0x11, 1, 1}};
    for (const Step& s : steps) {
        Trigger(0xB0, s.controller);
        EXPECT_EQ(settings.noteLen, s.noteLen);
        EXPECT_EQ(host.beeps, s.beeps);
    }
    EXPECT_FALSE(settings.dotted);
    settings.noteLen = 6;
    Trigger(0xB0, 0x11);
    EXPECT_EQ(settings.noteLen, 6);
    EXPECT_EQ(host.beeps, 2);
    EXPECT_EQ(host.noteEntryChanges, 2);

    settings.soundWave = false;
    Trigger(0xB0, 0x11);
    EXPECT_EQ(host.beeps, 2) << "no beep without sounds";
}

TEST_F(RemoteFixture, WithRemoteOffOrOtherEchoesNothingRuns)
{
    // Neither message runs a command; two beeps are expected in all.
    settings.automate = false;
    Trigger(0x90, 0x3C);
    remote.OnShortEcho(0, 0x903C64);  // echoed input, not a trigger
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(host.beeps, 2);
}

TEST_F(RemoteFixture, RecordEventTakesTheFirstEchoedInputOnly)
{
    std::vector<RemoteTrigger> got;
    // While a capture is set, the first echoed input goes to it, and intercepted triggers are
    // ignored without running anything or beeping.
    remote.SetCapture(nullptr, [&](RemoteTrigger t) { got.push_back(t); });
    Trigger(0x90, 0x3C);              // an intercepted trigger: ignored
    remote.OnShortEcho(0, 0xB10740);  // the button pressed
    remote.SetCapture(nullptr, nullptr);
    EXPECT_EQ(got, (std::vector<RemoteTrigger>{{0xB1, 0x07}}));
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(host.beeps, 0);
}

class SoundFolder {
public:
    // A temporary folder named from the run's random seed and the current test's name, holding
    // each named file with a short content. Removed with everything in it on destruction.
    explicit SoundFolder(std::initializer_list<const char*> names)
        : m_path(std::filesystem::temp_directory_path() /
                 ("kv-remote-sounds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::create_directories(m_path);
        for (const char* name : names)
            std::ofstream(m_path / name) << "RIFF";
    }
    ~SoundFolder() { std::filesystem::remove_all(m_path); }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

TEST_F(RemoteFixture, FeedbackSoundsTellTheNoteLengthInOrder)
{
    SoundFolder user({"KVProQuarter.wav", "KVProDotted.wav"});
    SoundFolder share({"KVProQuarter.wav", "KVProTriplet.wav", "KVProPlay.wav"});
    // Folders are searched in order, so the user folder's quarter sound wins over the shared one.
    remote.SetSoundFolders({user.Path(), share.Path()});
    remote.Assignments()[kQuarter] = {0xB0, 0x20};
    remote.Assignments()[kDotted] = {0xB0, 0x21};
    remote.Assignments()[kTriplet] = {0xB0, 0x22};
    struct Case {
        uint8_t controller;
        std::vector<std::string> played;
    };
    // Every sound but the last is played with wait, so the sounds follow one another. Dotted has a
    // file only in the user folder and triplet only in the shared one.
    const Case cases[] = {
        {0x20, {"KVProQuarter.wav"}},
        {0x21, {"KVProDotted.wav wait", "KVProQuarter.wav"}},
        // Triplet on turns dotted off.
        {0x22, {"KVProQuarter.wav wait", "KVProTriplet.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.controller));
        player.played.clear();
        Trigger(0xB0, c.controller);
        EXPECT_EQ(player.played, c.played);
    }
    EXPECT_EQ(RemoteSoundFile("Quarter", {user.Path(), share.Path()}), user.Path() + "/KVProQuarter.wav");

    // A sound no folder holds is silence; Play says so only once playing.
    player.played.clear();
    Trigger(0x90, 0x3C);
    // No folder has a stop sound, so only the play sound is heard.
    Trigger(0x90, 0x3C);
    EXPECT_EQ(player.played, (std::vector<std::string>{"KVProPlay.wav"}));
    // With sounds off nothing more is played.
    settings.soundWave = false;
    Trigger(0xB0, 0x20);
    EXPECT_EQ(player.played.size(), 1u);
}

}  // namespace
}  // namespace kv
