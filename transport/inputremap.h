#pragma once

#include <array>
#include <cstdint>

namespace kv {

struct MidiLibrary;
struct Settings;
struct Song;

// The Remap setting's choices.
enum RemapMode : int32_t {
    kRemapPassThrough = 0,
    kRemapFollowTrack = 1,
    kRemapByTable = 2,
};

// Where incoming channels go and the port they are echoed to.
struct InputRemap {
    std::array<uint8_t, 16> table{};  // target channel 0..15 of each incoming channel
    int32_t thruPort = 0;
};

// The remap the settings and the current track ask for: the thru port
// setting and the identity, the current track's channel and port (when
// following a track that plays on one channel), or the RemapCh table.
// Targets outside 0..15 in the table, and unknown modes, pass unchanged.
InputRemap BuildInputRemap(const Settings& settings, const Song& song);

// Hands the remap to the engine: the input stream's table, then the thru
// port (option 22). Nothing without an engine (null lib). True when the
// engine took both.
bool ApplyInputRemap(const MidiLibrary* lib, const InputRemap& remap);

// "MIDI Input Remap": the choice and, for the third, the target channel
// of each incoming channel as shown (1..16).
struct InputRemapForm {
    static constexpr int32_t kFirstChannel = 1;
    static constexpr int32_t kLastChannel = 16;

    int32_t mode = kRemapPassThrough;
    std::array<int32_t, 16> channels{};

    static InputRemapForm FromSettings(const Settings& settings);
    // The sixteen channel fields are enabled only for the table.
    bool ChannelsEnabled() const { return mode == kRemapByTable; }
    void SetChannel(int incoming, int32_t shown);
    // OK: Remap and, for the table, RemapCh.
    void Store(Settings& settings) const;
};

}  // namespace kv
