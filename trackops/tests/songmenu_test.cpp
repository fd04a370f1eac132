/*
 * Tests the song menu commands on a one-note default song, with every dialog answered by the test.
 * Each command that needs input calls one of the ScriptDialogs overrides, which counts the showing
 * and runs the test's function to fill the form; when no function is set the dialog cancels.
 * SongMenuFixture connects the document, these dialogs and an in-memory settings store to
 * SongMenuCommands, and RolSong adds a writer for a small ROL file to import. Results are read
 * back from the song, the journal, the modified flag, the settings store and the message numbers
 * shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/tests/rolbuilder.h"
#include "platform/memorysettings.h"
#include "song/trackstore.h"
#include "trackops/rolpatchform.h"
#include "trackops/songforms.h"
#include "trackops/songmenucommands.h"
#include "trackops/tests/onenotesong.h"

namespace kv {
namespace {

using test::OneNoteSong;
using test::RolBuilder;

// Dialogs that answer from the test: each given function fills the form
// and says OK or Cancel; one not given cancels.
struct ScriptDialogs : SongMenuDialogs {
    std::function<bool(TimebaseForm&)> timebase;
    std::function<bool(FitToTimeForm&)> fit;
    std::function<bool(WavePrepForm&)> wavePrep;
    std::function<bool(RolPatchForm&)> rolPatches;
    // Counts every dialog opened, whether answered or cancelled, so a test can show that a
    // disabled command opened none.
    int shown = 0;

    template <typename Form>
    bool Answer(const std::function<bool(Form&)>& answer, Form& form)
    {
        ++shown;
        // An empty std::function tests false and short-circuits, so any dialog a test leaves unset
        // answers Cancel without touching the form.
        return answer && answer(form);
    }
    bool Timebase(TimebaseForm& form) override { return Answer(timebase, form); }
    bool FitToTime(FitToTimeForm& form) override { return Answer(fit, form); }
    bool WavePreparation(WavePrepForm& form) override { return Answer(wavePrep, form); }
    bool RolPatches(RolPatchForm& form) override { return Answer(rolPatches, form); }
};

struct SongMenuFixture : OneNoteSong {
    ScriptDialogs dialogs;
    MemorySettings store;
    // Declared after dialogs and store so that both are constructed before the commands object
    // that is given them.
    SongMenuCommands commands{*doc, dialogs, &store};
};

TEST(SongMenu, TimebaseChangeIsOneStepThatUndoesWhole)
{
    SongMenuFixture f;
    f.dialogs.timebase = [](TimebaseForm& form) {
        EXPECT_STREQ(TimebaseForm::EntryText(form.Entry()), "120");
        form.SetEntry(form.Entry() + 15);  // 120 + 15 x 24 = 480
        return true;
    };
    ASSERT_TRUE(f.commands.Run(kCmdSongTimebase));
    Song& song = f.doc->song();
    EXPECT_EQ(song.timebase, 480);
    // Ticks scale by 480 / 120 = 4: the note at tick 59 moves to 236 and its length of 30 becomes
    // 120.
    EXPECT_EQ(f.Note().time, 236);
    EXPECT_EQ(f.Note().value, 120);
    EXPECT_TRUE(f.doc->IsModified());

    ASSERT_TRUE(f.doc->journal().EditUndo(song, false, false));
    EXPECT_EQ(song.timebase, 120);
    EXPECT_EQ(f.Note().time, 59);
    // The second EditUndo call redoes, bringing back the timebase and the scaled note together as
    // one step.
    ASSERT_TRUE(f.doc->journal().EditUndo(song, false, false));
    EXPECT_EQ(song.timebase, 480);
    EXPECT_EQ(f.Note().value, 120);
}

TEST(SongMenu, CancelUnchangedOrPlayingChangesNothing)
{
    SongMenuFixture f;
    f.dialogs.timebase = [](TimebaseForm&) { return true; };  // OK on the current timebase
    EXPECT_FALSE(f.commands.Run(kCmdSongTimebase));
    EXPECT_FALSE(f.commands.Run(kCmdSongFitToTime));  // cancelled
    f.dialogs.wavePrep = [](WavePrepForm&) { return true; };
    EXPECT_FALSE(f.commands.Run(kCmdWavePreparation));
    // All three dialogs were opened even though none of the commands changed the song.
    EXPECT_EQ(f.dialogs.shown, 3);
    EXPECT_FALSE(f.doc->IsModified());
    EXPECT_FALSE(f.doc->journal().IsUndoAvailable());

    // While the song plays, the commands that change it are disabled and Run refuses them before
    // any dialog opens, so shown stays at 3.
    f.doc->SetPlaying(true);
    for (int32_t id : {kCmdSongTimebase, kCmdSongFitToTime, kCmdWavePreparation, kCmdFileImportRol}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(f.commands.IsEnabled(id));
        EXPECT_FALSE(f.commands.Run(id));
    }
    EXPECT_EQ(f.dialogs.shown, 3);
    EXPECT_TRUE(f.commands.IsEnabled(kCmdAuthoringMark));
}

TEST(SongMenu, FitToTimeScalesTheConductorsTempo)
{
    SongMenuFixture f;
    f.dialogs.fit = [](FitToTimeForm& form) {
        // Min is the shortest length the form allows, so the tempo about doubles.
        form.Set(form.Min());
        return true;
    };
    ASSERT_TRUE(f.commands.Run(kCmdSongFitToTime));
    const Track& conductor = f.doc->song().tracks[0];
    int32_t tempo = 0;
    for (int32_t i = 0; i < conductor.eventCount; ++i)
        if (conductor.events[size_t(i)].Kind() == EventKind::Tempo)
            tempo = conductor.events[size_t(i)].TempoBpm100();
    // Half of an odd number of milliseconds is truncated: a little over
    // twice 120.00.
    EXPECT_NEAR(tempo, 24000, 100);
    EXPECT_TRUE(f.doc->journal().IsUndoAvailable());
}

// A new lead is saved with the song, so the document is marked modified;
// a new default is the program's setting.
TEST(SongMenu, WavePreparationMarksTheSongModified)
{
    SongMenuFixture f;
    int settingsChanged = 0;
    f.commands.onSettingsChanged = [&] { ++settingsChanged; };
    f.dialogs.wavePrep = [](WavePrepForm& form) {
        form.SetSongPrep(3);
        form.SetDefaultPrep(5);
        return true;
    };
    ASSERT_TRUE(f.commands.Run(kCmdWavePreparation));
    // Three quarters at 120 ticks per quarter: 3 x 120 = 360 ticks.
    EXPECT_EQ(f.doc->song().waveLead, 360);
    EXPECT_TRUE(f.doc->IsModified());
    EXPECT_EQ(f.doc->settings().wavePrep, 5);
    EXPECT_EQ(settingsChanged, 1);
    // Neither the song's lead nor the default makes an undo step.
    EXPECT_FALSE(f.doc->journal().IsUndoAvailable());
}

TEST(SongMenu, AuthoringMarkIsSavedAndReadBack)
{
    SongMenuFixture f;
    ASSERT_TRUE(f.commands.Run(kCmdAuthoringMark));
    EXPECT_TRUE(f.commands.IsChecked(kCmdAuthoringMark));
    EXPECT_TRUE(f.doc->IsModified());
    const std::string path = f.folder.File("marked.mid");
    ASSERT_TRUE(f.doc->OnSaveDocument(path));

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::vector<uint8_t> mark = {0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41};
    // The first track chunk's first event, after its delta time of 0.
    const auto chunk = std::search(bytes.begin(), bytes.end(), std::begin("MTrk"), std::end("MTrk") - 1);
    ASSERT_NE(chunk, bytes.end());
    // Nine bytes to the first event plus the six bytes of the mark.
    ASSERT_GE(bytes.end() - chunk, 15);
    // Four bytes of the chunk tag, four of its length and one of the delta time put the first
    // event at chunk + 9.
    EXPECT_TRUE(std::equal(mark.begin(), mark.end(), chunk + 9));

    // A second fixture reads the saved file, so the checked mark can only come from the file.
    SongMenuFixture again;
    ASSERT_TRUE(again.doc->OpenDocumentFile(path));
    EXPECT_TRUE(again.commands.IsChecked(kCmdAuthoringMark));
}

struct RolSong : SongMenuFixture {
    // Two voices with the instrument PIANO1, at ticksPerBeat.
    std::string Write(uint16_t ticksPerBeat)
    {
        RolBuilder b;
        b.Header(ticksPerBeat, 4).Tempo(120.0f, {});
        b.Notes(48, {{60, 48}}).Instruments({{0, "PIANO1"}}).Volumes({}).Pitch({});
        b.Notes(48, {{64, 48}}).Instruments({{0, "PIANO1"}}).Volumes({}).Pitch({});
        // Eleven voices in all, the two with notes first.
        b.EmptyVoices(9);
        const std::string path = folder.File("song.rol");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.bytes.data()), std::streamsize(b.bytes.size()));
        return path;
    }
};

TEST(SongMenu, ImportRolAssignsAndRemembersPrograms)
{
    RolSong f;
    // With patchBse 1 the form lists programs counted from 1.
    f.settings.patchBse = 1;
    f.dialogs.rolPatches = [](RolPatchForm& form) {
        EXPECT_EQ(form.EntryCount(), 1);
        EXPECT_EQ(form.EntryText(0), "PIANO1\t1");
        form.SetProgram(200);  // past the last program: 128 as shown
        return true;
    };
    ASSERT_TRUE(f.commands.ImportRol(f.Write(48)));
    Song& song = f.doc->song();
    EXPECT_EQ(song.timebase, 48);
    EXPECT_EQ(song.trackCount, 12);
    for (int track : {1, 2}) {
        const Track& t = song.tracks[track];
        ASSERT_GT(t.eventCount, 0);
        EXPECT_EQ(t.events[0].Kind(), EventKind::PgmChg);
        // The 128 shown is stored as program 127, with patchBse 1.
        EXPECT_EQ(t.events[0].data1, 127);
    }
    // The chosen program is remembered under the instrument's name in the ROL import section.
    EXPECT_EQ(f.store.GetInt(kProgramAppKey, kRolImportSection, "PIANO1", -1), 127);
    EXPECT_TRUE(f.doc->IsModified());
    EXPECT_TRUE(f.doc->PathName().empty());
    EXPECT_FALSE(f.doc->journal().IsUndoAvailable());
}

TEST(SongMenu, ImportRolCancelledOrFailedLeavesItToFileNew)
{
    RolSong f;
    f.settings.rolSvPat = true;
    EXPECT_FALSE(f.commands.ImportRol(f.Write(48)));  // the dialog cancelled
    // Even with rolSvPat on, a cancelled import remembers nothing.
    EXPECT_FALSE(f.store.Has(kProgramAppKey, kRolImportSection, "PIANO1"));
    EXPECT_FALSE(f.commands.ImportRol(f.folder.File("missing.rol")));
    // Only the missing file shows message 234; the cancelled import showed none.
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{234}));
}

// A ROL song at 4 ticks per beat cannot be played: 398 offers the change,
// and Yes opens Song Time Base.
TEST(SongMenu, ImportRolOffersAPlayableTimebase)
{
    RolSong f;
    f.dialogs.rolPatches = [](RolPatchForm&) { return true; };
    f.dialogs.timebase = [](TimebaseForm& form) {
        // 4 is not in the form's list, so no entry is selected.
        EXPECT_EQ(form.Entry(), -1);
        form.SetEntry(0);
        return true;
    };
    ASSERT_TRUE(f.commands.ImportRol(f.Write(4)));
    EXPECT_EQ(f.messages.numbers(), (std::vector<int>{398}));
    // Entry 0 of the list is 48.
    EXPECT_EQ(f.doc->song().timebase, 48);
}

}  // namespace
}  // namespace kv
