/*
 * Tests the record options commands and their forms with no real engine or dialog. EngineCalls
 * replaces the MIDI library: its static functions log each call as text and refuse any call whose
 * text starts with refuse, so a test can check both the order of calls and how refusals are
 * reported. FakeEngine and FakeHost drive RecordOptions the way the program would. FakeHost edits
 * each form through a per-dialog function, then answers OK or Cancel. RemapSong and PunchSong
 * build small songs whose tracks give the remap and punch-in tests known channels, ports and
 * names.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "document/tests/docfixture.h"
#include "song/scan.h"
#include "transport/inputremap.h"
#include "transport/metronome.h"
#include "transport/midilibrary.h"
#include "transport/punchin.h"
#include "transport/recordfilter.h"
#include "transport/recordoptions.h"
#include "transport/transportcommands.h"

namespace kv {
namespace {

// An engine that keeps every call the options make, as text, and refuses
// what refuse names.
struct EngineCalls {
    // Shared by every logging function and by every engine built from Lib, so Lib clears it; tests
    // compare it in call order.
    static std::vector<std::string> calls;
    // A prefix, not a whole call: every call starting with it is answered 0. Empty refuses
    // nothing.
    static std::string refuse;

    // Logs the call, then returns 0 only when refuse is non-empty and starts the call text, else
    // 1. rfind(refuse, 0) can only match at position 0, so it is a starts-with test: with refuse
    // "option 19", "option 19 1" is refused but "option 22 2" is not.
    static int32_t Answer(const std::string& call)
    {
        calls.push_back(call);
        return refuse.empty() || call.rfind(refuse, 0) != 0 ? 1 : 0;
    }
    static int32_t SetOption(int32_t code, int32_t value)
    {
        return Answer("option " + std::to_string(code) + " " + std::to_string(value));
    }
    static int32_t SetMetronome(int32_t countIn, int32_t mode)
    {
        return Answer("metronome " + std::to_string(countIn) + " " + std::to_string(mode));
    }
    static int32_t SetMetronomeNote(int32_t which, int32_t channel, int32_t note, int32_t velocity)
    {
        return Answer("click " + std::to_string(which) + " " + std::to_string(channel) + " " +
                      std::to_string(note) + " " + std::to_string(velocity));
    }
    // Writes the first length bytes of the table as numbers after a colon, so a sixteen-entry
    // table of fours logs as "remap w r: 4 4 ... 4".
    static int32_t InputRemap(int32_t which, int32_t read, uint8_t* table, int32_t length)
    {
        std::string text = "remap " + std::to_string(which) + " " + std::to_string(read) + ":";
        for (int32_t i = 0; i < length; ++i)
            text += " " + std::to_string(table[i]);
        return Answer(text);
    }
    // Reports no error text; these tests look only at the logged calls and return values.
    static int32_t GetError(char*, int32_t) { return 0; }

    // Resets the log and the refusal, then wires a library to the logging functions. The state is
    // static, so any later Lib call also wipes what an earlier library logged.
    static MidiLibrary Lib()
    {
        calls.clear();
        refuse.clear();
        MidiLibrary lib;
        lib.SetOption = SetOption;
        lib.SetMetronome = SetMetronome;
        lib.SetMetronomeNote = SetMetronomeNote;
        lib.InputRemap = InputRemap;
        lib.GetError = GetError;
        return lib;
    }
};
// Static data members need one definition outside the struct.
std::vector<std::string> EngineCalls::calls;
std::string EngineCalls::refuse;

// --- record filter ------------------------------------------------------------

TEST(RecordFilter, SettingsToBoxesAndBack)
{
    // stored is recFltr before the form reads it, boxes is what FromSettings shows, and okStores
    // is what Store writes back with the boxes left as shown.
    struct Case {
        int32_t stored;
        std::array<bool, kFilterKindCount> boxes;  // notes, key pressure, ctrl, program, ch pressure, bend
        int32_t okStores;
    };
    const Case cases[] = {
        // The default keeps key pressure, channel pressure and pitch bend
        // out; OK stores only the six kinds' bits.
        {228, {true, false, true, true, false, false}, 100},
        {255, {true, false, true, true, false, false}, 100},  // the old "nothing" value reads as 228
        {-1, {true, false, true, true, false, false}, 100},
        {0, {true, true, true, true, true, true}, 0},
        {126, {false, false, false, false, false, false}, 126},
        {2 + 16, {false, true, true, false, true, true}, 18},
    };
    // Each case reads the value, then stores it again with only the system exclusive box changed,
    // so okStores shows how Store normalises it: 255 and -1 read as the default and store 100,
    // while 0 shows all six kinds recorded and stores 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Settings s;
        s.recFltr = c.stored;
        // The system exclusive flag is kept outside recFltr. It is set here, read back as
        // form.sysEx and then cleared in the form, to show that Store writes it as well.
        s.sysExcl = true;
        RecordFilterForm form = RecordFilterForm::FromSettings(s);
        EXPECT_EQ(form.recorded, c.boxes);
        EXPECT_TRUE(form.sysEx);
        form.sysEx = false;
        form.Store(s);
        EXPECT_EQ(s.recFltr, c.okStores);
        EXPECT_FALSE(s.sysExcl);
    }
}

// --- input remap ----------------------------------------------------------------

struct RemapSong {
    test::DocFixture f;
    // A new song with three tracks. Track 1 records on one channel (index 4, port 2) and track 2
    // on several channels (index 7, port 3). Track 1 starts as the current track.
    RemapSong()
    {
        f.doc->OnNewDocument();
        Song& song = f.doc->song();
        song.trackCount = 3;
        Track& t = song.tracks[1];
        t.channelMode = kOneChannel;
        t.channel = 4;  // channel 5
        t.port = 2;
        Track& several = song.tracks[2];
        several.channelMode = kSeveralChannels;
        // Following this track must ignore its channel; the case table expects the identity table
        // for it.
        several.channel = 7;
        several.port = 3;
        song.currentTrack = 1;
    }
};

TEST(InputRemap, TableAndThruPortByMode)
{
    RemapSong fx;
    const std::array<uint8_t, 16> identity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Channel index 4 in all sixteen entries: following track 1 sends every input channel to its
    // one channel.
    std::array<uint8_t, 16> all5{};
    all5.fill(4);
    std::array<uint8_t, 16> table = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    std::array<uint8_t, 16> damaged = table;
    damaged[3] = 200;  // a broken store: that channel passes unchanged
    std::array<uint8_t, 16> damagedResult = table;
    damagedResult[3] = 3;
    struct Case {
        const char* what;
        int32_t mode;
        int current;
        std::array<uint8_t, 16> remapCh;
        std::array<uint8_t, 16> table;
        int32_t thruPort;
    };
    // Only follow-track and by-table change the table. Only follow-track replaces the thru port,
    // with the track's port; every other mode keeps the settings' 6. The unknown mode 7 also gives
    // the identity table.
    const Case cases[] = {
        {"pass through", kRemapPassThrough, 1, table, identity, 6},
        {"follow: channel 5 port 2", kRemapFollowTrack, 1, table, all5, 2},
        {"follow a several-channel track: its port only", kRemapFollowTrack, 2, table, identity, 3},
        {"by table", kRemapByTable, 1, table, table, 6},
        {"by a damaged table", kRemapByTable, 1, damaged, damagedResult, 6},
        {"unknown mode", 7, 1, table, identity, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        s.thruPort = 6;
        s.remap = c.mode;
        s.remapCh = c.remapCh;
        // The current track is the only song value these cases change between calls.
        fx.f.doc->song().currentTrack = c.current;
        const InputRemap r = BuildInputRemap(s, fx.f.doc->song());
        EXPECT_EQ(r.table, c.table);
        EXPECT_EQ(r.thruPort, c.thruPort);
    }
}

TEST(InputRemap, FormShowsChannelsFromOneAndStoresTheTableOnlyForTheThirdChoice)
{
    // Stored channels count from 0 and the form shows them from 1, so the stored 9 shows as 10.
    Settings s;
    s.remap = kRemapByTable;
    s.remapCh[0] = 9;
    s.remapCh[1] = 99;  // out of range: shown as its own channel
    InputRemapForm form = InputRemapForm::FromSettings(s);
    EXPECT_TRUE(form.ChannelsEnabled());
    EXPECT_EQ(form.channels[0], 10);
    // Entry 1 holds 99, so it shows as its own position plus one.
    EXPECT_EQ(form.channels[1], 2);
    form.SetChannel(2, 0);   // clamped to 1
    form.SetChannel(3, 17);  // clamped to 16
    form.SetChannel(16, 5);  // no such field
    // Store subtracts one from each shown channel. The clamped 1 and 16 become 0 and 15. Index 1,
    // shown as 2, replaces the out-of-range 99 with 1.
    form.Store(s);
    EXPECT_EQ(s.remapCh[0], 9);
    EXPECT_EQ(s.remapCh[1], 1);
    EXPECT_EQ(s.remapCh[2], 0);
    EXPECT_EQ(s.remapCh[3], 15);

    // With any mode but by-table the channel fields are disabled. Store then saves the mode but
    // leaves remapCh as it was, even after SetChannel(0, 1) changed the form.
    form.mode = kRemapFollowTrack;
    form.SetChannel(0, 1);
    EXPECT_FALSE(form.ChannelsEnabled());
    form.Store(s);
    EXPECT_EQ(s.remap, kRemapFollowTrack);
    EXPECT_EQ(s.remapCh[0], 9) << "the table is kept for the other choices";
}

// --- metronome ------------------------------------------------------------------

TEST(Metronome, FormRoundTripsAndClampsToTheFieldRanges)
{
    Settings s;
    s.metCh1 = 9, s.metNt1 = 36, s.metVc1 = 0;  // velocity 0 would sound nothing
    s.metCh2 = 20, s.metNt2 = 200, s.metVc2 = 90;
    s.metro = 5, s.metPort = 40, s.countIn = -3, s.recOnly = true, s.cntRec = false;
    // FromSettings clamps each value into its field's range: channel 20 shows as 16, note 200 as
    // 127, velocity 0 as 1, port 40 as 32 and count-in -3 as 0, while type 5 shows as off.
    // Channels show from 1, so 9 shows as 10.
    MetronomeForm form = MetronomeForm::FromSettings(s);
    EXPECT_EQ(form.accent.channel, 10);
    EXPECT_EQ(form.accent.velocity, 1);
    EXPECT_EQ(form.other.channel, 16);
    EXPECT_EQ(form.other.note, 127);
    EXPECT_EQ(form.type, kMetronomeOff);
    EXPECT_EQ(form.port, 32);
    EXPECT_EQ(form.countIn, 0);
    form.type = kMetronomeAccented;
    form.port = 3;
    form.countIn = 2;
    // Store writes the clamped form back, which also repairs the out-of-range settings: velocity
    // 1, channel 15, note 127. The port is stored one lower, so 3 becomes 2. recOnly and cntRec
    // pass through unchanged.
    form.Store(s);
    EXPECT_EQ(s.metro, 2);
    EXPECT_EQ(s.metPort, 2);
    EXPECT_EQ(s.countIn, 2);
    EXPECT_EQ(s.metCh1, 9);
    EXPECT_EQ(s.metVc1, 1);
    EXPECT_EQ(s.metCh2, 15);
    EXPECT_EQ(s.metNt2, 127);
    EXPECT_TRUE(s.recOnly);
    EXPECT_FALSE(s.cntRec);
}

TEST(Metronome, ApplySendsPortClicksAndTypeWithoutCountIn)
{
    Settings s;
    s.metPort = 1, s.metro = 2, s.countIn = 4;
    s.metCh1 = 9, s.metNt1 = 37, s.metVc1 = 100;
    s.metCh2 = 9, s.metNt2 = 42, s.metVc2 = 60;
    MidiLibrary lib = EngineCalls::Lib();
    // ApplyMetronome sends the port first, then the two click notes (0 from the first channel,
    // note and velocity, 1 from the second), then the type. The count-in goes out as 0 even though
    // countIn is 4.
    EXPECT_TRUE(ApplyMetronome(&lib, s));
    EXPECT_EQ(EngineCalls::calls, (std::vector<std::string>{"option 19 1", "click 0 9 37 100",
                                                            "click 1 9 42 60", "metronome 0 2"}));
    EngineCalls::calls.clear();
    // Refusing the port call makes the result false but does not stop the later calls, so all four
    // still reach the log.
    EngineCalls::refuse = "option 19";
    EXPECT_FALSE(ApplyMetronome(&lib, s)) << "a refused port is reported";
    EXPECT_EQ(EngineCalls::calls.size(), 4u) << "the rest is still sent";
    // Without a library nothing can be sent and the result is false.
    EXPECT_FALSE(ApplyMetronome(nullptr, s));
}

// --- punch in ---------------------------------------------------------------------

struct PunchSong {
    test::DocFixture f;
    test::RecordingView view;
    // Three tracks, and only the bass track starts punched. The view is registered so tests can
    // count the notifications it receives.
    PunchSong()
    {
        f.doc->OnNewDocument();
        Song& song = f.doc->song();
        song.trackCount = 3;
        song.tracks[1].name = "Piano";
        song.tracks[2].name = "Bass";
        song.tracks[2].punchFlag = 1;
        f.doc->AddView(&view);
    }
    // Unregisters the view in the destructor body, before any member is destroyed. view is
    // declared after f and so is destroyed first; it must not stay registered with the document.
    ~PunchSong() { f.doc->RemoveView(&view); }
};

TEST(PunchIn, OkOnlyWhilePunchInComesFirst)
{
    PunchSong fx;
    Song& song = fx.f.doc->song();
    // From is negative and To is open-ended. FromSong clamps the punch-in to 0 and turns the open
    // end into the song's last tick.
    song.from = -5;
    song.to = kOpenEnd;
    PunchInForm form = PunchInForm::FromSong(song);
    EXPECT_EQ(form.lastTick, LastTickOfSong(song));
    EXPECT_EQ(form.punchIn, 0);
    EXPECT_EQ(form.punchOut, form.lastTick);
    // One entry per track, written as "index: name"; punched mirrors each track's punchFlag.
    EXPECT_EQ(form.entries, (std::vector<std::string>{"0: " + song.tracks[0].name, "1: Piano", "2: Bass"}));
    EXPECT_EQ(form.punched, (std::vector<bool>{false, false, true}));
    struct Case {
        int32_t in, out;
        bool ok;
    };
    // OK needs the punch-in strictly before the punch-out, so equal ticks are refused.
    const Case cases[] = {{0, 1, true}, {960, 1920, true}, {960, 960, false}, {1920, 960, false}};
    for (const Case& c : cases) {
        form.SetPunchIn(c.in);
        form.SetPunchOut(c.out);
        EXPECT_EQ(form.OkEnabled(), c.ok) << c.in << ".." << c.out;
    }
    // SetPunchOut clamps any tick past the song's end to lastTick.
    form.SetPunchOut(form.lastTick + 100);
    EXPECT_EQ(form.punchOut, form.lastTick);
}

TEST(PunchIn, OkSetsFromToAndFlagsAndTellsTheViews)
{
    PunchSong fx;
    Song& song = fx.f.doc->song();
    PunchInForm form = PunchInForm::FromSong(song);
    form.SetPunchIn(960);
    form.SetPunchOut(1920);
    form.punched = {false, true, false};
    ASSERT_TRUE(ApplyPunchIn(*fx.f.doc, form));
    EXPECT_EQ(song.from, 960);
    EXPECT_EQ(song.to, 1920);
    EXPECT_EQ(song.tracks[1].punchFlag, 1);
    EXPECT_EQ(song.tracks[2].punchFlag, 0);
    // Exactly one notification numbered 12 reaches the view, plus two track-changed notices;
    // tracks 1 and 2 are the two whose flags differ from before.
    EXPECT_EQ(fx.view.Count(12), 1);
    EXPECT_EQ(fx.view.Count(kNotifyTrackChanged), 2);

    // Refused: punch out first, or a form for another song.
    PunchInForm backwards = form;
    backwards.SetPunchIn(1920);
    backwards.SetPunchOut(960);
    // A punched list one entry longer than the song's track count marks a form built for another
    // song, and it is refused.
    PunchInForm stale = form;
    stale.punched.push_back(true);
    // Each refused apply must leave From and To at the values the good apply set.
    for (const PunchInForm* bad : {&backwards, &stale}) {
        EXPECT_FALSE(ApplyPunchIn(*fx.f.doc, *bad));
        EXPECT_EQ(song.from, 960);
        EXPECT_EQ(song.to, 1920);
    }
}

// --- the commands -------------------------------------------------------------------

class FakeEngine : public RecordOptionsEngine {
public:
    bool busy = false;
    bool connected = true;
    // Built through Lib, so creating the fixture also clears the static log and any refusal.
    MidiLibrary lib = EngineCalls::Lib();
    std::vector<bool> applied;  // ApplyMidiSettings' report flags
    bool EngineBusy() const override { return busy; }
    // Null while disconnected; ApplyRemap then sends nothing, as the last remap test checks.
    const MidiLibrary* ConnectedLib() const override { return connected ? &lib : nullptr; }
    void ApplyMidiSettings(bool report) override { applied.push_back(report); }
};

// Answers each dialog with OK or Cancel after letting edit change the form.
class FakeHost : public RecordOptionsHost {
public:
    // One answer for every dialog. runs counts each dialog shown, cancelled ones included.
    bool ok = true;
    int runs = 0;
    std::function<void(RecordFilterForm&)> filter = [](RecordFilterForm&) {};
    std::function<void(InputRemapForm&)> remap = [](InputRemapForm&) {};
    std::function<void(MetronomeForm&)> metronome = [](MetronomeForm&) {};
    std::function<void(PunchInForm&)> punch = [](PunchInForm&) {};
    bool RunRecordFilter(RecordFilterForm& f) override { return Run(filter, f); }
    bool RunInputRemap(InputRemapForm& f) override { return Run(remap, f); }
    bool RunMetronome(MetronomeForm& f) override { return Run(metronome, f); }
    bool RunPunchIn(PunchInForm& f) override { return Run(punch, f); }

private:
    template <typename Form>
    bool Run(const std::function<void(Form&)>& edit, Form& form)
    {
        // The edit runs before the answer, so a cancelled dialog still has its form changed. Only
        // the returned answer decides whether RecordOptions stores the form.
        ++runs;
        edit(form);
        return ok;
    }
};

// Members are built in declaration order, so the song's settings and document, the engine and the
// host all exist before options binds references to them.
struct OptionsFixture {
    RemapSong song;
    FakeEngine engine;
    FakeHost host;
    RecordOptions options{song.f.settings, *song.f.doc, engine, host};
};

TEST(RecordOptionCommands, EnablingAndCheckMark)
{
    OptionsFixture fx;
    // The expected IsEnabled with the engine idle, with it busy, and with it idle but no tracks.
    struct Case {
        int32_t id;
        bool idle, busy, noTracks;
    };
    // Only the metronome stays enabled while the engine is busy, and only punch-in needs tracks.
    // RecordOptions neither handles nor enables play.
    const Case cases[] = {
        {kCmdThru, true, false, true},       {kCmdRecordFilter, true, false, true},
        {kCmdInputRemap, true, false, true}, {kCmdMetronome, true, true, true},
        {kCmdPunchIn, true, false, false},   {kCmdPlay, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fx.engine.busy = false;
        fx.song.f.doc->song().trackCount = 3;
        EXPECT_EQ(fx.options.IsEnabled(c.id), c.idle);
        EXPECT_EQ(RecordOptions::Handles(c.id), c.id != kCmdPlay);
        fx.engine.busy = true;
        EXPECT_EQ(fx.options.IsEnabled(c.id), c.busy);
        // Execute returns whether the command ran, so a disabled command gives false.
        EXPECT_EQ(fx.options.Execute(c.id), c.busy) << "a disabled command does nothing";
        fx.engine.busy = false;
        fx.song.f.doc->song().trackCount = 0;
        EXPECT_EQ(fx.options.IsEnabled(c.id), c.noTracks);
        // The transport's own table agrees on the engine-busy part.
        if (c.id != kCmdPlay) {
            EXPECT_EQ(TransportEnabled(c.id, {false, true, false}), c.busy);
            ASSERT_NE(FindTransportCommand(c.id), nullptr);
            // Thru is the only checkable one, and IsChecked reports settings.thru for it.
            EXPECT_EQ(FindTransportCommand(c.id)->checkable, c.id == kCmdThru);
        }
    }
    fx.song.f.settings.thru = true;
    EXPECT_TRUE(fx.options.IsChecked(kCmdThru));
    EXPECT_FALSE(fx.options.IsChecked(kCmdMetronome));
}

TEST(RecordOptionCommands, ThruTogglesAndAppliesTheSettingsWithReport)
{
    OptionsFixture fx;
    ASSERT_TRUE(fx.options.Execute(kCmdThru));
    EXPECT_TRUE(fx.song.f.settings.thru);
    ASSERT_TRUE(fx.options.Execute(kCmdThru));
    EXPECT_FALSE(fx.song.f.settings.thru);
    // Each toggle applies the MIDI settings with report set.
    EXPECT_EQ(fx.engine.applied, (std::vector<bool>{true, true}));
}

TEST(RecordOptionCommands, DialogsStoreOnOkOnly)
{
    OptionsFixture fx;
    Settings& s = fx.song.f.settings;
    // Each edit moves a value away from its default so that a stored result can be seen.
    fx.host.filter = [](RecordFilterForm& f) { f.recorded.fill(true); };
    fx.host.remap = [](InputRemapForm& f) { f.mode = kRemapFollowTrack; };
    fx.host.metronome = [](MetronomeForm& f) { f.type = kMetronomeOn; };
    fx.host.punch = [](PunchInForm& f) {
        f.SetPunchIn(480);
        f.SetPunchOut(960);
    };
    // Cancelled: all four dialogs run and Execute still returns true, but the settings, the song's
    // From and the engine log stay as they were.
    fx.host.ok = false;
    for (int32_t id : {kCmdRecordFilter, kCmdInputRemap, kCmdMetronome, kCmdPunchIn})
        EXPECT_TRUE(fx.options.Execute(id));
    EXPECT_EQ(fx.host.runs, 4);
    // 228 is the default recFltr, as in the record filter cases.
    EXPECT_EQ(s.recFltr, 228);
    EXPECT_EQ(s.remap, 0);
    EXPECT_EQ(s.metro, 0);
    EXPECT_EQ(fx.song.f.doc->song().from, 0);
    EXPECT_TRUE(EngineCalls::calls.empty());

    fx.host.ok = true;
    for (int32_t id : {kCmdRecordFilter, kCmdInputRemap, kCmdMetronome, kCmdPunchIn})
        EXPECT_TRUE(fx.options.Execute(id));
    // Recording all six kinds stores 0, as in the record filter case table.
    EXPECT_EQ(s.recFltr, 0);
    EXPECT_EQ(s.remap, kRemapFollowTrack);
    EXPECT_EQ(s.metro, kMetronomeOn);
    EXPECT_EQ(fx.song.f.doc->song().from, 480);
    EXPECT_EQ(fx.song.f.doc->song().to, 960);
    // Input Remap applied the remap (the current track: channel 5, port 2),
    // Metronome set the engine's metronome.
    const std::vector<std::string>& calls = EngineCalls::calls;
    ASSERT_GE(calls.size(), 3u);
    // Following the current track 1 maps every input channel to index 4, and its port 2 follows in
    // the next call.
    EXPECT_EQ(calls[0], "remap 65535 0: 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4");
    EXPECT_EQ(calls[1], "option 22 2");
    // Only the first two calls and the last are checked; the metronome call must come last.
    EXPECT_EQ(calls.back(), "metronome 0 1");
}

TEST(RecordOptionCommands, RemapFollowsTheCurrentTrackAndNeedsAConnection)
{
    OptionsFixture fx;
    fx.song.f.settings.remap = kRemapFollowTrack;
    // ApplyRemap reads the current track at the time of each call, so changing currentTrack
    // between calls changes what is sent.
    fx.options.ApplyRemap();
    fx.song.f.doc->song().currentTrack = 2;  // several channels, port 3
    fx.options.ApplyRemap();
    EXPECT_EQ(
        EngineCalls::calls,
        (std::vector<std::string>{"remap 65535 0: 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4", "option 22 2",
                                  "remap 65535 0: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", "option 22 3"}));
    EngineCalls::calls.clear();
    fx.engine.connected = false;
    // With no connected library ApplyRemap logs no call at all.
    fx.options.ApplyRemap();
    EXPECT_TRUE(EngineCalls::calls.empty());
}

}  // namespace
}  // namespace kv
