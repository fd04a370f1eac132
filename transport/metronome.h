#pragma once

#include <cstdint>

namespace kv {

struct MidiLibrary;
struct Settings;

// The Metro setting's choices.
enum MetronomeType : int32_t {
    kMetronomeOff = 0,
    kMetronomeOn = 1,
    kMetronomeAccented = 2,
};

// One click: the note, the channel as shown (1..16) and the velocity.
struct MetronomeClick {
    int32_t note = 0;
    int32_t channel = 1;
    int32_t velocity = 64;
};

// "MIDI Metronome". Every number is kept in its field's range; the port is
// shown from 1.
struct MetronomeForm {
    static constexpr int32_t kMinNote = 0, kMaxNote = 127;
    static constexpr int32_t kMinChannel = 1, kMaxChannel = 16;
    // The engine sounds no click at velocity 0.
    static constexpr int32_t kMinVelocity = 1, kMaxVelocity = 127;
    static constexpr int32_t kMinPort = 1, kMaxPort = 32;
    static constexpr int32_t kMinCountIn = 0, kMaxCountIn = 99;

    MetronomeClick accent;  // the first beat of a measure
    MetronomeClick other;
    int32_t type = kMetronomeOff;
    int32_t port = 1;
    bool onlyDuringRecord = false;
    int32_t countIn = 0;  // measures
    bool countInOnlyDuringRecord = true;

    static MetronomeForm FromSettings(const Settings& settings);
    // Brings every field into its range (values typed or read from an old
    // settings store).
    void Clamp();
    // OK: Metro, MetPort, RecOnly, CountIn, CntRec and both clicks.
    void Store(Settings& settings) const;
};

// The metronome as the settings say, for a connected engine (null: not
// connected, nothing is sent): the port (option 19), both click notes and
// the type with no count-in; the count-in is set at the start of each run.
// True when the engine took everything.
bool ApplyMetronome(const MidiLibrary* lib, const Settings& settings);

}  // namespace kv
