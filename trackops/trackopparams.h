#pragma once

#include <cstdint>

#include "trackops/nextrandom.h"
#include "trackops/region.h"

namespace kv {

// The values of the Track menu's dialogs, as confirmed. The program keeps
// the last confirmed ones for its run (never in the settings) in
// TrackMenuState; each dialog opens with them.

// Quantize's "Note Lengths should be:".
enum class QuantizeLengths : int32_t {
    kUnaffected = 0,  // "&Unaffected"
    kAligned = 1,     // "&Aligned (quantized too)"
    kEqual = 2,       // "&Equal to Time Interval"
};

struct QuantizeParams {
    int32_t interval = 0;  // ticks; 0 until the dialog first opens (then timebase / 2)
    int32_t accuracy = 100;
    QuantizeLengths lengths = QuantizeLengths::kUnaffected;
};

// Each of Humanize's three passes runs only when its variation is not 0.
struct HumanizeParams {
    int32_t startTime = 0;  // ticks
    int32_t velocity = 0;
    int32_t length = 0;  // ticks
};

struct SwingParams {
    int32_t percent = 67;
    int32_t interval = 0;  // ticks; 0 until the dialog first opens (then the timebase)
    bool durations = true;
};

struct TransposeParams {
    bool inKey = false;
    int32_t semitones = 0;
    int32_t tones = 0;
    // Sharps or flats + 7 (0..14). Not remembered: the dialog starts from
    // the song's key at time 0.
    int32_t key = 7;
};

// "&Transform:" choices, in the combo box's order.
enum class TransformWhat : int32_t {
    kVelocity = 0,      // "Note Velocity"
    kKeyPressure = 1,   // "Key Pressure"
    kController = 2,    // "Controller Change"
    kChanPressure = 3,  // "Channel Pressure"
    kBend = 4,          // "Pitch Bend"
    kTempo = 5,         // "Song Tempo", in beats per minute x 100
    kTime = 6,          // "Event Starting Time"
    kLength = 7,        // "Note Length"
};
inline constexpr int kTransformWhatCount = 8;

struct TransformParams {
    TransformWhat what = TransformWhat::kVelocity;
    int32_t controller = 7;
    int32_t add = 0;
    int32_t multiply = 1;
    int32_t divide = 1;
    int32_t finalAdd = 0;
};

// "&Change:" choices, in the combo box's order.
enum class ChangeWhat : int32_t {
    kChannel = 0,
    kNote = 1,
    kController = 2,
    kPatch = 3,
    kEventType = 4,
    kTextType = 5,
};
inline constexpr int kChangeWhatCount = 6;

// Event Type's types, with the one value each carries over.
enum class ChangeType : int32_t {
    kKeyPressure = 0,   // the pressure
    kController = 1,    // the value, any controller number
    kChanPressure = 2,  // the pressure
    kBend = 3,          // the high seven bits
};

// The values as the worker uses them: a channel 0..15, a program 0..127
// (the patch base taken off), an event type 0..3, a text type 1..7. extra is
// the key or controller number of an Event Type change to Key Pressure or
// Controller Change.
struct ChangeParams {
    ChangeWhat what = ChangeWhat::kChannel;
    int32_t oldValue = 0;
    int32_t newValue = 0;
    int32_t extra = 0;
};

struct SlideParams {
    int32_t from = 0;
    int32_t to = 0;
};

struct AdjustParams {
    int32_t velocity = 0;   // -127..127
    int32_t transpose = 0;  // -127..127
    int32_t delay = 0;      // ticks, 0..2147483647
    int32_t loops = 1;      // 1..999
    bool permanent = false;
};

// Filter Channel: channel events on channels from..to (0..15) go.
struct FilterChannelParams {
    int32_t from = 0;
    int32_t to = 15;
};

// Filter Events' kinds, in the order the deletion passes take them.
enum class FilterKind : int32_t {
    kTempo = 0,
    kTimeSig = 1,
    kText = 2,
    kMci = 3,    // own data of subtype 0
    kChord = 4,  // own data of subtype 1
    kWave = 5,
    kKeySig = 6,
    kNoteOn = 7,
    kKeyPressure = 8,  // of key only, when one is given
    kController = 9,   // of controller only, when one is given
    kPatch = 10,
    kChanPressure = 11,
    kBend = 12,
    kSysEx = 13,
};
inline constexpr int kFilterKindCount = 14;

struct FilterEventsParams {
    uint32_t kinds = 0;  // bit k: FilterKind k goes
    int32_t key = -1;    // -1: any key
    int32_t controller = -1;

    bool Has(FilterKind k) const { return (kinds >> int(k)) & 1U; }
    void Set(FilterKind k, bool on)
    {
        const uint32_t bit = 1U << int(k);
        kinds = on ? (kinds | bit) : (kinds & ~bit);
    }
};

// Controller Fill's "&Fill Event:" choices, in the combo box's order.
enum class FillKind : int32_t {
    kVelocity = 0,      // "Note Velocity"
    kKeyPressure = 1,   // "Key Pressure"
    kController = 2,    // "Controller Change"
    kChanPressure = 3,  // "Channel Pressure"
    kBend = 4,          // "Pitch Bend"
    kTempo = 5,         // "Song Tempo", beats per minute
};
inline constexpr int kFillKindCount = 6;

// A ramp from value w0 at t0 to w1 at t1. number is the key or controller;
// max the most steps (0: no limit).
struct FillParams {
    FillKind kind = FillKind::kController;
    int32_t channel = 0;  // 0..15
    int32_t number = 7;
    int32_t t0 = 0;
    int32_t t1 = 0;
    int32_t w0 = 0;
    int32_t w1 = 0;
    int32_t max = 0;
};

// Controller Thin's "&Event:" choices, in the combo box's order.
enum class ThinKind : int32_t {
    kKeyPressure = 0,
    kController = 1,
    kChanPressure = 2,
    kBend = 3,
    kTempo = 4,
};
inline constexpr int kThinKindCount = 5;

struct ThinParams {
    ThinKind kind = ThinKind::kController;
    int32_t channel = 0;  // 0..15
    int32_t number = 7;
    int32_t perQuarter = 8;
};

// Split's modes, in the order of the radio buttons.
enum class SplitMode : int32_t {
    kChannel = 0,    // "&Channel"
    kEventType = 1,  // "&Event Type:"
    kEachNote = 2,   // "Individual &Note"
    kBelowNote = 3,  // "&At Note:"
};

struct SplitParams {
    SplitMode mode = SplitMode::kChannel;
    int32_t key = 60;
};

// What the Track menu keeps for the run of the program: the remembered
// values of each dialog, the region last chosen, and the random source.
// Slide, Adjustments, Select, the filters, Merge, Replicate and Clear
// Section remember nothing.
struct TrackMenuState {
    Region lastRegion = Region::kEntireTrack;
    RandomSource random;
    QuantizeParams quantize;
    HumanizeParams humanize;
    SwingParams swing;
    TransposeParams transpose;
    TransformParams transform;
    ChangeWhat changeWhat = ChangeWhat::kChannel;
    FillKind fillKind = FillKind::kController;
    int32_t fillMax = 0;
    ThinParams thin;
    SplitParams split;
};

}  // namespace kv
