#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "song/timemaps.h"
#include "trackops/formfield.h"
#include "trackops/trackopparams.h"

namespace kv {

// The rules of the "Track Change" dialog: "&Original Value:" and "&New
// Value:", each a number field with a combo box beside it, and a third
// field, all set up by the "&Change:" choice:
// - Channel: 1..16 from 1 (the channel used is one less);
// - Note: 0..127 from 64, shown and typed as note names;
// - Controller: 0..127 from 0, the combo boxes list the 128 controllers and
//   follow the fields both ways;
// - Patch: patch base .. patch base + 127 from 64 (the program used is the
//   number less the patch base);
// - Event Type: the combo boxes list the four event types; the third field
//   is "for &Key:" 0..127 from 60 while the new type is Key Pressure,
//   "&for Controller:" 0..127 from 7 while it is Controller Change;
// - Text Type: the combo boxes list the seven text types.
// Combo boxes and the third field are disabled where the choice has no use
// for them.
class ChangeForm {
public:
    static constexpr const char* kTitle = "Track Change";

    enum Which { kOld = 0, kNew = 1 };

    // p: the song's time conversions (note names) as the dialog opens;
    // patchBase: the program's patch numbering, 0 or 1.
    ChangeForm(const TrackMenuState& state, const TimeParams& p, int patchBase);

    static std::string_view WhatText(int what);
    ChangeWhat What() const { return m_what; }
    // Sets every field to the choice's start values.
    void SetWhat(ChangeWhat what);

    const NumberField& Value(Which which) const { return m_value[which]; }
    void SetValue(Which which, int64_t value);
    // The field's text (a note name for Note) and a typed one read back:
    // a note that is not one (empty, "H9") leaves the key as it was; any
    // other field takes a number within its range. False when the text was
    // not taken.
    std::string ValueText(Which which) const;
    bool SetValueText(Which which, std::string_view text);
    // A typed text as the choice reads it, before the range; nullopt when
    // it is not a value (a note that is no note name or number).
    std::optional<int64_t> ParseValueText(std::string_view text) const;
    // One press of an arrow; a note field moves by an octave on a larger
    // step.
    void StepValue(Which which, int step);

    // The combo box's entries for the choice (empty when disabled), and
    // the entry the field's value selects (-1 for none).
    std::vector<std::string> ComboEntries() const;
    bool ComboEnabled() const;
    int ComboEntry(Which which) const;
    void ChooseEntry(Which which, int entry);

    // The third field with its label; disabled with an empty label unless
    // the new event type takes a key or a controller number.
    const NumberField& Extra() const { return m_extra; }
    void SetExtra(int64_t v) { m_extra.Set(v); }
    std::string_view ExtraLabel() const;

    Region GetRegion() const { return m_region; }
    void SetRegion(Region region) { m_region = region; }

    // The values as the worker takes them.
    ChangeParams Params() const;

private:
    void UpdateExtra();

    TimeParams m_time;
    int m_patchBase;
    ChangeWhat m_what = ChangeWhat::kChannel;
    NumberField m_value[2];
    NumberField m_extra;
    // What the third field stands for now: 0 none, 1 key, 2 controller.
    int m_extraKind = 0;
    Region m_region;
};

}  // namespace kv
