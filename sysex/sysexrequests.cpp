/*
 * Reads and writes the librarian's settings and dump-request list through the settings store, and
 * builds the built-in requests from hexadecimal strings. Requests are stored as numbered key
 * pairs, a string title and a binary message, under one count key. Reading falls back to the
 * built-ins, writing them to the store first, when the count is missing or not positive. Writing
 * replaces the whole section each time.
 */
#include "sysex/sysexrequests.h"

#include <algorithm>
#include <cstdio>

#include "platform/settingsstore.h"
#include "sysex/hextext.h"

namespace kv {
namespace {

constexpr const char* kSection = "SysExecs";
constexpr const char* kEditor = "Editor";

struct BuiltIn {
    const char* title;
    const char* hex;
};

constexpr BuiltIn kBuiltIns[] = {
    {"MT-32 Patch Memory", "F04110161105000003000078F7"},
    {"MT-32 System Area", "F04110161110000000001759F7"},
    {"MT-32 Timbre Area", "F04110161108000002000076F7"},
    {"SC Dump All Parts", "F041104211480000001D100BF7"},
    {"SC Chorus Depth", "F041104211490A000002002BF7"},
    {"SC Drum Map Names", "F041104211490E0000001811F7"},
    {"SC Levels", "F04110421149020000020033F7"},
    {"SC PanPot", "F0411042114906000002002FF7"},
    {"SC Play Key Numbers", "F04110421149000000020035F7"},
    {"SC Reverb Depth", "F0411042114908000002002DF7"},
    {"SC Receive Note On/Off", "F041104211490C0000020029F7"},
    {"SC Assign Group Number", "F04110421149040000020031F7"},
    {"FM MIDI Synth SysParm", "F000005B7F011120000018F7"},
    {"FM MIDI Synth Perc Bank", "F000005B7F011110000868F7"},
    {"FM MIDI Synth Perc Map", "F000005B7F01111100005EF7"},
    {"FM MIDI Synth Perc", "F000005B7F011110000A44F7"},
    {"FM MIDI Synth Bank 1", "F000005B7F011100001800F7"},
    {"FM MIDI Synth Bank 2", "F000005B7F011101001800F7"},
    {"FM MIDI Synth Bank 3", "F000005B7F011102001800F7"},
    {"FM MIDI Synth Bank 4", "F000005B7F011103001800F7"},
    {"FM MIDI Synth Bank 5", "F000005B7F011104001800F7"},
    {"FM MIDI Synth All Banks", "F000005B7F011100007800F7"},
};

// Formats a three-digit key name such as Name007 for i = 7; the 16-character buffer holds the 7
// characters needed up to 999.
std::string Key(const char* form, int i)
{
    char key[16];
    std::snprintf(key, sizeof key, form, i);
    return key;
}

}  // namespace

SysExSettings ReadSysExSettings(const SettingsStore& store)
{
    const std::string app = kProgramAppKey;
    SysExSettings s;
    s.sizeK = store.GetInt(app, kEditor, "SysExSize", s.sizeK);
    // A negative stored port reads as 0; the upper bound comes later, from SysExCustomize's clamp
    // to the output count.
    s.port = std::max(store.GetInt(app, kEditor, "SysXPort", s.port), 0);
    s.delayMs = std::clamp(store.GetInt(app, kEditor, "SXDelay", s.delayMs), 0, 1000);
    s.extension = store.GetString(app, kEditor, "SXExt", s.extension).substr(0, 3);
    return s;
}

void WriteSysExSettings(SettingsStore& store, const SysExSettings& s)
{
    const std::string app = kProgramAppKey;
    store.WriteInt(app, kEditor, "SysExSize", s.sizeK);
    store.WriteInt(app, kEditor, "SysXPort", s.port);
    store.WriteInt(app, kEditor, "SXDelay", s.delayMs);
    store.WriteString(app, kEditor, "SXExt", s.extension);
}

std::vector<SysExRequest> BuiltInSysExRequests()
{
    std::vector<SysExRequest> out;
    for (const BuiltIn& b : kBuiltIns)
        out.push_back({b.title, ReadHexText(b.hex, kRequestBytesMax).bytes});
    return out;
}

std::vector<SysExRequest> ReadSysExRequests(SettingsStore& store)
{
    const std::string app = kProgramAppKey;
    const int n = store.GetInt(app, kSection, "NumSysExec", 0);
    if (n <= 0) {
        std::vector<SysExRequest> builtIn = BuiltInSysExRequests();
        // Storing the built-ins at once gives the next read a count, so later reads take the
        // stored entries through the checks below.
        WriteSysExRequests(store, builtIn);
        return builtIn;
    }
    std::vector<SysExRequest> out;
    // Entries are numbered with three digits; a count beyond them names
    // keys that cannot exist.
    for (int i = 1; i <= std::min(n, 999); ++i) {
        SysExRequest r;
        r.title = store.GetString(app, kSection, Key("Name%03d", i), "");
        // An entry without its binary key is skipped, so the result can be shorter than the stored
        // count and later entries close up.
        if (!store.GetBinary(app, kSection, Key("Send%03d", i), r.bytes))
            continue;
        if (r.title.empty() || r.title.size() > kRequestTitleMax || r.bytes.empty() ||
            r.bytes.size() > kRequestBytesMax)
            continue;
        out.push_back(std::move(r));
    }
    return out;
}

void WriteSysExRequests(SettingsStore& store, const std::vector<SysExRequest>& requests)
{
    const std::string app = kProgramAppKey;
    // Clearing first removes keys numbered past the new count: writing 3 requests over 5 leaves no
    // Name004 or Send004 behind.
    store.DeleteSection(app, kSection);
    store.WriteInt(app, kSection, "NumSysExec", int(requests.size()));
    for (size_t i = 0; i < requests.size(); ++i) {
        // Keys are 1-based, so the first request is stored as Name001 and Send001.
        store.WriteString(app, kSection, Key("Name%03d", int(i + 1)), requests[i].title);
        store.WriteBinary(app, kSection, Key("Send%03d", int(i + 1)), requests[i].bytes);
    }
}

}  // namespace kv
