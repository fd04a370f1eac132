/*
 * Reads the Settings struct from a SettingsStore and writes it back. ReadSettings runs in a fixed
 * order: it may first wipe the "Editor" section, then reads the numbers and flags through the
 * EditorKeys table, then the texts, then the folders (first time only) and the "General" and "MIDI
 * Support" values, and last hands the settings to the engine. One Write routine serves both a full
 * write and a write of only what differs from a remembered copy; WriteChangedSettings then
 * refreshes that copy, so the next call compares against what the store now holds.
 */
#include "settings/settingsio.h"

#include <charconv>

#include "platform/settingsstore.h"
#include "settings/editorkeys.h"
#include "settings/enginesetup.h"
#include "song/timetext.h"

namespace kv {
namespace {

constexpr const char* kApp = kProgramAppKey;
constexpr int32_t kNoRecordFilter = 255;  // the all-ones byte a fresh store holds
constexpr int32_t kRecordFilter = 228;

std::string FolderKey(int kind)
{
    return "Dir" + std::to_string(kind);
}

void ReadEditorNumbers(const SettingsStore& store, Settings& s)
{
    // Defaults come from a default-built Settings, so the member initialisers are the only place
    // they are set.
    const Settings defaults;
    for (const EditorKey& key : EditorKeys()) {
        if (key.flag) {
            s.*key.flag = store.GetInt(kApp, kEditorSection, key.name, defaults.*key.flag ? 1 : 0) != 0;
            continue;
        }
        const int32_t def = defaults.*key.number;
        s.*key.number = FixRange(key, store.GetInt(kApp, kEditorSection, key.name, def), def);
    }
    // The filter is one byte; -1 is how the store's default all-ones byte
    // reads back.
    const int32_t filter = store.GetInt(kApp, kEditorSection, "RecFltr", -1);
    // The loop's "RecFltr" range would keep a stored 255, so the key is read again with -1
    // standing for missing: -1, 255 and anything outside 0..255 give 228, while 100 stays 100.
    s.recFltr =
        filter == -1 || filter == kNoRecordFilter || filter < 0 || filter > 255 ? kRecordFilter : filter;
}

// A colour stored as decimal RGB text.
std::string ReadColour(const SettingsStore& store, const char* key, const std::string& def)
{
    const std::string text = store.GetString(kApp, kEditorSection, key, def);
    int64_t value = 0;
    // Parsing into int64_t lets a number beyond int32_t still fail the range test; the whole text
    // must be consumed and the value must not be negative, so "", "12a" and "-5" all fall back to
    // def.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > 0xFFFFFF)
        return def;
    return text;
}

// Binary in a store that keeps it, hexadecimal text in one that keeps text
// only. A table of the wrong length is ignored; a target channel out of
// range leaves that channel unmapped.
void ReadRemapTable(const SettingsStore& store, Settings& s)
{
    const Settings defaults;
    // The table is reset first, so a missing or wrong-length table leaves the identity map rather
    // than the earlier contents.
    s.remapCh = defaults.remapCh;
    std::vector<uint8_t> bytes;
    if (!store.GetBinary(kApp, kEditorSection, "RemapCh", bytes)) {
        const std::string text = store.GetString(kApp, kEditorSection, "RemapCh", "");
        uint8_t parsed[17] = {};
        const size_t n = ParseHexBytes(text, parsed, sizeof parsed);
        bytes.assign(parsed, parsed + n);
    }
    if (bytes.size() != s.remapCh.size())
        return;
    // A target above 15 maps the channel to itself; for example, bytes[3] = 20 leaves channel 3 on
    // 3.
    for (size_t ch = 0; ch < bytes.size(); ++ch)
        s.remapCh[ch] = bytes[ch] <= 15 ? bytes[ch] : uint8_t(ch);
}

void ReadEditorTexts(const SettingsStore& store, Settings& s, const std::string& programFolder)
{
    const Settings defaults;
    s.sxExt = store.GetString(kApp, kEditorSection, "SXExt", defaults.sxExt);
    // An empty extension becomes "SYX" and a longer one is cut, so "SYSX" is read as "SYS".
    if (s.sxExt.empty())
        s.sxExt = defaults.sxExt;
    if (s.sxExt.size() > 3)
        s.sxExt.resize(3);
    ReadRemapTable(store, s);
    s.soundFont = store.GetString(kApp, kEditorSection, "SoundFont", "");
    s.autoSaveFile = store.GetString(kApp, kEditorSection, "AutoSaveFile", "");
    if (s.autoSaveFile.empty())
        s.autoSaveFile = programFolder + kAutoSaveFileName;
    s.prLine = ReadColour(store, "PRLine", defaults.prLine);
    s.scrLine = ReadColour(store, "ScrLine", defaults.scrLine);
}

void ReadFolders(const SettingsStore& store, Settings& s, const std::string& programFolder)
{
    // An empty or missing "Dir0" replaces all seven folders with the defaults, whatever the other
    // keys hold.
    if (store.GetString(kApp, kDirectoriesSection, FolderKey(0), "").empty()) {
        SetDefaultFolders(s, programFolder);
        return;
    }
    for (int kind = 0; kind < kFolderKinds; ++kind)
        s.folders[size_t(kind)] = store.GetString(kApp, kDirectoriesSection, FolderKey(kind), "");
}

}  // namespace

void SetDefaultFolders(Settings& settings, const std::string& programFolder)
{
    // Kinds 0 and 5 share "Song"; the empty last name yields programFolder itself.
    static const char* const kNames[kFolderKinds] = {"Song",  "Sysex", "Pattern", "Clips",
                                                     "Waves", "Song",  ""};
    for (int kind = 0; kind < kFolderKinds; ++kind)
        settings.folders[size_t(kind)] = programFolder + kNames[kind];
    // The program folder itself, without the separator the others follow.
    std::string& own = settings.folders[kProgramFolderKind];
    if (own.size() > 1 && own.back() == '/')
        own.pop_back();
}

bool ReadSettings(SettingsStore& store, Settings& settings, bool firstTime, const std::string& programFolder,
                  EngineSetup* engine)
{
    // The Has check keeps a missing key, which reads as 64, from triggering the wipe; the wipe
    // comes before any reading, so every Editor key then reads its default.
    if (store.Has(kApp, kEditorSection, "SysExSize") &&
        store.GetInt(kApp, kEditorSection, "SysExSize", 64) == 0)
        store.DeleteSection(kApp, kEditorSection);
    ReadEditorNumbers(store, settings);
    ReadEditorTexts(store, settings, programFolder);
    if (firstTime)
        ReadFolders(store, settings, programFolder);
    settings.engineLibrary = store.GetString(kApp, kGeneralSection, "32BitMIDI", "");
    settings.config = store.GetString(kMidiSupportAppKey, kGeneralSection, "Config", kDefaultConfig);
    if (settings.config.empty())
        settings.config = kDefaultConfig;
    return engine ? engine->Configure(settings) : true;
}

namespace {

// Every setting when before is null, else those that differ from it.
void Write(SettingsStore& store, const Settings& settings, const Settings* before)
{
    auto changed = [before, &settings](auto Settings::*member) {
        return before == nullptr || settings.*member != before->*member;
    };
    for (int kind = 0; kind < kFolderKinds; ++kind) {
        const size_t k = size_t(kind);
        if (before == nullptr || settings.folders[k] != before->folders[k])
            store.WriteString(kApp, kDirectoriesSection, FolderKey(kind), settings.folders[k]);
    }
    // Version and Build are written on a full write or when the stored version differs, and never
    // by the loop below, which skips Version so the value that was read is not written back.
    if (before == nullptr || before->version != kSettingsVersion) {
        store.WriteInt(kApp, kEditorSection, "Version", kSettingsVersion);
        store.WriteInt(kApp, kEditorSection, "Build", kSettingsBuild);
    }
    for (const EditorKey& key : EditorKeys()) {
        if (key.number == &Settings::version)
            continue;
        if (key.flag ? changed(key.flag) : changed(key.number))
            store.WriteInt(kApp, kEditorSection, key.name,
                           key.flag ? (settings.*key.flag ? 1 : 0) : settings.*key.number);
    }
    const struct {
        const char* name;
        std::string Settings::*member;
    } texts[] = {{"SXExt", &Settings::sxExt},
                 {"PRLine", &Settings::prLine},
                 {"ScrLine", &Settings::scrLine},
                 {"AutoSaveFile", &Settings::autoSaveFile},
                 {"SoundFont", &Settings::soundFont}};
    for (const auto& text : texts)
        if (changed(text.member))
            store.WriteString(kApp, kEditorSection, text.name, settings.*text.member);
    // An empty engineLibrary is never written, so it cannot erase a stored choice.
    if (!settings.engineLibrary.empty() && changed(&Settings::engineLibrary))
        store.WriteString(kApp, kGeneralSection, "32BitMIDI", settings.engineLibrary);
    if (changed(&Settings::config))
        store.WriteString(kMidiSupportAppKey, kGeneralSection, "Config", settings.config);
    if (changed(&Settings::remapCh))
        store.WriteBinary(kApp, kEditorSection, "RemapCh",
                          std::vector<uint8_t>(settings.remapCh.begin(), settings.remapCh.end()));
}

}  // namespace

void WriteSettings(SettingsStore& store, const Settings& settings)
{
    Write(store, settings, nullptr);
}

void WriteChangedSettings(SettingsStore& store, const Settings& settings, Settings& asStored)
{
    Write(store, settings, &asStored);
    // asStored.version is set to kSettingsVersion because that is what the store now holds;
    // without this, every later call would rewrite Version and Build.
    asStored = settings;
    asStored.version = kSettingsVersion;
}

}  // namespace kv
