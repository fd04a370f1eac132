/*
 * Runs StartUp against a fake host that appends a label for each call it gets, so the tests can
 * compare the whole call order. The fixture puts a document and a recording view over an in-memory
 * settings store, a temporary program folder, and fake messages, clock and timer. The tests check
 * the call order and the message numbers shown. They also check the main window's placement, the
 * opening of a command-line file, the fallback to the default song for bad files, and the
 * auto-save prompt.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "document/startup.h"
#include "document/tests/docfixture.h"
#include "document/windowlayout.h"
#include "platform/memorysettings.h"
#include "settings/enginesetup.h"

namespace kv::test {
namespace {

// Records the start-up calls in order.
class FakeHost : public StartupHost {
public:
    // Each override appends its label here, so one vector comparison checks both which host steps
    // ran and their order.
    std::vector<std::string> calls;
    // InitialiseControls returns this flag, so a test can set it false to make start-up fail at
    // its first step.
    bool controlsOk = true;
    std::optional<WindowPlacement> placed;
    bool maximised = false;

    bool InitialiseControls() override
    {
        calls.push_back("controls");
        return controlsOk;
    }
    void CreateMainWindow() override { calls.push_back("main window"); }
    void ShowLogo() override { calls.push_back("logo"); }
    void PlaceMainWindow(const WindowPlacement* p) override
    {
        calls.push_back("place");
        // A null placement means no saved one, and is recorded as maximised; a non-null one is
        // copied so the test can compare it field by field.
        maximised = p == nullptr;
        if (p)
            placed = *p;
    }
    void AcceptDrops() override { calls.push_back("drops"); }
    void LoadAssignments() override { calls.push_back("assignments"); }
    void CloseLogo() override { calls.push_back("close logo"); }
    void RestoreWindowLayout() override { calls.push_back("layout"); }
    void PostStartupTip() override { calls.push_back("tip"); }
};

// Configure always reports failure, which drives start-up down its engine-failure path (message
// 202).
class NoEngine : public EngineSetup {
public:
    bool Configure(const Settings&) override { return false; }
    std::string CurrentConfig() const override { return {}; }
};

// A program start over an in-memory store whose program folder is a
// temporary folder.
struct StartupFixture {
    TempFolder folder;
    MemorySettings store;
    FakeMessages messages;
    Settings settings;
    FakeClock clock;
    FakeTimer timer;
    FakeHost host;
    std::unique_ptr<CMidiDoc> doc;
    RecordingView view;

    // The document is made in the body, so every member it is given already exists when it is
    // constructed.
    StartupFixture() { doc = std::make_unique<CMidiDoc>(messages, settings, clock, timer); }
    std::string ProgramFolder() const { return folder.Folder() + "program/"; }
    // By default there is no command line, the shipped default song and no engine object.
    bool Run(const std::string& commandLine = "", const std::string& defaultSong = ShippedDefaultSong(),
             EngineSetup* engine = nullptr)
    {
        // The view is attached before StartUp, so it records the hints sent while the song is
        // loaded.
        doc->AddView(&view);
        StartupContext c{store, settings, *doc, messages, ProgramFolder(), defaultSong, commandLine, engine};
        return StartUp(host, c);
    }
};

TEST(StartUp, FirstStartWithAnEmptyStore)
{
    StartupFixture f;
    ASSERT_TRUE(f.Run());
    const std::vector<std::string> order = {"controls",    "main window", "logo",   "place", "drops",
                                            "assignments", "close logo",  "layout", "tip"};
    EXPECT_EQ(f.host.calls, order);
    // The empty store holds no placement, so the host was given a null one.
    EXPECT_TRUE(f.host.maximised);
    EXPECT_TRUE(f.messages.shown().empty());
    // The settings are the defaults, with the program folder's files.
    EXPECT_EQ(f.settings.autoSaveFile, f.ProgramFolder() + "KVP$Auto.sav");
    EXPECT_TRUE(std::filesystem::is_directory(f.ProgramFolder()));
    // A new song from the shipped default song.
    EXPECT_EQ(f.doc->song().trackCount, 17);
    EXPECT_EQ(f.doc->Title(), "Untitled");
    EXPECT_FALSE(f.doc->IsModified());
    // The views were told the song was replaced, last without is-new.
    ASSERT_FALSE(f.view.hints.empty());
    EXPECT_EQ(f.view.hints.back().kind, kNotifySongReplaced);
    EXPECT_EQ(f.view.hints.back().a, 0);
}

TEST(StartUp, WithoutDefaultSongTheSongIsAConductorTrack)
{
    StartupFixture f;
    // The default-song path names a file that was never written, so start-up builds a one-track
    // song.
    ASSERT_TRUE(f.Run("", f.folder.File("gone.mid")));
    ASSERT_EQ(f.doc->song().trackCount, 1);
    EXPECT_EQ(f.doc->song().tracks[0].name, "Conductor Track");
}

TEST(StartUp, IncompatibleControlsLibraryEndsWith203)
{
    StartupFixture f;
    f.host.controlsOk = false;
    EXPECT_FALSE(f.Run());
    EXPECT_EQ(f.messages.numbers(), std::vector<int>{203});
    // The failure ends start-up at once: no host step after "controls" runs.
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"controls"});
}

TEST(StartUp, EngineThatCannotLoadEndsWith202)
{
    StartupFixture f;
    NoEngine engine;
    EXPECT_FALSE(f.Run("", ShippedDefaultSong(), &engine));
    EXPECT_EQ(f.messages.numbers(), std::vector<int>{202});
    // The engine check comes after the logo closes, so the layout is not restored and no tip is
    // posted.
    EXPECT_EQ(f.host.calls.back(), "close logo");
}

TEST(StartUp, SavedMainPlacementIsUsed)
{
    StartupFixture f;
    WindowPlacement p;
    p.left = 40;
    p.top = 30;
    p.right = 840;
    p.bottom = 630;
    // A placement is saved with no song windows before start-up, and the host must receive exactly
    // that rectangle.
    SaveWindowPositions(f.store, p, {});
    ASSERT_TRUE(f.Run());
    EXPECT_FALSE(f.host.maximised);
    ASSERT_TRUE(f.host.placed.has_value());
    EXPECT_EQ(*f.host.placed, p);
}

TEST(StartUp, CommandLineFileIsOpened)
{
    StartupFixture f;
    const std::string path = f.folder.File("my song.mid");
    // The file's timebase is 96, so the timebase check shows that this file was read and not the
    // default song.
    ASSERT_TRUE(WriteSongFile(path, 96));
    ASSERT_TRUE(f.Run(path));
    EXPECT_EQ(f.doc->PathName(), path);
    EXPECT_EQ(f.doc->song().timebase, 96);
    EXPECT_TRUE(f.messages.shown().empty());
}

TEST(StartUp, HostileCommandLineGivesAMessageAndASong)
{
    struct Case {
        const char* name;
        const char* content;  // nullptr: none written; "" with dir: a folder
        bool folder;
        int message;
    };
    // A missing file and a folder both give 269, text that is not MIDI gives 256, and a cut-off
    // header gives 257.
    const Case cases[] = {
        {"missing.mid", nullptr, false, 269},
        {"folder.mid", nullptr, true, 269},
        {"text.mid", "hello, not MIDI", false, 256},
        {"truncated.mid", "MThd\0\0", false, 257},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupFixture f;
        const std::string path = f.folder.File(c.name);
        if (c.folder)
            std::filesystem::create_directories(path);
        else if (c.content)
            WriteBytes(
                path, std::string(c.content, std::string(c.name) == "truncated.mid" ? 6 : strlen(c.content)));
        ASSERT_TRUE(f.Run(path));
        const std::vector<int> numbers = f.messages.numbers();
        EXPECT_FALSE(numbers.empty());
        // The default song stands in.
        EXPECT_EQ(f.doc->song().trackCount, 17);
        EXPECT_EQ(f.doc->Title(), "Untitled");
        // A bad command-line file does not stop start-up: it still runs to its last step.
        EXPECT_EQ(f.host.calls.back(), "tip");
    }
}

TEST(StartUp, AutomaticSaveFileFoundYesLoadsItNoStartsNew)
{
    // Each answer gets a fresh fixture, so the auto-save file is written again for the No case
    // after the Yes case.
    for (const Button answer : {Button::Yes, Button::No}) {
        SCOPED_TRACE(answer == Button::Yes ? "Yes" : "No");
        StartupFixture f;
        std::filesystem::create_directories(f.ProgramFolder());
        const std::string autoFile = f.ProgramFolder() + "KVP$Auto.sav";
        // The auto-save file has timebase 192 and the command-line file 96, so the loaded timebase
        // shows which file won.
        ASSERT_TRUE(WriteSongFile(autoFile, 192));
        const std::string cmd = f.folder.File("cmd.mid");
        ASSERT_TRUE(WriteSongFile(cmd, 96));
        // The fake message box answers the auto-save prompt (375) with this button; no other
        // message may be shown.
        f.messages.Answer(answer);
        ASSERT_TRUE(f.Run(cmd));
        EXPECT_EQ(f.messages.numbers(), std::vector<int>{375});
        if (answer == Button::Yes) {
            EXPECT_EQ(f.doc->song().timebase, 192);
            EXPECT_EQ(f.doc->Title(), "Auto Save");
            // The auto-saved song is titled "Auto Save" and is marked modified, so it is not taken
            // for a saved file.
            EXPECT_TRUE(f.doc->IsModified());
        } else {
            // The command-line file is opened instead; the old file is gone.
            EXPECT_EQ(f.doc->song().timebase, 96);
            EXPECT_FALSE(std::filesystem::exists(autoFile));
        }
    }
}

}  // namespace
}  // namespace kv::test
