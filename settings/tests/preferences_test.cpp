/*
 * Tests that the preferences sheet is filled from a Settings record and that ApplyPreferences
 * writes edited values back. Along the way it clamps values, rebuilds the song's time maps when
 * the time format changes and moves the automatic save file when its name changes. PreferencesTest
 * wires a fresh Song to a fake message sink, a hint recorder, a time map builder and an undo
 * journal, then resets it, so each test starts from an empty song. A last pair of tests checks
 * SettingsUndoHost through a host whose timer never starts.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/fakemessages.h"
#include "settings/preferences.h"
#include "settings/settingsundohost.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/timetext.h"
#include "song/trackstore.h"
#include "song/undojournal.h"
#include "song/undostep.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Keeps the kind of every hint the song sends, in order, so a test can check the last one.
class HintLog : public SongNotifier {
public:
    void Notify(const CNotify& hint) override { kinds.push_back(hint.kind); }
    std::vector<int> kinds;
};

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The song only points at these fixture members, so they must outlive it; ResetSong runs
        // after the wiring so it can use them.
        song->messages = &messages;
        song->notifier = &hints;
        song->timeMaps = &maps;
        song->undo = &journal;
        ResetSong(*song);
        // The same name ApplyPreferences falls back to when the sheet's file name is empty.
        settings.autoSaveFile = folder + "KVP$Auto.sav";
    }

    // Creates the conductor track inside an undo step, so the song has a track and the journal has
    // recorded work.
    void WithConductorTrack()
    {
        BeginStep(*song, kCreateTrackZeroStep, true);
        ASSERT_TRUE(CreateTrackZero(*song));
        EndStep(*song);
    }

    std::string folder = "/nonexistent/Kelvane Professional/";
    std::unique_ptr<Song> song = std::make_unique<Song>();
    FakeMessages messages;
    HintLog hints;
    TimeMapBuilder maps;
    UndoJournal journal;
    Settings settings;
};

TEST_F(PreferencesTest, SheetStartsFromTheSettingsAndOkStoresThemBack)
{
    // middleC -1 is shown as octave 4, and octave 6 is stored as 1 below, so the sheet's octave is
    // middleC plus 5.
    settings.middleC = -1;
    settings.patchBse = 0;
    settings.warnSysEx = true;
    settings.autoSave = 12;
    const PreferencesValues shown = PreferencesFrom(settings);
    EXPECT_EQ(shown.middleCOctave, 4);
    EXPECT_EQ(shown.patchBase, 0);
    EXPECT_TRUE(shown.warnSysEx);
    EXPECT_EQ(shown.autoSaveMinutes, 12);

    PreferencesValues v = shown;
    v.warnFile = false;
    v.warnKV = false;
    v.warnCache = true;
    v.rolPitchWheel = false;
    v.rolSavePatches = false;
    v.patchBase = 1;
    v.middleCOctave = 6;
    v.cutOffWave = false;
    v.autoSaveMinutes = 3;
    v.autoSaveOn = false;
    ApplyPreferences(settings, *song, v, folder);
    // Reading the stored settings back must give every field just applied, so no field is lost on
    // the round trip.
    EXPECT_EQ(PreferencesFrom(settings), v);
    EXPECT_EQ(settings.middleC, 1);
}

TEST_F(PreferencesTest, OutOfRangeValuesAreBroughtIntoRange)
{
    PreferencesValues v = PreferencesFrom(settings);
    // Octave 9 would be middleC 4 by the plus-5 rule; it is clamped to 1. The -4 minutes becomes
    // the shortest interval of 1, and format 7 is stored as 3.
    v.middleCOctave = 9;
    v.autoSaveMinutes = -4;
    v.timeFormat = 7;
    // An empty name falls back to the default name in the folder passed to ApplyPreferences.
    v.autoSaveFile.clear();
    ApplyPreferences(settings, *song, v, folder);
    EXPECT_EQ(settings.middleC, 1);
    EXPECT_EQ(settings.autoSave, 1);
    EXPECT_EQ(settings.timeFmt, 3);
    EXPECT_EQ(settings.autoSaveFile, folder + "KVP$Auto.sav");
}

TEST_F(PreferencesTest, MiddleCOctaveFourNamesKey60AsC4)
{
    PreferencesValues v = PreferencesFrom(settings);
    v.middleCOctave = 4;
    ApplyPreferences(settings, *song, v, folder);
    EXPECT_EQ(settings.middleC, -1);
    // Octave 4 stores middleC -1, and with that setting key 60 is named "C  4".
    EXPECT_EQ(NoteName(TimeParamsOf(*song, settings.middleC), 60, 0), "C  4");
}

TEST_F(PreferencesTest, NewTimeFormatRebuildsTheMapsInAnUndoStep)
{
    WithConductorTrack();
    // At 120 ticks a quarter, tick 600 is beat 6 of the song: measure 2,
    // beat 2 in 4/4.
    ASSERT_EQ(FormatTime(TimeParamsOf(*song), 600, true), "2.2:000");
    // The format change must add exactly one change to the journal and leave no step open.
    const uint32_t count = journal.ChangeCount();
    PreferencesValues v = PreferencesFrom(settings);
    v.timeFormat = 0;
    ApplyPreferences(settings, *song, v, folder);
    EXPECT_EQ(settings.timeFmt, 0);
    EXPECT_EQ(song->timeFormat, 0);
    EXPECT_EQ(song->firstMeasure, 0);
    EXPECT_EQ(song->firstBeat, 0);
    // Format 0 counts plain beats from 0, with no measures: 600 / 120 = 5 beats, shown as 5:000.
    EXPECT_EQ(FormatTime(TimeParamsOf(*song), 600, true), "5:000");
    EXPECT_FALSE(journal.StepOpen());
    EXPECT_EQ(journal.ChangeCount(), count + 1);
}

TEST_F(PreferencesTest, NewTimeFormatWithoutTracksResetsTheSong)
{
    PreferencesValues v = PreferencesFrom(settings);
    v.timeFormat = 2;
    // With no tracks the song is reset instead of changed in a step, so a key map hint is the last
    // one sent and there is nothing to undo.
    ApplyPreferences(settings, *song, v, folder);
    EXPECT_EQ(song->timeFormat, 2);
    EXPECT_EQ(song->firstMeasure, 1);
    EXPECT_EQ(song->firstBeat, 0);
    ASSERT_FALSE(hints.kinds.empty());
    EXPECT_EQ(hints.kinds.back(), 15);  // the key map changed
    EXPECT_FALSE(journal.IsUndoAvailable());
}

TEST_F(PreferencesTest, UnchangedTimeFormatLeavesTheSongAlone)
{
    WithConductorTrack();
    const uint32_t count = journal.ChangeCount();
    // Applying the sheet exactly as read changes no time format, so the journal count stays the
    // same.
    ApplyPreferences(settings, *song, PreferencesFrom(settings), folder);
    EXPECT_EQ(journal.ChangeCount(), count);
}

class AutoSaveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder;
        // TearDown removes it.
        dir = fs::temp_directory_path() / ("kv_prefs_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(AutoSaveFileTest, NewNameMovesAnExistingAutomaticSaveFile)
{
    const fs::path old = dir / "KVP$Auto.sav";
    const fs::path renamed = dir / "mine.sav";
    std::ofstream(old) << "song";
    auto song = std::make_unique<Song>();
    Settings settings;
    settings.autoSaveFile = old.string();
    PreferencesValues v = PreferencesFrom(settings);
    v.autoSaveFile = renamed.string();
    ApplyPreferences(settings, *song, v, dir.string() + "/");
    EXPECT_EQ(settings.autoSaveFile, renamed.string());
    EXPECT_FALSE(fs::exists(old));
    std::ifstream in(renamed);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "song");
}

TEST_F(AutoSaveFileTest, NoFileToMoveIsNotAFailure)
{
    // A missing source counts as success and creates no destination. A destination in a missing
    // folder fails and leaves the source where it was.
    EXPECT_TRUE(MoveAutoSaveFile((dir / "none.sav").string(), (dir / "other.sav").string()));
    EXPECT_FALSE(fs::exists(dir / "other.sav"));
    std::ofstream(dir / "a.sav") << "x";
    EXPECT_FALSE(MoveAutoSaveFile((dir / "a.sav").string(), (dir / "missing" / "b.sav").string()));
    EXPECT_TRUE(fs::exists(dir / "a.sav"));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A host whose timer cannot be had: it records the delay asked for and reports failure.
class NoTimer : public SettingsUndoHost {
public:
    using SettingsUndoHost::SettingsUndoHost;
    bool StartAutoSave(int64_t dueInMs) override
    {
        due = dueInMs;
        return false;
    }
    int64_t due = 0;
};

TEST(SettingsUndoHost, ArmsFromTheSettingsAndSwitchesThemOffWhenNoTimer)
{
    Settings settings;
    settings.autoSave = 2;
    NoTimer host(settings);
    UndoJournal journal(&host);
    FakeMessages messages;
    auto song = std::make_unique<Song>();
    song->messages = &messages;
    song->undo = &journal;
    ResetSong(*song);
    BeginStep(*song, kCreateTrackZeroStep, true);
    ASSERT_TRUE(CreateTrackZero(*song));
    EndStep(*song);

    BeginStep(*song, "Rename");
    ASSERT_NE(LockNotes(*song, 0, true), nullptr);
    song->tracks[0].name = "Tempo";
    Unlock(*song, 0, true);
    EndStep(*song);
    // The 2 minutes from the settings arm the timer for 2 * 60000 ms. The refused timer leads to
    // message 376 once and to AutoSaveOn switched off in the Settings the host refers to.
    EXPECT_EQ(host.due, 2 * 60000);
    EXPECT_EQ(messages.numbers(), std::vector<int>{376});
    EXPECT_FALSE(settings.autoSaveOn);
}

}  // namespace
}  // namespace kv
