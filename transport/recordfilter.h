#pragma once

#include <array>
#include <cstdint>

namespace kv {

struct Settings;

// The kinds of channel message the record filter can keep out, in the
// order of the dialog's boxes; each has its bit in the filter mask.
enum RecordFilterKind : int {
    kFilterNotes,
    kFilterKeyPressure,
    kFilterController,
    kFilterProgram,
    kFilterChannelPressure,
    kFilterPitchBend,
    kFilterKindCount
};

inline constexpr int32_t kDefaultRecordFilter = 228;

// The filter mask bit of a kind: 2, 4, 8, 16, 32, 64.
constexpr int32_t RecordFilterBit(int kind)
{
    return int32_t(2) << kind;
}

// The record filter as the settings hold it: a stored 255 (the old "all
// off" value) and values outside a byte read as the default.
int32_t EffectiveRecordFilter(int32_t recFltr);

// "MIDI Record Filter": a mark on a box means the kind is recorded.
struct RecordFilterForm {
    std::array<bool, kFilterKindCount> recorded{};
    bool sysEx = false;

    static RecordFilterForm FromSettings(const Settings& settings);
    // The mask OK stores: the bits of the kinds without a mark.
    int32_t Mask() const;
    // OK: RecFltr and SysExcl.
    void Store(Settings& settings) const;
};

}  // namespace kv
