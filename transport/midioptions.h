#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Settings;

// The clock types of the Advanced page, in list order (the SyncMode values).
inline constexpr const char* kClockTypeNames[] = {"Internal (Default)", "External MIDI", "SMPTE/MTC",
                                                  "External Software"};
// The time formats, in list order (the SMPTE rate codes).
inline constexpr const char* kTimeFormatNames[] = {"24 frame", "25 frame", "30 drop-frame",
                                                   "30 non-drop frame"};

// What the General and Advanced pages of the MIDI Options sheet show and
// edit; OK hands it to ApplyMidiOptions.
struct MidiOptionsForm {
    // General.
    int32_t thruPort = 0;
    int32_t rtPort = 0;
    int32_t timer = 3;  // ms, 1..20
    // Advanced.
    int32_t syncMode = 0;    // clock type 0..3
    uint32_t startTime = 0;  // packed SMPTE fields, without the rate
    uint32_t rateCode = 0;   // time format 0..3
    bool freeWhl = false;
    bool autoStart = false;
    bool realTime = false;  // Wait for MIDI Start
    bool sendClk = false;
    bool sendRT = false;
    bool sendSPP = false;
    bool useSPP = false;
    bool chase = true;
    bool chSysex = true;

    bool operator==(const MidiOptionsForm&) const = default;
};

inline constexpr int32_t kMinTimer = 1;
inline constexpr int32_t kMaxTimer = 20;

MidiOptionsForm ReadMidiOptions(const Settings& settings, uint32_t smpteOffset);

// Choosing a clock type sets the boxes the way the clock source commands do.
void ChooseClockType(MidiOptionsForm& form, int32_t type);
// "&Reset to Defaults": every switch off but the two chase boxes, internal
// clock; the SMPTE fields stay.
void ResetAdvancedDefaults(MidiOptionsForm& form);

// The Start Time as typed: up to four decimal numbers separated by ":" or
// ".", the last the frames, the one before it the seconds, then minutes,
// then hours (so "5.10" is 5 seconds 10 frames). Each number is at most 255
// (a field is one byte); then hours above 23 become 23, minutes and seconds
// above 59 become 59 and frames above the rate's last frame that frame.
// Returns the packed fields without the rate.
uint32_t ParseStartTime(std::string_view text, uint32_t rateCode);
// The same fields clamped for another rate (the time format changed).
uint32_t ClampStartTime(uint32_t startTime, uint32_t rateCode);
// "%ld:%02ld:%02ld.%02ld" of hours, minutes, seconds, frames.
std::string FormatStartTime(uint32_t startTime);

// OK: the settings take the page values; the song's SMPTE offset becomes the
// start time with the chosen rate when that differs. True when the offset
// changed.
bool ApplyMidiOptions(const MidiOptionsForm& form, Settings& settings, uint32_t& smpteOffset);

}  // namespace kv
