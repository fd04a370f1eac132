#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class SettingsStore;

// A dump request of the librarian: a title and the message that asks an
// instrument for its dump.
struct SysExRequest {
    std::string title;
    std::vector<uint8_t> bytes;
};

inline constexpr size_t kRequestTitleMax = 32;
inline constexpr size_t kRequestBytesMax = 128;

// The librarian's settings of the "Editor" section.
struct SysExSettings {
    int32_t sizeK = 64;             // "SysExSize", 1..1024
    int32_t port = 0;               // "SysXPort", 0-based
    int32_t delayMs = 100;          // "SXDelay", 0..1000
    std::string extension = "SYX";  // "SXExt", at most 3 characters

    static constexpr int32_t kMinSizeK = 1;
    static constexpr int32_t kMaxSizeK = 1024;
};

// Reads the settings as stored; a size out of range stays as it is so that
// opening the librarian can report it (message 289). The delay is kept in
// range and the extension cut to three characters.
SysExSettings ReadSysExSettings(const SettingsStore& store);
void WriteSysExSettings(SettingsStore& store, const SysExSettings& settings);

// The list of the "SysExecs" section. When "NumSysExec" is missing or 0 the
// section is first rebuilt from the built-in list. Entries whose title or
// request is longer than the dialog can hold, or whose request is empty,
// are left out.
std::vector<SysExRequest> ReadSysExRequests(SettingsStore& store);
// Replaces the whole section with the list, in order.
void WriteSysExRequests(SettingsStore& store, const std::vector<SysExRequest>& requests);
// The built-in dump requests, in order.
std::vector<SysExRequest> BuiltInSysExRequests();

}  // namespace kv
