/*
 * Tests that ReadSettings, WriteSettings and WriteChangedSettings carry a Settings record into a
 * settings store and back. MemorySettings holds the store in memory, keyed by application, section
 * and key. Tests can therefore write raw values, including text where numbers belong, and see
 * exactly which keys a write touched. Reading replaces each field with the stored value, a clamped
 * one or a default. It reads the folders only when told to, and hands the device configuration to
 * an EngineSetup when one is given. ReadSettings returns that engine's result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memorysettings.h"
#include "settings/editorkeys.h"
#include "settings/enginesetup.h"
#include "settings/programfolder.h"
#include "settings/settingsio.h"

namespace kv {
namespace {

constexpr const char* kFolder = "/data/Kelvane Professional/";

// Records each configuration string it is handed and answers with loads, so a test can make the
// engine fail.
class FakeEngine : public EngineSetup {
public:
    bool Configure(const Settings& settings) override
    {
        configured.push_back(settings.config);
        return loads;
    }
    std::string CurrentConfig() const override { return current; }

    bool loads = true;
    std::vector<std::string> configured;
    std::string current;
};

// Every field moved off its default, within range.
Settings Edited()
{
    Settings s;
    s.sysExSize = 128;
    s.relStart = true;
    s.remap = 2;
    s.recFltr = 100;
    s.syncMode = 3;
    s.metro = 2;
    s.countIn = 2;
    s.cntRec = false;
    s.metPort = 5;
    s.sysXPort = 31;
    s.patchBse = 0;
    s.middleC = -2;
    s.soundIt = false;
    s.noteLen = 6;
    s.sxDelay = 1000;
    s.timer = 20;
    s.defVelc = 1;
    s.perSize = 1000;
    s.timeFmt = 0;
    s.wavePrep = 999;
    s.waveCutOff = false;
    s.sendSPP = true;
    s.metCh1 = 15;
    s.metNt2 = 127;
    s.metVc1 = 0;
    s.autoSave = 999;
    s.autoSaveOn = false;
    s.updateTimer = 0;
    s.sxExt = "DMP";
    // A reversed table, unlike the identity table a default Settings holds.
    s.remapCh = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    s.autoSaveFile = "/elsewhere/auto.sav";
    s.prLine = "65280";
    s.scrLine = "16711680";
    s.config = "D2,1 O1:3";
    s.engineLibrary = "libkvmidi.so";
    // A different folder for each kind, so a swapped or dropped folder shows up in the comparison.
    for (int k = 0; k < kFolderKinds; ++k)
        s.folders[size_t(k)] = "/music/" + std::to_string(k);
    // Set to the version a read gives back, so the record compares equal after a round trip.
    s.version = kSettingsVersion;
    return s;
}

TEST(ReadSettings, EmptyStoreGivesTheDefaults)
{
    MemorySettings store;
    Settings s;
    s.timeFmt = 0;  // a value left over must not survive
    ASSERT_TRUE(ReadSettings(store, s, true, kFolder, nullptr));

    // The expected record is the defaults plus the two values that depend on the program folder:
    // the automatic save file and the default folders.
    Settings expected;
    expected.autoSaveFile = std::string(kFolder) + "KVP$Auto.sav";
    SetDefaultFolders(expected, kFolder);
    EXPECT_EQ(s, expected);
    EXPECT_EQ(s.config, "D0,0");
    EXPECT_EQ(s.recFltr, 228);  // the default all-ones byte
    // Kinds 0 and 5 share the song folder, and kind 6 is the program folder itself, without its
    // trailing slash.
    const std::vector<std::string> folders = {
        "/data/Kelvane Professional/Song",    "/data/Kelvane Professional/Sysex",
        "/data/Kelvane Professional/Pattern", "/data/Kelvane Professional/Clips",
        "/data/Kelvane Professional/Waves",   "/data/Kelvane Professional/Song",
        "/data/Kelvane Professional",
    };
    EXPECT_EQ(std::vector<std::string>(s.folders.begin(), s.folders.end()), folders);
}

TEST(ReadSettings, WrittenSettingsReadBackEqual)
{
    MemorySettings store;
    const Settings written = Edited();
    WriteSettings(store, written);
    Settings read;
    ASSERT_TRUE(ReadSettings(store, read, true, kFolder, nullptr));
    // Every field of Edited survives a write and a read, so no key is dropped or read as another
    // type.
    EXPECT_EQ(read, written);
}

TEST(WriteSettings, WritesEveryKeyWithVersionBuildAndTheConfiguration)
{
    MemorySettings store;
    Settings s;
    s.config = "D0,4660";
    WriteSettings(store, s);
    EXPECT_EQ(store.GetInt("Kelvane Professional", "Editor", "Version", 0), 1286);
    EXPECT_EQ(store.GetInt("Kelvane Professional", "Editor", "Build", 0), 42);
    // The device configuration goes under the MIDI Support application's General section, and not
    // under the program's own.
    EXPECT_EQ(store.GetString("MIDI Support", "General", "Config", ""), "D0,4660");
    EXPECT_FALSE(store.Has("Kelvane Professional", "General", "Config"));
    for (const EditorKey& key : EditorKeys())
        EXPECT_TRUE(store.Has("Kelvane Professional", "Editor", key.name)) << key.name;
    for (const char* key : {"SXExt", "RemapCh", "AutoSaveFile", "PRLine", "ScrLine"})
        EXPECT_TRUE(store.Has("Kelvane Professional", "Editor", key)) << key;
    for (int k = 0; k < kFolderKinds; ++k)
        EXPECT_TRUE(store.Has("Kelvane Professional", "Directories", "Dir" + std::to_string(k)));
    std::vector<uint8_t> remap;
    ASSERT_TRUE(store.GetBinary("Kelvane Professional", "Editor", "RemapCh", remap));
    // The remap table is stored as 16 bytes of binary, one per channel.
    EXPECT_EQ(remap.size(), 16u);
}

// Two instances share one store: each writes only what it changed, so the
// other's changes and the values neither touched stay as they are.
TEST(WriteChangedSettings, WritesOnlyWhatThisRunChanged)
{
    struct Case {
        const char* name;
        void (*change)(Settings&);
        const char* section;
        const char* key;
    };
    const Case cases[] = {
        {"flag", [](Settings& s) { s.warnFile = false; }, "Editor", "WarnFile"},
        {"number", [](Settings& s) { s.timeFmt = 0; }, "Editor", "TimeFmt"},
        {"text", [](Settings& s) { s.autoSaveFile = "/x/a.sav"; }, "Editor", "AutoSaveFile"},
        {"remap table", [](Settings& s) { s.remapCh[3] = 9; }, "Editor", "RemapCh"},
        {"folder", [](Settings& s) { s.folders[kSongFolder] = "/music/"; }, "Directories", "Dir0"},
        {"device choice", [](Settings& s) { s.config = "D0,4660"; }, "General", "Config"},
    };
    // Each case writes a default store and reads it back as asStored. Then another writer changes
    // MiddleC before this run writes its single change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettings store;
        Settings first;
        first.version = kSettingsVersion;
        SetDefaultFolders(first, kFolder);
        WriteSettings(store, first);
        Settings asStored;
        ASSERT_TRUE(ReadSettings(store, asStored, true, kFolder, nullptr));
        Settings mine = asStored;
        // The other instance changes MiddleC meanwhile.
        store.WriteInt(kProgramAppKey, kEditorSection, "MiddleC", -2);
        const MemorySettings before = store;
        c.change(mine);
        WriteChangedSettings(store, mine, asStored);

        // WriteChangedSettings also brings asStored up to what it wrote, with the current version,
        // so the next call finds nothing changed.
        EXPECT_EQ(asStored, [&] {
            Settings s = mine;
            s.version = kSettingsVersion;
            return s;
        }());
        EXPECT_EQ(store.GetInt(kProgramAppKey, kEditorSection, "MiddleC", 0), -2);
        // Config in the General section belongs to the MIDI Support application; the other keys
        // belong to the program.
        const std::string app = std::string(c.section) == "General" ? kMidiSupportAppKey : kProgramAppKey;
        size_t differing = 0;
        // Any key that is new or different since before must be the one the case changed, and
        // exactly one may differ.
        for (const auto& [key, value] : store.values()) {
            const auto old = before.values().find(key);
            if (old == before.values().end() || old->second != value) {
                ++differing;
                EXPECT_EQ(key, (MemorySettings::Key{app, c.section, c.key}));
            }
        }
        EXPECT_EQ(differing, 1u);
        // Nothing more to write the second time.
        const MemorySettings once = store;
        WriteChangedSettings(store, mine, asStored);
        EXPECT_EQ(store.values(), once.values());
    }
}

TEST(WriteChangedSettings, AnOlderStoreGetsTheVersionAndBuildOnce)
{
    MemorySettings store;
    // A store holding only Version 1 reads as older than this program.
    store.WriteInt(kProgramAppKey, kEditorSection, "Version", 1);
    Settings asStored;
    ReadSettings(store, asStored, true, kFolder, nullptr);
    const Settings mine = asStored;
    WriteChangedSettings(store, mine, asStored);
    EXPECT_EQ(store.GetInt(kProgramAppKey, kEditorSection, "Version", 0), 1286);
    EXPECT_EQ(store.GetInt(kProgramAppKey, kEditorSection, "Build", 0), 42);
    // TimeFmt did not change, so it stays unwritten even though the version and build were
    // written.
    EXPECT_FALSE(store.Has(kProgramAppKey, kEditorSection, "TimeFmt"));
}

TEST(ReadSettings, SysExSizeZeroResetsTheWholeEditorSection)
{
    MemorySettings store;
    store.WriteInt("Kelvane Professional", "Editor", "SysExSize", 0);
    store.WriteInt("Kelvane Professional", "Editor", "TimeFmt", 1);
    store.WriteString("Kelvane Professional", "Editor", "SXExt", "BIN");
    Settings s;
    ReadSettings(store, s, true, kFolder, nullptr);
    // The other keys read as their defaults: size 64, format 3 and extension SYX. The stored
    // TimeFmt key is removed rather than kept.
    EXPECT_EQ(s.sysExSize, 64);
    EXPECT_EQ(s.timeFmt, 3);
    EXPECT_EQ(s.sxExt, "SYX");
    EXPECT_FALSE(store.Has("Kelvane Professional", "Editor", "TimeFmt"));
}

TEST(ReadSettings, RecordFilterOfAllOnesBecomes228)
{
    struct Case {
        int stored;
        int expected;
    };
    // Stored 255, 256, -1 and -7 read as 228, while 0, 231 and 254 are kept as stored.
    const Case cases[] = {{255, 228}, {-1, 228}, {0, 0}, {231, 231}, {254, 254}, {256, 228}, {-7, 228}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        MemorySettings store;
        store.WriteInt("Kelvane Professional", "Editor", "RecFltr", c.stored);
        Settings s;
        ReadSettings(store, s, true, kFolder, nullptr);
        EXPECT_EQ(s.recFltr, c.expected);
    }
}

// Hand-edited files hold text everywhere: what a number must be, and numbers
// outside what the program can use.
TEST(ReadSettings, HostileValuesGiveDefaultsOrTheNearestValueInRange)
{
    struct Case {
        const char* key;
        const char* text;
        int32_t Settings::*field;
        int32_t expected;
    };
    // Where a nearest value exists it is used: AutoSave, MiddleC -2..1, SysExSize 1..1024, MetCh1,
    // DefVelc and MetPort. Otherwise the default is used, as for TimeFmt 3, SyncMode 0, NoteLen 2
    // and an empty Timer 3.
    const Case cases[] = {
        {"AutoSave", "-5", &Settings::autoSave, 1},           // clamped to the shortest interval
        {"AutoSave", "five", &Settings::autoSave, 5},         // not a number: default
        {"AutoSave", "99999999999", &Settings::autoSave, 5},  // not a 32-bit number: default
        {"TimeFmt", "9", &Settings::timeFmt, 3},              // no such format: default
        {"TimeFmt", "-1", &Settings::timeFmt, 3},
        {"TimeFmt", "0", &Settings::timeFmt, 0},
        {"SyncMode", "4", &Settings::syncMode, 0},
        {"MiddleC", "7", &Settings::middleC, 1},
        {"MiddleC", "-3", &Settings::middleC, -2},
        {"SysExSize", "5000", &Settings::sysExSize, 1024},
        {"SysExSize", "-2", &Settings::sysExSize, 1},
        {"MetCh1", "16", &Settings::metCh1, 15},
        {"DefVelc", "0", &Settings::defVelc, 1},
        {"Timer", "", &Settings::timer, 3},
        {"NoteLen", "12", &Settings::noteLen, 2},
        {"MetPort", "40", &Settings::metPort, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        MemorySettings store;
        store.WriteString("Kelvane Professional", "Editor", c.key, c.text);
        Settings s;
        ReadSettings(store, s, true, kFolder, nullptr);
        // field points at the int32_t member the key fills, so one loop checks keys of different
        // fields.
        EXPECT_EQ(s.*c.field, c.expected);
    }
}

TEST(ReadSettings, FlagsReadAnyNonZeroAsOnAndTextAsTheDefault)
{
    MemorySettings store;
    store.WriteInt("Kelvane Professional", "Editor", "Thru", 7);
    store.WriteString("Kelvane Professional", "Editor", "UseBAK", "yes");
    store.WriteInt("Kelvane Professional", "Editor", "AutoSaveOn", 0);
    Settings s;
    ReadSettings(store, s, true, kFolder, nullptr);
    // Thru 7 reads as on. UseBAK's text is not a number and falls back to its default, which is
    // on. AutoSaveOn 0 reads as off.
    EXPECT_TRUE(s.thru);
    EXPECT_TRUE(s.useBAK);
    EXPECT_FALSE(s.autoSaveOn);
}

TEST(ReadSettings, RemapTableFromBinaryOrHexadecimalText)
{
    const std::array<uint8_t, 16> identity = Settings{}.remapCh;
    std::array<uint8_t, 16> reversed;
    for (int i = 0; i < 16; ++i)
        reversed[size_t(i)] = uint8_t(15 - i);
    std::array<uint8_t, 16> firstUnmapped = reversed;
    firstUnmapped[0] = 0;  // a target of 0x20 is no channel

    struct Case {
        const char* name;
        std::vector<uint8_t> binary;  // used when text is null
        const char* text;
        std::array<uint8_t, 16> expected;
    };
    // Binary must be exactly 16 bytes, and text exactly 16 hexadecimal pairs with spaces allowed.
    // Any other length, or a pair that is not hexadecimal, leaves the whole table at identity. One
    // out-of-range channel only makes its own entry read as 0.
    const Case cases[] = {
        {"binary", std::vector<uint8_t>(reversed.begin(), reversed.end()), nullptr, reversed},
        {"text", {}, "0F0E0D0C0B0A09080706050403020100", reversed},
        {"spaced text", {}, "0F 0E 0D 0C 0B 0A 09 08 07 06 05 04 03 02 01 00", reversed},
        {"three bytes", {1, 2, 3}, nullptr, identity},
        {"three bytes of text", {}, "010203", identity},
        {"seventeen bytes of text", {}, "0F0E0D0C0B0A0908070605040302010000", identity},
        {"not hexadecimal", {}, "zz0E0D0C0B0A09080706050403020100", identity},
        {"channel out of range", {}, "200E0D0C0B0A09080706050403020100", firstUnmapped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettings store;
        if (c.text)
            store.WriteString("Kelvane Professional", "Editor", "RemapCh", c.text);
        else
            store.WriteBinary("Kelvane Professional", "Editor", "RemapCh", c.binary);
        Settings s;
        ReadSettings(store, s, true, kFolder, nullptr);
        EXPECT_EQ(s.remapCh, c.expected);
    }
}

TEST(ReadSettings, TextsFallBackWhenEmptyOrUnusable)
{
    MemorySettings store;
    store.WriteString("Kelvane Professional", "Editor", "AutoSaveFile", "");
    store.WriteString("Kelvane Professional", "Editor", "SXExt", "SYSEX");
    store.WriteString("Kelvane Professional", "Editor", "PRLine", "red");
    store.WriteString("Kelvane Professional", "Editor", "ScrLine", "99999999");
    store.WriteString("MIDI Support", "General", "Config", "");
    Settings s;
    ReadSettings(store, s, true, kFolder, nullptr);
    // An empty file name gets the default in the program folder, and SYSEX keeps its first three
    // letters. PRLine and ScrLine texts that are not a number, or are too large, read as 255, and
    // an empty configuration reads as D0,0.
    EXPECT_EQ(s.autoSaveFile, "/data/Kelvane Professional/KVP$Auto.sav");
    EXPECT_EQ(s.sxExt, "SYS");
    EXPECT_EQ(s.prLine, "255");
    EXPECT_EQ(s.scrLine, "255");
    EXPECT_EQ(s.config, "D0,0");
}

TEST(ReadSettings, FoldersAreReadTheFirstTimeOnly)
{
    MemorySettings store;
    store.WriteString("Kelvane Professional", "Directories", "Dir0", "/songs");
    store.WriteString("Kelvane Professional", "Directories", "Dir4", "/waves");
    Settings s;
    ReadSettings(store, s, true, kFolder, nullptr);
    EXPECT_EQ(s.folders[kSongFolder], "/songs");
    EXPECT_EQ(s.folders[kWaveFolder], "/waves");
    EXPECT_EQ(s.folders[kSysExFolder], "");

    s.folders[kSongFolder] = "/chosen since";
    // With the third argument false the stored folders are not read again, so a folder chosen
    // since then survives.
    ReadSettings(store, s, false, kFolder, nullptr);
    EXPECT_EQ(s.folders[kSongFolder], "/chosen since");
}

TEST(ReadSettings, HandsTheConfigurationToTheEngineAndReportsItsResult)
{
    MemorySettings store;
    store.WriteString("MIDI Support", "General", "Config", "D3,2");
    // The program's own General Config is not read; only the MIDI Support one reaches the engine.
    store.WriteString("Kelvane Professional", "General", "Config", "ignored");
    FakeEngine engine;
    Settings s;
    EXPECT_TRUE(ReadSettings(store, s, true, kFolder, &engine));
    EXPECT_EQ(engine.configured, std::vector<std::string>{"D3,2"});
    engine.loads = false;
    // ReadSettings returns what the engine's Configure returned.
    EXPECT_FALSE(ReadSettings(store, s, false, kFolder, &engine));
}

TEST(ProgramFolder, FollowsTheXdgDataHome)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // Only an absolute XDG data folder is used, with or without its trailing slash. A relative,
    // empty or unset one falls back to HOME's .local/share. With neither set, the folder is
    // relative to the current folder.
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/Kelvane Professional/"},
        {"/xdg/data/", "/home/u", "/xdg/data/Kelvane Professional/"},
        {"relative/data", "/home/u", "/home/u/.local/share/Kelvane Professional/"},
        {"", "/home/u", "/home/u/.local/share/Kelvane Professional/"},
        {nullptr, "/home/u", "/home/u/.local/share/Kelvane Professional/"},
        {nullptr, nullptr, "./Kelvane Professional/"},
        {"/", nullptr, "/Kelvane Professional/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ProgramFolderFrom(c.xdg, c.home), c.expected);
    }
}

}  // namespace
}  // namespace kv
